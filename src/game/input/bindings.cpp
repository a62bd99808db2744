/*
 * Turns two stored records, one of keys and one of pad buttons, into the events of an InputMap,
 * and writes the on-screen hints back out of that map. apply_input_map clears and refills the
 * rebindable actions on each call, while a fixed action is filled only when the map lacks it.
 * MenuKeys carries state from one call to the next, so the same object has to go with the same
 * map. The hints take their names from the map and not from the records, so a new binding shows up
 * in them only after apply_input_map has run.
 */
#include "game/input/bindings.h"

#include <algorithm>
#include <cstdio>

namespace umbra {
namespace {

constexpr std::string_view DOT = "  \u00b7  ";

struct PadName {
  int32_t index;
  std::string_view name;
};
constexpr PadName PAD_NAMES[] = {
    {PAD_A, "A"},
    {PAD_B, "B"},
    {PAD_X, "X"},
    {PAD_Y, "Y"},
    {PAD_BACK, "Back"},
    {PAD_GUIDE, "Guide"},
    {PAD_START, "Start"},
    {PAD_LEFT_STICK, "L3"},
    {PAD_RIGHT_STICK, "R3"},
    {PAD_LEFT_SHOULDER, "LB"},
    {PAD_RIGHT_SHOULDER, "RB"},
    {PAD_DPAD_UP, "D-pad up"},
    {PAD_DPAD_DOWN, "D-pad down"},
    {PAD_DPAD_LEFT, "D-pad left"},
    {PAD_DPAD_RIGHT, "D-pad right"},
    {PAD_MISC1, "Share"},
    {PAD_PADDLE1, "Paddle 1"},
    {PAD_PADDLE2, "Paddle 2"},
    {PAD_PADDLE3, "Paddle 3"},
    {PAD_PADDLE4, "Paddle 4"},
    {PAD_TOUCHPAD, "Touchpad"},
};

// The menu directions and the movement actions they follow.
constexpr std::string_view MENU_DIRECTIONS[4] = {UI_UP, UI_DOWN, UI_LEFT, UI_RIGHT};
// Paired by position with MENU_DIRECTIONS and with MenuKeys::keys. Each name must also be in
// ACTIONS, because apply_input_map dereferences what find_action returns for it.
constexpr std::string_view MOVE_ACTIONS[4] = {"move_up", "move_down", "move_left", "move_right"};

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// First pad button bound to the action, or -1.
int32_t first_button(const InputMap& map, std::string_view action) {
  for (const ActionEvent& e : map.events(action))
    if (e.kind == ActionEvent::Kind::PadButton) return e.button;
  return -1;
}

// The first event that yields a name wins. On the keyboard that is the player's own key, since
// apply_input_map adds it ahead of the fixed one.
std::string first_name(const PromptContext& c, std::string_view action, bool pad) {
  std::vector<std::string> names = bound_names(*c.map, action, pad, c.key_name);
  return names.empty() ? std::string("?") : names.front();
}

}  // namespace

const ActionInfo* find_action(std::string_view action) {
  for (const ActionInfo& a : ACTIONS)
    if (a.action == action) return &a;
  return nullptr;
}

std::string_view action_shown_name(std::string_view action) {
  const ActionInfo* a = find_action(action);
  return a ? a->shown : std::string_view();
}

IntDict default_key_bindings() {
  IntDict r;
  for (const ActionInfo& a : ACTIONS) r.set(a.action, a.default_key);
  return r;
}

IntDict default_pad_bindings() {
  IntDict r;
  for (const ActionInfo& a : ACTIONS) r.set(a.action, a.default_button);
  return r;
}

std::string pad_button_name(int32_t index) {
  for (const PadName& p : PAD_NAMES)
    if (p.index == index) return std::string(p.name);
  // The longest result, "Button -2147483648", takes 19 bytes with its terminator, so the buffer
  // can't cut it short.
  char buf[32];
  std::snprintf(buf, sizeof buf, "Button %d", int(index));
  return buf;
}

GameActionIds apply_input_map(InputMap& map, const IntDict& keys, const IntDict& pads, MenuKeys& menu_keys) {
  GameActionIds ids;
  for (size_t i = 0; i < ACTIONS.size(); ++i) {
    const ActionInfo& a = ACTIONS[i];
    ids.ids[i] = map.add_action(a.action, 0.2f);
    // Emptied before refilling, so that a second call replaces the old bindings and doesn't pile
    // new ones on top of them.
    map.clear_events(a.action);
    // An action missing from the record gets its default key. The order of these events matters:
    // the hints take the first name as the main one.
    map.add_event(a.action, ActionEvent::key(keys.get(a.action, a.default_key)));
    if (a.fixed_key) map.add_event(a.action, ActionEvent::key(a.fixed_key));
    map.add_event(a.action, ActionEvent::pad_button(pads.get(a.action, a.default_button)));
  }
  for (int i = 0; i < 4; ++i) {
    std::string_view dir = MENU_DIRECTIONS[i];
    if (menu_keys.keys[i]) map.erase_event(dir, ActionEvent::key(menu_keys.keys[i]));
    // Set to 0 up front, because the early continue below has to leave "nothing of ours to remove"
    // behind.
    menu_keys.keys[i] = 0;
    ActionEvent key = ActionEvent::key(keys.get(MOVE_ACTIONS[i], find_action(MOVE_ACTIONS[i])->default_key));
    // A movement key that is already one of the menu's own keys is not ours
    // to take out again later.
    if (!map.has_action(dir) || map.has_event(dir, key)) continue;
    map.add_event(dir, key);
    menu_keys.keys[i] = key.physical_key;
  }
  if (map.has_action(UI_ACCEPT)) map.add_event(UI_ACCEPT, ActionEvent::pad_button(PAD_A));
  if (map.has_action(UI_CANCEL)) map.add_event(UI_CANCEL, ActionEvent::pad_button(PAD_B));
  for (size_t i = 0; i < FIXED_ACTIONS.size(); ++i) {
    const FixedAction& f = FIXED_ACTIONS[i];
    // An action that already exists keeps its events and only has its id read. The offset follows
    // GameAction's order: tab_prev lands in slot 7 + 0, which is GameAction::TabPrev.
    if (ActionId id = map.find_id(f.action); id.valid()) {
      ids.ids[ACTIONS.size() + i] = id;
      continue;
    }
    ids.ids[ACTIONS.size() + i] = map.add_action(f.action, 0.5f);
    map.add_event(f.action, ActionEvent::key(f.key));
    map.add_event(f.action, ActionEvent::pad_button(f.button));
  }
  return ids;
}

// With recall on Q and forget on E, binding recall to E leaves forget on Q. The work is done on a
// copy, so the caller's record stays as it was.
IntDict swap_binding(const IntDict& bindings, std::string_view action, int code) {
  IntDict out = bindings;
  int old = out.get(action, 0);
  for (auto& [name, value] : out.entries)
    if (name != action && value == code) value = old;
  out.set(action, code);
  return out;
}

// Names come out in the order of the map's events, which is what lets first_name take the front
// one as the main binding. An unknown action gives an empty list.
std::vector<std::string> bound_names(const InputMap& map, std::string_view action, bool pad,
                                     const KeyNamer& key_name) {
  std::vector<std::string> out;
  if (!map.has_action(action)) return out;
  for (const ActionEvent& e : map.events(action)) {
    std::string name;
    if (pad && e.kind == ActionEvent::Kind::PadButton) name = pad_button_name(e.button);
    else if (!pad && e.kind == ActionEvent::Kind::Key && key_name)
      name = key_name(e.physical_key ? e.physical_key : e.logical_key);
    // The name is still empty for an event of the other device, or for a key when no key_name is
    // set. Two events that read the same to the player are listed once.
    if (name.empty() || std::find(out.begin(), out.end(), name) != out.end()) continue;
    out.push_back(std::move(name));
  }
  return out;
}

std::string prompt(const PromptContext& c, std::string_view action) { return first_name(c, action, c.pad); }

std::string prompt_all(const PromptContext& c, std::string_view action) {
  std::vector<std::string> names = bound_names(*c.map, action, c.pad, c.key_name);
  return names.empty() ? std::string("?") : join(names, " / ");
}

std::string move_prompt(const PromptContext& c) {
  constexpr std::string_view order[4] = {"move_up", "move_left", "move_down", "move_right"};
  std::vector<std::string> names;
  if (c.pad) {
    constexpr int32_t dpad[4] = {PAD_DPAD_UP, PAD_DPAD_LEFT, PAD_DPAD_DOWN, PAD_DPAD_RIGHT};
    bool all_dpad = true;
    for (int i = 0; i < 4; ++i) {
      // The short form needs all four actions to have the matching D-pad direction as their first
      // button. With move_up on Y instead, the result is "Left stick / Y D-pad left D-pad down
      // D-pad right".
      all_dpad = all_dpad && first_button(*c.map, order[i]) == dpad[i];
      names.push_back(first_name(c, order[i], true));
    }
    if (all_dpad) return std::string(MOVE_STICK) + " / D-pad";
    return std::string(MOVE_STICK) + " / " + join(names, " ");
  }
  bool single = true;
  for (std::string_view a : order) {
    names.push_back(first_name(c, a, false));
    // A name of one character, counting a multi-byte letter as one.
    const std::string& n = names.back();
    size_t chars = 0;
    // In UTF-8 the bytes after a letter's first look like 10xxxxxx and are skipped. A two-byte
    // letter such as C3 89 therefore counts as 1.
    for (unsigned char ch : n) chars += (ch & 0xC0) != 0x80;
    single = single && chars == 1;
  }
  // Names of one character run together, as in "WASD / Arrows". One longer name puts spaces
  // between them all, as in "Space A S D / Arrows".
  return join(names, single ? "" : " ") + " / Arrows";
}

std::string nav_prompt(const PromptContext& c, bool with_back) {
  std::string choose = move_prompt(c);
  if (!c.pad) choose += " / Mouse";
  std::string out = choose + " to choose" + std::string(DOT) + prompt(c, UI_ACCEPT) + " to select";
  if (with_back) out += std::string(DOT) + prompt(c, UI_CANCEL) + " to go back";
  return out;
}

std::string tabs_prompt(const PromptContext& c) {
  std::string out = prompt(c, "tab_prev") + " / " + prompt(c, "tab_next") + ": tabs" + std::string(DOT);
  out += c.pad ? std::string(SCROLL_STICK) + ": scroll" : std::string("Mouse wheel: scroll");
  return out;
}

}  // namespace umbra
