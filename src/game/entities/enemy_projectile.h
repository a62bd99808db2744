// A thought's shot at the creature: a spitter's glob, a boss's ring shard or
// a boss's homing moth. It flies (turning toward the creature while its
// homing time lasts), hurts the creature once on touching it and is gone,
// also when the creature is invulnerable and the hit does nothing.
//
// Lifetime: made by the thought that fires it through its world host, owned
// by the run's "Projectiles" layer (shared with the creature's shots),
// removed (queue_free) on a hit, after LIFE seconds, beyond the arena's grown
// edge, or when the director clears the arena. The creature outlives every
// shot. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/entities/enemy_shot.h"

namespace umbra {

class Art;
class Player;
class Texture;

// What a thought fills in when it fires; the defaults are a boss's ring shard.
struct EnemyShotDesc {
  Vec2 from;
  Vec2 velocity;
  float damage = 3.0f;
  float radius = 9.0f;
  Color color{0.85f, 0.55f, 1.0f};
  bool spiky = false;
  std::string_view sprite_id = "projectiles/boss_shard";
  std::string_view source = "the_unforgettable (shard)";
  float homing = 0.0f;  // radians per second
  float home_time = 0.0f;
};

class EnemyProjectile : public EnemyShot {
 public:
  static constexpr float LIFE = 6.0f;
  static constexpr float ARENA_MARGIN = 60.0f;

  EnemyProjectile();

  // The creature (`player`) and the collision radius come with EnemyShot.
  Vec2 velocity;
  float damage = 3.0f;
  Rect2 arena{0, 0, 1800, 1200};
  float t = 0.0f;
  Color color{0.85f, 0.55f, 1.0f};
  bool spiky = false;
  std::string sprite_id = "projectiles/boss_shard";
  const Texture* sprite = nullptr;  // none draws the glob or the dart
  std::string source = "the_unforgettable (shard)";
  float homing = 0.0f;
  float home_time = 0.0f;

  void setup(const EnemyShotDesc& desc, Player* creature, Rect2 play_area);

  void update(float delta) override;
  void draw(Canvas& canvas) override;
};

// Makes the shot and finds its sprite (none without art); the world host
// puts it into its projectiles layer (WorldHost::fire_enemy_shot).
std::unique_ptr<EnemyProjectile> make_enemy_shot(const EnemyShotDesc& desc, Player* creature, Rect2 play_area,
                                                 Art* art);

}  // namespace umbra
