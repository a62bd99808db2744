// A vertical scroll area: its one content control keeps its minimum height
// (or the area's height, whichever is larger) and moves under a clip. Scrolls
// by the mouse wheel, by dragging a finger on touch, by the scroll bar, and
// follows the focus into view. Offsets are clamped to [0, content - view].
// An area of text only (nothing inside takes the focus) can take the focus
// itself while it has more to show, so keys scroll it too.
// Styles from the "VScrollBar" kind: "scroll", "grabber",
// "grabber_highlight", "grabber_pressed"; constant "scroll_bar_width"; and
// "focus" of the "ScrollContainer" kind, drawn around the area while focused.
#pragma once

#include "platform/ui/containers.h"

namespace umbra {

class ScrollContainer : public Container {
 public:
  explicit ScrollContainer(std::string name = "ScrollContainer");

  float scroll_vertical() const { return scroll_; }
  void set_scroll_vertical(float v);
  float max_scroll() const;
  // Scrolls the least needed to show `c` (a descendant) whole, with
  // `follow_margin` around it as far as the content reaches.
  void ensure_control_visible(Control* c);
  bool follow_focus = true;
  // Room kept in view around a control scrolled into view: a focus ring drawn
  // outside the control shows whole when the content leaves it that room.
  float follow_margin = 0.0f;
  // Units per wheel step.
  float wheel_step = 48.0f;
  // The scroll bar shows (and takes its width) only when the content is taller.
  bool bar_visible() const;
  // For an area whose content takes no focus: while the content is taller
  // than the area, the area takes the focus, and up and down scroll it by
  // `wheel_step` until its end that way, where they move the focus on.
  void set_scroll_by_keys(bool on);
  bool scroll_by_keys() const { return keys_; }
  Control* content() const;
  Signal<float> scrolled;

 protected:
  Vec2 get_minimum_size() const override;
  void layout_children() override;
  void gui_input(const InputEvent& e, Vec2 local) override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  void descendant_focused(Control* c) override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  Rect2 grabber_rect() const;
  void place_content();
  float content_height() const;
  float scroll_ = 0;
  float bar_width_ = 12;
  StyleBox track_, grabber_, grabber_hi_, grabber_down_, focus_;
  bool keys_ = false;
  bool bar_dragging_ = false;
  bool bar_hovered_ = false;
  float drag_anchor_ = 0;
  float drag_scroll_ = 0;
};

}  // namespace umbra
