#include "platform/ui/ui_actions.h"

#include "platform/keys.h"
#include "platform/pad_buttons.h"

namespace umbra {
namespace {

bool is_pressed_key(const InputEvent& e, int32_t key) { return e.type == InputType::Key && e.pressed && e.key == key; }
bool is_pressed_pad(const InputEvent& e, int32_t button) {
  return e.type == InputType::PadButton && e.pressed && e.button == button;
}

}  // namespace

UiActions UiActions::defaults() {
  UiActions a;
  a.is_action = [](const InputEvent& e, std::string_view action) {
    bool shift = (e.modifiers & MOD_SHIFT) != 0;
    if (action == "ui_up") return is_pressed_key(e, KEY_UP) || is_pressed_pad(e, PAD_DPAD_UP);
    if (action == "ui_down") return is_pressed_key(e, KEY_DOWN) || is_pressed_pad(e, PAD_DPAD_DOWN);
    if (action == "ui_left") return is_pressed_key(e, KEY_LEFT) || is_pressed_pad(e, PAD_DPAD_LEFT);
    if (action == "ui_right") return is_pressed_key(e, KEY_RIGHT) || is_pressed_pad(e, PAD_DPAD_RIGHT);
    if (action == "ui_accept")
      return (e.is_press() && e.type == InputType::Key &&
              (e.key == KEY_ENTER || e.key == KEY_KP_ENTER || e.key == KEY_SPACE)) ||
             is_pressed_pad(e, PAD_A);
    if (action == "ui_cancel") return (e.is_press() && is_pressed_key(e, KEY_ESCAPE)) || is_pressed_pad(e, PAD_B);
    if (action == "ui_focus_next") return is_pressed_key(e, KEY_TAB) && !shift;
    if (action == "ui_focus_prev") return is_pressed_key(e, KEY_BACKTAB) || (is_pressed_key(e, KEY_TAB) && shift);
    return false;
  };
  return a;
}

}  // namespace umbra
