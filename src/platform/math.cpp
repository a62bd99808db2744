/*
 * Turns hue, saturation and value into RGB by picking one of six hue sectors and blending inside
 * it.
 */
#include "platform/math.h"

namespace umbra {

Color Color::from_hsv(float h, float s, float v, float a) {
  // Hue counts in turns and wraps: -0.25 becomes 0.75.
  h = std::fmod(h, 1.0f);
  if (h < 0) h += 1.0f;
  float i = std::floor(h * 6.0f);
  float f = h * 6.0f - i;
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (int(i) % 6) {
    case 0: return {v, t, p, a};
    case 1: return {q, v, p, a};
    case 2: return {p, v, t, a};
    case 3: return {p, q, v, a};
    case 4: return {t, p, v, a};
    default: return {v, p, q, a};
  }
}

}  // namespace umbra
