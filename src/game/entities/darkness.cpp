/*
 * Hides the surroundings with a dark ring-shaped mesh around the creature, whose hole shrinks as
 * time runs. start sets the clock, update ages it and calls clear at the end, and draw needs both
 * a running darkness and a player. The triangle indices are fixed in the constructor, so draw only
 * rewrites vertex positions and colour.
 */
#include "game/entities/darkness.h"

#include <algorithm>
#include <cmath>

#include "game/creature/player.h"

namespace umbra {

namespace {

// Ordered from the outermost ring, 12 inside the edge, to the innermost, 84 inside.
constexpr float EDGE_OPACITY[4] = {0.55f, 0.42f, 0.29f, 0.16f};

float smoothstep01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

}  // namespace

Darkness::Darkness() : Node("Darkness") {
  visible = false;
  vertices_.resize(2 * SEGMENTS);
  indices_.reserve(6 * SEGMENTS);
  for (uint32_t i = 0; i < uint32_t(SEGMENTS); ++i) {
    // The modulo joins the last segment to the first and closes the ring. Inner vertices have even
    // indices and outer ones odd, an order draw must keep when it fills them.
    uint32_t j = (i + 1) % SEGMENTS;
    uint32_t in_i = 2 * i, out_i = 2 * i + 1, in_j = 2 * j, out_j = 2 * j + 1;
    indices_.insert(indices_.end(), {in_i, out_i, out_j, in_i, out_j, in_j});
  }
}

void Darkness::start(float seconds) {
  t = 0.0f;
  duration = std::max(seconds, 0.0f);
  // Zero or negative seconds leave the node hidden and inactive.
  visible = active();
}

void Darkness::clear() {
  t = 0.0f;
  duration = 0.0f;
  visible = false;
}

float Darkness::opacity() const {
  if (!active()) return 0.0f;
  // The fades in and out multiply, so a darkness shorter than 1.6 s never reaches PEAK: one of 0.8
  // s tops out at a quarter of it.
  float a = std::min(t / FADE, 1.0f) * std::min((duration - t) / FADE, 1.0f);
  return std::clamp(a, 0.0f, 1.0f) * PEAK;
}

float Darkness::clear_radius() const {
  float k = active() ? smoothstep01(t / duration) : 0.0f;
  return lerpf(RADIUS_START, RADIUS_END, k);
}

void Darkness::update(float delta) {
  if (!active()) return;
  t += delta;
  if (t >= duration) clear();
}

void Darkness::draw(Canvas& canvas) {
  if (!active() || !player) return;
  float a = opacity();
  if (a <= 0.0f) return;
  float r = clear_radius();
  // Drawing is relative to this node, so the creature's position is too.
  Vec2 c = player->position - position;
  Color col = DARK.faded(a);
  for (int i = 0; i < SEGMENTS; ++i) {
    Vec2 dir = Vec2::from_angle(TAU * float(i) / SEGMENTS);
    vertices_[2 * i] = Vertex{c + dir * r, col, {}};
    vertices_[2 * i + 1] = Vertex{c + dir * (r + REACH), col, {}};
  }
  canvas.mesh(nullptr, vertices_, indices_);
  // Soft rings inside the edge, fainter further in.
  for (int i = 0; i < 4; ++i)
    canvas.ring(c, r - 12.0f - 24.0f * float(i), DARK.faded(a * EDGE_OPACITY[i]), EDGE_WIDTH, SEGMENTS);
}

}  // namespace umbra
