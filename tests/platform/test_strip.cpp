#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/strip.h"

using namespace umbra;

namespace {

void expect_near(Vec2 a, Vec2 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

// A circle arc of radius 20 about the origin, by distance: tight enough that
// naive per-quad normals would open wedges on the outside of the bend.
class ArcCurve final : public StripCurve {
 public:
  Vec2 point_at(float d) const override { return Vec2::from_angle(d / 20.0f) * 20.0f; }
};

}  // namespace

TEST(PolylineCurve, MeasuresAndInterpolatesByDistance) {
  std::vector<Vec2> pts{{0, 0}, {10, 0}, {10, 5}};
  PolylineCurve c(pts);
  EXPECT_FLOAT_EQ(c.length(), 15.0f);
  expect_near(c.point_at(4), {4, 0});
  expect_near(c.point_at(12), {10, 2});
  expect_near(c.direction_at(12), {0, 1});
}

TEST(PolylineCurve, ContinuesStraightBeyondBothEnds) {
  std::vector<Vec2> pts{{0, 0}, {10, 0}, {10, 5}};
  PolylineCurve c(pts);
  expect_near(c.point_at(20), {10, 10});  // 5 past the end, along +y
  expect_near(c.point_at(-3), {-3, 0});   // before the start, along -x
}

TEST(PolylineCurve, ZeroLengthSegmentsBorrowADirection) {
  std::vector<Vec2> pts{{0, 0}, {0, 0}, {0, 8}};
  PolylineCurve c(pts);
  expect_near(c.direction_at(0), {0, 1});
  expect_near(c.point_at(-2), {0, -2});
}

TEST(StripMesh, StraightStripCornersFollowTheCentreShare) {
  std::vector<Vec2> pts{{0, 0}, {100, 0}};
  PolylineCurve c(pts);
  StripMesh m;
  m.build(c, StripDesc{.d0 = 0, .d1 = 100, .quads = 4, .height0 = 20, .height1 = 10, .center = 0.25f,
                       .u0 = 0.1f, .u1 = 0.9f});
  auto v = m.vertices();
  ASSERT_EQ(v.size(), 10u);
  ASSERT_EQ(m.indices().size(), 24u);
  // Normal of a rightward curve points up (negative y): the image's top row.
  expect_near(v[0].position, {0, -5});   // 20 × 0.25 above
  expect_near(v[1].position, {0, 15});   // 20 × 0.75 below
  expect_near(v[8].position, {100, -2.5f});
  expect_near(v[9].position, {100, 7.5f});
  EXPECT_FLOAT_EQ(v[0].uv.x, 0.1f);
  EXPECT_FLOAT_EQ(v[0].uv.y, 0.0f);
  EXPECT_FLOAT_EQ(v[1].uv.y, 1.0f);
  EXPECT_FLOAT_EQ(v[9].uv.x, 0.9f);
  EXPECT_NEAR(v[4].uv.x, 0.5f, 1e-6f);
}

TEST(StripMesh, BentStripSharesEveryInnerEdge) {
  ArcCurve arc;
  StripMesh m;
  const int n = 12;
  m.build(arc, StripDesc{.d0 = 0, .d1 = 60, .quads = n, .height0 = 12, .height1 = 12});
  auto idx = m.indices();
  ASSERT_EQ(idx.size(), static_cast<size_t>(6 * n));
  // The trailing edge of quad k is the leading edge of quad k + 1, by index.
  for (int k = 0; k + 1 < n; ++k) {
    const uint32_t* q = &idx[6 * k];
    const uint32_t* next = &idx[6 * (k + 1)];
    EXPECT_EQ(q[1], next[0]);  // top
    EXPECT_EQ(q[2], next[5]);  // bottom
  }
  // Every cross-section sits across the curve: its midpoint lies on the arc
  // and the two corners are a full height apart.
  auto v = m.vertices();
  for (int k = 0; k <= n; ++k) {
    Vec2 top = v[2 * k].position, bot = v[2 * k + 1].position;
    EXPECT_NEAR(top.distance_to(bot), 12.0f, 1e-3f);
    EXPECT_NEAR(((top + bot) * 0.5f).length(), 20.0f, 1e-2f);
  }
}

TEST(StripMesh, FadeRampsOpacityOverTheFirstUnits) {
  std::vector<Vec2> pts{{0, 0}, {40, 0}};
  PolylineCurve c(pts);
  StripMesh m;
  m.build(c, StripDesc{.d0 = 0, .d1 = 40, .quads = 4, .color = Color{1, 0.5f, 1, 0.8f}, .fade = 20});
  auto v = m.vertices();
  EXPECT_FLOAT_EQ(v[0].color.a, 0.0f);
  EXPECT_NEAR(v[2].color.a, 0.8f * 0.5f, 1e-5f);  // 10 of 20: smoothstep 0.5
  EXPECT_FLOAT_EQ(v[4].color.a, 0.8f);
  EXPECT_FLOAT_EQ(v[8].color.a, 0.8f);
  EXPECT_FLOAT_EQ(v[4].color.g, 0.5f);
}

TEST(StripMesh, RebuildReplacesThePreviousMesh) {
  std::vector<Vec2> pts{{0, 0}, {40, 0}};
  PolylineCurve c(pts);
  StripMesh m;
  m.build(c, StripDesc{.quads = 16});
  m.build(c, StripDesc{.quads = 2});
  EXPECT_EQ(m.vertices().size(), 6u);
  EXPECT_EQ(m.indices().size(), 12u);
}

TEST(Smoothstep, ClampsAndEases) {
  EXPECT_FLOAT_EQ(smoothstep(0, 1, -1), 0.0f);
  EXPECT_FLOAT_EQ(smoothstep(0, 1, 2), 1.0f);
  EXPECT_FLOAT_EQ(smoothstep(0, 1, 0.5f), 0.5f);
  EXPECT_NEAR(smoothstep(0, 1, 0.25f), 0.15625f, 1e-6f);
}
