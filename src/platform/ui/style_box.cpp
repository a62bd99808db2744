#include "platform/ui/style_box.h"

#include <array>

namespace umbra {

namespace {

constexpr int MAX_DETAIL = 16;
// Four corners, each up to MAX_DETAIL + 1 points.
using Outline = std::array<Vec2, 4 * (MAX_DETAIL + 1)>;

// Unit quarter-circle points for each corner detail, computed once: style
// boxes are drawn every frame and the angles never change.
const Vec2* quarter(int detail) {
  static const auto table = [] {
    std::array<std::array<Vec2, MAX_DETAIL + 1>, MAX_DETAIL + 1> t{};
    for (int d = 1; d <= MAX_DETAIL; ++d)
      for (int i = 0; i <= d; ++i) {
        float a = 0.5f * PI * float(i) / float(d);
        t[size_t(d)][size_t(i)] = {std::cos(a), std::sin(a)};
      }
    return t;
  }();
  return table[size_t(detail)].data();
}

// Points of a rounded rectangle, clockwise from the top-left corner's start.
// Radii are limited so opposite corners never cross.
int rounded_outline(Rect2 r, Corners c, int detail, Outline& out) {
  float limit = std::min(r.size.x, r.size.y) * 0.5f;
  float radii[4] = {std::clamp(c.top_left, 0.0f, limit), std::clamp(c.top_right, 0.0f, limit),
                    std::clamp(c.bottom_right, 0.0f, limit), std::clamp(c.bottom_left, 0.0f, limit)};
  Vec2 centers[4] = {r.position + Vec2{radii[0], radii[0]},
                     Vec2{r.end().x - radii[1], r.position.y + radii[1]},
                     r.end() - Vec2{radii[2], radii[2]},
                     Vec2{r.position.x + radii[3], r.end().y - radii[3]}};
  // Each corner sweeps a quarter turn starting at 180, 270, 0 and 90 degrees
  // (y down); a quarter turn maps (c, s) to (-s, c).
  const Vec2* q = quarter(detail);
  int n = 0;
  for (int k = 0; k < 4; ++k) {
    if (radii[k] <= 0.0f) {
      out[n++] = centers[k];
      continue;
    }
    for (int i = 0; i <= detail; ++i) {
      Vec2 u = q[i];
      Vec2 d = k == 0 ? Vec2{-u.x, -u.y} : k == 1 ? Vec2{u.y, -u.x} : k == 2 ? u : Vec2{-u.y, u.x};
      out[n++] = centers[k] + d * radii[k];
    }
  }
  return n;
}

}  // namespace

void StyleBox::draw(Canvas& canvas, Rect2 rect) const {
  if (kind == Kind::Empty) return;
  Rect2 r{rect.position - Vec2{expand_margin.left, expand_margin.top}, rect.size + expand_margin.size()};
  if (r.size.x <= 0 || r.size.y <= 0) return;
  int detail = std::clamp(corner_detail, 1, MAX_DETAIL);
  bool has_border = (border.left > 0 || border.top > 0 || border.right > 0 || border.bottom > 0) &&
                    border_color.a > 0;
  bool uniform = border.left == border.top && border.top == border.right && border.right == border.bottom;
  Outline pts;
  if (draw_fill && fill.a > 0) {
    // The fill stops under the border's middle so a translucent border does
    // not show the fill through it twice.
    Rect2 fr = r;
    Corners fc = corners;
    if (has_border && uniform) {
      float h = border.left * 0.5f;
      fr = {r.position + Vec2{h, h}, r.size - Vec2{2 * h, 2 * h}};
      fc = {std::max(0.0f, corners.top_left - h), std::max(0.0f, corners.top_right - h),
            std::max(0.0f, corners.bottom_right - h), std::max(0.0f, corners.bottom_left - h)};
    }
    int n = rounded_outline(fr, fc, detail, pts);
    canvas.polygon(std::span<const Vec2>(pts.data(), size_t(n)), fill);
  }
  if (!has_border) return;
  if (uniform) {
    // A closed line along the middle of the border band.
    float h = border.left * 0.5f;
    Rect2 mr{r.position + Vec2{h, h}, r.size - Vec2{2 * h, 2 * h}};
    Corners mc{std::max(0.0f, corners.top_left - h), std::max(0.0f, corners.top_right - h),
               std::max(0.0f, corners.bottom_right - h), std::max(0.0f, corners.bottom_left - h)};
    int n = rounded_outline(mr, mc, detail, pts);
    canvas.polyline(std::span<const Vec2>(pts.data(), size_t(n)), border_color, border.left, true);
    return;
  }
  // Uneven borders: one band per side (corners drawn square).
  if (border.top > 0) canvas.rect({r.position, {r.size.x, border.top}}, border_color);
  if (border.bottom > 0) canvas.rect({{r.position.x, r.end().y - border.bottom}, {r.size.x, border.bottom}}, border_color);
  float inner_h = r.size.y - border.top - border.bottom;
  if (border.left > 0) canvas.rect({{r.position.x, r.position.y + border.top}, {border.left, inner_h}}, border_color);
  if (border.right > 0)
    canvas.rect({{r.end().x - border.right, r.position.y + border.top}, {border.right, inner_h}}, border_color);
}

}  // namespace umbra
