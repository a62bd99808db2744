/*
 * Marks the cells of a grid that capsules may touch and merges equal runs of cells into
 * rectangles. cover() stores the marks, grid and area; uncovered(), holds() and meets() answer
 * from them, so they describe the latest cover() call. runs() builds both the cover and its
 * complement, depending on which kind of cell it is asked to collect.
 */
#include "platform/cell_cover.h"

#include <algorithm>
#include <cmath>

namespace umbra {

float capsule_distance(const Capsule& c, Vec2 p) {
  const Vec2 ab = c.b - c.a;
  const float len2 = ab.length_squared();
  // Clamping keeps the nearest point between the two ends. When the ends meet, t = 0 avoids a
  // division by zero and the capsule acts as a disc.
  const float t = len2 > 0.0f ? std::clamp((p - c.a).dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
  return (c.a + ab * t).distance_to(p) - c.radius;
}

void CellCover::cover(std::span<const Capsule> shapes, Rect2 area, int cell, std::vector<Rect2>& out) {
  out.clear();
  // With no columns or rows, an early return below leaves holds(), meets() and uncovered() with
  // nothing to find.
  cols_ = rows_ = 0;
  if (cell <= 0 || area.size.x <= 0 || area.size.y <= 0) return;
  const Vec2 origin{std::floor(area.position.x), std::floor(area.position.y)};
  const Vec2 end{std::ceil(area.end().x), std::ceil(area.end().y)};
  const float size = float(cell);
  // A partial last cell counts as a whole one: 100 pixels in cells of 16 give ceil(6.25) = 7
  // columns. runs() cuts off the surplus.
  const int cols = int(std::ceil((end.x - origin.x) / size)), rows = int(std::ceil((end.y - origin.y) / size));
  marks_.assign(size_t(cols) * size_t(rows), 0);
  // A cell is touched when its centre lies within half its diagonal of a
  // capsule: then some point of the cell may be inside.
  const float half_diagonal = 0.5f * size * std::sqrt(2.0f);
  for (const Capsule& c : shapes) {
    const float r = c.radius + half_diagonal;
    // Only cells in the capsule's widened bounds are tested. Clamping to the grid leaves an empty
    // range for a capsule far outside.
    const int x0 = std::max(0, int(std::floor((std::min(c.a.x, c.b.x) - r - origin.x) / size)));
    const int y0 = std::max(0, int(std::floor((std::min(c.a.y, c.b.y) - r - origin.y) / size)));
    const int x1 = std::min(cols - 1, int(std::floor((std::max(c.a.x, c.b.x) + r - origin.x) / size)));
    const int y1 = std::min(rows - 1, int(std::floor((std::max(c.a.y, c.b.y) + r - origin.y) / size)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        uint8_t& mark = marks_[size_t(y) * size_t(cols) + size_t(x)];
        if (mark) continue;
        const Vec2 centre = origin + Vec2{(float(x) + 0.5f) * size, (float(y) + 0.5f) * size};
        if (capsule_distance(c, centre) <= half_diagonal) mark = 1;
      }
  }
  cols_ = cols;
  rows_ = rows;
  origin_ = origin;
  cell_ = size;
  area_ = area;
  runs(true, out);
}

void CellCover::uncovered(std::vector<Rect2>& out) const { runs(false, out); }

bool CellCover::count_marked(Rect2 r, bool any) const {
  // Only the part of r inside the area is judged; with no overlap both holds() and meets() are
  // false.
  const Rect2 inside = r.intersection(area_);
  if (cols_ <= 0 || rows_ <= 0 || inside.size.x <= 0 || inside.size.y <= 0) return false;
  const int x0 = std::max(0, int(std::floor((inside.position.x - origin_.x) / cell_)));
  const int y0 = std::max(0, int(std::floor((inside.position.y - origin_.y) / cell_)));
  // The ceil minus 1 leaves out a cell that r merely touches: an end at 32 with cells of 16 gives
  // 2 - 1 = 1.
  const int x1 = std::min(cols_ - 1, int(std::ceil((inside.end().x - origin_.x) / cell_)) - 1);
  const int y1 = std::min(rows_ - 1, int(std::ceil((inside.end().y - origin_.y) / cell_)) - 1);
  // The first cell whose mark equals `any` decides: a marked one makes meets() true, an unmarked
  // one makes holds() false.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if ((marks_[size_t(y) * size_t(cols_) + size_t(x)] != 0) == any) return any;
  return !any;
}

void CellCover::runs(bool marked, std::vector<Rect2>& out) const {
  out.clear();
  // Runs of cells per row, grown downwards while the row below has the same run.
  size_t open_from = 0;  // no rectangle before this one reaches the row above
  auto is = [&](int x, int y) { return (marks_[size_t(y) * size_t(cols_) + size_t(x)] != 0) == marked; };
  for (int y = 0; y < rows_; ++y) {
    const size_t row_start = out.size();
    for (int x = 0; x < cols_;) {
      if (!is(x, y)) {
        ++x;
        continue;
      }
      int run_end = x;
      while (run_end < cols_ && is(run_end, y)) ++run_end;
      const Rect2 run{origin_ + Vec2{float(x) * cell_, float(y) * cell_}, Vec2{float(run_end - x) * cell_, cell_}};
      bool grown = false;
      for (size_t k = open_from; k < row_start; ++k) {
        Rect2& above = out[k];
        // Left edge and width must both match, or growing would take in cells of the other kind.
        if (above.position.x == run.position.x && above.size.x == run.size.x && above.end().y == run.position.y) {
          above.size.y += cell_;
          grown = true;
          break;
        }
      }
      if (!grown) out.push_back(run);
      x = run_end;
    }
    // Rectangles that reach this row stay open for the next one.
    size_t keep = out.size();
    for (size_t k = open_from; k < out.size(); ++k)
      if (out[k].end().y == origin_.y + float(y + 1) * cell_) {
        keep = k;
        break;
      }
    // Finished rectangles may still come after open_from; the end().y test above rejects them.
    open_from = keep;
  }
  // Cut only now, because the merging compares the edges of whole cells.
  for (Rect2& r : out) r = r.intersection(area_);
}

}  // namespace umbra
