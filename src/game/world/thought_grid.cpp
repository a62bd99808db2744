/*
 * Files thoughts into square cells by centre position, then answers area queries from the cells in
 * range. A rebuild lays the entries in one flat array grouped by cell, and near reads the slices
 * that cell_start_ marks out. Both clamp positions the same way, so a thought outside the bounds
 * is still found. Entries are raw pointers, so a thought must outlive every query made before the
 * next rebuild.
 */
#include "game/world/thought_grid.h"

#include <algorithm>
#include <cmath>

namespace umbra {

ThoughtGrid::ThoughtGrid(Rect2 bounds, int reserve) : bounds_(bounds) {
  columns_ = std::max(1, int(std::ceil(bounds.size.x / CELL)));
  rows_ = std::max(1, int(std::ceil(bounds.size.y / CELL)));
  // One slot more than there are cells, so the last cell has an end too.
  cell_start_.assign(size_t(columns_ * rows_) + 1, 0);
  cell_fill_.assign(size_t(columns_ * rows_), 0);
  entries_.reserve(size_t(std::max(reserve, 0)));
  cell_of_.reserve(size_t(std::max(reserve, 0)));
  gathered_.reserve(size_t(std::max(reserve, 0)));
}

int ThoughtGrid::cell_x(float x) const {
  float f = (x - bounds_.position.x) / CELL;
  // Compared as reals first: a far-off or NaN position must not overflow the cast.
  if (!(f >= 0.0f)) return 0;
  if (f >= float(columns_ - 1)) return columns_ - 1;
  return int(f);
}

int ThoughtGrid::cell_y(float y) const {
  float f = (y - bounds_.position.y) / CELL;
  if (!(f >= 0.0f)) return 0;
  if (f >= float(rows_ - 1)) return rows_ - 1;
  return int(f);
}

ThoughtGrid::CellRange ThoughtGrid::cells_around(Vec2 c, float r) const {
  return {cell_x(c.x - r), cell_y(c.y - r), cell_x(c.x + r), cell_y(c.y + r)};
}

void ThoughtGrid::rebuild(const std::vector<Node*>& thoughts) {
  // A counting sort by cell keeps each cell's entries in set order.
  std::fill(cell_start_.begin(), cell_start_.end(), 0);
  cell_of_.clear();
  max_radius_ = 0.0f;
  for (Node* n : thoughts) {
    const Enemy* e = static_cast<const Enemy*>(n);
    int k = cell_y(e->position.y) * columns_ + cell_x(e->position.x);
    cell_of_.push_back(k);
    // Counted one slot late, so the running sum turns counts into starts: cells holding 2, 0 and 3
    // give 0, 2, 2, 5.
    ++cell_start_[size_t(k) + 1];
    max_radius_ = std::max(max_radius_, e->radius);
  }
  for (size_t k = 1; k < cell_start_.size(); ++k) cell_start_[k] += cell_start_[k - 1];
  // The fill cursors advance as entries land, so they work on a copy and cell_start_ stays intact
  // for queries.
  std::copy(cell_start_.begin(), cell_start_.end() - 1, cell_fill_.begin());
  entries_.resize(thoughts.size());
  for (size_t i = 0; i < thoughts.size(); ++i) {
    int k = cell_of_[i];
    entries_[size_t(cell_fill_[size_t(k)]++)] = {static_cast<Enemy*>(thoughts[i]), int(i)};
  }
}

void ThoughtGrid::near(Vec2 centre, float reach, std::vector<Enemy*>& out) const {
  if (entries_.empty()) return;
  gathered_.clear();
  // Thoughts are filed by centre, so the search widens by the largest radius: reach 50 and radius
  // 20 search 71 units each way.
  CellRange r = cells_around(centre, reach + max_radius_ + EDGE_MARGIN);
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) {
      int k = y * columns_ + x;
      for (int i = cell_start_[size_t(k)]; i < cell_start_[size_t(k) + 1]; ++i) {
        const Entry& en = entries_[size_t(i)];
        if (!en.thought->dead) gathered_.push_back(en);
      }
    }
  // Back into set order, as the walk would have met them.
  std::sort(gathered_.begin(), gathered_.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  for (const Entry& en : gathered_) out.push_back(en.thought);
}

}  // namespace umbra
