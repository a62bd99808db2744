/*
 * Shows one tall child through a clipped window and moves it by a single offset, scroll_. Wheel,
 * grabber drag, finger drag, keys and focus following all pass through set_scroll_vertical, which
 * clamps the offset, repositions the content and emits scrolled. Layout sizes the content and
 * clamps the same offset again without emitting. Content height, scroll range and grabber are
 * worked out from the content's minimum height whenever asked, so only the offset and the drag
 * state are stored.
 */
#include "platform/ui/scroll_container.h"

namespace umbra {

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
  clip_contents = true;
  mouse_filter = MouseFilter::Stop;
}

std::span<const std::string_view> ScrollContainer::theme_kinds() const {
  static constexpr std::string_view k[] = {"ScrollContainer", "VScrollBar"};
  return k;
}

void ScrollContainer::theme_changed() {
  track_ = get_style("scroll");
  grabber_ = get_style("grabber");
  grabber_hi_ = get_style("grabber_highlight");
  grabber_down_ = get_style("grabber_pressed");
  focus_ = get_style("focus");
  bar_width_ = get_constant("scroll_bar_width", 12);
}

// The first visible child control that is not top-level is the one that scrolls; further children
// are not positioned here. Returns null when there is none, which callers treat as zero height.
Control* ScrollContainer::content() const {
  for (size_t i = 0; i < child_count(); ++i)
    if (auto* c = dynamic_cast<Control*>(child(i)); c && c->visible && !c->top_level) return c;
  return nullptr;
}

float ScrollContainer::content_height() const {
  Control* c = content();
  return c ? c->combined_minimum_size().y : 0.0f;
}

// The half unit of slack keeps rounding from showing a bar: content 300.4 high in a 300 high area
// has a scroll range of 0.4 but no bar.
bool ScrollContainer::bar_visible() const { return content_height() > size().y + 0.5f; }

float ScrollContainer::max_scroll() const { return std::max(0.0f, content_height() - size().y); }

Vec2 ScrollContainer::get_minimum_size() const {
  // Any height will do (that is the point); the width is the content's.
  Control* c = content();
  float w = c ? c->combined_minimum_size().x : 0;
  return {w + (bar_visible() ? bar_width_ : 0), 0};
}

void ScrollContainer::place_content() {
  Control* c = content();
  if (!c) return;
  c->position = {0, -scroll_};
}

void ScrollContainer::layout_children() {
  Control* c = content();
  if (!c) return;
  float w = size().x - (bar_visible() ? bar_width_ : 0);
  Vec2 m = c->combined_minimum_size();
  // Filling only stretches short content: a minimum of 100 in a 300 high area gives 300, while a
  // minimum of 500 stays 500. The scroll range uses the minimum, so stretching adds none.
  float h = (c->v_size_flags & SIZE_FILL) ? std::max(m.y, size().y) : m.y;
  c->set_size({(c->h_size_flags & SIZE_FILL) ? w : m.x, h});
  // Content may have shrunk or the area grown since the last scroll, so the old offset can lie
  // past the new end.
  scroll_ = std::clamp(scroll_, 0.0f, max_scroll());
  place_content();
  // Rechecked on each layout, so the area stops taking the focus once everything fits.
  if (keys_) focus_mode = max_scroll() > 0 ? FocusMode::All : FocusMode::None;
}

void ScrollContainer::set_scroll_by_keys(bool on) {
  keys_ = on;
  if (!on) focus_mode = FocusMode::None;
  // Turning keys on sets no focus mode here; the layout pass does, once the scroll range is known.
  queue_layout();
}

void ScrollContainer::set_scroll_vertical(float v) {
  v = std::clamp(v, 0.0f, max_scroll());
  // Compared after clamping, so pushing further against either end emits nothing.
  if (v == scroll_) return;
  scroll_ = v;
  place_content();
  scrolled.emit(v);
}

void ScrollContainer::ensure_control_visible(Control* c) {
  if (!c || !is_ancestor_of(c)) return;
  // Controls made this frame may not be placed yet.
  ui_flush_layout(this);
  // The control's rectangle in our space.
  Transform2D inv = screen_transform().affine_inverse();
  Rect2 s = c->screen_rect();
  float top = inv.xform(s.position).y - follow_margin, bottom = inv.xform(s.end()).y + follow_margin;
  float v = scroll_;
  // The bottom edge is brought in first, then the top, so the top wins when the control is taller
  // than the area. With an area of 200, top 10 and bottom 260, this adds 60; the top would then
  // sit at -50, so the next step takes 50 back and the net move is 10.
  if (bottom > size().y) v += bottom - size().y;
  if (top - (v - scroll_) < 0) v += top - (v - scroll_);
  set_scroll_vertical(v);
}

void ScrollContainer::descendant_focused(Control* c) {
  if (follow_focus) ensure_control_visible(c);
}

Rect2 ScrollContainer::grabber_rect() const {
  float ch = content_height();
  if (ch <= 0) return {};
  // The grabber's share of the track equals the visible share of the content, but never under 24
  // units. An area of 200 over content of 800 gives a height of 50 and a travel of 150; at offset
  // 300 of 600 the grabber sits at 75.
  float h = std::max(24.0f, size().y * size().y / ch);
  float travel = size().y - h;
  float ms = max_scroll();
  float y = ms > 0 ? travel * scroll_ / ms : 0;
  return {{size().x - bar_width_, y}, {bar_width_, h}};
}

void ScrollContainer::gui_input(const InputEvent& e, Vec2 local) {
  if (keys_ && !e.is_pointer() && has_focus()) {
    bool up = is_action(e, UiAction::Up), down = is_action(e, UiAction::Down);
    // At its end that way the key is left to move the focus on.
    if ((up && scroll_ > 0) || (down && scroll_ < max_scroll())) {
      set_scroll_vertical(scroll_ + (down ? wheel_step : -wheel_step));
      e.set_handled();
    }
    return;
  }
  switch (e.type) {
    case InputType::MouseWheel:
      // With nothing to scroll the event stays unhandled.
      if (e.wheel.y != 0 && max_scroll() > 0) {
        set_scroll_vertical(scroll_ - e.wheel.y * wheel_step);
        e.set_handled();
      }
      break;
    case InputType::MouseButton:
      if (e.mouse_button != MouseButton::Left) break;
      if (e.pressed && bar_visible() && local.x >= size().x - bar_width_) {
        Rect2 g = grabber_rect();
        if (!g.has_point(local)) {
          // A click on the track pages toward it.
          set_scroll_vertical(scroll_ + (local.y < g.position.y ? -size().y : size().y));
        } else {
          bar_dragging_ = true;
          // The drag is measured from where it began, not from the last motion, so after
          // overshooting an end the grabber does not move again until the pointer comes back to
          // it.
          drag_anchor_ = local.y;
          drag_scroll_ = scroll_;
          capture_pointer();
        }
      } else if (!e.pressed && bar_dragging_) {
        bar_dragging_ = false;
        release_pointer();
      }
      break;
    case InputType::MouseMotion:
      bar_hovered_ = bar_visible() && local.x >= size().x - bar_width_;
      if (bar_dragging_) {
        float travel = size().y - grabber_rect().size.y;
        // The inverse of the mapping in grabber_rect: with a travel of 150 and a range of 600,
        // moving the pointer 15 units scrolls 60.
        if (travel > 0) set_scroll_vertical(drag_scroll_ + (local.y - drag_anchor_) * max_scroll() / travel);
      }
      break;
    case InputType::Drag: {
      // The content follows the finger (a drag only happens with a finger down).
      float k = screen_transform().uniform_scale();
      if (max_scroll() > 0) {
        // Dividing by the screen scale turns finger movement into local units, so at scale 2 a
        // drag of 20 scrolls 10. A scale of zero counts as 1 to avoid dividing by it.
        set_scroll_vertical(scroll_ - e.relative.y / (k > 0 ? k : 1));
        e.set_handled();
      }
      break;
    }
    default: break;
  }
}

void ScrollContainer::paint(Canvas& canvas) {
  if (has_focus()) focus_.draw(canvas, {{0, 0}, size()});
  if (!bar_visible()) return;
  track_.draw(canvas, {{size().x - bar_width_, 0}, {bar_width_, size().y}});
  // Dragging is tested before hovering because the pointer may leave the bar in mid-drag.
  const StyleBox& g = bar_dragging_ ? grabber_down_ : bar_hovered_ ? grabber_hi_ : grabber_;
  g.draw(canvas, grabber_rect());
}

}  // namespace umbra
