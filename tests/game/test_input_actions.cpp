/*
 * Checks how raw key and pad events become named actions, and how the binding tables turn into an
 * InputMap. The InputMap tests feed made-up events to a map and read the action's state back,
 * while the Bindings tests mainly change a dictionary with swap_binding, rebuild the map and
 * compare its events or prompt texts. Both kinds meet in Bound, which keeps the map, the two
 * dictionaries and the menu keys together. A changed dictionary has no effect until the map is
 * rebuilt from it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/fake_host.h"
#include "game/input/bindings.h"
#include "platform/input_map.h"

namespace umbra {
namespace {

using testing::key_event;
using testing::pad_axis_event;
using testing::pad_button_event;

// Starts out as a map built from the default tables. After editing keys or pads a test must call
// apply() again; menu is the same object in every rebuild, so whatever one rebuild leaves in it
// reaches the next.
struct Bound {
  InputMap map;
  MenuKeys menu;
  IntDict keys = default_key_bindings();
  IntDict pads = default_pad_bindings();
  Bound() { apply(); }
  void apply() { apply_input_map(map, keys, pads, menu); }
  // The context points at this object's own map, so it must not outlive the Bound it came from.
  PromptContext ctx(bool pad) const { return {&map, pad, physical_key_name}; }
};

TEST(InputMap, HeldStrengthAndJustPressed) {
  InputMap m;
  ActionId jump = m.add_action("jump", 0.2f);
  m.add_event("jump", ActionEvent::key(KEY_SPACE));
  m.add_event("jump", ActionEvent::pad_axis(1, -1));
  m.begin_frame();
  m.feed(key_event(KEY_SPACE, true));
  EXPECT_TRUE(m.is_action_pressed(jump));
  EXPECT_TRUE(m.is_action_just_pressed(jump));
  EXPECT_FLOAT_EQ(m.action_strength(jump), 1.0f);
  m.begin_frame();
  EXPECT_FALSE(m.is_action_just_pressed(jump));
  m.feed(key_event(KEY_SPACE, false));
  EXPECT_FALSE(m.is_action_pressed(jump));
  EXPECT_TRUE(m.is_action_just_released(jump));
  // An axis counts beyond the dead zone only, rescaled to 0..1, in its own direction.
  m.feed(pad_axis_event(1, -0.1f));
  EXPECT_FALSE(m.is_action_pressed(jump));
  // With a dead zone of 0.2 the strength is (0.6 - 0.2) / (1 - 0.2) = 0.5.
  m.feed(pad_axis_event(1, -0.6f));
  EXPECT_NEAR(m.action_strength(jump), 0.5f, 1e-5);
  // The axis jumps to the other side without passing zero; the action is bound to direction -1, so
  // it must let go at 0.9.
  m.feed(pad_axis_event(1, 0.9f));
  EXPECT_FALSE(m.is_action_pressed(jump));
  EXPECT_FALSE(m.is_action(pad_axis_event(1, -0.1f), jump));
  EXPECT_TRUE(m.is_action(pad_axis_event(1, -0.3f), jump));
}

TEST(InputMap, TwoKeysOfOneActionReleaseIndependently) {
  Bound b;
  b.map.feed(key_event(KEY_W, true));
  b.map.feed(key_event(KEY_UP, true));
  // W and Up both hold move_up, so the map has to track each key on its own; the action ends with
  // the last one released.
  b.map.feed(key_event(KEY_W, false));
  EXPECT_TRUE(b.map.is_action_pressed(b.map.find_id("move_up")));
  b.map.feed(key_event(KEY_UP, false));
  EXPECT_FALSE(b.map.is_action_pressed(b.map.find_id("move_up")));
  // Key repeats change nothing; losing focus lets everything go.
  b.map.feed(key_event(KEY_D, true));
  b.map.release_all();
  EXPECT_FALSE(b.map.is_action_pressed(b.map.find_id("move_right")));
}

TEST(InputMap, GetVectorIsShortenedToOne) {
  Bound b;
  b.map.feed(key_event(KEY_D, true));
  b.map.feed(key_event(KEY_S, true));
  const InputMap& m = b.map;
  // Right and down together would give (1, 1), about 1.414 long, which is scaled back to 1 so that
  // a diagonal is no stronger than a single key; y grows downwards.
  Vec2 v = m.get_vector(m.find_id("move_left"), m.find_id("move_right"), m.find_id("move_up"), m.find_id("move_down"));
  EXPECT_NEAR(v.length(), 1.0f, 1e-5);
  EXPECT_GT(v.x, 0);
  EXPECT_GT(v.y, 0);
}

TEST(InputMap, TabAndShiftTabStayApart) {
  InputMap m;
  ActionId next = m.find_id(UI_FOCUS_NEXT);
  ActionId prev = m.find_id(UI_FOCUS_PREV);
  EXPECT_TRUE(m.is_action_pressed_event(key_event(KEY_TAB, true), next));
  EXPECT_FALSE(m.is_action_pressed_event(key_event(KEY_TAB, true), prev));
  // A press must match the modifiers exactly, both ways: Shift+Tab is not also a plain Tab.
  EXPECT_TRUE(m.is_action_pressed_event(key_event(KEY_TAB, true, MOD_SHIFT), prev));
  EXPECT_FALSE(m.is_action_pressed_event(key_event(KEY_TAB, true, MOD_SHIFT), next));
  // A release with Shift already let go still ends the press.
  m.feed(key_event(KEY_TAB, true, MOD_SHIFT));
  EXPECT_TRUE(m.is_action_pressed(prev));
  m.feed(key_event(KEY_TAB, false));
  EXPECT_FALSE(m.is_action_pressed(prev));
}

TEST(InputMap, AnActionKeepsItsIdAcrossEraseAndAddAgain) {
  InputMap m;
  ActionId jump = m.add_action("jump");
  m.add_event("jump", ActionEvent::key(KEY_SPACE));
  EXPECT_TRUE(jump.valid());
  EXPECT_EQ(m.add_action("jump"), jump) << "adding it again is the same action";
  EXPECT_EQ(m.find_id("jump"), jump);
  EXPECT_EQ(m.name(jump), "jump");
  EXPECT_FALSE(m.find_id("duck").valid());
  EXPECT_FALSE(m.is_action_pressed_event(key_event(KEY_SPACE, true), ActionId{}));

  m.feed(key_event(KEY_SPACE, true));
  ASSERT_TRUE(m.is_action_pressed(jump));
  // Erased while Space is still held, so the hold has to go along with the events and the name.
  m.erase_action("jump");
  EXPECT_FALSE(m.is_action_pressed(jump)) << "an erased action answers nothing";
  EXPECT_FALSE(m.is_action_pressed_event(key_event(KEY_SPACE, true), jump));
  EXPECT_TRUE(m.events(jump).empty());
  EXPECT_FALSE(m.find_id("jump").valid());
  EXPECT_FALSE(m.has_action("jump"));
  EXPECT_EQ(m.name(jump), "");
  std::vector<std::string> names = m.action_names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "jump"), 0);

  // An old id may still be stored somewhere, so jump's slot stays reserved for its name; otherwise
  // the stale id would start answering for duck's Space.
  ActionId duck = m.add_action("duck");
  EXPECT_NE(duck, jump) << "another name never takes the slot";
  m.add_event("duck", ActionEvent::key(KEY_SPACE));
  EXPECT_FALSE(m.is_action_pressed_event(key_event(KEY_SPACE, true), jump));
  EXPECT_TRUE(m.is_action_pressed_event(key_event(KEY_SPACE, true), duck));

  EXPECT_EQ(m.add_action("jump", 0.3f), jump) << "back in its old slot";
  EXPECT_FLOAT_EQ(m.dead_zone("jump"), 0.3f);
  EXPECT_TRUE(m.events(jump).empty()) << "nothing survives the erase";
  m.add_event("jump", ActionEvent::key(KEY_J));
  m.feed(key_event(KEY_J, true));
  EXPECT_TRUE(m.is_action_pressed(jump));
}

// The ids the rebuild hands out ask the map exactly what the names did.
TEST(Bindings, EveryGameActionIdIsTheActionItsNameNames) {
  Bound b;
  b.keys = swap_binding(b.keys, "recall", KEY_R);
  b.pads = swap_binding(b.pads, "pause", PAD_Y);
  GameActionIds ids = apply_input_map(b.map, b.keys, b.pads, b.menu);
  for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) {
    GameAction a = GameAction(i);
    std::string_view name = game_action_name(a);
    SCOPED_TRACE(name);
    ASSERT_TRUE(ids[a].valid());
    EXPECT_EQ(ids[a], b.map.find_id(name));
    EXPECT_EQ(b.map.name(ids[a]), name);
    EXPECT_EQ(b.map.events(ids[a]), b.map.events(name));
    for (const ActionEvent& e : b.map.events(name)) {
      // Anything that is not a key is turned into a pad button press, which fits as long as no
      // game action is bound to an axis.
      InputEvent press = e.kind == ActionEvent::Kind::Key ? key_event(e.physical_key, true)
                                                          : pad_button_event(e.button, true);
      EXPECT_TRUE(b.map.is_action_pressed_event(press, ids[a]));
    }
  }
  EXPECT_TRUE(b.map.is_action_pressed_event(key_event(KEY_R, true), ids[GameAction::Recall]));
  EXPECT_FALSE(b.map.is_action_pressed_event(key_event(KEY_Q, true), ids[GameAction::Recall]));
  EXPECT_TRUE(b.map.is_action_pressed_event(pad_button_event(PAD_Y, true), ids[GameAction::Pause]));
  EXPECT_TRUE(b.map.is_action_pressed_event(key_event(KEY_PAGEDOWN, true), ids[GameAction::TabNext]));
  // A second rebuild keeps every id.
  EXPECT_EQ(apply_input_map(b.map, b.keys, b.pads, b.menu).ids, ids.ids);
}

TEST(Bindings, DefaultActionsHoldBoundFixedAndPadEvents) {
  Bound b;
  const std::vector<ActionEvent> up{ActionEvent::key(KEY_W), ActionEvent::key(KEY_UP),
                                    ActionEvent::pad_button(PAD_DPAD_UP)};
  EXPECT_EQ(b.map.events("move_up"), up);
  EXPECT_EQ(b.map.events("pause").size(), 3u);  // P, Escape, Start
  EXPECT_EQ(b.map.events("recall").size(), 2u);
  EXPECT_FLOAT_EQ(b.map.dead_zone("move_up"), 0.2f);
  EXPECT_FLOAT_EQ(b.map.dead_zone("tab_next"), 0.5f);
  EXPECT_TRUE(b.map.has_event("debug_panel", ActionEvent::key(KEY_F1)));
  EXPECT_TRUE(b.map.has_event("debug_panel", ActionEvent::pad_button(PAD_BACK)));
  EXPECT_TRUE(b.map.has_event(UI_ACCEPT, ActionEvent::pad_button(PAD_A)));
  EXPECT_TRUE(b.map.has_event(UI_CANCEL, ActionEvent::pad_button(PAD_B)));
  EXPECT_TRUE(b.map.has_event(UI_UP, ActionEvent::key(KEY_W)));
  // Rebuilding twice adds nothing twice.
  size_t accept = b.map.events(UI_ACCEPT).size();
  b.apply();
  EXPECT_EQ(b.map.events(UI_ACCEPT).size(), accept);
  EXPECT_EQ(b.map.events("move_up"), up);
}

TEST(Bindings, SwapKeepsEveryCodeUnique) {
  // Recall starts on Q and forget on E, so giving E to recall hands Q to forget.
  IntDict keys = swap_binding(default_key_bindings(), "recall", KEY_E);
  EXPECT_EQ(keys.get("recall"), KEY_E);
  EXPECT_EQ(keys.get("forget"), KEY_Q);
  keys = swap_binding(keys, "move_up", KEY_Z);  // a free key: nobody else changes
  EXPECT_EQ(keys.get("move_up"), KEY_Z);
  EXPECT_EQ(keys.get("move_down"), KEY_S);
  EXPECT_EQ(keys.size(), ACTIONS.size());
}

TEST(Bindings, MovementKeyOnTheArrowIsListedOnce) {
  Bound b;
  // Up is already the fixed arrow of move_up, so the bound key and the fixed key are now the same
  // and must merge into one event.
  b.keys = swap_binding(b.keys, "move_up", KEY_UP);
  b.apply();
  EXPECT_EQ(bound_names(b.map, "move_up", false, physical_key_name), std::vector<std::string>{"Up"});
  // The menu's own Up key is not taken out by the next rebind.
  b.keys = swap_binding(b.keys, "move_up", KEY_I);
  b.apply();
  EXPECT_TRUE(b.map.has_event(UI_UP, ActionEvent::key(KEY_UP)));
  EXPECT_TRUE(b.map.has_event(UI_UP, ActionEvent::key(KEY_I)));
}

TEST(Bindings, MenuDirectionsFollowOnlyTheLatestMovementKey) {
  Bound b;
  b.keys = swap_binding(b.keys, "move_up", KEY_I);
  b.apply();
  b.keys = swap_binding(b.keys, "move_up", KEY_O);
  b.apply();
  EXPECT_FALSE(b.map.has_event(UI_UP, ActionEvent::key(KEY_W)));
  EXPECT_FALSE(b.map.has_event(UI_UP, ActionEvent::key(KEY_I)));
  EXPECT_TRUE(b.map.has_event(UI_UP, ActionEvent::key(KEY_O)));
  EXPECT_TRUE(b.map.has_event(UI_UP, ActionEvent::key(KEY_UP)));
  EXPECT_TRUE(b.map.has_event(UI_UP, ActionEvent::pad_button(PAD_DPAD_UP)));
  b.map.feed(key_event(KEY_UP, true));
  EXPECT_TRUE(b.map.is_action_pressed(b.map.find_id(UI_UP)));
}

TEST(Bindings, MovementPrompts) {
  struct Case {
    const char* action;
    int32_t key;
    const char* keyboard;
  };
  // The default keys join into WASD; once a longer name is among them, all four are listed with
  // spaces, in the order up, left, down, right.
  const Case cases[] = {
      {"move_up", KEY_W, "WASD / Arrows"},
      {"move_left", KEY_SHIFT, "W Shift S D / Arrows"},
      {"move_right", KEY_F5, "W A S F5 / Arrows"},
  };
  for (const Case& c : cases) {
    Bound b;
    b.keys = swap_binding(b.keys, c.action, c.key);
    b.apply();
    EXPECT_EQ(move_prompt(b.ctx(false)), c.keyboard) << c.action;
  }
  Bound b;
  EXPECT_EQ(move_prompt(b.ctx(true)), "Left stick / D-pad");
  // Y takes the place of D-pad up, so the short form "D-pad" no longer fits and the four buttons
  // are spelled out; the stick part stays as it was.
  b.pads = swap_binding(b.pads, "move_up", PAD_Y);
  b.apply();
  EXPECT_EQ(move_prompt(b.ctx(true)), "Left stick / Y D-pad left D-pad down D-pad right");
}

TEST(Bindings, PadNamesAndUnknowns) {
  struct Case {
    int32_t index;
    const char* name;
  };
  // An index without a name falls back to "Button" and its number, negative ones included.
  for (Case c : {Case{PAD_A, "A"}, Case{PAD_LEFT_STICK, "L3"}, Case{PAD_RIGHT_SHOULDER, "RB"},
                 Case{PAD_DPAD_LEFT, "D-pad left"}, Case{PAD_MISC1, "Share"}, Case{PAD_PADDLE4, "Paddle 4"},
                 Case{PAD_TOUCHPAD, "Touchpad"}, Case{21, "Button 21"}, Case{-1, "Button -1"}})
    EXPECT_EQ(pad_button_name(c.index), c.name);
  Bound b;
  EXPECT_EQ(prompt(b.ctx(true), "tab_next"), "RB");
  EXPECT_EQ(prompt(b.ctx(false), "tab_prev"), "PageUp");
  EXPECT_EQ(prompt(b.ctx(true), "no_such_action"), "?");
  EXPECT_EQ(prompt_all(b.ctx(false), "no_such_action"), "?");
  EXPECT_TRUE(bound_names(b.map, "no_such_action", false, physical_key_name).empty());
  // The action still exists but has no events left, which reads the same as an unknown action.
  b.map.clear_events("forget");
  EXPECT_EQ(prompt(b.ctx(true), "forget"), "?");
  EXPECT_EQ(action_shown_name("recall"), "Recall (pink)");
}

}  // namespace
}  // namespace umbra
