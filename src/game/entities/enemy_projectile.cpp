/*
 * Flies a thought's shot and spends it on the creature. make_enemy_shot runs setup before looking
 * up the sprite, because the lookup uses the id that setup stores. From then on update steers,
 * moves and tests for touch, in that order, so the test sees the position just reached. draw turns
 * the canvas along the velocity and shows the sprite, or a spiky glob or a dart when there is
 * none.
 */
#include "game/entities/enemy_projectile.h"

#include <array>
#include <cmath>

#include "game/art/art.h"
#include "game/creature/player.h"

namespace umbra {

namespace {

constexpr Color GLOB_DARK{0.12f, 0.02f, 0.08f};
constexpr Color GLOB_CORE{1.0f, 0.85f, 0.6f};
constexpr Color DART_SHINE{1.0f, 0.9f, 1.0f, 0.8f};
constexpr float STAR_SPIN = 6.0f;  // radians per second of age

struct Trail {
  float behind, size, opacity;
};
// All in multiples of the shot's radius, except opacity; the last circle is the smallest and
// faintest.
constexpr Trail TRAIL[] = {{1.2f, 0.7f, 0.35f}, {2.1f, 0.52f, 0.25f}, {3.0f, 0.34f, 0.15f}};

}  // namespace

EnemyProjectile::EnemyProjectile() : EnemyShot("EnemyProjectile") {}

void EnemyProjectile::setup(const EnemyShotDesc& d, Player* creature, Rect2 play_area) {
  position = d.from;
  velocity = d.velocity;
  damage = d.damage;
  radius = d.radius;
  color = d.color;
  spiky = d.spiky;
  // Copied into the shot's own strings, since the description holds only views and their text may
  // not live as long as the shot.
  sprite_id.assign(d.sprite_id);
  source.assign(d.source);
  homing = d.homing;
  home_time = d.home_time;
  player = creature;
  arena = play_area;
}

void EnemyProjectile::update(float delta) {
  // A shot that is already spent must not move or hit again if update still reaches it.
  if (is_queued_for_deletion()) return;
  t += delta;
  bool creature_here = player && player->active;
  if (home_time > 0.0f && creature_here) {
    // Homing time runs down only while there is an active creature to chase.
    home_time -= delta;
    float speed = velocity.length();
    float current = velocity.angle();
    float goal = (player->position - position).angle();
    float step = homing * delta;
    // Limits the turn to homing * delta, which must not be negative: at homing 2 and a step of 0.1
    // s, a goal 0.5 radians away gets a turn of 0.2. The speed taken above is put back afterwards,
    // so homing changes direction only.
    float turn = std::clamp(angle_difference(current, goal), -step, step);
    velocity = Vec2::from_angle(current + turn) * speed;
  }
  position += velocity * delta;
  if (creature_here) {
    float reach = radius + player->hit_radius;
    // Compared as squares, which spares a square root for each shot in each frame.
    if (position.distance_squared_to(player->position) < reach * reach) {
      // Spent on touching, whether or not the creature could be hurt.
      player->take_damage(damage, source);
      queue_free();
      return;
    }
  }
  if (t > LIFE || !arena.grow(ARENA_MARGIN).has_point(position)) queue_free();
}

void EnemyProjectile::draw(Canvas& canvas) {
  float a = velocity.angle();
  // From here +x is the flight direction, so shapes need no angle of their own. Each way out of
  // draw must pop this transform.
  canvas.push_transform(Transform2D::make({}, a));
  if (sprite) {
    Art::draw_fitted(canvas, sprite, {}, 3.0f * radius);
    canvas.pop_transform();
    return;
  }
  float r = radius;
  canvas.circle({}, 1.6f * r, color.faded(0.25f));
  if (spiky) {
    for (const Trail& tr : TRAIL) canvas.circle({-tr.behind * r, 0.0f}, tr.size * r, color.faded(tr.opacity));
    std::array<Vec2, 16> star;
    float spin = STAR_SPIN * t;
    for (size_t k = 0; k < star.size(); ++k) {
      float ang = spin + TAU * float(k) / float(star.size());
      // Even corners reach 1.35 r and odd ones 0.8 r, so 16 corners make eight spikes.
      star[k] = Vec2::from_angle(ang) * ((k % 2 == 0 ? 1.35f : 0.8f) * r);
    }
    canvas.polygon(star, color);
    canvas.circle({}, 0.62f * r, GLOB_DARK);
    canvas.circle({}, 0.25f * r, GLOB_CORE);
  } else {
    const Vec2 kite[4] = {{1.6f * r, 0.0f}, {0.0f, 0.7f * r}, {-r, 0.0f}, {0.0f, -0.7f * r}};
    canvas.polygon(kite, color);
    // The left side, toward -y on screen, catches the light.
    const Vec2 shine[3] = {{1.6f * r, 0.0f}, {-r, 0.0f}, {0.0f, -0.7f * r}};
    canvas.polygon(shine, DART_SHINE);
  }
  canvas.pop_transform();
}

std::unique_ptr<EnemyProjectile> make_enemy_shot(const EnemyShotDesc& desc, Player* creature, Rect2 play_area,
                                                 Art* art) {
  auto shot = std::make_unique<EnemyProjectile>();
  shot->setup(desc, creature, play_area);
  if (art) shot->sprite = art->tex(shot->sprite_id);
  return shot;
}

}  // namespace umbra
