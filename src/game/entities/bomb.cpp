/*
 * Runs a bomb on one clock, t: update burns the fuse, calls blast when t reaches BOMB_FUSE and
 * frees the node BLAST_LIFE later. The blasted flag both prevents a second blast and switches draw
 * from the throbbing core to the spreading burst. Damage lands only at the moment of the blast;
 * the burst that follows is just a picture.
 */
#include "game/entities/bomb.h"

#include <algorithm>
#include <cmath>

#include "game/art/art.h"
#include "game/entities/area_reach.h"
#include "game/thoughts/enemy.h"
#include "game/world/world_host.h"

namespace umbra {

namespace {

constexpr Color AREA{1.0f, 0.45f, 0.6f};
constexpr Color HOT_TINT{2.2f, 2.0f, 2.0f};
constexpr Color CORE_OUTER{0.85f, 0.25f, 0.55f};
constexpr Color CORE_INNER{1.0f, 0.75f, 0.4f};
constexpr float CORE_RADIUS = 9.0f;

}  // namespace

Bomb::Bomb() : Node("Bomb") {}

void Bomb::update(float delta) {
  t += delta;
  if (!blasted && t >= BOMB_FUSE) blast();
  // One long step can pass both marks; the blast still lands first, because it is tested above.
  if (t >= BOMB_FUSE + BLAST_LIFE) queue_free();
}

void Bomb::blast() {
  blasted = true;
  // Read once: only the thoughts inside at this moment are hurt, each once.
  for (Enemy* e : live_thoughts(tree())) {
    // Checked again because an earlier hit in this loop may have killed a thought after the list
    // was copied.
    if (e->dead) continue;
    Vec2 away = e->position - position;
    // Measured to the thought's edge, not its centre; one that only just touches the circle is
    // spared.
    if (away.length() >= BOMB_RADIUS + e->radius) continue;
    e->take_hit(damage, away.normalized(), source);
  }
  if (world) {
    world->add_shake(BLAST_SHAKE);
    world->play_sfx("enemy_death", 0.8f);
  }
}

void Bomb::draw(Canvas& canvas) {
  if (!blasted) {
    float k = std::clamp(t / BOMB_FUSE, 0.0f, 1.0f);
    canvas.ring({}, BOMB_RADIUS, AREA.faded(0.25f + 0.25f * k), 2.0f, 48);
    float r = CORE_RADIUS * (1.0f + 0.35f * k);
    // The throb quickens as the fuse burns.
    float f = lerpf(10.0f, 40.0f, k);
    float pulse = 0.5f + 0.5f * std::sin(t * f);
    // Scaled by k so the glow starts cold: halfway through the fuse a throb peaks at 0.5.
    float heat = pulse * k;
    if (sprite) {
      Color tint = Color::white().lerp(HOT_TINT, heat);
      Art::draw_fitted(canvas, sprite, {}, 2.6f * r, tint);
    } else {
      canvas.circle({}, r, CORE_OUTER.lerp(CORE_INNER, 0.3f * heat), 24);
      canvas.circle({}, 0.6f * r, CORE_OUTER.lerp(CORE_INNER, 0.5f + 0.5f * heat), 20);
      canvas.circle({}, 0.3f * r, CORE_INNER, 16);
    }
    return;
  }
  float k = std::clamp((t - BOMB_FUSE) / BLAST_LIFE, 0.0f, 1.0f);
  float a = (1.0f - k) * (reduce_flashing ? 0.5f : 1.0f);
  // The burst opens at 0.6 of the blast area's width and ends at 1.1, slightly past it.
  float size = 2.0f * BOMB_RADIUS * lerpf(0.6f, 1.1f, k);
  if (blast_sprite) {
    Art::draw_fitted(canvas, blast_sprite, {}, size, Color{1, 1, 1, a});
    return;
  }
  canvas.circle({}, 0.5f * size, CORE_INNER.faded(0.35f * a), 48);
  canvas.ring({}, 0.5f * size, CORE_OUTER.faded(0.9f * a), 5.0f, 48);
}

}  // namespace umbra
