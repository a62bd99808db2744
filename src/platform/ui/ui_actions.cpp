/*
 * Names the navigation actions and decides which raw events trigger them by default. The is_action
 * that defaults() installs tests one event against one action and keeps no state, so callers may
 * ask about the actions in any order.
 */
#include "platform/ui/ui_actions.h"

#include "platform/input_map.h"
#include "platform/keys.h"
#include "platform/pad_buttons.h"

namespace umbra {
namespace {

bool is_pressed_key(const InputEvent& e, int32_t key) { return e.type == InputType::Key && e.pressed && e.key == key; }
bool is_pressed_pad(const InputEvent& e, int32_t button) {
  return e.type == InputType::PadButton && e.pressed && e.button == button;
}

}  // namespace

std::string_view ui_action_name(UiAction action) {
  switch (action) {
    case UiAction::Up: return UI_UP;
    case UiAction::Down: return UI_DOWN;
    case UiAction::Left: return UI_LEFT;
    case UiAction::Right: return UI_RIGHT;
    case UiAction::Accept: return UI_ACCEPT;
    case UiAction::Cancel: return UI_CANCEL;
    case UiAction::FocusNext: return UI_FOCUS_NEXT;
    case UiAction::FocusPrev: return UI_FOCUS_PREV;
  }
  // Reached only by a value outside the enum. The switch has no default case, so a compiler can
  // warn when an action is added without a name.
  return {};
}

UiActions UiActions::defaults() {
  UiActions a;
  a.is_action = [](const InputEvent& e, UiAction action) {
    bool shift = (e.modifiers & MOD_SHIFT) != 0;
    switch (action) {
      case UiAction::Up: return is_pressed_key(e, KEY_UP) || is_pressed_pad(e, PAD_DPAD_UP);
      case UiAction::Down: return is_pressed_key(e, KEY_DOWN) || is_pressed_pad(e, PAD_DPAD_DOWN);
      case UiAction::Left: return is_pressed_key(e, KEY_LEFT) || is_pressed_pad(e, PAD_DPAD_LEFT);
      case UiAction::Right: return is_pressed_key(e, KEY_RIGHT) || is_pressed_pad(e, PAD_DPAD_RIGHT);
      case UiAction::Accept:
        // Unlike the arrows and Tab, the keys for Accept and Cancel must also pass is_press().
        return (e.is_press() && e.type == InputType::Key &&
                (e.key == KEY_ENTER || e.key == KEY_KP_ENTER || e.key == KEY_SPACE)) ||
               is_pressed_pad(e, PAD_A);
      case UiAction::Cancel: return (e.is_press() && is_pressed_key(e, KEY_ESCAPE)) || is_pressed_pad(e, PAD_B);
      case UiAction::FocusNext: return is_pressed_key(e, KEY_TAB) && !shift;
      // Shift+Tab may arrive as a key of its own or as Tab with the shift modifier, and both
      // count. FocusNext refuses shift, so one event cannot mean both directions.
      case UiAction::FocusPrev: return is_pressed_key(e, KEY_BACKTAB) || (is_pressed_key(e, KEY_TAB) && shift);
    }
    return false;
  };
  return a;
}

}  // namespace umbra
