// The game's physical key codes: a key is named by its position on the
// keyboard, independent of layout and of the platform library's numbering.
// Letters are their upper-case ASCII codes and digits their ASCII codes, so
// stored bindings stay readable ("move_up": 87 is W); every other key has a
// fixed code from the table below. Codes never change once released.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace umbra {

enum Key : int32_t {
  KEY_NONE = 0,
  KEY_SPACE = 32,
  KEY_APOSTROPHE = 39,
  KEY_COMMA = 44,
  KEY_MINUS = 45,
  KEY_PERIOD = 46,
  KEY_SLASH = 47,
  KEY_0 = 48, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
  KEY_SEMICOLON = 59,
  KEY_EQUAL = 61,
  KEY_A = 65, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
  KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
  KEY_BRACKET_LEFT = 91,
  KEY_BACKSLASH = 92,
  KEY_BRACKET_RIGHT = 93,
  KEY_GRAVE = 96,
  // Keys without a printable character.
  KEY_SPECIAL = 0x400000,
  KEY_ESCAPE = KEY_SPECIAL + 1,
  KEY_TAB,
  KEY_BACKTAB,
  KEY_BACKSPACE,
  KEY_ENTER,
  KEY_KP_ENTER,
  KEY_INSERT,
  KEY_DELETE,
  KEY_PAUSE,
  KEY_PRINT,
  KEY_SYSREQ,
  KEY_CLEAR,
  KEY_HOME,
  KEY_END,
  KEY_LEFT,
  KEY_UP,
  KEY_RIGHT,
  KEY_DOWN,
  KEY_PAGEUP,
  KEY_PAGEDOWN,
  KEY_SHIFT,
  KEY_CTRL,
  KEY_META,
  KEY_ALT,
  KEY_CAPSLOCK,
  KEY_NUMLOCK,
  KEY_SCROLLLOCK,
  KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
  KEY_KP_MULTIPLY = KEY_SPECIAL + 0x81,
  KEY_KP_DIVIDE,
  KEY_KP_SUBTRACT,
  KEY_KP_PERIOD,
  KEY_KP_ADD,
  KEY_KP_0, KEY_KP_1, KEY_KP_2, KEY_KP_3, KEY_KP_4, KEY_KP_5, KEY_KP_6, KEY_KP_7, KEY_KP_8, KEY_KP_9,
  KEY_MENU = KEY_SPECIAL + 0xA0,
};

// The platform's name of the key at a physical code, translated through the
// current keyboard layout when a display exists ("Z" for KEY_W on a French
// layout); empty for an unknown code.
std::string key_name(int32_t physical_code);
// The name of the key at that position itself, whatever the layout ("W").
std::string physical_key_name(int32_t physical_code);
// The physical code of a key named as physical_key_name names it, ignoring
// case ("escape", "Return", "F5", "w"); KEY_NONE for a name it does not know.
int32_t key_from_name(std::string_view name);

// Between the game's codes and the platform library's scancodes (platform
// code only; KEY_NONE and 0 for keys without a counterpart).
int32_t key_from_platform_scancode(int scancode);
int platform_scancode_from_key(int32_t key);

}  // namespace umbra
