// Covering round shapes with few rectangles: the rectangles of whole grid
// cells that together hold every point of a set of capsules (a segment
// widened by a radius; a disc when its ends meet), without overlapping.
// A screen that redraws only the part of the picture under a moving shape
// uses it to keep that part small, however the shape turns.
//
// Main thread or any; covering allocates only while its buffers grow.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/math.h"

namespace umbra {

struct Capsule {
  Vec2 a;
  Vec2 b;
  float radius = 0.0f;
};

// The distance from `p` to the capsule's segment, minus its radius (negative inside).
float capsule_distance(const Capsule& c, Vec2 p);

class CellCover {
 public:
  // Cells of `cell` pixels with whole-pixel corners, laid from `area`'s
  // top-left corner; the rectangles never reach outside `area`.
  void cover(std::span<const Capsule> shapes, Rect2 area, int cell, std::vector<Rect2>& out);
  // The rest of the last cover()'s area, as rectangles of whole cells (cut
  // at the area's edge) that overlap neither each other nor the cover.
  void uncovered(std::vector<Rect2>& out) const;
  // Whether the last cover holds all of `r` (inside its area), or any of it.
  bool holds(Rect2 r) const { return count_marked(r, false); }
  bool meets(Rect2 r) const { return count_marked(r, true); }

 private:
  void runs(bool marked, std::vector<Rect2>& out) const;
  // With `any`: whether a cell under r is marked; else whether all are.
  bool count_marked(Rect2 r, bool any) const;

  std::vector<uint8_t> marks_;
  int cols_ = 0, rows_ = 0;
  Vec2 origin_;
  float cell_ = 1.0f;
  Rect2 area_;
};

}  // namespace umbra
