/*
 * Pulls thoughts inward on each update and hurts them on a slower tick, both over the full
 * VORTEX_RADIUS from the first frame. The clock t also drives the look: fade, opening size and
 * spin, which affect drawing only.
 */
#include "game/entities/vortex.h"

#include <algorithm>
#include <cmath>

#include "game/art/art.h"
#include "game/entities/area_reach.h"
#include "game/thoughts/enemy.h"

namespace umbra {

namespace {

constexpr Color DISC{0.05f, 0.2f, 0.22f};
constexpr Color SWIRL{0.3f, 0.85f, 0.8f};
constexpr float SWIRL_RADII[3] = {0.35f, 0.55f, 0.75f};

}  // namespace

Vortex::Vortex() : Node("Vortex") {}

// Rises over the first 0.2 seconds and falls over the last 0.35; at t = 0.1 it is 0.5.
float Vortex::fade() const {
  return std::clamp(std::min(t / 0.2f, 1.0f) * std::min((VORTEX_TIME - t) / 0.35f, 1.0f), 0.0f, 1.0f);
}

float Vortex::draw_radius() const { return VORTEX_RADIUS * (0.7f + 0.3f * std::min(t / 0.25f, 1.0f)); }

void Vortex::update(float delta) {
  t += delta;
  if (t >= VORTEX_TIME) {
    queue_free();
    return;
  }
  tick -= delta;
  // Decided once before the loop, so one tick hits every thought in reach alike.
  bool hurts = tick <= 0.0f;
  if (hurts) tick = TICK;
  for (Enemy* e : live_thoughts(tree())) {
    if (e->dead) continue;  // killed by an earlier hit of this same tick
    Vec2 to_centre = position - e->position;
    float d = to_centre.length();
    if (d >= VORTEX_RADIUS + e->radius) continue;
    // Bosses and elites resist the pull as they resist knockback.
    if (d > STILL_DISTANCE) e->position += to_centre / d * std::min(VORTEX_PULL * e->knockback_resist * delta, d);
    // Scaled to the tick: 3 dps gives 1.5 a hit.
    if (hurts) e->take_hit(dps * TICK, Vec2{}, source);
  }
}

void Vortex::draw(Canvas& canvas) {
  float f = fade();
  float r = draw_radius();
  if (sprite) {
    canvas.push_transform(Transform2D::make({}, SPIN * t, {1, 1}));
    Art::draw_fitted(canvas, sprite, {}, 2.0f * r, Color{1, 1, 1, 0.9f * f});
    canvas.pop_transform();
    return;
  }
  canvas.circle({}, r, DISC.faded(0.6f * f), 48);
  for (int i = 0; i < 3; ++i) {
    float start = SPIN * t + float(i) * TAU / 3.0f;
    canvas.arc({}, r * SWIRL_RADII[i], start, start + 0.6f * PI, SWIRL.faded(0.6f * f), 3.0f, 16);
  }
}

}  // namespace umbra
