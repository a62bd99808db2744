/*
 * Tests for parse_command_line and scripted_press_event. The parsing tests pass argument lists
 * without a program name and look at the returned error text and options; an empty error means
 * success. The last test resolves press names against an InputMap built on the spot.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "platform/input_map.h"
#include "platform/keys.h"

using namespace umbra;

TEST(CommandLine, ReadsEveryOption) {
  auto r = parse_command_line({"--headless", "--frames", "600", "--seed", "7", "--size", "720x1280", "--mobile",
                               "--portrait", "--scene", "engine", "--screenshot", "shot.png", "--frame-stats"});
  // Stops the test here on a parse error, so the checks below don't add failures of their own.
  ASSERT_EQ(r.error, "");
  const CommandLine& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 600);
  EXPECT_TRUE(o.has_seed);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_TRUE(o.mobile);
  EXPECT_TRUE(o.portrait);
  EXPECT_EQ(o.scene, "engine");
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_TRUE(o.frame_stats);
}

TEST(CommandLine, RejectsBadValues) {
  struct Case {
    std::vector<std::string> args;
    // Only a fragment of the message is matched, so the wording around it may change.
    std::string error_part;
  };
  // The list covers missing, malformed and out-of-range values: 10x10 has the right form but is
  // refused with the same message as 1280.
  const Case cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "whole number"},
      {{"--frames", "-3"}, "whole number"},
      {{"--seed", "1.5"}, "whole number"},
      {{"--size", "1280"}, "WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "WIDTHxHEIGHT"},
      {{"--bogus"}, "unknown option --bogus"},
      // An empty value is a mistake, not the option left out.
      {{"--scene", ""}, "unknown scene ''"},
      {{"--screenshot", ""}, "needs a file name"},
      {{"--ui-tree", ""}, "needs a file name"},
      {{"--headless", "--scene", "", "--frames", "5"}, "unknown scene ''"},
  };
  for (const Case& c : cases) {
    auto r = parse_command_line(c.args);
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.args[0] << ": " << r.error;
  }
}

TEST(CommandLine, ReadsScriptedPressesAndTheUiTreeFile) {
  auto r = parse_command_line({"--press", "ui_down@30,ui_accept@40", "--press", "Escape@90", "--ui-tree", "ui.json"});
  ASSERT_EQ(r.error, "");
  // A comma list and a repeated --press add up to one list, in the order given.
  std::vector<ScriptedPress> want = {{"ui_down", 30}, {"ui_accept", 40}, {"Escape", 90}};
  EXPECT_EQ(r.options.presses, want);
  EXPECT_EQ(r.options.ui_tree, "ui.json");
}

TEST(CommandLine, RejectsBrokenPressLists) {
  // Each string breaks the name@frame form in one way: no frame, no name, a negative frame,
  // trailing letters, a trailing comma, or nothing at all.
  for (const char* bad : {"ui_down", "ui_down@", "@30", "ui_down@-1", "ui_down@3x", "ui_down@30,", ""}) {
    auto r = parse_command_line({"--press", bad});
    EXPECT_NE(r.error, "") << bad;
    // One bad part discards the whole list: "ui_down@30," begins with a good press, yet none is
    // kept.
    EXPECT_TRUE(r.options.presses.empty()) << bad;
  }
}

TEST(ScriptedInput, NamesAreActionsFirstThenKeys) {
  InputMap actions;
  actions.add_action("recall");
  actions.add_event("recall", ActionEvent::key(KEY_Q));
  actions.add_action("pad_only");
  actions.add_event("pad_only", ActionEvent::pad_button(3));
  InputEvent e;
  ASSERT_TRUE(scripted_press_event(actions, "recall", e));
  EXPECT_EQ(e.type, InputType::Key);
  EXPECT_EQ(e.key, KEY_Q);
  EXPECT_TRUE(e.pressed);
  // The same event is reused, so the type must be rewritten from Key to PadButton.
  ASSERT_TRUE(scripted_press_event(actions, "pad_only", e));
  EXPECT_EQ(e.type, InputType::PadButton);
  EXPECT_EQ(e.button, 3);
  ASSERT_TRUE(scripted_press_event(actions, "ui_down", e)) << "the platform's menu actions exist from the start";
  EXPECT_EQ(e.key, KEY_DOWN);
  // Key names match in either case, as "return" and "Up" show. The list's type is deduced from the
  // first element, which is why only that one spells out std::pair.
  for (auto [name, key] : {std::pair{"Escape", KEY_ESCAPE}, {"return", KEY_ENTER}, {"f5", KEY_F5}, {"w", KEY_W},
                           {"Up", KEY_UP}, {"Space", KEY_SPACE}}) {
    ASSERT_TRUE(scripted_press_event(actions, name, e)) << name;
    EXPECT_EQ(e.key, key) << name;
  }
  // A name that is neither an action nor a key is refused.
  EXPECT_FALSE(scripted_press_event(actions, "no_such_thing", e));
}
