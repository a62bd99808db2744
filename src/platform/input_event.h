// Input events as the object tree delivers them. Positions are in view units
// (window pixels divided by the tree's stretch), the space screens lay out in. Key codes are the
// game's own physical codes (see keys.h): letters are upper-case ASCII.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math.h"

namespace umbra {

enum class InputType : uint8_t {
  Key,
  MouseButton,
  MouseMotion,
  MouseWheel,
  PadButton,
  PadAxis,
  Touch,  // finger down or up
  Drag,   // finger moved
  Text,   // typed text (UTF-8)
};

enum class MouseButton : uint8_t { None = 0, Left = 1, Right = 2, Middle = 3 };

enum KeyModifier : uint8_t { MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4, MOD_META = 8 };

struct InputEvent {
  InputType type = InputType::Key;
  bool pressed = false;
  bool echo = false;  // key repeat
  int32_t key = 0;    // physical key code (Key)
  int32_t logical_key = 0;  // key of the current layout at that position (Key)
  uint8_t modifiers = 0;
  MouseButton mouse_button = MouseButton::None;
  int32_t button = -1;  // pad button index (standard layout)
  int32_t axis = -1;    // pad axis index
  float axis_value = 0.0f;
  int32_t device = 0;   // pad index or finger id
  Vec2 position;        // view units (mouse, touch, drag)
  Vec2 relative;        // motion since the last event (motion, drag)
  Vec2 wheel;           // wheel steps (MouseWheel)
  bool emulated = false;  // a touch made from the mouse, or the reverse
  std::string text;     // Text events
  mutable bool handled = false;

  bool is_press() const { return pressed && !echo; }
  bool is_pointer() const {
    return type == InputType::MouseButton || type == InputType::MouseMotion ||
           type == InputType::MouseWheel || type == InputType::Touch || type == InputType::Drag;
  }
  void set_handled() const { handled = true; }
};

}  // namespace umbra
