// The game's input vocabulary: the rebindable actions with their shown names,
// the default and fixed keys and buttons, the pad button names, and the
// rebuild of the action map from the stored bindings. Prompts (the on-screen
// hints) are written from the map, so they always name what actually works.
// Tables are constant data; functions are pure over the map they are given.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/setting_value.h"
#include "platform/input_map.h"
#include "platform/keys.h"
#include "platform/pad_buttons.h"

namespace umbra {

struct ActionInfo {
  std::string_view action;
  std::string_view shown;   // name in the options screen's binding rows
  int32_t default_key;      // physical key code
  int32_t default_button;   // pad button index
  int32_t fixed_key;        // always bound besides the player's key; 0 for none
};

// The rebindable game actions, in their order.
inline constexpr std::array<ActionInfo, 7> ACTIONS{{
    {"move_up", "Move up", KEY_W, PAD_DPAD_UP, KEY_UP},
    {"move_down", "Move down", KEY_S, PAD_DPAD_DOWN, KEY_DOWN},
    {"move_left", "Move left", KEY_A, PAD_DPAD_LEFT, KEY_LEFT},
    {"move_right", "Move right", KEY_D, PAD_DPAD_RIGHT, KEY_RIGHT},
    {"recall", "Recall (pink)", KEY_Q, PAD_LEFT_SHOULDER, 0},
    {"forget", "Forget (indigo)", KEY_E, PAD_RIGHT_SHOULDER, 0},
    {"pause", "Pause / menu", KEY_P, PAD_START, KEY_ESCAPE},
}};

struct FixedAction {
  std::string_view action;
  int32_t key;
  int32_t button;
};

// Created once, never rebound.
inline constexpr std::array<FixedAction, 3> FIXED_ACTIONS{{
    {"tab_prev", KEY_PAGEUP, PAD_LEFT_SHOULDER},
    {"tab_next", KEY_PAGEDOWN, PAD_RIGHT_SHOULDER},
    {"debug_panel", KEY_F1, PAD_BACK},
}};

// Every game action, rebindable ones first in ACTIONS order, then the fixed
// ones in FIXED_ACTIONS order. Code asks the map about them through the ids
// the rebuild resolved, never by name.
enum class GameAction : uint8_t {
  MoveUp,
  MoveDown,
  MoveLeft,
  MoveRight,
  Recall,
  Forget,
  Pause,
  TabPrev,
  TabNext,
  DebugPanel,
};
inline constexpr size_t GAME_ACTION_COUNT = ACTIONS.size() + FIXED_ACTIONS.size();
static_assert(size_t(GameAction::DebugPanel) + 1 == GAME_ACTION_COUNT);

// The action's name in the map and in the stored bindings.
constexpr std::string_view game_action_name(GameAction action) {
  size_t i = size_t(action);
  return i < ACTIONS.size() ? ACTIONS[i].action : FIXED_ACTIONS[i - ACTIONS.size()].action;
}
static_assert(game_action_name(GameAction::MoveUp) == "move_up" && game_action_name(GameAction::Pause) == "pause" &&
              game_action_name(GameAction::TabPrev) == "tab_prev" &&
              game_action_name(GameAction::DebugPanel) == "debug_panel");

// The game's actions as one map resolved them.
struct GameActionIds {
  std::array<ActionId, GAME_ACTION_COUNT> ids{};
  ActionId operator[](GameAction action) const { return ids[size_t(action)]; }
};

inline constexpr std::string_view MOVE_STICK = "Left stick";
inline constexpr std::string_view SCROLL_STICK = "Right stick";

// Shown name of the rebindable action ("" for another name).
std::string_view action_shown_name(std::string_view action);
const ActionInfo* find_action(std::string_view action);

// The default "keys" and "pads" records.
IntDict default_key_bindings();
IntDict default_pad_bindings();

// "A", "LB", "D-pad up" ..., or "Button %d" outside the table.
std::string pad_button_name(int32_t index);

// The key event the game last added to each menu direction action, so that a
// rebinding can take it back out again.
struct MenuKeys {
  std::array<int32_t, 4> keys{};  // ui_up, ui_down, ui_left, ui_right; 0 for none
};

// Rebuilds every game action from the bindings and ties the menu directions
// to the movement keys; creates the fixed actions once. Answers the actions' ids.
GameActionIds apply_input_map(InputMap& map, const IntDict& keys, const IntDict& pads, MenuKeys& menu_keys);

// A copy of `bindings` with `action` bound to `code`; whichever action held
// that code takes the action's old one, so no two actions ever share a code.
IntDict swap_binding(const IntDict& bindings, std::string_view action, int code);

// Names a physical key for the player (through the keyboard layout).
using KeyNamer = std::function<std::string(int32_t)>;

struct PromptContext {
  const InputMap* map = nullptr;
  bool pad = false;  // the device in use is a gamepad
  KeyNamer key_name;
};

std::vector<std::string> bound_names(const InputMap& map, std::string_view action, bool pad,
                                     const KeyNamer& key_name);
std::string prompt(const PromptContext& c, std::string_view action);
std::string prompt_all(const PromptContext& c, std::string_view action);
std::string move_prompt(const PromptContext& c);
std::string nav_prompt(const PromptContext& c, bool with_back = true);
std::string tabs_prompt(const PromptContext& c);

}  // namespace umbra
