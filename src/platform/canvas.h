// The 2D drawing API that game code draws through. It knows nothing of SDL:
// the batching canvas tessellates into vertex batches that the renderer hands
// to the GPU, the recording canvas keeps the primitives for tests, and the null
// canvas drops everything for headless runs.
//
// Every call draws in local coordinates under the current transform; colours
// are multiplied by the current modulate colour (tint and opacity). Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace umbra {

class Texture;
class Font;

struct Vertex {
  Vec2 position;
  Color color;
  Vec2 uv;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Baseline, Bottom };

struct TextStyle {
  float size = 16.0f;  // font size in the canvas's units
  Color color = Color::white();
  float outline = 0.0f;  // outline width; 0 draws none
  Color outline_color = Color::black();
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  const Font* font = nullptr;  // nullptr: the default font
};

// How a texture fills a destination rectangle.
struct TextureDraw {
  Color tint = Color::white();  // may exceed 1 to draw over-bright
  bool flip_h = false;
  bool flip_v = false;
  bool tile = false;       // repeat the texture at its own size instead of stretching
  Vec2 tile_size{0, 0};    // with tile: one repetition's size; zero means the texture's size
  Rect2 source{0, 0, 0, 0};  // texel region; zero size means the whole texture
  // Fit inside the destination keeping the source's aspect, centred (no tiling).
  bool keep_aspect = false;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // --- state -----------------------------------------------------------
  // Pushes `local` multiplied onto the current transform.
  void push_transform(const Transform2D& local);
  void pop_transform();
  const Transform2D& transform() const { return transforms_.back(); }
  // Replaces the current transform (pushing), e.g. for screen-space layers.
  void push_absolute_transform(const Transform2D& t);

  // Multiplies the current modulate colour (tint and opacity) by `c` (pushing).
  void push_modulate(Color c);
  void pop_modulate();
  const Color& modulate() const { return modulates_.back(); }
  void push_opacity(float alpha) { push_modulate(Color{1, 1, 1, alpha}); }
  void pop_opacity() { pop_modulate(); }
  float opacity() const { return modulates_.back().a; }

  // Clip rectangle in the current local space (axis-aligned after transform).
  void push_clip(Rect2 local_rect);
  void pop_clip();
  // Clip rectangle already in target space (the tree's clipped subtrees).
  void push_target_clip(Rect2 target_rect);
  bool has_clip() const { return !clips_.empty(); }
  // Current clip in the canvas's target space, or a zero rect when none.
  Rect2 target_clip() const { return target_clips_.empty() ? Rect2{} : target_clips_.back(); }

  // The part of the target that is seen, so that what lies wholly outside it
  // can be skipped; a zero size (the default) shows everything.
  void set_view(Rect2 target) { view_ = target; }
  Rect2 view() const { return view_; }
  // False only when a circle of the current local space lies wholly outside the view.
  bool may_show(Vec2 local_centre, float local_radius) const;

  // Starts a frame: clears state stacks (called by the renderer).
  void reset_state();

  // --- primitives --------------------------------------------------------
  // segments <= 0 picks a count from the on-screen radius.
  virtual void circle(Vec2 center, float radius, Color color, int segments = 0) = 0;
  // Concentric discs at `center`, the same as circle(center, radii[i],
  // colors[i], segments) for each i in turn (extra entries of the longer span
  // are ignored). A canvas may lay them as one mesh that covers each pixel
  // once, with one blend of the discs' combined colour; it does so only where
  // that gives the same pixels (8-bit rounding aside): radii largest first,
  // feathers apart, and each disc sharing its RGB with the discs under it or
  // lying on an opaque one. Any other stack is simply drawn disc by disc.
  virtual void disc_layers(Vec2 center, std::span<const float> radii, std::span<const Color> colors,
                           int segments = 0);
  virtual void ellipse(Vec2 center, Vec2 radii, float rotation, Color color, int segments = 0) = 0;
  // Outline arc from start to end angle (radians, clockwise on screen since y is down).
  virtual void arc(Vec2 center, float radius, float start_angle, float end_angle, Color color,
                   float width, int segments = 0) = 0;
  void ring(Vec2 center, float radius, Color color, float width, int segments = 0) {
    arc(center, radius, 0.0f, TAU, color, width, segments);
  }
  virtual void line(Vec2 from, Vec2 to, Color color, float width = 1.0f) = 0;
  virtual void polyline(std::span<const Vec2> points, Color color, float width = 1.0f,
                        bool closed = false) = 0;
  // One colour per point, blended along the line.
  virtual void polyline_colors(std::span<const Vec2> points, std::span<const Color> colors,
                               float width = 1.0f) = 0;
  // Filled polygon, convex or concave (no self-intersections).
  virtual void polygon(std::span<const Vec2> points, Color color) = 0;
  // Filled polygon with one colour per point.
  virtual void polygon_colors(std::span<const Vec2> points, std::span<const Color> colors) = 0;
  virtual void rect(Rect2 r, Color color) = 0;
  virtual void rect_outline(Rect2 r, Color color, float width = 1.0f) = 0;
  // Textured quad, corners in order top-left, top-right, bottom-right,
  // bottom-left, with texture coordinates in 0..1 and a colour per corner.
  virtual void textured_quad(const Texture* texture, const Vec2 corners[4], const Vec2 uvs[4],
                             const Color colors[4]) = 0;
  virtual void texture_rect(const Texture* texture, Rect2 dest, const TextureDraw& how = {}) = 0;
  // A raw triangle mesh (bent strips, custom shapes); texture may be null.
  virtual void mesh(const Texture* texture, std::span<const Vertex> vertices,
                    std::span<const uint32_t> indices) = 0;
  // Text at `position` (meaning depends on the alignment); newlines start new lines.
  virtual void text(Vec2 position, std::string_view text, const TextStyle& style) = 0;

 protected:
  Canvas();

 private:
  std::vector<Transform2D> transforms_;
  std::vector<Color> modulates_;
  Rect2 view_{};
  std::vector<Rect2> clips_;
  std::vector<Rect2> target_clips_;
};

// Draws nothing: headless runs, code paths that must not draw, and tests that
// override only the calls they watch.
class NullCanvas : public Canvas {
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

}  // namespace umbra
