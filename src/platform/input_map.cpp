/*
 * Turns raw input events into the state of named actions. Each action keeps its bindings beside a
 * parallel list of strengths; feed() matches an event against the bindings, stores the strengths
 * and lets refresh() derive the held flag and the frame of the last change. Queries by id read
 * that state, while the is_action functions match a single event and leave the state alone. "Just
 * pressed" and "just released" compare a stamped frame with the current one, so begin_frame() has
 * to run before the frame's events are fed.
 */
#include "platform/input_map.h"

#include <algorithm>
#include <cmath>

#include "platform/keys.h"
#include "platform/pad_buttons.h"

namespace umbra {
namespace {

// events() returns a reference, so an unknown action needs an empty list that outlives the call.
const std::vector<ActionEvent> NO_EVENTS;

}  // namespace

InputMap::InputMap() {
  struct Default {
    std::string_view name;
    std::vector<ActionEvent> events;
  };
  // The menus' own keys; the game adds its movement keys and pad buttons.
  const Default defaults[] = {
      {UI_UP,
       {ActionEvent::key(KEY_UP), ActionEvent::pad_button(PAD_DPAD_UP), ActionEvent::pad_axis(PAD_AXIS_LEFT_Y, -1)}},
      {UI_DOWN,
       {ActionEvent::key(KEY_DOWN), ActionEvent::pad_button(PAD_DPAD_DOWN), ActionEvent::pad_axis(PAD_AXIS_LEFT_Y, 1)}},
      {UI_LEFT,
       {ActionEvent::key(KEY_LEFT), ActionEvent::pad_button(PAD_DPAD_LEFT), ActionEvent::pad_axis(PAD_AXIS_LEFT_X, -1)}},
      {UI_RIGHT,
       {ActionEvent::key(KEY_RIGHT), ActionEvent::pad_button(PAD_DPAD_RIGHT),
        ActionEvent::pad_axis(PAD_AXIS_LEFT_X, 1)}},
      {UI_ACCEPT, {ActionEvent::key(KEY_ENTER), ActionEvent::key(KEY_KP_ENTER), ActionEvent::key(KEY_SPACE)}},
      {UI_CANCEL, {ActionEvent::key(KEY_ESCAPE)}},
      {UI_FOCUS_NEXT, {ActionEvent::key(KEY_TAB, 0, true)}},
      {UI_FOCUS_PREV, {ActionEvent::key(KEY_TAB, MOD_SHIFT, true)}},
  };
  for (const Default& d : defaults) {
    // The action comes first: add_event() ignores a name the map does not hold.
    add_action(d.name, 0.5f);
    for (const ActionEvent& e : d.events) add_event(d.name, e);
  }
}

// The pointer leads into actions_, so it is good only until add_action() grows the vector.
InputMap::Action* InputMap::find(std::string_view name) {
  for (Action& a : actions_)
    if (a.live && a.name == name) return &a;
  return nullptr;
}

const InputMap::Action* InputMap::find(std::string_view name) const {
  for (const Action& a : actions_)
    if (a.live && a.name == name) return &a;
  return nullptr;
}

const InputMap::Action* InputMap::at(ActionId id) const {
  // NONE is the largest uint32_t, so the default id fails this range check and needs no test of
  // its own.
  if (id.index >= actions_.size()) return nullptr;
  const Action& a = actions_[id.index];
  return a.live ? &a : nullptr;
}

bool InputMap::has_action(std::string_view name) const { return find(name) != nullptr; }

ActionId InputMap::add_action(std::string_view name, float dead_zone) {
  for (size_t i = 0; i < actions_.size(); ++i) {
    Action& a = actions_[i];
    // Erased slots are compared too, which find() would skip; otherwise a returning name would get
    // a second slot.
    if (a.name != name) continue;
    if (!a.live) {
      // Back in its old slot, so ids handed out before the erase work again.
      a = Action{};
      a.name = std::string(name);
      a.dead_zone = dead_zone;
    }
    return ActionId{uint32_t(i)};
  }
  Action a;
  a.name = std::string(name);
  a.dead_zone = dead_zone;
  actions_.push_back(std::move(a));
  return ActionId{uint32_t(actions_.size() - 1)};
}

ActionId InputMap::find_id(std::string_view name) const {
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i].live && actions_[i].name == name) return ActionId{uint32_t(i)};
  return {};
}

std::string_view InputMap::name(ActionId id) const {
  const Action* a = at(id);
  return a ? std::string_view(a->name) : std::string_view();
}

void InputMap::erase_action(std::string_view name) {
  Action* a = find(name);
  if (!a) return;
  // The slot stays in the vector, since removing it would shift the ids after it. Its name
  // survives the reset because add_action() finds the slot by it.
  std::string kept = std::move(a->name);
  *a = Action{};
  a->name = std::move(kept);
  a->live = false;
}

float InputMap::dead_zone(std::string_view name) const {
  const Action* a = find(name);
  return a ? a->dead_zone : 0.5f;
}

void InputMap::set_dead_zone(std::string_view name, float dead_zone) {
  if (Action* a = find(name)) a->dead_zone = dead_zone;
}

void InputMap::add_event(std::string_view action, const ActionEvent& event) {
  Action* a = find(action);
  if (!a || std::find(a->events.begin(), a->events.end(), event) != a->events.end()) return;
  a->events.push_back(event);
  // strengths[i] belongs to events[i], so both lists change together. A new binding counts as
  // released even if its key is already down.
  a->strengths.push_back(0.0f);
}

void InputMap::erase_event(std::string_view action, const ActionEvent& event) {
  Action* a = find(action);
  if (!a) return;
  auto it = std::find(a->events.begin(), a->events.end(), event);
  if (it == a->events.end()) return;
  size_t i = size_t(it - a->events.begin());
  a->events.erase(it);
  a->strengths.erase(a->strengths.begin() + long(i));
  // If the removed binding was the last one holding the action, this releases it in the current
  // frame.
  refresh(*a);
}

bool InputMap::has_event(std::string_view action, const ActionEvent& event) const {
  const Action* a = find(action);
  return a && std::find(a->events.begin(), a->events.end(), event) != a->events.end();
}

void InputMap::clear_events(std::string_view action) {
  Action* a = find(action);
  if (!a) return;
  a->events.clear();
  a->strengths.clear();
  // With no strengths left, a held action becomes just released.
  refresh(*a);
}

const std::vector<ActionEvent>& InputMap::events(std::string_view action) const {
  const Action* a = find(action);
  return a ? a->events : NO_EVENTS;
}

const std::vector<ActionEvent>& InputMap::events(ActionId action) const {
  const Action* a = at(action);
  return a ? a->events : NO_EVENTS;
}

// Zero is a real answer here (a release, or an axis at rest), so callers must test for a negative
// result before they use the strength.
float InputMap::match(const ActionEvent& a, const InputEvent& e, float dead_zone) {
  switch (a.kind) {
    case ActionEvent::Kind::Key: {
      if (e.type != InputType::Key) return -1.0f;
      // A binding with neither code set matches nothing, even an event whose logical key is 0.
      bool same = a.physical_key != 0 ? e.key == a.physical_key : (a.logical_key != 0 && e.logical_key == a.logical_key);
      if (!same) return -1.0f;
      // Comes before the modifier test: with Shift let go before Tab, the release of Tab would
      // otherwise not match Shift+Tab and the action would stay held.
      if (!e.pressed) return 0.0f;
      // For a binding with MOD_SHIFT (1) and an event with Shift and Ctrl (3), the loose test
      // passes as 3 & 1 is 1, while the exact one refuses as 3 is not 1.
      if (a.exact_modifiers ? e.modifiers != a.modifiers : (e.modifiers & a.modifiers) != a.modifiers) return -1.0f;
      return 1.0f;
    }
    case ActionEvent::Kind::PadButton:
      if (e.type != InputType::PadButton || e.button != a.button) return -1.0f;
      if (a.device != ALL_DEVICES && e.device != a.device) return -1.0f;
      return e.pressed ? 1.0f : 0.0f;
    case ActionEvent::Kind::PadAxis: {
      if (e.type != InputType::PadAxis || e.axis != a.axis) return -1.0f;
      if (a.device != ALL_DEVICES && e.device != a.device) return -1.0f;
      float along = e.axis_value * float(a.axis_sign);
      // With a dead zone of 0.5 and an axis at -0.75, the binding with sign -1 gets (0.75 - 0.5) /
      // 0.5 = 0.5. The one with sign 1 sees -0.75 and gets 0, so one event also releases the
      // opposite direction.
      if (along <= dead_zone) return 0.0f;
      return std::clamp((along - dead_zone) / std::max(1.0f - dead_zone, 1e-6f), 0.0f, 1.0f);
    }
  }
  return -1.0f;
}

bool InputMap::is_action(const InputEvent& event, ActionId action) const {
  const Action* a = at(action);
  if (!a) return false;
  for (const ActionEvent& ae : a->events) {
    float s = match(ae, event, a->dead_zone);
    if (s < 0.0f) continue;
    // An axis inside the dead zone is nobody's event.
    if (ae.kind == ActionEvent::Kind::PadAxis && s == 0.0f) continue;
    return true;
  }
  return false;
}

bool InputMap::is_action_pressed_event(const InputEvent& event, ActionId action) const {
  // An axis is judged by its position, so this holds for each event beyond the dead zone, not just
  // the first. Key repeats count as presses below, though feed() skips them.
  if (event.type == InputType::PadAxis) return is_action(event, action);
  return event.pressed && is_action(event, action);
}

bool InputMap::is_action_released_event(const InputEvent& event, ActionId action) const {
  // An axis coming back to rest shows only in is_action_just_released().
  if (event.pressed || event.type == InputType::PadAxis) return false;
  const Action* a = at(action);
  if (!a) return false;
  for (const ActionEvent& ae : a->events)
    if (match(ae, event, a->dead_zone) == 0.0f) return true;
  return false;
}

// Frames are stamped only when the held state flips. With Enter down, pressing Space too is no
// second press of ui_accept, and letting go of Enter is no release while Space is down.
void InputMap::refresh(Action& a) {
  bool now = false;
  for (float s : a.strengths) now = now || s > 0.0f;
  if (now && !a.pressed) a.pressed_frame = frame_;
  if (!now && a.pressed) a.released_frame = frame_;
  a.pressed = now;
}

void InputMap::feed(const InputEvent& event) {
  // After release_all(), a key still down must not press its action again through its repeats.
  if (event.echo) return;
  for (Action& a : actions_) {
    bool touched = false;
    for (size_t i = 0; i < a.events.size(); ++i) {
      float s = match(a.events[i], event, a.dead_zone);
      // An unrelated event leaves the strength as it was, so other bindings stay held.
      if (s < 0.0f) continue;
      a.strengths[i] = s;
      touched = true;
    }
    if (touched) refresh(a);
  }
}

void InputMap::begin_frame() { ++frame_; }

void InputMap::release_all() {
  for (Action& a : actions_) {
    std::fill(a.strengths.begin(), a.strengths.end(), 0.0f);
    // Going through refresh() makes held actions report "just released" in this frame.
    refresh(a);
  }
}

bool InputMap::is_action_pressed(ActionId action) const {
  const Action* a = at(action);
  return a && a->pressed;
}

bool InputMap::is_action_just_pressed(ActionId action) const {
  const Action* a = at(action);
  // The action must still be held: pressed and let go within one frame, it answers only to
  // is_action_just_released().
  return a && a->pressed && a->pressed_frame == frame_;
}

bool InputMap::is_action_just_released(ActionId action) const {
  const Action* a = at(action);
  return a && !a->pressed && a->released_frame == frame_;
}

float InputMap::action_strength(ActionId action) const {
  const Action* a = at(action);
  if (!a) return 0.0f;
  float s = 0.0f;
  // The strongest binding counts; they do not add up.
  for (float x : a->strengths) s = std::max(s, x);
  return s;
}

Vec2 InputMap::get_vector(ActionId neg_x, ActionId pos_x, ActionId neg_y, ActionId pos_y) const {
  // Opposite directions cancel out. Right and down both at 1 give (1, 1), shortened to about
  // (0.71, 0.71), so diagonals are no faster.
  Vec2 v{action_strength(pos_x) - action_strength(neg_x), action_strength(pos_y) - action_strength(neg_y)};
  return v.limit_length(1.0f);
}

std::vector<std::string> InputMap::action_names() const {
  std::vector<std::string> out;
  for (const Action& a : actions_)
    if (a.live) out.push_back(a.name);
  return out;
}

}  // namespace umbra
