// The two bosses, The Blackout and The Unforgettable. A boss is a thought
// (Enemy) that keeps the thought core's update, contact damage, damage
// pipeline, Forget and death, and replaces the steering with an attack cycle
// (charges and swoops with a warning lane, rings of shards, moth swarms,
// summoned Stray Thoughts, the darkness) and the drawing with its own.
//
// Lifetime: made by the game screen when the run director brings a boss in,
// owned by the thoughts layer like any thought and removed at the end of the
// frame it dies in; the director holds it only through a NodeRef. The game
// screen (with its darkness and projectiles layer) and the creature outlive it. Main thread only.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "game/art/art.h"
#include "game/thoughts/enemy.h"

namespace umbra {

class Boss : public Enemy {
 public:
  static constexpr float ATTACK_GAP = 3.0f;
  static constexpr float FIRST_ATTACK = 2.5f;
  static constexpr float WINDUP = 0.9f;
  static constexpr float CHARGE_TIME = 0.7f;
  static constexpr float CHARGE_SPEED = 760.0f;
  static constexpr float CHARGE_SHAKE = 6.0f;
  static constexpr int RING_SHOTS = 16;
  static constexpr int RING_SHOTS_ENRAGED = 24;
  static constexpr float SHARD_SPEED = 250.0f;
  static constexpr float FIRST_RING = 0.25f;
  static constexpr float RING_GAP = 0.45f;
  static constexpr int MOTHS = 6;
  static constexpr int MOTHS_ENRAGED = 9;
  static constexpr float MOTH_SPEED = 190.0f;
  static constexpr float MOTH_TURN = 2.2f;
  static constexpr float MOTH_HOMING = 2.2f;
  static constexpr float DARKNESS_TIME = 7.0f;
  static constexpr float DARKNESS_TIME_ENRAGED = 8.4f;
  static constexpr int SUMMONS = 4;
  static constexpr int SUMMONS_ENRAGED = 6;
  static constexpr float SUMMON_GAP = 50.0f;  // beyond the boss's edge
  static constexpr float ENRAGED_PACE = 1.5f;
  static constexpr float KNOCKBACK_RESIST = 0.05f;
  static constexpr Color DEFAULT_AURA{0.6f, 0.25f, 0.9f};
  static constexpr std::array<std::string_view, 4> DEFAULT_ATTACKS{"charge", "shards", "summon", "shards"};

  Boss();

  std::span<const std::string_view> attack_order{DEFAULT_ATTACKS};
  float tempo = 1.0f;
  Color aura = DEFAULT_AURA;
  float phase_time = 0.0f;
  float attack_timer = FIRST_ATTACK;
  int attack_index = 0;
  Vec2 charge_dir{1, 0};
  int volleys_left = 0;

  // The thought set-up (a boss is never an elite), then what a boss brings
  // into the arena: its barely-movable weight, its attack cycle and aura from
  // the kind's row, and its tempo from the level.
  void setup(const data::EnemyDef& entry, int wave, Player* creature, WorldHost* host,
             const data::LevelMods& mods, Rng& general);

  bool enraged() const { return hp < 0.5f * max_hp; }
  // Starts one attack of the cycle by name; unknown names do nothing.
  void start_attack(std::string_view name);

  void draw(Canvas& canvas) override;

 protected:
  Vec2 steer(float delta) override;

 private:
  void fire_ring(bool offset);
  void release_moths();
  void summon();

  std::string moth_source_;  // made once so a swarm allocates no text
};

// The boss's own look, in its local frame: the charge lane during a windup,
// the aura, and the sprite or the turning hexagon with its eye.
// `flash_overlay` is the sprite's white silhouette (Art::white_silhouette),
// laid over it while the boss flashes; null draws the tint alone.
void draw_boss(Canvas& canvas, const Boss& boss, const DrawOptions& options, const Texture* flash_overlay = nullptr);

}  // namespace umbra
