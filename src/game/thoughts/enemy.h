// One thought, the game's enemy. Every kind of the thought table is an Enemy;
// the kind's row and its behaviour set kinds apart. This module owns what all
// thoughts share: stats scaled by wave, level and elite status, fragments,
// the per-frame movement with knockback and the arena clamp, contact damage,
// the damage pipeline with its credit and kill hand-off, Forget and reveal.
//
// Lifetime: created by the game screen for the run director's spawner,
// owned by the screen's "Enemies" layer, removed with queue_free at the end
// of the frame it dies in. A live, targetable thought is in the group
// "enemies"; a dead or disguised one is not. The game screen and the creature
// outlive every thought (the screen owns the layer). Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/node.h"

namespace umbra {

class Pickup;
class Player;
class Rng;
class Texture;
class WorldHost;

namespace data {
struct EnemyDef;
struct LevelMods;
}  // namespace data

// Where a sniper's beam will go while it aims; `active` false otherwise.
struct DangerLine {
  bool active = false;
  Vec2 from;
  Vec2 dir;
  float length = 0.0f;
};

enum class Behavior : uint8_t {
  Chase,
  Weave,
  Blink,
  Spitter,
  Mimic,
  Orbit,
  Split,
  Burst,
  Thief,
  Shield,
  Fog,
  Leech,
  Sniper,
  Summoner,
  Lurk,
};
Behavior behavior_from_text(std::string_view text);  // Chase for anything unknown

// Where a thought stands in its behaviour's cycle; None between moves (and
// for behaviours without one). The thought drawing shows the signs of some.
enum class Phase : uint8_t {
  None,
  Orbit,    // orbit: circling
  Windup,   // orbit and bosses: gathering for the dash or charge
  Dash,     // orbit: darting in
  Aim,      // sniper: the aim line before the beam
  Fuse,     // burst: about to blast
  Latched,  // leech: clinging and draining
  Stunned,  // leech: shaken off
  Flee,     // thief: running with its loot
  Tell,     // mimic: revealed, about to lunge
  Lunge,    // mimic
  Charge,   // bosses: the charge after the windup
  Volley,   // bosses: firing
  Chase,    // bosses: plain pursuit between attacks
};

class Enemy : public Node {
 public:
  static constexpr int FRAGMENTS = 3;
  static constexpr float ELITE_KNOCKBACK_RESIST = 0.4f;
  static constexpr float REVEAL_DISTANCE = 150.0f;

  Enemy();

  std::string kind;
  WorldHost* world = nullptr;  // the run that holds it; null outside one
  Player* player = nullptr;
  const data::EnemyDef* def = nullptr;
  Rect2 arena{0, 0, 1800, 1200};

  float hp = 1.0f;
  float max_hp = 1.0f;
  float speed = 100.0f;
  float damage = 1.0f;
  float radius = 12.0f;
  int value = 1;
  Color color = Color::white();
  std::string_view shape = "circle";
  bool elite = false;
  bool is_boss = false;
  bool custom_elite_art = false;
  bool fallback_art = false;  // a boss wearing another kind's sprite, tinted
  float knockback_resist = 1.0f;
  bool dead = false;
  float forget_time = 0.0f;
  Vec2 wander;
  Vec2 facing{1, 0};
  Vec2 knockback;
  float flash = 0.0f;
  float age = 0.0f;
  float wobble_seed = 0.0f;
  const Texture* sprite = nullptr;
  Behavior behavior = Behavior::Chase;
  Phase phase = Phase::None;
  float phase_t = 0.0f;
  int orbit_dir = 1;
  Vec2 dash_dir;
  float cooldown = 0.0f;
  bool disguised = false;
  float reveal_time = 0.0f;  // a disguise's self-reveal countdown
  bool has_afterimage = false;
  Vec2 afterimage;
  float afterimage_t = 0.0f;
  bool fragment = false;
  int stolen = 0;
  int stolen_gems = 0;
  NodeRef<Pickup> target_gem;
  int shield_left = 0;
  Vec2 latch_offset;
  float shake_off = 0.0f;
  Vec2 aim_dir{1, 0};
  float beam_t = 0.0f;

  // The general source of chance the thought was set up with (null before setup).
  Rng* general_rng() const { return general_; }

  // What hurts the creature on contact: the kind, plus " (elite)".
  const std::string& contact_source() const { return contact_source_; }

  // Fixes the stats from the kind's row. Random draws come from `general`,
  // never from the director's own generator.
  void setup(const data::EnemyDef& entry, int wave, Player* creature, WorldHost* host,
             const data::LevelMods& mods, bool elite_flag, Rng& general);
  void make_fragment();
  void take_hit(float amount, Vec2 direction, std::string_view source = {});
  void forget(float duration);
  void reveal();
  // Gone without a kill: no memories, no count.
  void vanish();
  bool deals_contact() const;
  DangerLine danger_line() const;

  void update(float delta) override;
  void draw(Canvas& canvas) override;
  // How far its drawing reaches from its centre, in radii, plus a margin.
  static constexpr float DRAW_REACH = 4.5f;
  static constexpr float DRAW_MARGIN = 16.0f;
  void enter_tree() override;
  void exit_tree() override;

 protected:
  // The behaviour's desired velocity; bosses replace it.
  virtual Vec2 steer(float delta);

 private:
  void spawn_text_here(std::string_view text, Color color);
  std::string contact_source_;
  Rng* general_ = nullptr;
};

}  // namespace umbra
