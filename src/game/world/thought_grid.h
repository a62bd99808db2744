// A uniform grid over the arena that answers the crowd's spatial questions
// (the nearest thought within a reach, the thoughts a moving shot may touch)
// without walking every thought. It is built from the live set in its order
// and gives exactly the walk's answers: the same nearest, ties going to the
// thought earlier in the set, and candidates handed back in set order.
//
// The grid does not follow the thoughts: its owner rebuilds it whenever a
// thought may have moved, joined or left the tree since (see WorldHost's
// crowd_changed). A thought that died since the build is still in it and is
// skipped, as the walk skips the dead. Building reuses its buffers, so a
// steady frame allocates nothing. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace umbra {

class Enemy;
class Node;

class ThoughtGrid {
 public:
  static constexpr float CELL = 96.0f;
  // Widens every search, so that rounding at a cell's edge never loses a thought.
  static constexpr float EDGE_MARGIN = 1.0f;

  explicit ThoughtGrid(Rect2 bounds, int reserve = 0);

  // The thoughts of the live set, in its order. Positions outside the bounds
  // fall into the edge cells.
  void rebuild(const std::vector<Node*>& thoughts);
  int size() const { return int(entries_.size()); }

  // The live thought nearest to `point` at a squared distance below
  // limit², the earlier in the set on a tie; null when none. `skip` may
  // exclude more (a chain's own thought, those already hit).
  template <class Skip>
  Enemy* nearest(Vec2 point, float limit, Skip skip) const;
  Enemy* nearest(Vec2 point, float limit) const {
    return nearest(point, limit, [](const Enemy*) { return false; });
  }

  // Appends to `out`, in set order, the live thoughts of the cells that any
  // thought within `reach` + its own radius of `centre` lies in: a superset,
  // on which callers make the walk's own exact tests.
  void near(Vec2 centre, float reach, std::vector<Enemy*>& out) const;

 private:
  struct Entry {
    Enemy* thought;
    int order;  // index in the set at the build
  };
  struct CellRange {
    int x0, y0, x1, y1;
  };
  int cell_x(float x) const;
  int cell_y(float y) const;
  CellRange cells_around(Vec2 c, float r) const;

  Rect2 bounds_;
  int columns_ = 1;
  int rows_ = 1;
  float max_radius_ = 0.0f;
  std::vector<int> cell_start_;  // entries of cell k are [cell_start_[k], cell_start_[k + 1])
  std::vector<int> cell_fill_;
  std::vector<Entry> entries_;   // by cell, then in set order
  std::vector<int> cell_of_;     // per set index, during the build
  mutable std::vector<Entry> gathered_;
};

}  // namespace umbra

#include "game/thoughts/enemy.h"

namespace umbra {

template <class Skip>
Enemy* ThoughtGrid::nearest(Vec2 point, float limit, Skip skip) const {
  Enemy* best = nullptr;
  int best_order = 0;
  float best_d = limit * limit;
  if (entries_.empty() || !(limit > 0.0f)) return nullptr;
  CellRange r = cells_around(point, limit + EDGE_MARGIN);
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) {
      int k = y * columns_ + x;
      for (int i = cell_start_[size_t(k)]; i < cell_start_[size_t(k) + 1]; ++i) {
        const Entry& en = entries_[size_t(i)];
        Enemy* e = en.thought;
        if (e->dead || skip(e)) continue;
        float d = point.distance_squared_to(e->position);
        if (d < best_d || (best && d == best_d && en.order < best_order)) {
          best_d = d;
          best = e;
          best_order = en.order;
        }
      }
    }
  return best;
}

}  // namespace umbra
