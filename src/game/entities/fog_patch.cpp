/*
 * Slows the creature by refilling its fog_time on each update that finds it inside. Nothing has to
 * notice it leaving: the refills just stop, also when the patch is freed.
 */
#include "game/entities/fog_patch.h"

#include <algorithm>

#include "game/creature/player.h"

namespace umbra {

namespace {

constexpr Color FOG{0.62f, 0.58f, 0.72f};

}  // namespace

FogPatch::FogPatch() : Node("FogPatch") {}

bool FogPatch::covers_creature() const {
  if (!player || !player->active) return false;
  // Half the hit radius is added, so the creature is caught slightly before its centre crosses the
  // edge.
  return player->position.distance_to(position) < RADIUS + 0.5f * player->hit_radius;
}

float FogPatch::opacity() const {
  return std::clamp(std::min(t / FADE, 1.0f) * std::min((LIFE - t) / FADE, 1.0f), 0.0f, 1.0f);
}

void FogPatch::update(float delta) {
  t += delta;
  if (t >= LIFE) {
    queue_free();
    return;
  }
  if (covers_creature()) player->fog_time = HOLD;
}

void FogPatch::draw(Canvas& canvas) {
  float a = opacity();
  canvas.circle({}, RADIUS, FOG.faded(0.22f * a), 48);
  for (int i = 0; i < PUFFS; ++i) {
    // Puffs sit 72 degrees apart and reach 0.95 of RADIUS, staying within the disc.
    float ang = seed_angle + PUFF_TURN * t + TAU * float(i) / PUFFS;
    canvas.circle(Vec2::from_angle(ang) * (0.5f * RADIUS), 0.45f * RADIUS, FOG.faded(0.1f * a), 32);
  }
}

}  // namespace umbra
