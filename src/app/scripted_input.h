// Scripted input for `--press`: presses by input action or key name at given
// frames, each released at the next frame, so a screen can be driven from the
// command line exactly as a player drives it. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input_event.h"

namespace umbra {

class InputMap;

struct ScriptedPress {
  std::string name;  // an input action ("ui_down", "pause") or a key name ("Escape", "F5")
  long frame = 0;    // pressed in this frame (counted from 0), released in the next
  bool operator==(const ScriptedPress&) const = default;
};

// Parses "ui_down@30,ui_accept@40,Escape@90". On a fault `error` says what
// is wrong and the result is empty.
std::vector<ScriptedPress> parse_press_list(std::string_view text, std::string& error);

// The press event of a name: an action's first key or pad button in
// `actions` when there is such an action, else the key of that name. False
// when the name is neither.
bool scripted_press_event(const InputMap& actions, std::string_view name, InputEvent& out);

}  // namespace umbra
