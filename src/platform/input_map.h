// Named input actions. An action holds events (keys by physical or logical
// code, pad buttons, pad axis directions); fed every input event, it knows
// whether it is held, how strongly, and whether it was pressed this frame.
// The platform's menu actions ("ui_up" ... "ui_focus_prev") exist from the
// start with their default keys and buttons; the game adds its own.
//
// Names are for building and showing bindings. Code that asks about events
// resolves a name to an ActionId once and asks with that: no name is looked
// up per event or per frame.
//
// Lifetimes: the app owns one map for the process; actions live until erased,
// and an action's slot (its ActionId) stays its own for the map's life.
// Feeding and queries allocate nothing once the actions exist.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_event.h"
#include "platform/math.h"

namespace umbra {

// The platform's menu actions.
inline constexpr std::string_view UI_UP = "ui_up";
inline constexpr std::string_view UI_DOWN = "ui_down";
inline constexpr std::string_view UI_LEFT = "ui_left";
inline constexpr std::string_view UI_RIGHT = "ui_right";
inline constexpr std::string_view UI_ACCEPT = "ui_accept";
inline constexpr std::string_view UI_CANCEL = "ui_cancel";
inline constexpr std::string_view UI_FOCUS_NEXT = "ui_focus_next";
inline constexpr std::string_view UI_FOCUS_PREV = "ui_focus_prev";

constexpr int ALL_DEVICES = -1;

// A resolved action: its slot in one map. A slot never passes to another
// name, so an id stays meaningful for the map's life; the id of an erased
// action answers nothing until the name is added again. The default id
// names no action.
struct ActionId {
  static constexpr uint32_t NONE = UINT32_MAX;
  uint32_t index = NONE;
  constexpr bool valid() const { return index != NONE; }
  constexpr bool operator==(const ActionId&) const = default;
};

// One event an action answers to.
struct ActionEvent {
  enum class Kind : uint8_t { Key, PadButton, PadAxis };
  Kind kind = Kind::Key;
  int32_t physical_key = 0;  // Key: matched against InputEvent::key when non-zero
  int32_t logical_key = 0;   // Key: matched against InputEvent::logical_key otherwise
  int32_t button = -1;       // PadButton
  int32_t axis = -1;         // PadAxis
  int8_t axis_sign = 1;      // PadAxis: +1 or -1
  int32_t device = ALL_DEVICES;
  // Key: modifiers that must be held for a press; with exact_modifiers no
  // others may be (Tab and Shift+Tab stay apart). Releases ignore modifiers.
  uint8_t modifiers = 0;
  bool exact_modifiers = false;

  static ActionEvent key(int32_t physical, uint8_t mods = 0, bool exact = false) {
    ActionEvent e;
    e.physical_key = physical;
    e.modifiers = mods;
    e.exact_modifiers = exact;
    return e;
  }
  static ActionEvent logical(int32_t code) {
    ActionEvent e;
    e.logical_key = code;
    return e;
  }
  static ActionEvent pad_button(int32_t index, int32_t device = ALL_DEVICES) {
    ActionEvent e;
    e.kind = Kind::PadButton;
    e.button = index;
    e.device = device;
    return e;
  }
  static ActionEvent pad_axis(int32_t axis, int8_t sign, int32_t device = ALL_DEVICES) {
    ActionEvent e;
    e.kind = Kind::PadAxis;
    e.axis = axis;
    e.axis_sign = sign;
    e.device = device;
    return e;
  }
  bool operator==(const ActionEvent&) const = default;
};

class InputMap {
 public:
  // Starts with the platform's menu actions and their default events.
  InputMap();

  bool has_action(std::string_view name) const;
  // Creates an empty action (no-op when it exists; the dead zone is kept).
  // The id is the action's for the map's life, also across erase and add.
  ActionId add_action(std::string_view name, float dead_zone = 0.5f);
  // The action's id; none for a name the map does not hold.
  ActionId find_id(std::string_view name) const;
  // The name of the action's slot; "" for none.
  std::string_view name(ActionId id) const;
  void erase_action(std::string_view name);
  float dead_zone(std::string_view name) const;
  void set_dead_zone(std::string_view name, float dead_zone);

  // Events are kept in the order added; an identical event is not added twice.
  void add_event(std::string_view action, const ActionEvent& event);
  // Removes the first event equal to `event`.
  void erase_event(std::string_view action, const ActionEvent& event);
  bool has_event(std::string_view action, const ActionEvent& event) const;
  void clear_events(std::string_view action);
  // Empty for an unknown action.
  const std::vector<ActionEvent>& events(std::string_view action) const;
  const std::vector<ActionEvent>& events(ActionId action) const;

  // Whether the input event is one of the action's events (presses and
  // releases alike; pad axes only beyond the action's dead zone).
  bool is_action(const InputEvent& event, ActionId action) const;
  bool is_action_pressed_event(const InputEvent& event, ActionId action) const;
  bool is_action_released_event(const InputEvent& event, ActionId action) const;

  // Updates the held state of every action from one input event.
  void feed(const InputEvent& event);
  // Marks the start of a frame: "just pressed" covers presses fed since.
  void begin_frame();
  // Lets every action go (focus lost: releases may never arrive).
  void release_all();

  bool is_action_pressed(ActionId action) const;
  bool is_action_just_pressed(ActionId action) const;
  bool is_action_just_released(ActionId action) const;
  // 0..1: 1 for keys and buttons, the axis beyond the dead zone rescaled to 0..1.
  float action_strength(ActionId action) const;
  // (right − left, down − up), shortened to length 1.
  Vec2 get_vector(ActionId neg_x, ActionId pos_x, ActionId neg_y, ActionId pos_y) const;

  // Names of the live actions in the order created.
  std::vector<std::string> action_names() const;

 private:
  struct Action {
    std::string name;
    bool live = true;  // false once erased: the slot waits for its name to come back
    float dead_zone = 0.5f;
    std::vector<ActionEvent> events;
    std::vector<float> strengths;  // per event
    bool pressed = false;
    uint64_t pressed_frame = 0;
    uint64_t released_frame = 0;
  };
  // Live actions only.
  Action* find(std::string_view name);
  const Action* find(std::string_view name) const;
  const Action* at(ActionId id) const;
  // Strength the event gives the action event, or -1 when they are unrelated.
  static float match(const ActionEvent& a, const InputEvent& e, float dead_zone);
  void refresh(Action& a);

  std::vector<Action> actions_;
  uint64_t frame_ = 1;
};

}  // namespace umbra
