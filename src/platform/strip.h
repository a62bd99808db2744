// Bent strips: an image laid along a curve as one textured triangle strip.
// Neighbouring quads share their edge vertices, so a strip bent as sharply as
// a tentacle has no gaps or overlapping seams at the bends; the image's u runs
// along the length and v across it (v 0 on the side the normal points to).
//
// A curve is anything that answers a point for a distance along it; points
// beyond either end continue straight along the end's direction. StripMesh
// owns reusable vertex and index buffers: keep one per drawer so a steady
// frame allocates nothing. Main thread only, like the canvas.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "platform/math.h"

namespace umbra {

// A curve measured by distance along it.
class StripCurve {
 public:
  virtual ~StripCurve() = default;
  virtual Vec2 point_at(float distance) const = 0;
};

// A polyline as a curve; the points are viewed, not copied, and must outlive it.
class PolylineCurve final : public StripCurve {
 public:
  PolylineCurve() = default;
  explicit PolylineCurve(std::span<const Vec2> points) { set_points(points); }
  // Measures the segment lengths; up to 64 points are kept without allocating.
  void set_points(std::span<const Vec2> points);
  float length() const { return length_; }
  Vec2 point_at(float distance) const override;
  // Unit direction of the curve at `distance` (of the segment holding it).
  Vec2 direction_at(float distance) const;

 private:
  static constexpr int MAX_POINTS = 64;
  std::span<const Vec2> points_;
  float cumulative_[MAX_POINTS] = {};
  float length_ = 0.0f;
};

// How an image is laid between two distances along a curve.
struct StripDesc {
  float d0 = 0.0f;  // start distance
  float d1 = 1.0f;  // end distance
  int quads = 8;
  float height0 = 10.0f;  // full height across the curve at d0
  float height1 = 10.0f;  // and at d1
  // Share of the height on the normal's side: the image row at share
  // `center` runs along the curve itself.
  float center = 0.5f;
  float u0 = 0.0f;  // image u at d0
  float u1 = 1.0f;  // image u at d1
  Color color = Color::white();
  // With fade > 0 the strip fades in over its first `fade` units.
  float fade = 0.0f;
};

class StripMesh {
 public:
  // Replaces the mesh with the strip `desc` lays along `curve`.
  void build(const StripCurve& curve, const StripDesc& desc);
  // Draws the last built mesh.
  void draw(Canvas& canvas, const Texture* texture) const;
  void build_and_draw(Canvas& canvas, const Texture* texture, const StripCurve& curve,
                      const StripDesc& desc) {
    build(curve, desc);
    draw(canvas, texture);
  }
  std::span<const Vertex> vertices() const { return vertices_; }
  std::span<const uint32_t> indices() const { return indices_; }

 private:
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

// Unit normal of a curve at `distance`: the perpendicular of its direction,
// measured from the points half a unit before and after.
Vec2 strip_normal(const StripCurve& curve, float distance);

float smoothstep(float edge0, float edge1, float x);

}  // namespace umbra
