// The navigation actions the toolkit understands and the default way events
// map to them. A tree holds one UiActions (see set_ui_actions in control.h);
// the app replaces the default with its rebindable action map. Main thread only.
#pragma once

#include <functional>
#include <string_view>

#include "platform/input_event.h"

namespace umbra {

// Which events count as the navigation actions. The app fills it from its
// action map; the default knows the arrow keys, Tab, Enter, Space, Escape
// and the pad's d-pad, A and B.
struct UiActions {
  // True when `event` is a press (or key repeat) of `action`: "ui_up",
  // "ui_down", "ui_left", "ui_right", "ui_accept", "ui_cancel",
  // "ui_focus_next", "ui_focus_prev".
  std::function<bool(const InputEvent& event, std::string_view action)> is_action;
  static UiActions defaults();
};

}  // namespace umbra
