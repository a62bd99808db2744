// The game screen and run director: the middle of a run's three layers.
//
// - Below it, the world: the creature, the thoughts, shots, pickups and
//   hazards in its drawing layers. They reach the run only through the
//   creature's PlayerHost and the WorldHost (world/world_host.h), which this
//   class implements; nothing there includes this header.
// - Here, the wave state machine (NOT_STARTED, WAVE, SHOP, DEAD, WON) with
//   its pieces as objects of their own: the Shop, the Spawner and the
//   BossSchedule, each driven through its host interface; the run's totals
//   and the wave's statistics; the saved run and the records.
// - Above it, the screens (HUD, shop screen, pause menu, end screen,
//   how-to popup). They observe the run through the signals below and call
//   its operations; the director never calls them.
//
// Lifetime: built from a GameContext whose services outlive it; everything
// of the run lives and dies with it, and it gives the tree back the time
// scale and pause it found. With `autostart` off it is driven by its caller
// (tests, balance runs) and touches no profile or service. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/art/art.h"
#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/game_context.h"
#include "game/run/boss_schedule.h"
#include "game/run/run_state.h"
#include "game/run/shop.h"
#include "game/run/spawner.h"
#include "game/services/setting_keys.h"
#include "game/world/thought_grid.h"
#include "game/world/world_host.h"
#include "platform/camera.h"
#include "platform/node.h"
#include "platform/rng.h"
#include "platform/signal.h"
#include "platform/ui/control.h"

namespace umbra {

class Darkness;
class Enemy;
class VirtualJoystick;
class Hud;
class Playtest;

// A string-keyed tally that keeps its keys in the order they first appeared.
// Keys are few per wave; growth allocates, a steady frame does not.
template <class T>
class Tally {
 public:
  void add(std::string_view key, T amount) {
    for (auto& [k, v] : entries_)
      if (k == key) {
        v += amount;
        return;
      }
    entries_.emplace_back(std::string(key), amount);
  }
  T get(std::string_view key) const {
    for (const auto& [k, v] : entries_)
      if (k == key) return v;
    return T{};
  }
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<std::string, T>> entries_;
};

// A line shown across the top of the arena, one of the HUD's pieces; the director
// decides what and when, the HUD shows it.
struct Banner {
  std::string text;
  Color color;
  float hold = 3.5f;                    // seconds on screen
  std::vector<std::string_view> kinds;  // thought kinds pictured beside it
};

struct MainOptions {
  // Off: the caller drives the screen; nothing is read from or written to
  // the profile and no service is asked for anything.
  bool autostart = true;
};

class Main : public Node, public PlayerHost, public WorldHost, public SpawnerHost, public BossScheduleHost {
 public:
  // NOT_STARTED until the first wave starts (a driven screen stays there until told).
  enum class State { NOT_STARTED, WAVE, SHOP, DEAD, WON };

  static constexpr Rect2 ARENA{0, 0, 1800, 1200};
  static constexpr int FINAL_WAVE = 20;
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
  static constexpr float BOSS_ENTRY_DISTANCE = 520.0f;
  static constexpr float BOSS_ENTRY_MARGIN = 120.0f;
  // The window is cleared to this behind the game screen.
  static constexpr Color CLEAR_COLOR{0.02f, 0.01f, 0.04f};

  explicit Main(GameContext& context, MainOptions options = {});
  ~Main() override;

  // --- the run -----------------------------------------------------------------------
  State state = State::NOT_STARTED;
  int wave = 0;
  float wave_time_left = 0.0f;
  int shards = 0;
  int level = 0;
  data::LevelMods mods;
  // An endless run plays on past the final wave until the creature falls.
  bool endless = false;
  // The run's totals at its victory, once an endless run is past it.
  RunTotals endless_base;
  std::string start_weapon = "gaze_bolt";
  Rng rng;  // the run's own source of chance
  Shop shop;  // the cards, locks and rerolls between waves
  Spawner spawner{*this, rng, ARENA};
  BossSchedule bosses{*this};
  double memory_pool = 0.0;
  double wave_memory_rate = 1.0;
  const bool autostart;
  bool debug_run = false;
  bool new_level_unlocked = false;  // the victory's record opened the next level

  // Totals of the run.
  int run_kills = 0;
  int run_memories = 0;
  int run_elites = 0;
  int run_bosses = 0;
  float run_time = 0.0f;

  // Statistics of the wave.
  int wave_income = 0;
  int wave_kills = 0;
  double wave_damage = 0.0;
  Tally<double> wave_hurt_by;
  Tally<double> wave_dealt;
  double wave_crowd = 0.0;
  Tally<int> wave_spawned;
  Tally<int> wave_killed;
  double boss_left = 0.0;
  int wave_uncollected = 0;

  // --- what the screens observe (the director never calls them) ----------------------
  // The run entered a state: WAVE at each wave's start, SHOP once the cards are
  // drawn, DEAD and WON once the run is filed (the end screens' cue).
  Signal<State> state_changed;
  Signal<int> wave_ended;
  Signal<const Banner&> banner_shown;
  Banner last_banner;  // the latest banner, for whoever arrives after it was shown
  // The shop's cards, purse, locks or mode changed: its screen is rebuilt.
  Signal<> shop_changed;
  // A boss fell: its display name, for the outro.
  Signal<std::string_view> boss_fell;
  // The pause menu opened (true) or closed (false); the HUD shows it.
  Signal<bool> pause_changed;
  // The how-to popup is asked for over the paused game.
  Signal<> how_to_shown;
  // The developer's panel key was pressed.
  Signal<> debug_panel_toggled;
  // Sounds of the run; the audio service listens.
  Signal<std::string_view, float> sfx_played;

  // --- waves, shop and leaving --------------------------------------------------------
  void set_level(int n);
  void start_wave();
  void end_wave();
  // False, changing nothing, when every weapon tentacle is taken or the id is no weapon.
  bool give_weapon(std::string_view id);
  // A card press: buys it, or locks it while lock picking.
  void press_card(int i);
  void buy(int i);
  void reroll();
  void toggle_lock_pick();
  void lock_card(int i);
  bool afford_only() const;
  bool weapons_full() const { return int(player->weapons.size()) >= Player::MAX_WEAPONS; }
  void open_pause();
  void close_pause();
  bool pause_open() const { return paused_by_menu; }
  // Pauses the game for the how-to popup (nothing without a HUD to show it);
  // the HUD shows it on how_to_shown and reports how_to_closed.
  void show_how_to();
  void how_to_closed();
  bool how_to_open() const { return how_to_open_; }
  void restart_run();
  void quit_to_menu();
  // "Try Again" on the end screen: the same weapon and level, a fresh screen.
  void try_again();
  // The pending-run record that starts this run's setup again.
  RunJson next_run_record() const;
  // The crowd's cap in this wave: MAX_ENEMIES up to the final wave.
  int crowd_cap() const { return data::crowd_cap(wave); }
  // True once an endless run has won and plays on (from the shop after the victory).
  bool past_victory() const {
    return endless && (wave > FINAL_WAVE || (wave == FINAL_WAVE && state == State::SHOP));
  }

  // --- saved run and records ----------------------------------------------------------
  RunStateRecord run_state_record() const;
  void save_run();
  // Restores a saved run into its shop; false (changing nothing) for an empty record.
  bool load_run(const RunJson& d);
  bool record_run(std::string_view result);

  // --- the world -----------------------------------------------------------------------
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
  // Opacity of the red hurt vignette the HUD lays over the screen.
  float hurt_vignette = 0.0f;
  std::string aim_source = "mouse";
  bool use_joystick = true;
  bool debug_hitboxes = false;
  bool paused_by_menu = false;  // the pause menu's state while no menu node exists
  bool force_portrait = false;  // prepared scenes show the portrait layout in any window
  // Entities in the thoughts layer, those dying this frame included: what every
  // thought limit counts (the spawner's cap adds the pending spawns to it).
  int thought_count() const { return int(enemies_layer->child_count()); }
  Enemy* spawn_enemy(std::string_view kind, Vec2 pos, bool elite = false) override;
  Enemy* spawn_boss(std::string_view kind) override;
  int disguised_count() const override;

  // --- the screens and tools on top ---------------------------------------------------------
  // The screen-space UI; none in headless runs.
  Hud* hud_ui = nullptr;
  // The developer build's report of this run; none in driven mode.
  std::unique_ptr<Playtest> playtest;
  // Developer tools: the start shaped by the debug values, and the panel
  // (shown and hidden by the HUD on debug_panel_toggled).
  void apply_debug_start();
  void toggle_debug_panel() { debug_panel_toggled.emit(); }

  GameContext& context() const { return context_; }
  Rng& general_rng() const;
  bool portrait() const;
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
  // Memories into the purse and the tallies, each saturating.
  void collect_shards(int amount) override;
  void on_enemy_killed(Vec2 pos, int value, Enemy* enemy) override;
  void on_player_hurt(float dmg, std::string_view source, bool feedback) override;
  void on_ability_used(std::string_view which) override;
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
  friend class MainShopHost;

  // The world's, the spawner's and the boss schedule's services that only
  // they call.
  void on_enemy_damaged(std::string_view source, float dealt) override { wave_dealt.add(source, dealt); }
  void spawn_fragments(Enemy& parent) override;
  void start_darkness(float seconds) override;
  Enemy* spawn_thought(std::string_view kind, Vec2 pos) override { return spawn_enemy(kind, pos); }
  int crowd_room() const override { return crowd_cap() - thought_count(); }
  Vec2 creature_position() const override { return player->position; }
  SpawnPace spawn_pace() const override;

  void begin_from_profile();
  void on_player_died();
  void open_shop();
  void draw_offers();
  void note_purchase(int i, bool sold_before);
  void collect_floor();
  void drop_kill_memories(Vec2 pos, int value, const Enemy* enemy);
  void boss_time_up();
  void boss_defeated(Enemy& e);
  RunRecord run_record(std::string_view result) const;
  void reset_wave_stats();
  void clear_arena_for_wave_end();
  void show_banner(std::string text, Color color, float hold, std::vector<std::string_view> kinds = {});
  // The run's music requests; a driven screen asks for nothing.
  void play_music(std::string_view context, std::string_view boss_id = "");
  void duck_music(bool on);
  void update_aim();
  void apply_control_layout();
  // The looks settings read every frame or every hit, read once here and again on a change.
  void read_looks();
  void on_setting_changed(SettingId key);
  float setting_screen_shake() const { return screen_shake_; }
  bool setting_reduce_flashing() const { return draw_options_.reduce_flashing; }
  bool setting_damage_numbers() const { return damage_numbers_; }
  void draw_spawn_markers(Canvas& canvas, float pulse);
  void draw_hitboxes(Canvas& canvas);

  GameContext& context_;
  ThoughtGrid grid_{ARENA, data::ENDLESS.crowd_max + 64};
  uint64_t grid_generation_ = 0;  // the crowd's generation the grid was built at
  Rng own_general_;  // used when the context brings no general generator
  Rng shake_rng_;    // looks only, so shake never changes how a run plays
  float slowmo_left_ = -1.0f;  // real seconds of the boss slow motion left
  float pre_slowmo_ = 1.0f;    // the time scale the slow motion returns to
  bool how_to_open_ = false;
  bool paused_before_menu_ = false;      // the tree's pause when the pause menu opened
  float entry_time_scale_ = 1.0f;        // the tree's speed when this screen arrived
  bool entry_paused_ = false;            // and its pause
  double start_ms_ = 0.0;
  DrawOptions draw_options_;
  float screen_shake_ = 70.0f;  // percent
  bool damage_numbers_ = true;
};

// One line for the end of a headless run: wave, state, kills, health.
std::string run_summary(const Main& main);
const char* state_name(Main::State s);

}  // namespace umbra
