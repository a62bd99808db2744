/*
 * Scrolls its parent area from a stick value, which comes from axis_source when set and otherwise
 * from the pads. Nothing moves until the visibility, focus and dead-zone checks in update have
 * passed.
 */
#include "game/ui/stick_scroll.h"

#include <cmath>

#include "platform/input.h"

namespace umbra {

namespace {
constexpr int RIGHT_STICK_Y = 3;  // the standard pad layout's right vertical axis
}

StickScroll::StickScroll(const Input* input) : Node("StickScroll"), input_(input) {
  set_process_mode(ProcessMode::Always);
}

float StickScroll::strongest_right_y(const Input& input) {
  float y = 0;
  for (int p = 0; p < input.pad_count(); ++p) {
    float v = input.pad_axis(p, RIGHT_STICK_Y);
    // Compares magnitudes but keeps the sign, so -0.8 beats 0.5; on a tie the earlier pad stays.
    if (std::fabs(v) > std::fabs(y)) y = v;
  }
  return y;
}

void StickScroll::update(float delta) {
  auto* area = dynamic_cast<ScrollContainer*>(parent());
  if (!area || !area->is_inside_tree() || !area->is_visible_in_tree()) return;
  if (Control* f = only_when_focused.get(); f && !f->has_focus()) return;
  float y = axis_source ? axis_source() : (input_ ? strongest_right_y(*input_) : 0.0f);
  if (std::fabs(y) <= DEADZONE) return;
  // Deflection 0.5 with delta 0.016 gives 7.2, cut to 7; the fraction is not carried over.
  area->set_scroll_vertical(area->scroll_vertical() + std::trunc(y * SPEED * delta));
}

namespace ui {
ScrollContainer* stick_scroll(ScrollContainer* area, const Input* input, Control* only_when_focused) {
  if (!area) return area;
  auto* s = area->add<StickScroll>(input);
  s->only_when_focused = only_when_focused;
  return area;
}
}  // namespace ui

}  // namespace umbra
