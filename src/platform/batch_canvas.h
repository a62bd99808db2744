// The tessellating canvas: every primitive becomes triangles in target
// (window pixel) space under the current transform, colours multiplied by the
// modulate colour and kept as floats (over-bright survives into the batch).
// Edges are antialiased by feathering: a ring of vertices about one pixel wide
// that fades to alpha 0 (outward for fills, both sides for strokes).
//
// Consecutive primitives with the same texture and clip share one Batch; a
// renderer submits one draw call per batch. A texture placed in an atlas page
// is drawn from its page whenever the draw stays inside the texture, so
// sprites from one page share a batch. (Flat shapes keep batches of their
// own: drawing them from a white texel of the page would save draw calls,
// but on CPU rasterisers a textured fill costs more than the call.) Large
// opaque shapes (a floor, a backdrop) get batches of their own that
// renderers draw without blending. Sprites are drawn only over the part of
// their quad whose texels can show. Buffers keep their capacity
// across frames, so a steady frame allocates nothing. Indices in a batch are
// relative to its first vertex. A renderer that draws discs itself may take
// circles as Disc records instead of triangles (set_draws_discs). Main thread
// only; the geometry lives until the next begin_frame().
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas.h"

namespace umbra {

// A circle as a renderer that draws discs itself takes it: full colour out
// to `radius`, then fading linearly to nothing over `feather` beyond it,
// which is what the fan and feather ring of a tessellated circle
// approximate. Target space; the colour already modulated.
struct Disc {
  Vec2 center;
  float radius = 0;
  float feather = 1;
  Color color;
};

struct Batch {
  const Texture* texture = nullptr;  // null: untextured
  Rect2 clip;                        // target space, valid when clipped
  bool clipped = false;
  uint32_t first_vertex = 0;
  uint32_t vertex_count = 0;
  uint32_t first_index = 0;
  uint32_t index_count = 0;
  // Discs drawn in order instead of triangles: a batch holds one or the
  // other, so the frame keeps its order of drawing.
  uint32_t first_disc = 0;
  uint32_t disc_count = 0;
  // Every pixel it covers is painted over, never blended with what lies
  // below, so a renderer may draw it without blending (on CPU rasterisers
  // that is several times cheaper).
  bool opaque = false;
};

struct BatchCanvasDesc {
  float feather = 1.0f;       // antialiasing ring width in pixels
  float miter_limit = 2.5f;   // joins sharper than this (in half-widths) are bevelled
  float curve_error = 0.25f;  // largest gap in pixels between a curve and its segments
};

class BatchCanvas final : public Canvas {
 public:
  explicit BatchCanvas(BatchCanvasDesc desc = {});

  // Drops the previous frame's geometry (keeping capacity) and resets state.
  void begin_frame();
  // The target area that shows (window pixels). Shapes wholly outside it,
  // or outside the current clip, are dropped before they are tessellated.
  // A zero size (the default) culls nothing.
  void set_viewport(Rect2 target) { viewport_ = target; }
  // Shapes dropped by culling since begin_frame (for tests and benchmarks).
  size_t culled() const { return culled_; }
  // For renderers that clear the target before drawing the batches: the
  // colour to clear to this frame. Once set, an opaque fill (rect or
  // polygon) that covers the whole viewport with no clip hides everything
  // drawn before it, so that geometry is dropped and the fill becomes the
  // clear colour instead of being shaded pixel by pixel. So does a crisp
  // opaque rect over most of the view drawn first, the rest of the view then
  // filled with the old clear colour. Needs a viewport; begin_frame() turns
  // it off.
  void set_clear_color(Color clear) {
    clear_ = clear;
    clears_ = true;
  }
  Color clear_color() const { return clear_; }

  std::span<const Vertex> vertices() const { return {vertices_.data(), vcount_}; }
  std::span<const uint32_t> indices() const { return {indices_.data(), icount_}; }
  std::span<const Batch> batches() const { return batches_; }
  const BatchCanvasDesc& desc() const { return desc_; }
  // Segments used for a full circle of `pixel_radius` on screen.
  int circle_segments(float pixel_radius) const;

  void circle(Vec2 center, float radius, Color color, int segments = 0) override;
  // Up to MAX_DISC_LAYERS discs in one mesh: a fan at the combined colour,
  // then per disc a feather ring stepping down to the colour of the discs
  // under it, and constant bands between (ring segments as each disc's own).
  void disc_layers(Vec2 center, std::span<const float> radii, std::span<const Color> colors,
                   int segments = 0) override;
  static constexpr size_t MAX_DISC_LAYERS = 8;
  // The one mesh blends each pixel once but cuts the discs above the
  // outermost as rings, which takes more triangles than whole discs. Stacks
  // are laid as one mesh only when every disc above the outermost is at
  // least this big on screen (pixels), and drawn in turn otherwise: a
  // rasteriser that pays far more per triangle than per pixel sets it high.
  void set_layered_min_radius(float pixels) { layered_min_radius_ = pixels; }
  // The radius from which one mesh costs a CPU rasteriser (which pays about
  // as much for a small triangle as for a few hundred blended pixels) no
  // more than the discs in turn (bench_disc_layers). A GPU, and Mesa's CPU
  // rasteriser behind OpenGL, gain at every size.
  static constexpr float CPU_LAYERED_MIN_RADIUS = 80.0f;
  // Circles under a transform that keeps them round become Disc records in
  // batches of their own instead of a fan and a feather ring: a CPU
  // rasteriser fills a disc row by row for far less than its dozens of thin
  // triangles. Only for renderers that draw discs (off by default).
  void set_draws_discs(bool on) { draws_discs_ = on; }
  std::span<const Disc> discs() const { return discs_; }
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
  struct Section {
    Vec2 plus_outer, plus_core, minus_core, minus_outer;
    Color color;
  };

  // Opens (or continues) the batch for `texture` under the current clip and
  // returns the batch-relative index the next vertex will get. An `opaque`
  // shape (it paints over every pixel it covers) may share an unblended
  // batch; one of `pixel_area` big enough to outweigh a draw call opens one.
  uint32_t begin_shape(const Texture* texture, bool opaque = false, float pixel_area = 0);
  // The texture to draw `texture` from for texture coordinates `uvs`: its
  // atlas page (the coordinates moved into the page) when it has one and
  // they stay inside it, else the texture itself.
  const Texture* drawn_from(const Texture* texture, Vec2* uvs, size_t count) const;
  // The buffers only grow; counts mark the frame's end so clearing keeps
  // their memory and writes need no per-element capacity bookkeeping.
  Vertex* reserve_vertices(size_t n) {
    if (vcount_ + n > vertices_.size()) vertices_.resize(std::max(vcount_ + n, vertices_.size() * 2));
    Vertex* out = vertices_.data() + vcount_;
    vcount_ += n;
    return out;
  }
  uint32_t* reserve_indices(size_t n) {
    if (icount_ + n > indices_.size()) indices_.resize(std::max(icount_ + n, indices_.size() * 2));
    uint32_t* out = indices_.data() + icount_;
    icount_ += n;
    return out;
  }
  void push_vertex(Vec2 p, Color c, Vec2 uv = {}) { *reserve_vertices(1) = Vertex{p, c, uv}; }
  void push_triangle(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t* out = reserve_indices(3);
    out[0] = shape_base_ + a;
    out[1] = shape_base_ + b;
    out[2] = shape_base_ + c;
  }
  void end_shape();
  void push_disc(const Disc& disc);
  // True when a shape covering target-space `lo`..`hi` can't show.
  bool outside_view(Vec2 lo, Vec2 hi);
  bool outside_view(std::span<const Vec2> points, float margin);

  // Target-space work shared by the primitives. `colors` is one per point or
  // a single colour when its size is 1; colours are already modulated.
  void fill_target(std::span<const Vec2> points, std::span<const Color> colors, bool feather);
  void stroke_target(std::span<const Vec2> points, std::span<const Color> colors, float width, bool closed);
  void fill_circle_target(Vec2 center, float radius, Color color, int segments);
  // True when discs of these target radii and modulated colours, largest
  // first, look the same blended once as a layered mesh as drawn in turn.
  bool one_mesh_matches(std::span<const float> radii, std::span<const Color> colors, int segments) const;
  void fill_disc_layers_target(Vec2 center, std::span<const float> radii, std::span<const Color> colors,
                               int segments);
  bool triangulate(std::span<const Vec2> points, bool ccw);
  void quad_target(const Texture* texture, const Vec2 p[4], const Vec2 uv[4], const Color c[4]);
  // A one-colour fill of target-space `points` that covers the viewport
  // becomes the clear colour (see set_clear_color); true when it did.
  bool covers_view(std::span<const Vec2> points, Color color);
  // The frame's first shape, a crisp opaque rect (corners in target space)
  // over most of the viewport, becomes the clear colour too: only the strips
  // of the view it leaves are filled, with the old clear colour. True when
  // it did.
  bool clears_under(Vec2 corner, Vec2 opposite, Color color);
  void emit_text_pass(Vec2 position, std::string_view text, const TextStyle& style, const Font& font,
                      int bucket, int outline_px, Color color);
  const std::vector<Vec2>& unit_circle(int segments);
  // Segments for a disc of `pixel_radius` when `requested` (0: as smooth as
  // needed) were asked for.
  int disc_segments(int requested, float pixel_radius) const;
  // True when a shape of colour `c` would leave every pixel as it was:
  // alpha that rounds to nothing in an 8-bit target.
  bool invisible(Color c) {
    if (c.a >= 0.5f / 255.0f) return false;
    ++culled_;
    return true;
  }

  BatchCanvasDesc desc_;
  Rect2 viewport_;
  float layered_min_radius_ = 0.0f;
  bool draws_discs_ = false;
  size_t culled_ = 0;
  Color clear_ = Color::black();
  bool clears_ = false;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Batch> batches_;
  std::vector<Disc> discs_;
  size_t vcount_ = 0;
  size_t icount_ = 0;
  uint32_t shape_base_ = 0;  // batch-relative index of the current shape's first vertex

  // Scratch space reused by every call: inputs moved to target space, then
  // the tessellators' own working buffers.
  std::vector<Vec2> input_points_;
  std::vector<Color> input_colors_;
  std::vector<Vec2> points_;
  std::vector<Vec2> uv_scratch_;
  std::vector<Color> colors_;
  std::vector<Vec2> normals_;
  std::vector<Section> sections_;
  std::vector<uint32_t> ear_ring_;
  std::vector<std::vector<Vec2>> unit_circles_;
};

}  // namespace umbra
