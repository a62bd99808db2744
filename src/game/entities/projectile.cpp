#include "game/entities/projectile.h"

#include <algorithm>
#include <cmath>

#include "game/art/art.h"
#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/thoughts/enemy.h"
#include "game/world/world_host.h"

namespace umbra {

namespace {

constexpr std::string_view SPRITE_PREFIX = "projectiles/";

// Thoughts touched by this step, in the set's order. A hit can kill a thought
// (it leaves the set) or split it (fragments join it), so the set is read
// completely before anything is hit. Reused, so a steady frame allocates nothing.
std::vector<Enemy*>& touched_buffer() {
  static std::vector<Enemy*> buffer;
  buffer.clear();
  return buffer;
}

float segment_distance_sq(Vec2 a, Vec2 b, Vec2 p) {
  Vec2 ab = b - a;
  float len2 = ab.length_squared();
  float t = len2 > 0.0f ? std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
  return p.distance_squared_to(a + ab * t);
}

}  // namespace

ShotKind shot_kind_from_text(std::string_view kind) {
  if (kind == "boomerang") return ShotKind::Boomerang;
  if (kind == "chain") return ShotKind::Chain;
  if (kind == "vortex") return ShotKind::Vortex;
  if (kind == "bomb") return ShotKind::Bomb;
  return ShotKind::Shot;
}

Projectile::Projectile() : Node("Projectile") {}

void Projectile::setup(const ShotDesc& d, WorldHost* host) {
  kind = shot_kind_from_text(d.kind);
  chain = d.chain;
  world = host;
  position = d.from;
  velocity = d.velocity;
  damage = d.damage;
  pierce = d.pierce;
  max_dist = d.max_dist;
  color = d.color;
  radius = d.size;
  std::string_view src = d.sprite_id;
  if (src.substr(0, SPRITE_PREFIX.size()) == SPRITE_PREFIX) src.remove_prefix(SPRITE_PREFIX.size());
  source.assign(src);
  hits.reserve(static_cast<size_t>(std::min(pierce + 1, 8)));
}

bool Projectile::was_hit(const Enemy* e) const {
  for (const auto& h : hits)
    if (h.get() == e) return true;
  return false;
}

void Projectile::enter_tree() { rotation = velocity.angle(); }

bool Projectile::try_jump(const Enemy& from) {
  if (chain <= 0) return false;
  const float limit = static_cast<float>(data::CHAIN_RANGE * data::CHAIN_RANGE);
  Enemy* best = nullptr;
  float best_d = limit;
  if (!tree()) return false;
  // Nothing is hit while searching, so the live set can be read directly.
  for (Node* n : tree()->group("enemies")) {
    Enemy* e = static_cast<Enemy*>(n);
    if (e == &from || e->dead || was_hit(e)) continue;
    float d = from.position.distance_squared_to(e->position);
    if (d < best_d) {
      best_d = d;
      best = e;
    }
  }
  if (!best) return false;
  chain -= 1;
  damage *= static_cast<float>(1.0 - data::CHAIN_FALLOFF);
  float speed = velocity.length();
  velocity = (best->position - position).normalized() * speed;
  rotation = velocity.angle();
  travelled = 0.0f;
  max_dist = static_cast<float>(data::CHAIN_RANGE * 1.4);
  return true;
}

void Projectile::update(float delta) {
  if (is_queued_for_deletion()) return;
  age += delta;

  if (kind == ShotKind::Boomerang) {
    if (age > BOOMERANG_LIFE || !world) {
      finish();
      return;
    }
    if (!returning && travelled >= max_dist) {
      // On the way back every thought can be cut again.
      returning = true;
      hits.clear();
    }
    if (returning) {
      Player* p = world->creature();
      if (!p) {
        finish();
        return;
      }
      Vec2 home = p->position - position;
      if (home.length() < HOME_DISTANCE) {
        finish();
        return;
      }
      velocity = home.normalized() * velocity.length();
    }
  }

  Vec2 prev = position;
  Vec2 step = velocity * delta;
  position += step;
  travelled += step.length();

  if (kind == ShotKind::Vortex || kind == ShotKind::Bomb) {
    // Lobbed: it passes over thoughts and acts only where it lands.
    if (travelled >= max_dist) {
      if (world) {
        if (kind == ShotKind::Vortex)
          world->spawn_vortex(position, damage, source);
        else
          world->spawn_bomb(position, damage, source);
      }
      finish();
    }
    return;
  }
  if (kind != ShotKind::Boomerang && travelled >= max_dist) {
    finish();
    return;
  }

  if (!tree()) return;
  std::vector<Enemy*>& touched = touched_buffer();
  // A circle around the step rejects most thoughts without the exact test.
  Vec2 mid = (prev + position) * 0.5f;
  float half = step.length() * 0.5f;
  for (Node* n : tree()->group("enemies")) {
    Enemy* e = static_cast<Enemy*>(n);
    if (e->dead) continue;
    float r = radius + e->radius;
    float reach = half + r;
    if (mid.distance_squared_to(e->position) > reach * reach) continue;
    // The cheap distance test first: the hit list can be long for a crescent.
    if (segment_distance_sq(prev, position, e->position) <= r * r && !was_hit(e)) touched.push_back(e);
  }
  Vec2 dir = velocity.normalized();
  for (Enemy* e : touched) {
    if (e->dead) continue;  // an earlier hit of this step may have ended it
    hits.emplace_back(e);
    e->take_hit(damage, dir, source);
    if (static_cast<int>(hits.size()) > pierce) {
      if (kind == ShotKind::Chain && try_jump(*e)) return;
      finish();
      return;
    }
  }
}

void Projectile::draw(Canvas& canvas) {
  // Drawn in the flight frame: +x is the direction of travel.
  if (kind == ShotKind::Boomerang) canvas.push_transform(Transform2D::make({}, 14.0f * age - rotation));
  if (sprite) {
    // The art's bright core sits at the head, its tail trailing behind.
    Art::draw_fitted(canvas, sprite, {-radius, 0.0f}, 6.0f * radius);
  } else {
    canvas.line({-3.0f * radius, 0.0f}, {0.0f, 0.0f}, color.faded(0.4f), 1.4f * radius);
    canvas.circle({}, radius, color);
    canvas.circle({}, radius * 0.5f, Color{1, 1, 1, 0.8f});
  }
  if (kind == ShotKind::Boomerang) canvas.pop_transform();
}

}  // namespace umbra
