// The crowd's grid gives the walk's answers: the same nearest (ties to the
// earlier thought), and every thought a shot's step may touch, in set order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/thoughts/enemy.h"
#include "game/world/thought_grid.h"
#include "platform/rng.h"

using namespace umbra;

namespace {

constexpr Rect2 ARENA{0, 0, 1800, 1200};

struct Crowd {
  std::vector<std::unique_ptr<Enemy>> owned;
  std::vector<Node*> set;

  Enemy& add(Vec2 pos, float radius) {
    owned.push_back(std::make_unique<Enemy>());
    Enemy& e = *owned.back();
    e.position = pos;
    e.radius = radius;
    set.push_back(&e);
    return e;
  }
};

Enemy* walk_nearest(const Crowd& c, Vec2 point, float limit) {
  Enemy* best = nullptr;
  float best_d = limit * limit;
  for (Node* n : c.set) {
    auto* e = static_cast<Enemy*>(n);
    if (e->dead) continue;
    float d = point.distance_squared_to(e->position);
    if (d < best_d) {
      best_d = d;
      best = e;
    }
  }
  return best;
}

TEST(ThoughtGrid, NearestMatchesTheWalkOnRandomCrowds) {
  Rng rng(17);
  for (int round = 0; round < 20; ++round) {
    Crowd c;
    int n = 50 + round * 50;
    for (int i = 0; i < n; ++i) {
      // Some outside the arena, some on a coarse lattice so that ties happen.
      Vec2 p = i % 3 == 0 ? Vec2{float(int(rng.randf_range(0, 18)) * 100), float(int(rng.randf_range(0, 12)) * 100)}
                          : Vec2{rng.randf_range(-60, 1860), rng.randf_range(-60, 1260)};
      Enemy& e = c.add(p, rng.randf_range(8, 60));
      e.dead = i % 11 == 0;
    }
    ThoughtGrid grid(ARENA);
    grid.rebuild(c.set);
    EXPECT_EQ(grid.size(), n);
    for (int q = 0; q < 200; ++q) {
      Vec2 at = q % 4 == 0 ? Vec2{float(int(rng.randf_range(0, 18)) * 100 + 50), float(int(rng.randf_range(0, 12)) * 100)}
                           : Vec2{rng.randf_range(-100, 1900), rng.randf_range(-100, 1300)};
      float limit = q % 5 == 0 ? 5000.0f : rng.randf_range(0, 400);
      ASSERT_EQ(grid.nearest(at, limit), walk_nearest(c, at, limit)) << round << " " << q;
    }
  }
}

TEST(ThoughtGrid, TiesGoToTheEarlierThoughtAndSkipIsHonoured) {
  Crowd c;
  Enemy& far_cell = c.add({290, 100}, 10);  // first in the set, in another cell
  Enemy& near_cell = c.add({110, 100}, 10);
  ThoughtGrid grid(ARENA);
  grid.rebuild(c.set);
  // Both 90 away from (200, 100): the walk keeps the first.
  EXPECT_EQ(grid.nearest({200, 100}, 300), &far_cell);
  EXPECT_EQ(grid.nearest({200, 100}, 300, [&](const Enemy* e) { return e == &far_cell; }), &near_cell);
  // The reach is strict, as the walk's.
  EXPECT_EQ(grid.nearest({200, 100}, 90), nullptr);
  far_cell.dead = true;
  EXPECT_EQ(grid.nearest({200, 100}, 300), &near_cell);
  EXPECT_EQ(ThoughtGrid(ARENA).nearest({0, 0}, 1e9f), nullptr);
}

TEST(ThoughtGrid, NearHoldsEveryThoughtAStepCanTouchInSetOrder) {
  Rng rng(5);
  Crowd c;
  for (int i = 0; i < 800; ++i) c.add({rng.randf_range(0, 1800), rng.randf_range(0, 1200)}, rng.randf_range(8, 70));
  ThoughtGrid grid(ARENA, 1000);
  grid.rebuild(c.set);
  std::vector<Enemy*> near;
  for (int q = 0; q < 300; ++q) {
    Vec2 mid{rng.randf_range(-50, 1850), rng.randf_range(-50, 1250)};
    float reach = rng.randf_range(2, 40);
    near.clear();
    grid.near(mid, reach, near);
    // Every thought within reach + its radius is there, and the order is the set's.
    std::vector<Enemy*> must;
    for (Node* n : c.set) {
      auto* e = static_cast<Enemy*>(n);
      float r = reach + e->radius;
      if (mid.distance_squared_to(e->position) <= r * r) must.push_back(e);
    }
    size_t k = 0;
    for (Enemy* e : near)
      if (k < must.size() && e == must[k]) ++k;
    EXPECT_EQ(k, must.size()) << q;
    auto index = [&](Enemy* e) { return std::find(c.set.begin(), c.set.end(), e) - c.set.begin(); };
    for (size_t i = 1; i < near.size(); ++i) ASSERT_LT(index(near[i - 1]), index(near[i]));
  }
}

}  // namespace
