// The navigation actions the toolkit understands and the default way events
// map to them. A tree holds one UiActions (see set_ui_actions in control.h);
// the app replaces the default with its rebindable action map. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/input_event.h"

namespace umbra {

// The navigation actions controls answer to.
enum class UiAction : uint8_t { Up, Down, Left, Right, Accept, Cancel, FocusNext, FocusPrev };

// The action's name in an InputMap (UI_UP ... UI_FOCUS_PREV).
std::string_view ui_action_name(UiAction action);

// Which events count as the navigation actions. The app fills it from its
// action map; the default knows the arrow keys, Tab, Enter, Space, Escape
// and the pad's d-pad, A and B.
struct UiActions {
  // True when `event` is a press (or key repeat) of `action`.
  std::function<bool(const InputEvent& event, UiAction action)> is_action;
  static UiActions defaults();
};

}  // namespace umbra
