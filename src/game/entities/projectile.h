// The creature's shots: straight shots, the returning crescent, the jumping
// chain spark and the lobbed orbs that open a vortex or a bomb where they land.
// Hits are swept along the step of each frame, so a fast shot cannot skip
// over a thought between two frames.
//
// Lifetime: created by the run director's spawn_projectile, owned by its
// "Projectiles" layer, removed (queue_free) when its distance or pierce is
// spent, when it lands or comes home, or when a wave ends. Thoughts it hit are
// remembered through checked references, so a freed thought is never touched.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/node.h"

namespace umbra {

class Enemy;
class Texture;
class WorldHost;

enum class ShotKind : uint8_t { Shot, Boomerang, Chain, Vortex, Bomb };
ShotKind shot_kind_from_text(std::string_view kind);  // Shot for anything unknown

// What the weapon update asks the director for.
struct ShotDesc {
  Vec2 from;
  Vec2 velocity;
  float damage = 1.0f;
  int pierce = 0;
  float max_dist = 400.0f;
  Color color = Color::white();
  float size = 5.0f;
  std::string_view sprite_id;  // "projectiles/" + weapon id; the source is the weapon id
  std::string_view kind = "shot";
  int chain = 0;
};

class Projectile : public Node {
 public:
  static constexpr float BOOMERANG_LIFE = 4.0f;
  static constexpr float HOME_DISTANCE = 26.0f;

  Projectile();

  Vec2 velocity;
  float damage = 1.0f;
  int pierce = 0;
  float max_dist = 400.0f;
  Color color = Color::white();
  float radius = 5.0f;
  float travelled = 0.0f;
  std::vector<NodeRef<Enemy>> hits;
  const Texture* sprite = nullptr;
  ShotKind kind = ShotKind::Shot;
  std::string source;
  int chain = 0;
  WorldHost* world = nullptr;  // null outside a run
  bool returning = false;
  float age = 0.0f;

  void setup(const ShotDesc& desc, WorldHost* host);
  bool was_hit(const Enemy* e) const;

  void enter_tree() override;
  void update(float delta) override;
  void draw(Canvas& canvas) override;

 private:
  bool try_jump(const Enemy& from);
  void finish() { queue_free(); }
};

}  // namespace umbra
