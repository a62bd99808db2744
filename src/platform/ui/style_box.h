// Style boxes: how a control's background is drawn and how far its content
// sits from the edges. A plain value type, copied into themes and into each
// control's resolved style cache. An Empty box draws nothing but still has
// content margins. Expand margins grow the drawn box beyond the control's
// rectangle without moving its content (focus rings drawn outside).
#pragma once

#include "platform/canvas.h"
#include "platform/math.h"

namespace umbra {

// Per-side values in the order left, top, right, bottom.
struct Sides {
  float left = 0, top = 0, right = 0, bottom = 0;
  static constexpr Sides all(float v) { return {v, v, v, v}; }
  constexpr Vec2 size() const { return {left + right, top + bottom}; }
  constexpr bool operator==(const Sides&) const = default;
};

// Per-corner radii: top-left, top-right, bottom-right, bottom-left.
struct Corners {
  float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
  static constexpr Corners all(float v) { return {v, v, v, v}; }
  constexpr bool operator==(const Corners&) const = default;
};

struct StyleBox {
  enum class Kind : uint8_t { Empty, Flat };
  Kind kind = Kind::Empty;
  Color fill = Color::transparent();
  bool draw_fill = true;
  Sides border;  // border widths
  Color border_color = Color::transparent();
  Corners corners;
  Sides content_margin;
  Sides expand_margin;
  int corner_detail = 6;  // segments per rounded corner

  static StyleBox empty(float content_margin = 0) {
    StyleBox b;
    b.content_margin = Sides::all(content_margin);
    return b;
  }
  static StyleBox flat(Color fill, Color border_color = Color::transparent(), float border_width = 0,
                       float corner = 0, float margin = 0) {
    StyleBox b;
    b.kind = Kind::Flat;
    b.fill = fill;
    b.border_color = border_color;
    b.border = Sides::all(border_width);
    b.corners = Corners::all(corner);
    b.content_margin = Sides::all(margin);
    return b;
  }

  bool is_empty() const { return kind == Kind::Empty; }
  Vec2 minimum_size() const { return content_margin.size(); }
  // The content area inside `rect`.
  Rect2 content_rect(Rect2 rect) const {
    return {rect.position + Vec2{content_margin.left, content_margin.top}, rect.size - content_margin.size()};
  }
  // Draws the box for a control occupying `rect` (local coordinates).
  void draw(Canvas& canvas, Rect2 rect) const;

  bool operator==(const StyleBox&) const = default;
};

}  // namespace umbra
