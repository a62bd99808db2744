/*
 * Draws a fading circle of light by stretching one of two white gradient images over a square and
 * tinting it. The stops become pixels once, in make_stop_gradient; after that update only ages t,
 * and draw derives size and strength from it. Colour comes in with the tint, so glows of different
 * colours can share the same image.
 */
#include "game/entities/ability_glow.h"

#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "platform/texture.h"

namespace umbra {

namespace {

constexpr GradientStop AREA_STOPS[] = {{0.0f, 0.28f}, {0.8f, 0.32f}, {0.95f, 0.6f}, {0.99f, 0.2f}, {1.0f, 0.0f}};
constexpr GradientStop SOFT_STOPS[] = {{0.0f, 0.45f}, {0.35f, 0.22f}, {1.0f, 0.0f}};

// Finds the first stop at or past x and blends from the one before, so stops must be sorted by
// rising `at`. With AREA_STOPS, x = 0.4 lies halfway from 0 to 0.8 and gives 0.30.
float alpha_at(std::span<const GradientStop> stops, float x) {
  if (stops.empty() || x >= 1.0f) return 0.0f;
  if (x <= stops.front().at) return stops.front().alpha;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (x <= stops[i].at) {
      float span = stops[i].at - stops[i - 1].at;
      float k = span > 0.0f ? (x - stops[i - 1].at) / span : 1.0f;
      return lerpf(stops[i - 1].alpha, stops[i].alpha, k);
    }
  }
  return stops.back().alpha;
}

}  // namespace

Image make_stop_gradient(int size, std::span<const GradientStop> stops) {
  Image img(size, size);
  float half = 0.5f * float(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Measured from pixel centres; at an even size the middle falls between four pixels and the
      // image stays symmetric.
      Vec2 d{float(x) + 0.5f - half, float(y) + 0.5f - half};
      img.set_pixel(x, y, Color{1, 1, 1, alpha_at(stops, d.length() / half)});
    }
  }
  return img;
}

const Texture* AbilityGlow::area_image() {
  static TextureRef image = Texture::from_image(make_stop_gradient(IMAGE_SIZE, AREA_STOPS));
  return image.get();
}

const Texture* AbilityGlow::soft_image() {
  static TextureRef image = Texture::from_image(make_stop_gradient(IMAGE_SIZE, SOFT_STOPS));
  return image.get();
}

AbilityGlow::AbilityGlow() : Node("AbilityGlow") {}

float AbilityGlow::opacity() const {
  float k = std::clamp(t / LIFE, 0.0f, 1.0f);
  // Squared, so the light drops early: halfway through LIFE a quarter is left, or 0.1125 with
  // reduce_flashing.
  return (1.0f - k) * (1.0f - k) * (reduce_flashing ? 0.45f : 1.0f);
}

float AbilityGlow::draw_radius() const {
  if (area) return radius;
  float k = std::clamp(t / LIFE, 0.0f, 1.0f);
  // The root makes the bloom spread fast at first: from 0.6 of radius it is already at 0.8 a
  // quarter into LIFE.
  return radius * (0.6f + 0.4f * std::sqrt(k));
}

void AbilityGlow::update(float delta) {
  t += delta;
  if (t >= LIFE) queue_free();
}

void AbilityGlow::draw(Canvas& canvas) {
  float r = draw_radius();
  TextureDraw how;
  how.tint = color.faded(opacity());
  canvas.texture_rect(area ? area_image() : soft_image(), Rect2{Vec2{-r, -r}, Vec2{2 * r, 2 * r}}, how);
}

}  // namespace umbra
