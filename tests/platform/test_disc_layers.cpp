// Stacked concentric discs laid as one mesh must look like the discs drawn
// in turn, while blending each pixel once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/batch_canvas.h"
#include "platform/recording_canvas.h"
#include "platform/soft_raster.h"

namespace umbra {
namespace {

constexpr int SIZE = 160;
const Vec2 CENTRE{SIZE / 2 + 0.3f, SIZE / 2 - 0.4f};

struct Stack {
  const char* name;
  std::vector<float> radii;
  std::vector<Color> colors;
  float scale;
  int segments = 0;
};

// A ground that varies in every channel, so a blend that is off anywhere shows.
void ground(BatchCanvas& c) {
  const Vec2 corners[4] = {{0, 0}, {SIZE, 0}, {SIZE, SIZE}, {0, SIZE}};
  const Color colors[4] = {{0.1f, 0.2f, 0.7f}, {0.9f, 0.3f, 0.1f}, {0.2f, 0.8f, 0.4f}, {0.6f, 0.6f, 0.9f}};
  c.polygon_colors(corners, colors);
}

std::vector<uint32_t> rasterise(const BatchCanvas& c) {
  SoftRaster raster;
  raster.resize(SIZE, SIZE);
  raster.clear(Color::black());
  raster.draw(c.vertices(), c.indices(), c.batches());
  return {raster.pixels(), raster.pixels() + size_t(SIZE) * SIZE};
}

int largest_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
  return worst;
}

std::vector<uint32_t> in_turn(const Stack& s) {
  BatchCanvas c;
  ground(c);
  c.push_transform(Transform2D::make(CENTRE, 0.3f, {s.scale, s.scale}));
  for (size_t i = 0; i < s.radii.size(); ++i) c.circle({}, s.radii[i], s.colors[i], s.segments);
  return rasterise(c);
}

// Where the stack's own geometry starts in the canvas's buffers.
struct Start {
  size_t vertex = 0, index = 0;
};

std::vector<uint32_t> layered(const Stack& s, BatchCanvas& c, Start* start = nullptr) {
  c.begin_frame();
  ground(c);
  if (start) *start = {c.vertices().size(), c.indices().size()};
  c.push_transform(Transform2D::make(CENTRE, 0.3f, {s.scale, s.scale}));
  c.disc_layers({}, s.radii, s.colors, s.segments);
  return rasterise(c);
}

// Sum of the areas of the triangles from index `first` on (all in one
// batch starting at vertex 0): the pixels a rasteriser has to blend.
float covered_area(const BatchCanvas& c, size_t first) {
  float sum = 0;
  for (size_t k = first; k < c.indices().size(); k += 3) {
    const Vec2 p0 = c.vertices()[c.indices()[k]].position;
    const Vec2 p1 = c.vertices()[c.indices()[k + 1]].position;
    const Vec2 p2 = c.vertices()[c.indices()[k + 2]].position;
    sum += std::fabs((p1 - p0).cross(p2 - p0)) * 0.5f;
  }
  return sum;
}

const Color GLOW{1.0f, 0.65f, 0.3f};
const Color INK{0.1f, 0.02f, 0.05f};

const Stack MERGED[] = {
    {"elite glow", {1.55f * 14, 1.25f * 14}, {GLOW.faded(0.14f), GLOW.faded(0.16f)}, 1.0f},
    {"elite glow zoomed out", {1.55f * 14, 1.25f * 14}, {GLOW.faded(0.18f), GLOW.faded(0.2f)}, 0.6f},
    {"strong alphas", {40, 25}, {GLOW.faded(0.6f), GLOW.faded(0.7f)}, 1.5f},
    {"three layers", {50, 30, 12}, {INK.faded(0.3f), INK.faded(0.45f), INK.faded(0.8f)}, 1.0f},
    {"faintest glow", {24, 16}, {GLOW.faded(0.025f), GLOW.faded(0.05f)}, 1.0f},
    {"faint and small", {9, 5}, {Color{0.3f, 0.9f, 1.0f, 0.05f}, Color{0.3f, 0.9f, 1.0f, 0.1f}}, 1.0f},
    {"outline under a fill", {6.2f, 5.0f}, {INK, Color{0.96f, 0.93f, 1.0f}}, 3.0f},
    {"translucent on opaque", {30, 20, 8}, {INK, Color{0.9f, 0.2f, 0.3f, 0.5f}, Color{0.2f, 0.9f, 0.3f, 0.7f}}, 1.0f},
};

TEST(DiscLayers, OneMeshLooksLikeTheDiscsDrawnInTurn) {
  BatchCanvas c;
  for (const Stack& s : MERGED) {
    SCOPED_TRACE(s.name);
    const std::vector<uint32_t> want = in_turn(s);
    Start start;
    const std::vector<uint32_t> got = layered(s, c, &start);
    EXPECT_LE(largest_difference(want, got), 2);

    // It is one shape whose rings are each disc's own, and it blends each
    // pixel once: its triangles cover the outermost disc and its feather.
    ASSERT_EQ(c.batches().size(), 1u);
    size_t vertices = 0, separate_area = 0;
    for (float r : s.radii) {
      vertices += 2 * size_t(c.circle_segments(r * s.scale));
      separate_area += size_t(PI * (r * s.scale + 1) * (r * s.scale + 1));
    }
    EXPECT_EQ(c.vertices().size() - start.vertex, vertices);
    const float outer = s.radii[0] * s.scale + c.desc().feather;
    const float covered = covered_area(c, start.index);
    EXPECT_NEAR(covered, PI * outer * outer, 2 * PI * outer * c.desc().curve_error);
    EXPECT_LT(covered, 0.95f * float(separate_area));
    // A stack of one colour stays one colour to the last bit, which lets a
    // rasteriser take its single-colour paths.
    if (s.colors[0].r == s.colors[1].r && s.colors[0].g == s.colors[1].g && s.colors[0].b == s.colors[1].b)
      for (size_t v = start.vertex; v < c.vertices().size(); ++v) {
        const Color got_color = c.vertices()[v].color;
        EXPECT_TRUE(got_color.r == s.colors[0].r && got_color.g == s.colors[0].g && got_color.b == s.colors[0].b);
      }
  }
}

// The comparison above is sharp enough to catch a mesh that is slightly off:
// one disc's alpha a few levels out, or the discs merged as if their
// colours didn't matter.
TEST(DiscLayers, TheComparisonCatchesAStackDrawnWrong) {
  BatchCanvas c;
  const Stack& s = MERGED[0];
  Stack nudged = s;
  nudged.colors[1] = nudged.colors[1].faded(1.2f);
  EXPECT_GT(largest_difference(in_turn(s), layered(nudged, c)), 2);

  // Same stack, but one level flattened into the next: the gap band would
  // be missing.
  Stack flattened = s;
  flattened.radii = {s.radii[0]};
  flattened.colors = {Color{GLOW.r, GLOW.g, GLOW.b, 1 - (1 - s.colors[0].a) * (1 - s.colors[1].a)}};
  EXPECT_GT(largest_difference(in_turn(s), layered(flattened, c)), 2);
}

// Stacks a single blend cannot reproduce are drawn disc by disc, exactly as
// the circles would be.
TEST(DiscLayers, StacksOneMeshCannotMatchAreDrawnInTurn) {
  const Stack cases[] = {
      {"different colours, translucent", {30, 20}, {GLOW.faded(0.4f), Color{0.2f, 0.4f, 1.0f, 0.5f}}, 1.0f},
      {"smallest first", {20, 30}, {GLOW.faded(0.4f), GLOW.faded(0.4f)}, 1.0f},
      {"feathers touching", {20, 19.5f}, {GLOW.faded(0.4f), GLOW.faded(0.4f)}, 1.0f},
      {"feather past the chords of a coarse disc", {30, 27.5f}, {GLOW.faded(0.4f), GLOW.faded(0.4f)}, 1.0f, 8},
      {"more discs than one mesh takes", {60, 54, 48, 42, 36, 30, 24, 18, 12}, std::vector<Color>(9, GLOW.faded(0.1f)), 1.0f},
      {"over-bright", {30, 20}, {Color{2, 1, 1, 0.4f}, Color{2, 1, 1, 0.4f}}, 1.0f},
  };
  BatchCanvas c;
  for (const Stack& s : cases) {
    SCOPED_TRACE(s.name);
    const std::vector<uint32_t> want = in_turn(s);
    Start start;
    EXPECT_EQ(largest_difference(want, layered(s, c, &start)), 0);
    size_t triangles = 0;
    for (float r : s.radii) {
      const int smooth = c.circle_segments(r);
      triangles += 3 * size_t(s.segments > 0 ? std::min(s.segments, smooth) : smooth) - 2;
    }
    EXPECT_EQ((c.indices().size() - start.index) / 3, triangles);
  }
}

// Below the canvas's smallest layered radius (set for rasterisers that pay
// more per triangle than per pixel) the discs are drawn in turn; from it on,
// as one mesh.
TEST(DiscLayers, StacksBelowTheLayeredMinimumAreDrawnInTurn) {
  BatchCanvas c;
  c.set_layered_min_radius(40);
  const float radii[] = {30, 20};
  const Color colors[] = {GLOW.faded(0.3f), GLOW.faded(0.3f)};
  for (float scale : {1.0f, 1.9f, 2.1f}) {
    SCOPED_TRACE(scale);
    c.begin_frame();
    c.push_transform(Transform2D::make(CENTRE, 0, {scale, scale}));
    c.disc_layers({}, radii, colors);
    const size_t outer = size_t(c.circle_segments(30 * scale)), inner = size_t(c.circle_segments(20 * scale));
    const size_t want = 20 * scale >= 40 ? 3 * outer + 4 * inner - 2 : 3 * outer + 3 * inner - 4;
    EXPECT_EQ(c.indices().size() / 3, want);
  }
}

// A stretched transform turns discs into ellipses, which are drawn one by one.
TEST(DiscLayers, NonUniformScaleDrawsEachDisc) {
  BatchCanvas layered_canvas, circles;
  const float radii[] = {20, 12};
  const Color colors[] = {GLOW.faded(0.3f), GLOW.faded(0.3f)};
  for (BatchCanvas* c : {&layered_canvas, &circles}) c->push_transform(Transform2D::make(CENTRE, 0, {1.0f, 0.5f}));
  layered_canvas.disc_layers({}, radii, colors);
  for (int i = 0; i < 2; ++i) circles.circle({}, radii[i], colors[i]);
  EXPECT_EQ(largest_difference(rasterise(layered_canvas), rasterise(circles)), 0);
}

// Discs that can't show take no part, modulate applies to every disc, and a
// stack outside the view is not submitted at all.
TEST(DiscLayers, InvisibleLayersModulateAndCulling) {
  BatchCanvas c;
  const float radii[] = {30, 20, 10};
  const Color colors[] = {GLOW.faded(0.3f), GLOW.faded(0.001f), GLOW.faded(0.3f)};
  c.push_opacity(0.5f);
  c.disc_layers(CENTRE, radii, colors);
  const uint32_t want = 2 * uint32_t(c.circle_segments(30) + c.circle_segments(10));
  ASSERT_EQ(c.batches().size(), 1u);
  EXPECT_EQ(c.batches()[0].vertex_count, want);
  float alpha = 0;
  for (const Vertex& v : c.vertices()) alpha = std::max(alpha, v.color.a);
  EXPECT_NEAR(alpha, 1 - (1 - 0.15f) * (1 - 0.15f), 1e-4f);
  EXPECT_EQ(c.culled(), 1u);

  c.begin_frame();
  c.set_viewport({{0, 0}, {SIZE, SIZE}});
  c.disc_layers({SIZE + 31.5f, SIZE / 2}, radii, colors);
  EXPECT_TRUE(c.vertices().empty());
  c.disc_layers({SIZE + 30.5f, SIZE / 2}, radii, colors);
  EXPECT_FALSE(c.vertices().empty()) << "the outer feather still reaches into view";
}

TEST(DiscLayers, RecordingKeepsEachDiscMarkedAsLayered) {
  RecordingCanvas c;
  const float radii[] = {30, 20};
  const Color colors[] = {GLOW.faded(0.3f), GLOW.faded(0.4f)};
  c.push_transform(Transform2D::make({5, 6}, 0, {2, 2}));
  c.circle({}, 3, Color::white());
  c.disc_layers({1, 0}, radii, colors);
  ASSERT_EQ(c.count(DrawKind::Circle), 3u);
  EXPECT_FALSE(c.calls()[0].layered);
  for (int i = 0; i < 2; ++i) {
    const DrawCall& d = c.calls()[size_t(i) + 1];
    EXPECT_TRUE(d.layered);
    EXPECT_FLOAT_EQ(d.radius, 2 * radii[i]);
    EXPECT_FLOAT_EQ(d.color.a, colors[i].a);
    EXPECT_EQ(d.points[0], (Vec2{7, 6}));
  }
}

}  // namespace
}  // namespace umbra
