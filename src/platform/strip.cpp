/*
 * Turns a curve into a textured triangle strip of quads. A polyline stores the running length at
 * each point, so a distance can be mapped to a position and direction. The mesh builder samples
 * the curve at even steps between two distances, offsets each sample to both sides along the local
 * normal, and indexes the resulting vertex pairs. Points must be set before sampling, and build
 * must run before draw has anything to submit.
 */
#include "platform/strip.h"

#include <cassert>

namespace umbra {

float smoothstep(float edge0, float edge1, float x) {
  // Equal edges would divide by zero below, so they act as a hard step that yields 1 at the edge
  // itself.
  if (edge1 == edge0) return x < edge0 ? 0.0f : 1.0f;
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

void PolylineCurve::set_points(std::span<const Vec2> points) {
  assert(points.size() <= MAX_POINTS && "PolylineCurve holds at most 64 points");
  points_ = points.first(std::min<size_t>(points.size(), MAX_POINTS));
  length_ = 0.0f;
  for (size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) length_ += points_[i - 1].distance_to(points_[i]);
    cumulative_[i] = length_;
  }
}

Vec2 PolylineCurve::direction_at(float distance) const {
  size_t n = points_.size();
  if (n < 2) return Vec2{1, 0};
  // The segment holding the distance; zero-length segments borrow a neighbour's direction.
  size_t seg = 0;
  while (seg + 2 < n && cumulative_[seg + 1] < distance) ++seg;
  Vec2 d = points_[seg + 1] - points_[seg];
  // Looks forward for a usable segment first, then backward; if all points coincide, the result
  // falls back to +x.
  for (size_t k = seg; d.length_squared() < 1e-12f && k + 1 < n; ++k) d = points_[k + 1] - points_[k];
  for (size_t k = seg; d.length_squared() < 1e-12f && k > 0; --k) d = points_[k] - points_[k - 1];
  return d.length_squared() < 1e-12f ? Vec2{1, 0} : d.normalized();
}

Vec2 PolylineCurve::point_at(float distance) const {
  size_t n = points_.size();
  if (n == 0) return Vec2{};
  if (n == 1) return points_[0];
  // Distances outside the curve extend its end segments in a straight line; a negative distance
  // steps backwards from the first point.
  if (distance <= 0.0f) return points_[0] + direction_at(0.0f) * distance;
  if (distance >= length_) return points_[n - 1] + direction_at(length_) * (distance - length_);
  size_t seg = 0;
  while (seg + 2 < n && cumulative_[seg + 1] < distance) ++seg;
  float seg_len = cumulative_[seg + 1] - cumulative_[seg];
  float t = seg_len > 0.0f ? (distance - cumulative_[seg]) / seg_len : 0.0f;
  return points_[seg].lerp(points_[seg + 1], t);
}

Vec2 strip_normal(const StripCurve& curve, float distance) {
  // A central difference over one unit of distance blends the directions on both sides of a
  // corner, so the normal turns gradually there.
  Vec2 dir = curve.point_at(distance + 0.5f) - curve.point_at(distance - 0.5f);
  if (dir.length_squared() < 1e-12f) return Vec2{0, -1};
  return dir.normalized().orthogonal();
}

void StripMesh::build(const StripCurve& curve, const StripDesc& desc) {
  vertices_.clear();
  indices_.clear();
  // At least one quad keeps the division for share valid.
  int n = std::max(desc.quads, 1);
  float c = desc.center;
  for (int k = 0; k <= n; ++k) {
    float share = static_cast<float>(k) / static_cast<float>(n);
    float d = lerpf(desc.d0, desc.d1, share);
    Vec2 p = curve.point_at(d);
    Vec2 nrm = strip_normal(curve, d);
    float h = lerpf(desc.height0, desc.height1, share);
    float u = lerpf(desc.u0, desc.u1, share);
    Color col = desc.color;
    if (desc.fade > 0.0f) col.a *= smoothstep(0.0f, 1.0f, (d - desc.d0) / desc.fade);
    // Each cross-section is emitted once and shared by the quads on both
    // sides of it; that sharing is what keeps bends free of gaps.
    vertices_.push_back(Vertex{p + nrm * (h * c), col, Vec2{u, 0.0f}});
    // With height 8 and center 0.25, the edges lie 2 along the normal and 6 against it.
    vertices_.push_back(Vertex{p - nrm * (h * (1.0f - c)), col, Vec2{u, 1.0f}});
  }
  for (int k = 0; k < n; ++k) {
    uint32_t a_top = static_cast<uint32_t>(2 * k), a_bot = a_top + 1;
    uint32_t b_top = a_top + 2, b_bot = a_top + 3;
    // Quad 1 uses vertices 2 to 5, as triangles 2,4,5 and 2,5,3.
    indices_.insert(indices_.end(), {a_top, b_top, b_bot, a_top, b_bot, a_bot});
  }
}

void StripMesh::draw(Canvas& canvas, const Texture* texture) const {
  if (indices_.empty()) return;
  canvas.mesh(texture, vertices_, indices_);
}

}  // namespace umbra
