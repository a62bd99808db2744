// Oggle, the creature the player steers: its stats, health and items, damage
// intake, movement through the arena, the eye's look, the body's turning and
// banking, and the geometry of the eight-tentacle rig (where each tentacle
// points and where its tip is, which is where weapons fire from).
//
// Lifetime: one Player lives in the game screen for the whole run (owned by
// the screen's node tree); the title screen builds its own inactive one. The
// host outlives the creature (it is the screen that owns it). Main thread only.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/art/art.h"
#include "platform/cell_cover.h"
#include "platform/input_map.h"
#include "platform/node.h"
#include "platform/signal.h"

namespace umbra {

class InputMap;
class Art;
class Enemy;
class PlayerPainter;
class Input;
class ThoughtGrid;
class Settings;

class Enemy;
struct ShotDesc;

namespace data {
struct WeaponDef;
}

// What the creature asks of the screen that holds it. The title screen's
// creature never gets hurt, so the defaults do nothing.
class PlayerHost {
 public:
  virtual ~PlayerHost() = default;
  virtual void on_player_hurt(float dmg, std::string_view source, bool feedback) {}
  virtual void spawn_text(Vec2 pos, std::string_view text, Color color, int size) {}
  // The weapons' shots and sounds.
  virtual void spawn_projectile(const ShotDesc& shot) {}
  virtual void play_sfx(std::string_view id, float pitch) {}
  // The abilities' report and looks, and the ring of an orb eating a shot.
  virtual void on_ability_used(std::string_view which) {}
  virtual void spawn_ability_glow(Vec2 pos, float r, Color col, bool area) {}
  virtual void spawn_ring(Vec2 pos, float r, Color col) {}
  // The crowd's grid for the weapons' targeting, as WorldHost offers it;
  // null when the host keeps none, and the weapons then walk the set.
  virtual const ThoughtGrid* thought_grid() { return nullptr; }
  virtual uint64_t crowd_generation() const { return 0; }
};

// The stat dictionary; the keys are the field names.
struct PlayerStats {
  float max_hp = 20.0f;
  float hp_regen = 0.0f;
  float armor = 0.0f;
  float damage_mult = 1.0f;
  float attack_speed_mult = 1.0f;
  float range_mult = 1.0f;
  float speed_mult = 1.0f;
  float pickup_range = 110.0f;
  float turn_speed = 1.0f;
  float shield_orbs = 0.0f;

  // nullptr for a key that is no stat.
  float* field(std::string_view key);
  float get(std::string_view key) const;  // 0 for an unknown key
};

// One weapon tentacle's slot, in the order the weapons were acquired.
struct WeaponSlot {
  std::string id;
  const data::WeaponDef* def = nullptr;  // the shared table row, never modified
  float cd = 0.3f;                       // cooldown left
  int tentacle = 0;
  // Beams only.
  float beam_t = 0.0f;                   // time the beam stays lit
  NodeRef<Enemy> beam_target;            // the thought the beam is on
  NodeRef<Enemy> beam_sfx_target;        // the thought the beam sound last played for
};

class Player : public Node {
 public:
  static constexpr float BASE_HIT_RADIUS = 22.0f;
  static constexpr float BODY_RADIUS = 26.0f;
  static constexpr float BASE_SPEED = 280.0f;
  static constexpr float FOG_MOVE = 0.6f;
  static constexpr float TURN_TIME = 0.1f;
  static constexpr float MAX_LEAN = 15.0f * PI / 180.0f;
  static constexpr float BANK_PER_TURN = 0.11f;
  static constexpr float LEAN_SMOOTH = 8.0f;
  static constexpr float TRAIL_AMOUNT = 9.0f;
  static constexpr float TRAIL_LAG = 4.0f;
  static constexpr float FIRE_LOOK_HOLD = 0.35f;
  static constexpr float SPEED_TRAIL_TIME = 0.32f;
  static constexpr int TENTACLE_COUNT = 8;
  static constexpr float TENTACLE_LENGTH = 46.0f;
  static constexpr int ANTIMEMETIC_TENTACLE = 0;
  static constexpr int MEMETIC_TENTACLE = 4;
  static constexpr float SPECIAL_LENGTH_MULT = 1.3f;
  static constexpr float AIM_BEND_LIMIT = 0.45f;
  static constexpr float RANGE_TO_LENGTH = 0.6f;
  static constexpr float MAX_LENGTH_SCALE = 2.0f;
  static constexpr float MIN_LENGTH_SCALE = 0.7f;
  static constexpr float LENGTH_TO_THICKNESS = 0.35f;
  static constexpr float IFRAME_TIME = 0.6f;
  static constexpr int MAX_WEAPONS = 6;
  static constexpr std::array<int, MAX_WEAPONS> WEAPON_TENTACLES = {7, 5, 1, 3, 6, 2};
  static constexpr int TENTACLE_POINTS = 10;

  Player();
  ~Player() override;

  // --- wiring (all optional; tests leave them out) ---------------------------
  PlayerHost* host = nullptr;  // the run or the title screen it plays in
  Settings* settings = nullptr;        // the looks settings, followed as they change
  const InputMap* actions = nullptr;   // the movement actions
  const Input* input = nullptr;        // the first pad's left stick
  bool headless = false;               // no speed trail, no redraws
  Art* art = nullptr;                  // sprites; nothing is drawn without it
  Rect2 arena{0, 0, 1800, 1200};

  // --- numbers ---------------------------------------------------------------
  PlayerStats stats;
  float hp = 20.0f;
  std::vector<std::string> items;
  float regen_mult = 1.0f;
  float iframes = 0.0f;
  float hurt_flash = 0.0f;
  bool active = false;
  float size_scale = 1.0f;
  float size_scale_goal = 1.0f;
  float hit_radius = BASE_HIT_RADIUS;
  bool debug_invincible = false;
  bool sim_immortal = false;
  int sim_deaths = 0;
  std::vector<std::pair<std::string, int>> sim_death_sources;  // in order of first death
  std::vector<WeaponSlot> weapons;

  Signal<> died;

  float max_hp() const { return std::max(1.0f, stats.max_hp); }
  void apply_item(std::string_view key);
  void heal_full() { hp = max_hp(); }
  void set_size_scale(float s) { size_scale_goal = s; }
  void take_damage(float amount, std::string_view source = {});
  void drain(float amount, std::string_view source = {});
  // The end: health to 0, inactive, beams out, the death sound, then `died`.
  void die();
  float estimated_dps() const;
  // False, changing nothing, when every weapon tentacle is taken or the id is no weapon.
  bool add_weapon(std::string_view id);
  int sim_deaths_by(std::string_view source) const;

  // --- motion ----------------------------------------------------------------
  Vec2 velocity;
  Vec2 touch_vector;
  Vec2 aim_dir;
  float fog_time = 0.0f;
  Vec2 look_dir;
  Vec2 look_override;
  Vec2 fire_look_dir{1, 0};
  float fire_look_time = 0.0f;
  float facing = 0.0f;
  float lean = 0.0f;
  float _turn_rate = 0.0f;
  float _last_heading = 0.0f;
  Vec2 _trail;
  struct TrailPoint {
    Vec2 p;
    float t = 0.0f;
  };
  std::vector<TrailPoint> speed_trail;  // oldest first
  float time = 0.0f;

  std::array<float, TENTACLE_COUNT> tentacle_angle{};
  std::array<float, TENTACLE_COUNT> tentacle_target{};
  std::array<float, TENTACLE_COUNT> tentacle_extend{};
  std::array<float, TENTACLE_COUNT> tentacle_extend_goal{};
  std::array<bool, TENTACLE_COUNT> tentacle_free{};
  float length_scale = 1.0f;

  // --- abilities and shield orbs (drawn with the creature; rules in abilities.h)
  // The screen's layers the abilities reach into; the title screen leaves them out.
  Node* pickups_layer = nullptr;
  Node* thoughts_layer = nullptr;
  Node* shots_layer = nullptr;
  float recall_cd = 0.0f;  // seconds left of the cooldowns
  float forget_cd = 0.0f;
  float recall_glow = 0.0f;  // seconds left of the tentacle glows
  float forget_glow = 0.0f;
  struct Pulse {
    float t = 0.0f;    // age
    float dur = 0.0f;  // lifetime
    float radius = 0.0f;
    Color color;
  };
  std::vector<Pulse> pulses;
  float _orb_angle = 0.0f;
  // Thoughts an orb hit lately, with the seconds before an orb may hit them again.
  struct OrbGap {
    NodeRef<Enemy> thought;
    float left = 0.0f;
  };
  std::vector<OrbGap> _orb_gaps;
  // Refused silently while inactive or cooling down; true when used.
  bool use_recall();
  bool use_forget();
  std::vector<Vec2> orb_positions() const;
  // Orbs from the shield strength: a fractional strength rounds up (1.75 → 2), at most 6.
  int orb_count() const {
    if (stats.shield_orbs <= 0.0f) return 0;
    return std::min(6, static_cast<int>(std::ceil(stats.shield_orbs - 0.01f)));
  }

  // The movement input of this frame from actions, left stick and touch,
  // never longer than 1.
  Vec2 movement_input() const;
  // Sums the three sources with the stick's dead zone and shortens to length 1.
  static Vec2 combine_movement(Vec2 keys, Vec2 stick, Vec2 touch);

  float body_rotation() const { return facing + lean; }
  Vec2 to_world_offset(Vec2 body_point) const;
  static constexpr float tentacle_root_offset() { return 0.75f * BODY_RADIUS; }
  static float tentacle_base_angle(int i) { return float(i) * TAU / TENTACLE_COUNT; }
  void reach_toward(int index, float angle, float length_factor);
  void release_reach(int index);
  float tentacle_length(int i) const;
  float thickness_scale() const { return 1.0f + (length_scale - 1.0f) * LENGTH_TO_THICKNESS; }
  Vec2 body_bob() const;
  // A point `s` units along tentacle i, in the body's frame.
  Vec2 tentacle_point(int i, float s) const;
  // The tentacle's polyline of TENTACLE_POINTS points, body frame.
  void tentacle_polyline(int i, std::array<Vec2, TENTACLE_POINTS>& out) const;
  Vec2 tentacle_tip(int i) const { return tentacle_point(i, tentacle_length(i)); }
  Vec2 tentacle_tip_world(int i) const { return to_world_offset(tentacle_tip(i)); }
  // Opacity of the invulnerability blink this frame.
  float blink_opacity() const;
  // Capsules in the parent's space that together hold everything draw()
  // puts down for the current pose (the canvas's antialiasing fringe of
  // about a pixel aside), for screens that redraw only what lies under the
  // creature. Replaces `out`; empty when nothing is drawn.
  void drawn_shapes(std::vector<Capsule>& out);

  void ready() override;
  void update(float delta) override;
  void draw(Canvas& canvas) override;

 private:
  void update_movement(float delta, Vec2 input);
  void update_look(float delta, Vec2 input);
  void update_turning(float delta);
  void update_speed_trail(float delta);
  void update_tentacles(float delta);
  void count_sim_death(std::string_view source);
  void read_looks();
  DrawOptions looks_;  // the looks settings, read at ready and on each change
  // The movement actions of `actions` (up, down, left, right), resolved when it changes.
  mutable const InputMap* move_ids_for_ = nullptr;
  mutable std::array<ActionId, 4> move_ids_{};
  std::unique_ptr<PlayerPainter> painter_;
};

}  // namespace umbra
