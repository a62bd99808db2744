#include "platform/cell_cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace umbra {
namespace {

float covered_area(const std::vector<Rect2>& rects) {
  float sum = 0.0f;
  for (const Rect2& r : rects) sum += r.size.x * r.size.y;
  return sum;
}

bool covered(const std::vector<Rect2>& rects, Vec2 p) {
  for (const Rect2& r : rects)
    if (p.x >= r.position.x && p.y >= r.position.y && p.x <= r.end().x && p.y <= r.end().y) return true;
  return false;
}

// Every point of every capsule inside the area is covered, the rectangles
// stay inside the area on whole cells (or its edge) and never overlap, and
// they hold little more than the shapes.
TEST(CellCover, CoversEveryCapsuleWithoutOverlap) {
  struct Case {
    const char* name;
    std::vector<Capsule> shapes;
    Rect2 area;
    int cell;
  };
  const std::vector<Case> cases = {
      {"one disc", {{{100, 80}, {100, 80}, 30}}, {0, 0, 300, 200}, 8},
      {"a diagonal arm and a disc", {{{40, 30}, {220, 170}, 9}, {{150, 60}, {150, 60}, 20}}, {0, 0, 300, 200}, 16},
      {"crossing the area's edge", {{{-20, 100}, {60, 100}, 15}, {{280, 190}, {320, 230}, 12}}, {0, 0, 301, 203}, 8},
      {"offset area", {{{70, 70}, {90, 50}, 5}}, {13, 7, 200, 150}, 8},
  };
  CellCover cover;
  std::vector<Rect2> rects;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cover.cover(c.shapes, c.area, c.cell, rects);
    ASSERT_FALSE(rects.empty());
    for (size_t i = 0; i < rects.size(); ++i) {
      const Rect2& r = rects[i];
      EXPECT_EQ(r.intersection(c.area), r);
      EXPECT_EQ(std::floor(r.position.x), r.position.x);
      EXPECT_EQ(std::floor(r.size.y), r.size.y);
      for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(r.intersects(rects[j])) << i << " and " << j;
    }
    float shapes_area = 0.0f;
    for (const Capsule& s : c.shapes) {
      shapes_area += 3.1416f * s.radius * s.radius + 2.0f * s.radius * s.a.distance_to(s.b);
      // Points on a fine grid over the capsule's box: those inside it and the area must be covered.
      for (float y = std::min(s.a.y, s.b.y) - s.radius; y <= std::max(s.a.y, s.b.y) + s.radius; y += 0.5f)
        for (float x = std::min(s.a.x, s.b.x) - s.radius; x <= std::max(s.a.x, s.b.x) + s.radius; x += 0.5f) {
          Vec2 p{x, y};
          if (capsule_distance(s, p) > 0.0f || !c.area.has_point(p)) continue;
          ASSERT_TRUE(covered(rects, p)) << x << ", " << y;
        }
    }
    EXPECT_LT(covered_area(rects), 2.5f * shapes_area + 4.0f * float(c.cell * c.cell));

    // The rest fills the area with the cover, overlapping neither.
    std::vector<Rect2> rest;
    cover.uncovered(rest);
    EXPECT_FLOAT_EQ(covered_area(rects) + covered_area(rest), c.area.size.x * c.area.size.y);
    for (const Rect2& r : rest) {
      EXPECT_EQ(r.intersection(c.area), r);
      for (const Rect2& k : rects) EXPECT_FALSE(r.intersects(k));
    }
  }
}

TEST(CellCover, NothingToCoverGivesNoRectangles) {
  CellCover cover;
  std::vector<Rect2> rects{{0, 0, 5, 5}};
  cover.cover({}, Rect2{0, 0, 100, 100}, 8, rects);
  EXPECT_TRUE(rects.empty());
  std::vector<Rect2> rest;
  cover.uncovered(rest);
  ASSERT_EQ(rest.size(), 1u);  // rows of the same run merge into one rectangle
  EXPECT_EQ(rest[0], (Rect2{0, 0, 100, 100}));
  const Capsule outside{{500, 500}, {600, 500}, 10};
  cover.cover(std::span(&outside, 1), Rect2{0, 0, 100, 100}, 8, rects);
  EXPECT_TRUE(rects.empty());
}

// Whether rectangles lie wholly in the cover, partly, or out of it.
TEST(CellCover, TellsWhatTheCoverHoldsAndMeets) {
  CellCover cover;
  std::vector<Rect2> rects;
  const Capsule disc{{50, 50}, {50, 50}, 20};
  cover.cover(std::span(&disc, 1), Rect2{0, 0, 200, 100}, 8, rects);
  struct Case {
    Rect2 r;
    bool holds, meets;
  };
  const Case cases[] = {
      {{45, 45, 10, 10}, true, true},     // the disc's middle
      {{60, 40, 30, 20}, false, true},    // across its edge
      {{120, 10, 20, 20}, false, false},  // far off
      {{-30, 40, 25, 10}, false, false},  // outside the area
      {{190, 90, 40, 40}, false, false},  // partly outside the area, none covered
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cover.holds(c.r), c.holds) << c.r.position.x << ", " << c.r.position.y;
    EXPECT_EQ(cover.meets(c.r), c.meets) << c.r.position.x << ", " << c.r.position.y;
  }
}

TEST(CellCover, CapsuleDistanceMeasuresFromTheSegment) {
  const Capsule c{{0, 0}, {10, 0}, 2};
  EXPECT_FLOAT_EQ(capsule_distance(c, {5, 5}), 3.0f);
  EXPECT_FLOAT_EQ(capsule_distance(c, {-3, 4}), 3.0f);
  EXPECT_FLOAT_EQ(capsule_distance(c, {14, 3}), 3.0f);
  EXPECT_FLOAT_EQ(capsule_distance(c, {5, 1}), -1.0f);
  const Capsule disc{{1, 1}, {1, 1}, 1};
  EXPECT_FLOAT_EQ(capsule_distance(disc, {4, 5}), 4.0f);
}

}  // namespace
}  // namespace umbra
