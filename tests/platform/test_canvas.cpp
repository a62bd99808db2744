#include "platform/batch_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>

#include "platform/font.h"
#include "platform/font_path.h"
#include "platform/recording_canvas.h"
#include "platform/soft_raster.h"
#include "platform/texture.h"

namespace umbra {
namespace {

float tri_area(Vec2 a, Vec2 b, Vec2 c) { return std::fabs((b - a).cross(c - a)) * 0.5f; }

float polygon_area(std::span<const Vec2> p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += p[i].cross(p[(i + 1) % p.size()]);
  return std::fabs(a) * 0.5f;
}

// Vertex of a batch by its batch-relative index.
const Vertex& vtx(const BatchCanvas& c, const Batch& b, uint32_t i) { return c.vertices()[b.first_vertex + i]; }

// Sum of the areas of triangles whose three corners are fully opaque: the
// body of a fill, without its feather ring.
float opaque_area(const BatchCanvas& c) {
  float sum = 0;
  for (const Batch& b : c.batches())
    for (uint32_t k = 0; k < b.index_count; k += 3) {
      const Vertex& a = vtx(c, b, c.indices()[b.first_index + k]);
      const Vertex& v1 = vtx(c, b, c.indices()[b.first_index + k + 1]);
      const Vertex& v2 = vtx(c, b, c.indices()[b.first_index + k + 2]);
      if (a.color.a > 0.99f && v1.color.a > 0.99f && v2.color.a > 0.99f) sum += tri_area(a.position, v1.position, v2.position);
    }
  return sum;
}

void expect_indices_in_range(const BatchCanvas& c) {
  for (const Batch& b : c.batches()) {
    ASSERT_EQ(b.index_count % 3, 0u);
    for (uint32_t k = 0; k < b.index_count; ++k) ASSERT_LT(c.indices()[b.first_index + k], b.vertex_count);
  }
}

TEST(BatchCanvas, CircleStaysWithinRadiusPlusFeatherAndFadesOut) {
  BatchCanvas c;
  const Vec2 center{100, 50};
  const float r = 20;
  c.circle(center, r, Color{1, 0, 0, 1});
  ASSERT_EQ(c.batches().size(), 1u);
  expect_indices_in_range(c);
  const float f = c.desc().feather;
  int outer = 0, inner = 0;
  for (const Vertex& v : c.vertices()) {
    float d = v.position.distance_to(center);
    EXPECT_LE(d, r + f + 1e-3f);
    if (v.color.a == 0.0f) {
      ++outer;
      EXPECT_NEAR(d, r + f, 1e-3f) << "the transparent ring sits a feather outside";
    } else {
      ++inner;
      EXPECT_NEAR(d, r, 1e-3f);
      EXPECT_EQ(v.color, (Color{1, 0, 0, 1}));
    }
  }
  EXPECT_EQ(inner, outer);
  EXPECT_EQ(inner, c.circle_segments(r));
  // The body covers the circle up to the polygon's approximation error.
  float body = opaque_area(c);
  EXPECT_LT(body, PI * r * r);
  EXPECT_GT(body, PI * (r - c.desc().curve_error) * (r - c.desc().curve_error));
}

TEST(BatchCanvas, SegmentCountGrowsWithOnScreenRadius) {
  BatchCanvas c;
  EXPECT_LT(c.circle_segments(2), c.circle_segments(20));
  EXPECT_LT(c.circle_segments(20), c.circle_segments(200));
  // Zoomed in, the same local circle gets more segments.
  c.circle({0, 0}, 10, Color::white());
  size_t plain = c.vertices().size();
  c.begin_frame();
  c.push_transform(Transform2D::make({0, 0}, 0, {8, 8}));
  c.circle({0, 0}, 10, Color::white());
  EXPECT_GT(c.vertices().size(), plain);
  // An explicit count is honoured.
  c.begin_frame();
  c.circle({0, 0}, 10, Color::white(), 12);
  EXPECT_EQ(c.vertices().size(), 24u);
}

// A count asked for is only ever lowered to what a smooth outline needs at
// the disc's size on screen; smaller counts stay as asked.
TEST(BatchCanvas, AskedSegmentCountsAreCappedBySize) {
  BatchCanvas c;
  struct Case {
    float radius, scale;
    int requested;
  } cases[] = {{2, 1, 16}, {2.6f, 1, 10}, {5.5f, 1, 16}, {110, 1, 64}, {110, 0.5f, 64}, {3, 4, 48}, {20, 1, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.radius * k.scale);
    const int smooth = c.circle_segments(k.radius * k.scale);
    const size_t expected = size_t(2 * std::min(k.requested, smooth));
    c.begin_frame();
    c.push_transform(Transform2D::make({0, 0}, 0, {k.scale, k.scale}));
    c.circle({0, 0}, k.radius, Color::white(), k.requested);
    EXPECT_EQ(c.vertices().size(), expected);
    c.begin_frame();
    c.push_transform(Transform2D::make({0, 0}, 0, {k.scale, k.scale}));
    c.ellipse({0, 0}, {k.radius, k.radius}, 0.0f, Color::white(), k.requested);
    EXPECT_EQ(c.vertices().size(), expected) << "ellipse";
  }
}

// Discs drawn with the capped counts still cover what a true disc covers:
// every pixel well inside is the full colour, every pixel past the feather
// untouched, and the coverage in total matches the round shape's within
// the outline's curve error.
// The same holds for circles drawn as discs by the rasteriser itself (no
// polygon, so no curve error).
TEST(BatchCanvas, CappedDiscsCoverTheTrueDisc) {
  const float radii[] = {1.5f, 2.6f, 4, 6, 13, 29, 110};
  const float scales[] = {1, 2.5f};
  const int requested[] = {0, 10, 64, 512};
  constexpr int SIZE = 600;
  SoftRaster raster;
  raster.resize(SIZE, SIZE);
  for (bool discs : {false, true})
  for (float radius : radii)
    for (float scale : scales)
      for (int ask : requested) {
        const float r = radius * scale;
        if (r > SIZE / 2 - 4) continue;
        // Fewer segments than a smooth outline needs draw the polygon asked for.
        if (ask > 0 && ask < BatchCanvas().circle_segments(r)) continue;
        SCOPED_TRACE(::testing::Message() << "radius " << r << " asked " << ask << (discs ? " as a disc" : ""));
        BatchCanvas c;
        c.set_draws_discs(discs);
        const Vec2 centre{SIZE / 2 + 0.3f, SIZE / 2 + 0.45f};
        c.push_transform(Transform2D::make(centre, 0, {scale, scale}));
        c.circle({0, 0}, radius, Color::white(), ask);
        EXPECT_EQ(c.discs().size(), discs ? 1u : 0u);
        raster.clear(Color::black());
        raster.draw(c);
        const Image img = raster.to_image();
        const int n = std::min(ask > 0 ? ask : 512, c.circle_segments(r));
        // The polygon's edges lie inside the circle by at most this much.
        const float sag = discs ? 0.0f : r * (1.0f - std::cos(PI / float(n)));
        const float feather = c.desc().feather;
        double coverage = 0;
        int wrong_inside = 0, wrong_outside = 0;
        for (int y = 0; y < SIZE; ++y)
          for (int x = 0; x < SIZE; ++x) {
            const float v = img.get_pixel(x, y).r;
            coverage += v;
            const float d = (Vec2{x + 0.5f, y + 0.5f} - centre).length();
            if (d <= r - sag - 0.05f) wrong_inside += v < 254.0f / 255;
            if (d >= r + feather + 0.05f) wrong_outside += v > 0;
          }
        EXPECT_EQ(wrong_inside, 0);
        EXPECT_EQ(wrong_outside, 0);
        // The feather ring fades linearly, so the shape shows as a disc
        // half a feather wider; a quarter pixel of curve error round it.
        const double ideal = PI * (r + 0.5 * feather) * (r + 0.5 * feather);
        EXPECT_NEAR(coverage, ideal, 2 * PI * r * ((discs ? 0.0 : c.desc().curve_error) + 0.05) + 2.0);
      }
}

// Shapes whose alpha rounds to nothing add no geometry; the faintest that
// shows still draws.
TEST(BatchCanvas, InvisibleShapesAreDropped) {
  BatchCanvas c;
  const Color clear{1, 1, 1, 0.4f / 255};
  const Vec2 tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  c.circle({5, 5}, 4, clear);
  c.ellipse({5, 5}, {4, 2}, 0.3f, clear);
  c.polygon(tri, clear);
  c.rect(Rect2{{0.5f, 0.5f}, {8, 8}}, clear);
  c.line({0, 0}, {10, 10}, clear, 2);
  c.arc({5, 5}, 4, 0, 2, clear, 1.5f);
  EXPECT_TRUE(c.vertices().empty());
  EXPECT_EQ(c.culled(), 6u);
  // Faded to nothing by the modulate colour.
  c.push_opacity(0.001f);
  c.circle({5, 5}, 4, Color::white());
  c.pop_opacity();
  EXPECT_TRUE(c.vertices().empty());
  const Color faint{1, 1, 1, 1.0f / 255};
  c.circle({5, 5}, 4, faint);
  c.line({0, 0}, {10, 10}, faint, 2);
  EXPECT_FALSE(c.vertices().empty());
  EXPECT_EQ(c.culled(), 7u);
}

TEST(BatchCanvas, ConcavePolygonTrianglesCoverExactlyItsArea) {
  const std::vector<Vec2> arrow = {{0, 0}, {60, 0}, {60, -20}, {100, 20}, {60, 60}, {60, 40}, {0, 40}};
  std::vector<Vec2> star_points;
  for (int i = 0; i < 10; ++i) star_points.push_back(Vec2::from_angle(i * TAU / 10) * (i % 2 ? 20.0f : 50.0f));
  const std::vector<Vec2> star = star_points;
  const std::vector<Vec2> comb = {{0, 0}, {10, 0}, {10, 30}, {20, 30}, {20, 0}, {30, 0}, {30, 30}, {40, 30},
                                  {40, 0}, {50, 0}, {50, 50}, {0, 50}};
  for (const std::vector<Vec2>* shape : {&arrow, &star, &comb}) {
    for (bool reversed : {false, true}) {
      std::vector<Vec2> pts = *shape;
      if (reversed) std::reverse(pts.begin(), pts.end());
      BatchCanvas c;
      c.polygon(pts, Color::white());
      expect_indices_in_range(c);
      EXPECT_NEAR(opaque_area(c), polygon_area(pts), polygon_area(pts) * 1e-4f)
          << "shape of " << pts.size() << " points, reversed " << reversed;
      // Every transparent vertex lies outside the outline, about a feather off.
      for (const Vertex& v : c.vertices())
        if (v.color.a == 0) {
          float nearest = 1e9f;
          for (size_t i = 0; i < pts.size(); ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            float t = std::clamp((v.position - a).dot(b - a) / (b - a).length_squared(), 0.0f, 1.0f);
            nearest = std::min(nearest, v.position.distance_to(a.lerp(b, t)));
          }
          EXPECT_GE(nearest, c.desc().feather * 0.99f);
          EXPECT_LE(nearest, c.desc().feather * 2.01f);
        }
    }
  }
}

// A software rasteriser walks every pixel of each triangle's bounding box,
// so the body of a big convex fill must be cut into thin bands, not the long
// slivers of a fan (which would cost several times the shape's own area).
TEST(BatchCanvas, ConvexBodiesAreCutIntoThinBandsThatCoverThemExactly) {
  auto body_bounds_area = [](const BatchCanvas& c) {
    float sum = 0;
    for (const Batch& b : c.batches())
      for (uint32_t k = 0; k < b.index_count; k += 3) {
        const Vertex* v[3] = {&vtx(c, b, c.indices()[b.first_index + k]), &vtx(c, b, c.indices()[b.first_index + k + 1]),
                              &vtx(c, b, c.indices()[b.first_index + k + 2])};
        if (v[0]->color.a < 0.99f || v[1]->color.a < 0.99f || v[2]->color.a < 0.99f) continue;
        Vec2 lo = v[0]->position, hi = v[0]->position;
        for (const Vertex* p : v) {
          lo = {std::min(lo.x, p->position.x), std::min(lo.y, p->position.y)};
          hi = {std::max(hi.x, p->position.x), std::max(hi.y, p->position.y)};
        }
        sum += (hi.x - lo.x) * (hi.y - lo.y);
      }
    return sum;
  };
  std::vector<Vec2> oval;  // a wide panel-like outline drawn as a polygon
  for (int i = 0; i < 64; ++i) oval.push_back(Vec2{600, 300} + Vec2::from_angle(0.3f + i * TAU / 64) * Vec2{500, 200});
  for (bool as_circle : {true, false}) {
    BatchCanvas c;
    float area = 0;
    if (as_circle) {
      c.circle({400, 400}, 420, Color::white());
      area = PI * 420 * 420;
    } else {
      c.polygon(oval, Color::white());
      area = polygon_area(oval);
    }
    expect_indices_in_range(c);
    EXPECT_NEAR(opaque_area(c), area, area * 0.01f) << (as_circle ? "circle" : "oval");
    EXPECT_LT(body_bounds_area(c), 2.6f * area) << (as_circle ? "circle" : "oval");
  }
}

TEST(BatchCanvas, ShapesOutsideTheViewOrClipAreNotSubmitted) {
  BatchCanvas c;
  c.set_viewport({{0, 0}, {320, 200}});
  const Vec2 poly[3] = {{400, 10}, {500, 10}, {450, 90}};
  const Vec2 path[3] = {{-90, -50}, {-20, -40}, {-10, -30}};
  c.circle({-30, 100}, 20, Color::white());
  c.polygon(poly, Color::white());
  c.polyline(path, Color::white(), 4.0f);
  c.rect({{10, 250}, {50, 20}}, Color::white());
  EXPECT_EQ(c.vertices().size(), 0u);
  EXPECT_EQ(c.culled(), 4u);
  // Reaching into the view by its feather or half its width is enough to draw.
  c.circle({-20.5f, 100}, 20, Color::white());
  const Vec2 edge_line[2] = {{-1.5f, 20}, {-1.5f, 80}};
  c.polyline(edge_line, Color::white(), 4.0f);
  EXPECT_EQ(c.culled(), 4u);
  EXPECT_GT(c.vertices().size(), 0u);
  // A clip narrows what shows.
  const size_t before = c.vertices().size();
  c.push_clip({{0, 0}, {100, 100}});
  c.circle({200, 150}, 10, Color::white());
  c.pop_clip();
  EXPECT_EQ(c.vertices().size(), before);
  EXPECT_EQ(c.culled(), 5u);
  c.begin_frame();
  EXPECT_EQ(c.culled(), 0u);
}

TEST(BatchCanvas, DegeneratePolygonsDrawNothing) {
  const std::vector<std::vector<Vec2>> bad = {
      {},
      {{1, 1}},
      {{0, 0}, {10, 0}},
      {{0, 0}, {10, 0}, {20, 0}},                    // collinear
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},              // one repeated point
      {{0, 0}, {10, 10}, {10, 0}, {0, 10}},          // bow tie crosses itself
      {{0, 0}, {NAN, 0}, {10, 10}},                  // not a number
  };
  for (const auto& pts : bad) {
    BatchCanvas fill;
    fill.polygon(pts, Color::white());
    EXPECT_TRUE(fill.indices().empty()) << pts.size();
    EXPECT_TRUE(fill.batches().empty());
    // Strokes of the same points draw what they can, never out-of-range indices.
    BatchCanvas stroke;
    stroke.polyline(pts, Color::white(), 2.0f);
    stroke.polyline(pts, Color::white(), 2.0f, true);
    expect_indices_in_range(stroke);
  }
}

TEST(BatchCanvas, TransformAndModulateApply) {
  BatchCanvas c;
  c.push_transform(Transform2D::make({200, 100}, 0.7f, {2, 2}));
  c.push_modulate(Color{1, 0.5f, 1, 0.5f});
  c.push_opacity(0.5f);
  c.circle({10, 0}, 5, Color{0.4f, 1, 1, 1});
  const Vec2 center = Transform2D::make({200, 100}, 0.7f, {2, 2}).xform({10, 0});
  for (const Vertex& v : c.vertices()) {
    EXPECT_LE(v.position.distance_to(center), 10 + c.desc().feather + 1e-3f);
    EXPECT_GE(v.position.distance_to(center), 10 - 1e-3f);
  }
  const Vertex& body = c.vertices()[0];
  EXPECT_NEAR(body.color.r, 0.4f, 1e-6f);
  EXPECT_NEAR(body.color.g, 0.5f, 1e-6f);
  EXPECT_NEAR(body.color.a, 0.25f, 1e-6f);
  // Stretched unevenly, a circle becomes an ellipse.
  c.begin_frame();
  c.push_transform(Transform2D::make({0, 0}, 0, {3, 1}));
  c.circle({0, 0}, 10, Color::white(), 16);
  float max_x = 0, max_y = 0;
  for (const Vertex& v : c.vertices())
    if (v.color.a > 0) {
      max_x = std::max(max_x, std::fabs(v.position.x));
      max_y = std::max(max_y, std::fabs(v.position.y));
    }
  EXPECT_NEAR(max_x, 30, 0.01f);
  EXPECT_NEAR(max_y, 10, 0.01f);
}

TEST(BatchCanvas, OverBrightColoursSurvive) {
  BatchCanvas c;
  c.push_modulate(Color{2, 1, 1, 1});
  c.rect(Rect2{0, 0, 10, 10}, Color{1.5f, 0.5f, 0.2f, 1});
  ASSERT_FALSE(c.vertices().empty());
  EXPECT_FLOAT_EQ(c.vertices()[0].color.r, 3.0f);
}

TEST(BatchCanvas, PixelAlignedRectsAreCrispOthersFeathered) {
  BatchCanvas c;
  c.rect(Rect2{10, 10, 20, 5}, Color::white());
  EXPECT_EQ(c.vertices().size(), 4u);
  EXPECT_FLOAT_EQ(opaque_area(c), 100.0f);
  c.begin_frame();
  c.rect(Rect2{10.5f, 10, 20, 5}, Color::white());
  EXPECT_EQ(c.vertices().size(), 8u);
}

TEST(BatchCanvas, StrokesHaveTheirWidthAndFeatheredEdges) {
  BatchCanvas c;
  const float w = 6;
  c.line({0, 0}, {100, 0}, Color::white(), w);
  const float f = c.desc().feather;
  for (const Vertex& v : c.vertices()) {
    EXPECT_LE(std::fabs(v.position.y), w * 0.5f + f * 0.5f + 1e-4f);
    EXPECT_GE(v.position.x, -f - 1e-4f);
    EXPECT_LE(v.position.x, 100 + f + 1e-4f);
    if (v.color.a > 0) {
      EXPECT_LE(std::fabs(v.position.y), w * 0.5f);
      EXPECT_GE(v.position.x, -1e-4f);
    }
  }
  // The opaque core plus half of the two feathers is the requested width.
  EXPECT_NEAR(opaque_area(c) + 100 * f, 100 * w, 1e-2f);

  // A hairline keeps one feather of width and loses alpha instead.
  c.begin_frame();
  c.line({0, 0}, {10, 0}, Color::white(), 0.5f);
  float max_alpha = 0;
  for (const Vertex& v : c.vertices()) max_alpha = std::max(max_alpha, v.color.a);
  EXPECT_NEAR(max_alpha, 0.5f, 1e-5f);
}

TEST(BatchCanvas, JoinsMiterUntilTheLimitThenBevel) {
  const float w = 10, hw = 5;
  auto farthest_from = [](const BatchCanvas& c, Vec2 p) {
    float d = 0;
    for (const Vertex& v : c.vertices()) d = std::max(d, v.position.distance_to(p));
    return d;
  };
  BatchCanvas c;
  // A right angle is within the limit: its outer corner reaches the miter point.
  const Vec2 right[3] = {{0, 0}, {50, 0}, {50, 50}};
  c.polyline(right, Color::white(), w);
  bool has_miter_corner = false;
  for (const Vertex& v : c.vertices())
    if (v.color.a > 0 && v.position.distance_to({50 + (hw - 0.5f), -(hw - 0.5f)}) < 1e-3f) has_miter_corner = true;
  EXPECT_TRUE(has_miter_corner);
  // A hairpin would need a miter many widths long: bevelled, it stays close.
  c.begin_frame();
  const Vec2 hairpin[3] = {{0, 0}, {100, 5}, {0, 10}};
  c.polyline(hairpin, Color::white(), w);
  expect_indices_in_range(c);
  const float limit = c.desc().miter_limit * (hw + c.desc().feather);
  float reach = 0;
  for (const Vertex& v : c.vertices())
    if (v.position.x > 90) reach = std::max(reach, v.position.distance_to({100, 5}));
  EXPECT_LE(reach, limit + 1e-3f);
  EXPECT_GT(farthest_from(c, {100, 5}), 99.0f);  // the far ends are still there
}

TEST(BatchCanvas, ClosedStrokesAndArcs) {
  BatchCanvas c;
  c.ring({0, 0}, 30, Color::white(), 4);
  expect_indices_in_range(c);
  for (const Vertex& v : c.vertices()) {
    float d = v.position.length();
    EXPECT_GE(d, 30 - 2 - c.desc().feather);
    EXPECT_LE(d, (30 + 2 + c.desc().feather) * 1.01f);
  }
  // The annulus area is about circumference times width.
  EXPECT_NEAR(opaque_area(c), TAU * 30 * (4 - c.desc().feather), TAU * 30 * 0.1f);
  // A quarter arc stays in its quadrant (y grows downward: 0..PI/2 is lower
  // right); the butt ends square off the end chords, a hair past the axes.
  c.begin_frame();
  c.arc({0, 0}, 30, 0, PI / 2, Color::white(), 2);
  for (const Vertex& v : c.vertices())
    if (v.color.a > 0) {
      EXPECT_GE(v.position.x, -0.1f);
      EXPECT_GE(v.position.y, -0.1f);
    }
}

TEST(BatchCanvas, BatchesSplitOnTextureAndClipAndMergeOtherwise) {
  TextureRef a = Texture::from_image(Image(4, 4, Color::white()));
  TextureRef b = Texture::from_image(Image(4, 4, Color::white()));
  BatchCanvas c;
  c.circle({0, 0}, 5, Color::white());
  c.rect(Rect2{0, 0, 5, 5}, Color::white());
  c.texture_rect(a.get(), Rect2{0, 0, 10, 10});
  c.texture_rect(a.get(), Rect2{20, 0, 10, 10});
  c.texture_rect(b.get(), Rect2{40, 0, 10, 10});
  c.line({0, 0}, {10, 10}, Color::white());
  c.push_transform(Transform2D::translation({100, 50}));
  c.push_clip(Rect2{0, 0, 30, 20});
  c.line({0, 0}, {10, 10}, Color::white());
  c.pop_clip();
  c.pop_transform();
  c.line({0, 0}, {10, 10}, Color::white());
  auto batches = c.batches();
  ASSERT_EQ(batches.size(), 6u);
  EXPECT_EQ(batches[0].texture, nullptr);
  EXPECT_EQ(batches[1].texture, a.get());
  EXPECT_EQ(batches[1].index_count, 12u) << "two quads share the batch";
  EXPECT_EQ(batches[2].texture, b.get());
  EXPECT_EQ(batches[3].texture, nullptr);
  EXPECT_FALSE(batches[3].clipped);
  EXPECT_TRUE(batches[4].clipped);
  EXPECT_EQ(batches[4].clip, (Rect2{100, 50, 30, 20}));
  EXPECT_FALSE(batches[5].clipped);
  // Batches tile the buffers in order without gaps.
  uint32_t v = 0, i = 0;
  for (const Batch& bt : batches) {
    EXPECT_EQ(bt.first_vertex, v);
    EXPECT_EQ(bt.first_index, i);
    v += bt.vertex_count;
    i += bt.index_count;
  }
  EXPECT_EQ(v, c.vertices().size());
  EXPECT_EQ(i, c.indices().size());
  expect_indices_in_range(c);
}

// For a renderer that draws discs, circles that stay round become Disc
// records in target space, in batches of their own that keep the order of
// drawing; anything else is tessellated as before.
TEST(BatchCanvas, CirclesBecomeDiscsInTheirPlaceInTheFrame) {
  BatchCanvas c;
  c.set_draws_discs(true);
  c.set_viewport(Rect2{0, 0, 200, 100});
  c.rect(Rect2{0, 0, 5, 5}, Color::white());
  c.push_transform(Transform2D::make({50, 40}, 0.7f, {2, 2}));
  c.push_modulate(Color{1, 1, 1, 0.5f});
  c.circle({3, 0}, 4, Color{1, 0, 0, 1});
  c.pop_modulate();
  c.circle({-3, 0}, 1, Color{0, 1, 0, 1});
  c.pop_transform();
  c.circle({500, 40}, 4, Color::white());             // out of view: dropped
  c.circle({20, 20}, 4, Color{1, 1, 1, 0.0001f});     // invisible: dropped
  c.rect(Rect2{10, 0, 5, 5}, Color::white());
  c.push_clip(Rect2{0, 0, 30, 20});
  c.circle({10, 10}, 3, Color::white());
  c.pop_clip();
  c.push_transform(Transform2D::make({100, 50}, 0, {2, 1}));
  c.circle({0, 0}, 5, Color::white());  // an ellipse on screen: triangles
  c.pop_transform();

  const auto batches = c.batches();
  ASSERT_EQ(batches.size(), 5u);
  EXPECT_GT(batches[0].index_count, 0u);
  EXPECT_EQ(batches[0].disc_count, 0u);
  EXPECT_EQ(batches[1].disc_count, 2u) << "consecutive discs share a batch";
  EXPECT_EQ(batches[1].index_count, 0u);
  EXPECT_EQ(batches[1].first_disc, 0u);
  EXPECT_EQ(batches[2].disc_count, 0u);
  EXPECT_EQ(batches[3].disc_count, 1u);
  EXPECT_TRUE(batches[3].clipped);
  EXPECT_EQ(batches[3].first_disc, 2u);
  EXPECT_EQ(batches[4].disc_count, 0u);
  EXPECT_GT(batches[4].index_count, 0u);

  ASSERT_EQ(c.discs().size(), 3u);
  const Disc& red = c.discs()[0];
  const Vec2 want = Vec2{50, 40} + Vec2{6, 0}.rotated(0.7f);
  EXPECT_NEAR(red.center.x, want.x, 1e-4f);
  EXPECT_NEAR(red.center.y, want.y, 1e-4f);
  EXPECT_FLOAT_EQ(red.radius, 8);
  EXPECT_FLOAT_EQ(red.feather, c.desc().feather);
  EXPECT_FLOAT_EQ(red.color.a, 0.5f) << "modulated";
  EXPECT_FLOAT_EQ(c.discs()[1].radius, 2);
  expect_indices_in_range(c);

  // A new frame starts empty; a canvas that doesn't ask keeps triangles.
  c.begin_frame();
  EXPECT_TRUE(c.discs().empty());
  BatchCanvas plain;
  plain.circle({10, 10}, 4, Color::white());
  EXPECT_TRUE(plain.discs().empty());
  EXPECT_GT(plain.indices().size(), 0u);
}

TEST(BatchCanvas, TexturesTileFlipAndTakeRegions) {
  TextureRef t = Texture::from_image(Image(100, 50, Color::white()));
  BatchCanvas c;
  c.texture_rect(t.get(), Rect2{0, 0, 250, 50}, TextureDraw{.tile = true});
  ASSERT_EQ(c.vertices().size(), 12u) << "three tiles across";
  const Vertex* last = &c.vertices()[8];
  EXPECT_FLOAT_EQ(last[1].position.x, 250.0f) << "the cut tile ends at the edge";
  EXPECT_FLOAT_EQ(last[1].uv.x, 0.5f) << "and shows half the texture";
  EXPECT_FLOAT_EQ(c.vertices()[1].uv.x, 1.0f);

  c.begin_frame();
  c.texture_rect(t.get(), Rect2{0, 0, 10, 10}, TextureDraw{.flip_h = true, .source = Rect2{25, 0, 50, 50}});
  EXPECT_FLOAT_EQ(c.vertices()[0].uv.x, 0.75f);
  EXPECT_FLOAT_EQ(c.vertices()[1].uv.x, 0.25f);

  c.begin_frame();
  c.texture_rect(t.get(), Rect2{0, 0, 100, 100}, TextureDraw{.keep_aspect = true});
  EXPECT_FLOAT_EQ(c.vertices()[0].position.y, 25.0f);
  EXPECT_FLOAT_EQ(c.vertices()[2].position.y, 75.0f);

  c.begin_frame();
  const Vec2 corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Color cols[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  c.push_opacity(0.5f);
  c.textured_quad(t.get(), corners, uvs, cols);
  EXPECT_EQ(c.vertices()[1].color, (Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(c.vertices()[2].uv, (Vec2{1, 1}));
}

TEST(BatchCanvas, MeshesAreTransformedAndBrokenOnesRejected) {
  BatchCanvas c;
  const Vertex verts[3] = {{{0, 0}, Color::white(), {}}, {{10, 0}, Color::white(), {}}, {{0, 10}, Color::white(), {}}};
  const uint32_t good[3] = {0, 1, 2};
  const uint32_t bad[3] = {0, 1, 7};
  c.push_transform(Transform2D::translation({5, 5}));
  c.mesh(nullptr, verts, bad);
  EXPECT_TRUE(c.vertices().empty());
  c.mesh(nullptr, verts, good);
  ASSERT_EQ(c.vertices().size(), 3u);
  EXPECT_EQ(c.vertices()[1].position, (Vec2{15, 5}));
}

TEST(BatchCanvas, SteadyFramesReuseTheirBuffers) {
  TextureRef t = Texture::from_image(Image(8, 8, Color::white()));
  auto frame = [&](BatchCanvas& c) {
    c.begin_frame();
    for (int i = 0; i < 50; ++i) c.circle({float(i) * 10, 5}, 4 + i % 5, Color::white());
    const Vec2 pts[4] = {{0, 0}, {30, 10}, {60, 0}, {90, 20}};
    c.polyline(pts, Color::white(), 3);
    c.texture_rect(t.get(), Rect2{0, 0, 30, 30});
    c.ring({0, 0}, 40, Color::white(), 2);
  };
  BatchCanvas c;
  frame(c);
  const size_t vcount = c.vertices().size(), icount = c.indices().size(), bcount = c.batches().size();
  const Vertex* vdata = c.vertices().data();
  const uint32_t* idata = c.indices().data();
  frame(c);
  EXPECT_EQ(c.vertices().size(), vcount);
  EXPECT_EQ(c.indices().size(), icount);
  EXPECT_EQ(c.batches().size(), bcount);
  EXPECT_EQ(c.vertices().data(), vdata) << "no reallocation between identical frames";
  EXPECT_EQ(c.indices().data(), idata);
}

class CanvasText : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = Font::load(testing::resource_font("DejaVuSans.ttf"));
    ASSERT_NE(font_, nullptr);
  }
  std::unique_ptr<Font> font_;
};

TEST_F(CanvasText, TextDrawsAtlasQuadsOutlineFirst) {
  BatchCanvas c;
  TextStyle style{.size = 20, .color = Color{1, 1, 0, 1}, .outline = 2, .outline_color = Color{0, 0, 1, 1},
                  .font = font_.get()};
  c.text({10, 10}, "Hi A", style);
  ASSERT_EQ(c.batches().size(), 1u);
  EXPECT_EQ(c.batches()[0].texture, font_->atlas().get());
  // Three visible glyphs, each as outline then fill: six quads.
  ASSERT_EQ(c.vertices().size(), 24u);
  for (int q = 0; q < 3; ++q) EXPECT_EQ(c.vertices()[q * 4].color, (Color{0, 0, 1, 1}));
  for (int q = 3; q < 6; ++q) EXPECT_EQ(c.vertices()[q * 4].color, (Color{1, 1, 0, 1}));
  // Glyphs sit within the text's box: top-left at the position.
  Vec2 size = font_->measure("Hi A", 20);
  for (const Vertex& v : c.vertices()) {
    EXPECT_GE(v.position.x, 10 - 3.0f);
    EXPECT_LE(v.position.x, 10 + size.x + 3.0f);
    EXPECT_GE(v.position.y, 10 - 3.0f);
    EXPECT_LE(v.position.y, 10 + size.y + 3.0f);
    EXPECT_GE(v.uv.x, 0.0f);
    EXPECT_LE(v.uv.x, 1.0f);
  }
}

// Text whose glyphs all fall outside the view adds nothing and leaves the
// shapes before it as they were (a disc's batch included).
TEST_F(CanvasText, CulledTextLeavesTheBatchBeforeIt) {
  for (bool discs : {false, true}) {
    BatchCanvas c;
    c.set_draws_discs(discs);
    c.set_viewport(Rect2{0, 0, 100, 100});
    c.circle({50, 50}, 10, Color::white());
    const size_t batches = c.batches().size();
    c.text({500, 500}, "Gone", TextStyle{.size = 20, .outline = 2, .font = font_.get()});
    EXPECT_EQ(c.batches().size(), batches);
    EXPECT_EQ(c.discs().size(), discs ? 1u : 0u);
    ASSERT_FALSE(c.batches().empty());
    EXPECT_EQ(c.batches().back().disc_count, discs ? 1u : 0u);
  }
}

TEST_F(CanvasText, AlignmentMovesTheBlock) {
  auto left_edge = [&](HAlign h, VAlign v, float& top) {
    BatchCanvas c;
    c.text({200, 100}, "Wide", TextStyle{.size = 20, .align = h, .valign = v, .font = font_.get()});
    float x = 1e9f;
    top = 1e9f;
    for (const Vertex& vx : c.vertices()) {
      x = std::min(x, vx.position.x);
      top = std::min(top, vx.position.y);
    }
    return x;
  };
  float top_t, top_c, top_b;
  float w = font_->measure("Wide", 20).x;
  float lx = left_edge(HAlign::Left, VAlign::Top, top_t);
  float cx = left_edge(HAlign::Center, VAlign::Center, top_c);
  float rx = left_edge(HAlign::Right, VAlign::Bottom, top_b);
  EXPECT_NEAR(lx - cx, w * 0.5f, 1.5f);
  EXPECT_NEAR(lx - rx, w, 1.5f);
  EXPECT_NEAR(top_t - top_c, font_->line_height(20) * 0.5f, 1.5f);
  EXPECT_NEAR(top_t - top_b, font_->line_height(20), 1.5f);
}

TEST(RecordingCanvas, CapturesCallsInTargetSpace) {
  RecordingCanvas c;
  c.push_transform(Transform2D::make({100, 0}, 0, {2, 2}));
  c.push_opacity(0.5f);
  c.circle({5, 5}, 3, Color{1, 0, 0, 1});
  c.line({0, 0}, {1, 0}, Color::white(), 2);
  c.text({1, 1}, "hello", TextStyle{.size = 10});
  c.pop_opacity();
  c.pop_transform();
  c.circle({0, 0}, 1, Color::white());
  EXPECT_EQ(c.count(DrawKind::Circle), 2u);
  EXPECT_EQ(c.count(DrawKind::Line), 1u);
  EXPECT_EQ(c.count(DrawKind::Polygon), 0u);
  const DrawCall* circle = c.first(DrawKind::Circle);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->points[0], (Vec2{110, 10}));
  EXPECT_FLOAT_EQ(circle->radius, 6.0f);
  EXPECT_EQ(circle->color, (Color{1, 0, 0, 0.5f}));
  EXPECT_FLOAT_EQ(c.first(DrawKind::Line)->width, 4.0f);
  const DrawCall* text = c.first(DrawKind::Text);
  EXPECT_EQ(text->text, "hello");
  EXPECT_FLOAT_EQ(text->text_size, 20.0f);
  EXPECT_EQ(c.calls().back().points[0], (Vec2{0, 0}));
  EXPECT_EQ(c.calls().back().color, Color::white());
  c.clear();
  EXPECT_TRUE(c.calls().empty());
}

}  // namespace
}  // namespace umbra
