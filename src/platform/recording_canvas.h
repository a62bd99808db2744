// A canvas that keeps every call as a plain record for tests: the kind, the
// points moved into target space by the transform of the moment, radii and
// widths scaled by it, colours after the modulate colour. Records live until
// clear(). Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace umbra {

enum class DrawKind {
  Circle,
  Ellipse,
  Arc,
  Line,
  Polyline,
  Polygon,
  Rect,
  RectOutline,
  TexturedQuad,
  TextureRect,
  Mesh,
  Text,
};

struct DrawCall {
  DrawKind kind = DrawKind::Circle;
  std::vector<Vec2> points;   // target space: centre, ends, corners or the text position
  std::vector<Color> colors;  // per-point colours, modulated, when the call had them
  Color color;                // modulated
  float radius = 0;           // scaled
  Vec2 radii;                 // ellipse, scaled
  float rotation = 0;         // ellipse rotation plus the transform's
  float start_angle = 0, end_angle = 0;
  float width = 0;            // scaled
  int segments = 0;
  bool closed = false;
  bool layered = false;       // one disc of a disc_layers() stack (recorded as a Circle each)
  std::string text;
  TextStyle text_style;       // as passed (size unscaled)
  float text_size = 0;        // scaled
  const Texture* texture = nullptr;
  TextureDraw texture_draw;
  size_t index_count = 0;
  Transform2D transform;
  Rect2 clip;
  bool clipped = false;
};

class RecordingCanvas final : public Canvas {
 public:
  const std::vector<DrawCall>& calls() const { return calls_; }
  size_t count(DrawKind kind) const;
  // The first call of `kind`, or null.
  const DrawCall* first(DrawKind kind) const;
  void clear() { calls_.clear(); }

  void circle(Vec2 center, float radius, Color color, int segments = 0) override;
  void disc_layers(Vec2 center, std::span<const float> radii, std::span<const Color> colors,
                   int segments = 0) override;
  void ellipse(Vec2 center, Vec2 radii, float rotation, Color color, int segments = 0) override;
  void arc(Vec2 center, float radius, float start_angle, float end_angle, Color color, float width,
           int segments = 0) override;
  void line(Vec2 from, Vec2 to, Color color, float width = 1.0f) override;
  void polyline(std::span<const Vec2> points, Color color, float width = 1.0f, bool closed = false) override;
  void polyline_colors(std::span<const Vec2> points, std::span<const Color> colors, float width = 1.0f) override;
  void polygon(std::span<const Vec2> points, Color color) override;
  void polygon_colors(std::span<const Vec2> points, std::span<const Color> colors) override;
  void rect(Rect2 r, Color color) override;
  void rect_outline(Rect2 r, Color color, float width = 1.0f) override;
  void textured_quad(const Texture* texture, const Vec2 corners[4], const Vec2 uvs[4],
                     const Color colors[4]) override;
  void texture_rect(const Texture* texture, Rect2 dest, const TextureDraw& how = {}) override;
  void mesh(const Texture* texture, std::span<const Vertex> vertices, std::span<const uint32_t> indices) override;
  void text(Vec2 position, std::string_view text, const TextStyle& style) override;

 private:
  DrawCall& record(DrawKind kind, Color color);
  void add_points(DrawCall& call, std::span<const Vec2> points) const;

  std::vector<DrawCall> calls_;
};

}  // namespace umbra
