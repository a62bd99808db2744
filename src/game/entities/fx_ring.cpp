/*
 * Grows a soft disc and a brighter rim from the clock that update advances, fading both to nothing
 * by LIFE, when the node frees itself.
 */
#include "game/entities/fx_ring.h"

#include <algorithm>

namespace umbra {

FxRing::FxRing() : Node("FxRing") {}

void FxRing::update(float delta) {
  t += delta;
  if (t >= LIFE) queue_free();
}

void FxRing::draw(Canvas& canvas) {
  float k = std::clamp(t / LIFE, 0.0f, 1.0f);
  float a = (1.0f - k) * (reduce_flashing ? 0.5f : 1.0f);
  canvas.circle({}, radius * lerpf(0.4f, 1.0f, k), color.faded(0.25f * a), 40);
  canvas.ring({}, radius * lerpf(0.5f, 1.05f, k), color.faded(0.9f * a), 4.0f, 40);
}

}  // namespace umbra
