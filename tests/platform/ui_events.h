// Input events for the UI tests: a pressed key (with no layout mapping, as
// the controls read the physical key) and a left-button pointer event.
#pragma once

#include <cstdint>

#include "platform/input_event.h"

namespace umbra::testing {

inline InputEvent key(int32_t k, uint8_t mods = 0) {
  InputEvent e;
  e.type = InputType::Key;
  e.pressed = true;
  e.key = k;
  e.modifiers = mods;
  return e;
}

// Motion carries no button; a press or release is the left button.
inline InputEvent pointer(InputType type, Vec2 at, bool pressed = false) {
  InputEvent e;
  e.type = type;
  e.pressed = pressed;
  e.mouse_button = type == InputType::MouseButton ? MouseButton::Left : MouseButton::None;
  e.position = at;
  return e;
}

}  // namespace umbra::testing
