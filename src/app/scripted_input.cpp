/*
 * Turns a press list into name and frame pairs, and a name into an input event. Parsing checks
 * only the form, so an unknown name gets through parse_press_list and is refused by
 * scripted_press_event.
 */
#include "app/scripted_input.h"

#include <charconv>

#include "platform/input_map.h"
#include "platform/keys.h"

namespace umbra {

std::vector<ScriptedPress> parse_press_list(std::string_view text, std::string& error) {
  std::vector<ScriptedPress> out;
  error.clear();
  size_t start = 0;
  // With <=, empty text or a trailing comma still yields one empty item, which is reported as an
  // error.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // The last @ splits the item, so "a@b@5" means the name "a@b" at frame 5.
    size_t at = item.rfind('@');
    long frame = -1;
    if (at == std::string_view::npos || at == 0) {
      error = "--press wants NAME@FRAME items joined by commas, not '" + std::string(item) + "'";
      return {};
    }
    std::string_view number = item.substr(at + 1);
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), frame);
    // The end check refuses "30x", which from_chars alone would accept as 30.
    if (ec != std::errc() || end != number.data() + number.size() || frame < 0) {
      error = "--press: '" + std::string(item) + "' needs a frame number of 0 or more after the @";
      return {};
    }
    out.push_back({std::string(item.substr(0, at)), frame});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

bool scripted_press_event(const InputMap& actions, std::string_view name, InputEvent& out) {
  out = InputEvent{};
  out.pressed = true;
  if (actions.has_action(name)) {
    // Other kinds of binding are skipped; if none fits, the name is tried as a key below.
    for (const ActionEvent& a : actions.events(name)) {
      if (a.kind == ActionEvent::Kind::Key) {
        out.type = InputType::Key;
        out.key = a.physical_key ? a.physical_key : a.logical_key;
        out.logical_key = out.key;
        out.modifiers = a.modifiers;
        return true;
      }
      if (a.kind == ActionEvent::Kind::PadButton) {
        out.type = InputType::PadButton;
        out.button = a.button;
        // An event comes from one device, so a binding for all devices is sent as device 0.
        out.device = a.device == ALL_DEVICES ? 0 : a.device;
        return true;
      }
    }
  }
  int32_t key = key_from_name(name);
  if (key == KEY_NONE) return false;
  out.type = InputType::Key;
  out.key = key;
  out.logical_key = key;
  return true;
}

}  // namespace umbra
