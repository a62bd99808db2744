// A canvas whose every call does nothing, for tests to derive from and
// override only the calls they want to watch.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/canvas.h"

namespace umbra::testing {

class NoopCanvas : public Canvas {
 public:
  void circle(Vec2, float, Color, int) override {}
  void ellipse(Vec2, Vec2, float, Color, int) override {}
  void arc(Vec2, float, float, float, Color, float, int) override {}
  void line(Vec2, Vec2, Color, float) override {}
  void polyline(std::span<const Vec2>, Color, float, bool) override {}
  void polyline_colors(std::span<const Vec2>, std::span<const Color>, float) override {}
  void polygon(std::span<const Vec2>, Color) override {}
  void polygon_colors(std::span<const Vec2>, std::span<const Color>) override {}
  void rect(Rect2, Color) override {}
  void rect_outline(Rect2, Color, float) override {}
  void textured_quad(const Texture*, const Vec2[4], const Vec2[4], const Color[4]) override {}
  void texture_rect(const Texture*, Rect2, const TextureDraw&) override {}
  void mesh(const Texture*, std::span<const Vertex>, std::span<const uint32_t>) override {}
  void text(Vec2, std::string_view, const TextStyle&) override {}
};

}  // namespace umbra::testing
