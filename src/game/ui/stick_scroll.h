// Scrolls a scroll area with the right stick: every frame, also during the
// game-wide pause, the strongest right-stick deflection of the connected
// pads beyond the dead zone moves the view by deflection x SPEED x delta
// whole units (down scrolls down). Lives as a child of its scroll area and
// ends with it. Main thread only.
#pragma once

#include <functional>

#include "platform/node.h"
#include "platform/ui/scroll_container.h"

namespace umbra {

class Input;

class StickScroll : public Node {
 public:
  static constexpr float SPEED = 900.0f;
  static constexpr float DEADZONE = 0.2f;
  // Reads the pads of `input` (may be null: nothing scrolls).
  explicit StickScroll(const Input* input);
  // Tests and other sources: the vertical deflection to use.
  std::function<float()> axis_source;
  NodeRef<Control> only_when_focused;
  void update(float delta) override;
  // The right stick's vertical value of largest magnitude over every pad.
  static float strongest_right_y(const Input& input);

 private:
  const Input* input_;
};

namespace ui {
// Attaches a right-stick scroller to `area`; returns `area`.
ScrollContainer* stick_scroll(ScrollContainer* area, const Input* input, Control* only_when_focused = nullptr);
}

}  // namespace umbra
