// The game screen: the node that holds a run. It builds the world's drawing
// layers (hazards, pickups, thoughts, shots, the creature, effects, the
// darkness), the camera and the touch joystick, reads the player's input and
// aim, draws the arena's floor, and serves the world as its WorldHost and the
// creature's PlayerHost. It owns the run's director (RunDirector), tells it
// what happens in the world and answers it as its RunHost; and it builds the
// HUD, which follows the run through RunView and this screen through
// ArenaView.
//
// Lifetime: built from a GameContext whose services outlive it; everything
// of the run lives and dies with it, and it gives the tree back the time
// scale and pause it found. With `autostart` off it is driven by its caller
// (tests, balance runs) and touches no profile or service. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/art/art.h"
#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/run/run_director.h"
#include "game/run/run_view.h"
#include "game/services/setting_keys.h"
#include "game/world/thought_grid.h"
#include "game/world/world_host.h"
#include "platform/camera.h"
#include "platform/node.h"
#include "platform/rng.h"
#include "platform/signal.h"

namespace umbra {

class Darkness;
class Enemy;
class VirtualJoystick;
class Hud;

struct GameScreenOptions {
  // Off: the caller drives the screen; nothing is read from or written to
  // the profile and no service is asked for anything.
  bool autostart = true;
};

class GameScreen : public Node,
                   public PlayerHost,
                   public WorldHost,
                   private RunHost,
                   public ArenaView,
                   private DevTools {
 public:
  static constexpr Rect2 ARENA{0, 0, 1800, 1200};
  static constexpr int MAX_ENEMIES = 140;  // the crowd's cap, fragments and summons included
  // Smaller crowds under fewer shots are searched by walking them.
  static constexpr int GRID_MIN_CROWD = 200;
  static constexpr int GRID_MIN_SHOTS = 40;
  static constexpr float CAMERA_ZOOM = 1.35f;
  static constexpr float PORTRAIT_VIEW_WIDTH = 0.75f;
  static constexpr Vec2 LANDSCAPE_BASE{1280, 720};
  static constexpr float CAMERA_LIMIT_MARGIN = 80.0f;
  static constexpr float AIM_STICK_MIN = 0.35f;
  static constexpr float AIM_MOUSE_MIN = 4.0f;
  static constexpr float BOSS_SLOWMO = 0.35f;
  static constexpr float BOSS_SLOWMO_TIME = 0.8f;  // real seconds
  // The window is cleared to this behind the game screen.
  static constexpr Color CLEAR_COLOR{0.02f, 0.01f, 0.04f};

  explicit GameScreen(GameContext& context, GameScreenOptions options = {});
  ~GameScreen() override;

  // --- the run ---------------------------------------------------------------------------
  RunDirector& run() { return *run_; }
  const RunDirector& run() const { return *run_; }

  // --- the world -------------------------------------------------------------------------
  Node* hazards_layer = nullptr;
  Node* pickups_layer = nullptr;
  Node* enemies_layer = nullptr;
  Node* projectiles_layer = nullptr;
  Player* player = nullptr;
  Node* fx_layer = nullptr;
  Darkness* darkness = nullptr;  // above the effects; The Blackout starts it
  Camera2D* camera = nullptr;
  CanvasLayer* joystick_layer = nullptr;
  VirtualJoystick* joystick = nullptr;
  float shake = 0.0f;
  std::string aim_source = "mouse";
  bool use_joystick = true;
  bool debug_hitboxes = false;
  bool force_portrait = false;  // prepared scenes show the portrait layout in any window
  // Sounds of the run; the audio service listens.
  Signal<std::string_view, float> sfx_played;

  // Entities in the thoughts layer, those dying this frame included: what every
  // thought limit counts (the spawner's cap adds the pending spawns to it).
  int thought_count() const override { return int(enemies_layer->child_count()); }
  Enemy* spawn_enemy(std::string_view kind, Vec2 pos, bool elite = false) override;
  // The wave's boss (or the developer's) near the creature.
  Enemy* spawn_boss(std::string_view kind) { return run_->spawn_boss(kind); }
  int disguised_count() const override;

  // --- the screens on top -----------------------------------------------------------------
  // The screen-space UI; none in headless runs.
  Hud* hud_ui = nullptr;
  void toggle_debug_panel() { run_->toggle_debug_panel(); }
  DevTools& dev_tools() override { return *this; }

  GameContext& context() const override { return context_; }
  Rng& general_rng() const;
  bool portrait() const override;
  float hurt_vignette() const override { return hurt_vignette_; }
  bool reduce_flashing() const override { return draw_options_.reduce_flashing; }
  void use_recall() override { player->use_recall(); }
  void use_forget() override { player->use_forget(); }
  float camera_zoom() const;
  // The portrait camera's zoom for a view size: the landscape view's share of
  // the width, or the arena's height with its margins, whichever is closer.
  static float portrait_zoom(Vec2 view_size);
  void apply_orientation(bool portrait);
  void on_orientation_changed(bool portrait);
  void on_focus_lost();

  // --- services of the world and the creature (their hosts' interfaces) -------------------
  bool headless() const override { return context_.headless; }
  Art* art() const override { return context_.art; }
  // The looks settings, as the entities' draw code reads them every frame.
  DrawOptions draw_options() const override { return draw_options_; }
  void play_sfx(std::string_view id, float pitch = 1.0f) override { sfx_played.emit(id, pitch); }
  void add_shake(float amount) override { shake = std::max(shake, amount); }
  void spawn_text(Vec2 pos, std::string_view text, Color color, int size) override;
  // Vortices, bombs and fog act on the game and are always made; rings and
  // glows are looks only, so a headless screen makes none.
  void spawn_ring(Vec2 pos, float r, Color col) override;
  void spawn_ability_glow(Vec2 pos, float r, Color col, bool area) override;
  void spawn_vortex(Vec2 pos, float dps, std::string_view source = "rabbit_hole") override;
  void spawn_bomb(Vec2 pos, float dmg, std::string_view source = "outburst") override;
  void spawn_fog(Vec2 pos) override;
  void spawn_projectile(const ShotDesc& shot) override;
  EnemyProjectile* fire_enemy_shot(const EnemyShotDesc& desc) override;
  void drop_memories(Vec2 pos, int total, std::string_view kind = {}) override;
  void collect_shards(int amount) override { run_->collect_shards(amount); }
  void on_enemy_killed(Vec2 pos, int value, Enemy* enemy) override { run_->thought_killed(pos, value, enemy); }
  void on_player_hurt(float dmg, std::string_view source, bool feedback) override;
  void on_ability_used(std::string_view which) override { run_->ability_used(which); }
  Player* creature() const override { return player; }
  Node* pickups() const override { return pickups_layer; }
  const ThoughtGrid* thought_grid() override;
  uint64_t crowd_generation() const override { return WorldHost::crowd_generation(); }

  // --- node ------------------------------------------------------------------------------
  void ready() override;
  void exit_tree() override;
  void update(float delta) override;
  void draw(Canvas& canvas) override;
  void input(const InputEvent& event) override;
  void unhandled_input(const InputEvent& event) override;

 private:
  // The world's services that only its entities call.
  void on_enemy_damaged(std::string_view source, float dealt) override { run_->thought_damaged(source, dealt); }
  void spawn_fragments(Enemy& parent) override;
  void start_darkness(float seconds) override;
  Enemy* spawn_thought(std::string_view kind, Vec2 pos) override { return spawn_enemy(kind, pos); }
  int crowd_room() const override { return run_->crowd_cap() - thought_count(); }

  // The director's host.
  Enemy* spawn_boss_at(std::string_view kind, Vec2 pos) override;
  int collect_floor() override;
  void clear_arena() override;
  void clear_for_boss_fall(const Enemy& boss) override;
  void clear_darkness() override;
  void start_slow_motion() override;
  void end_slow_motion() override;
  float time_scale() const override;
  void set_controls(bool on) override;
  void release_controls() override;
  bool game_paused() const override;
  void pause_game(bool on) override;
  bool has_screens() const override { return hud_ui != nullptr; }

  // The developer panel's tools.
  void spawn_around(std::string_view kind, int n, bool elite, float near, float far) override;
  void bring_boss(std::string_view kind) override;
  void kill_all() override;
  void end_wave_now() override { run_->set_time_left(0.0f); }
  void set_purse(int value) override { run_->debug_set_purse(value); }
  void give_lock() override { run_->give_lock(); }
  void give_weapon(std::string_view id) override { run_->give_weapon(id); }
  void give_item(std::string_view key) override { player->apply_item(key); }
  void heal_full() override { player->heal_full(); }
  bool invincible() const override { return player->debug_invincible; }
  void set_invincible(bool on) override { player->debug_invincible = on; }
  bool hitboxes() const override { return debug_hitboxes; }
  void set_hitboxes(bool on) override { debug_hitboxes = on; }
  float game_speed() const override { return time_scale(); }
  void set_game_speed(float scale) override;

  void update_aim();
  void apply_control_layout();
  // The looks settings read every frame or every hit, read once here and again on a change.
  void read_looks();
  void on_setting_changed(SettingId key);
  void draw_spawn_markers(Canvas& canvas, float pulse);
  void draw_hitboxes(Canvas& canvas);

  GameContext& context_;
  std::unique_ptr<RunDirector> run_;
  ThoughtGrid grid_{ARENA, data::ENDLESS.crowd_max + 64};
  uint64_t grid_generation_ = 0;  // the crowd's generation the grid was built at
  Rng own_general_;  // used when the context brings no general generator
  Rng shake_rng_;    // looks only, so shake never changes how a run plays
  float hurt_vignette_ = 0.0f;
  float slowmo_left_ = -1.0f;  // real seconds of the boss slow motion left
  float pre_slowmo_ = 1.0f;    // the time scale the slow motion returns to
  float entry_time_scale_ = 1.0f;  // the tree's speed when this screen arrived
  bool entry_paused_ = false;      // and its pause
  double start_ms_ = 0.0;
  DrawOptions draw_options_;
  float screen_shake_ = 70.0f;  // percent
  bool damage_numbers_ = true;
};

}  // namespace umbra
