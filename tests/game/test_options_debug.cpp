// The options screen's Debug tab: present in developer builds only, every
// control writing its debug value at once, the debug run from the title
// screen, the unlock button, and the resets.
#include "game/ui/options_debug.h"

#include <gtest/gtest.h>

#include "game/data/data.h"
#include "options_fixture.h"
#include "platform/ui/range_controls.h"

using namespace umbra;
using umbra::testing::find;
using umbra::testing::find_all;
using umbra::testing::has_text;
using umbra::testing::OptionsRig;

namespace {

// Only the developer flag is set here, and the other flags keep their defaults. Rigs that leave
// this out act as the player's build.
constexpr PlatformFlags DEV{.is_developer = true};

// Looks the row up again on each call. A restore or reset may rebuild the tab, so a control
// pointer taken before one should not be reused after it.
Control* row(const OptionsRig& rig, std::string_view caption) { return find<Control>(rig.screen->rows("debug"), caption); }
Button* play_button(const OptionsRig& rig) { return find<Button>(rig.screen->rows("debug"), "Play Debug Run"); }

// The order matters: entry i of the returned list edits entry i of the stored "weapons" list,
// which is what lets the tests address slots by index.
std::vector<OptionButton*> weapon_slots(const OptionsRig& rig) {
  std::vector<OptionButton*> out;
  find_all(find<GridContainer>(rig.screen->rows("debug"), "Weapons"), out);
  return out;
}

}  // namespace

TEST(OptionsDebug, OnlyDeveloperBuildsHaveTheTab) {
  OptionsRig player;
  // Opened on Audio because this build has no Debug tab to open on. A missing tab shows up as
  // index -1 and as null rows.
  player.open(OptionsHost::Title, "audio");
  EXPECT_EQ(player.screen->tab_index("debug"), -1);
  EXPECT_EQ(player.screen->rows("debug"), nullptr);

  OptionsRig dev(DEV);
  dev.open(OptionsHost::Title, "debug");
  ASSERT_NE(dev.screen->rows("debug"), nullptr);
  // The button name comes from the settings and is not written out, so the expected note follows
  // whatever the debug panel is bound to. The whole text is compared, so any change of wording in
  // the tab has to be repeated here.
  std::string want = "Testing tools. With Debug tools on, new runs start with the settings below, and F1 (or the "
                     "controller's " +
                     dev.settings.pad_name("debug_panel") +
                     " button) opens the debug panel in-game: spawn enemies or a boss, kill all, end the wave, give "
                     "items, change game speed, show hitboxes. Debug runs aren't recorded. These settings reset every "
                     "time the game starts.";
  EXPECT_EQ(find<Label>(dev.screen->rows("debug"), "DebugNote")->text(), want);
  EXPECT_NE(find<Button>(dev.screen->page("debug"), "Restore"), nullptr);
  EXPECT_EQ(find<Button>(dev.screen->page("debug"), "Restore")->text(), "Restore Debug Defaults");
}

TEST(OptionsDebug, SwitchesAndNumbersWriteTheirValuesSilently) {
  OptionsRig rig(DEV);
  rig.open(OptionsHost::Title, "debug");
  auto* tools = find<Switch>(row(rig, "Debug Tools"));
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->text(), "Off");
  // No frame runs between the press and the checks, so the value has to be written during the
  // press itself.
  tools->press();
  EXPECT_TRUE(rig.settings.dbg("enabled").as_bool());
  EXPECT_TRUE(rig.settings.debug_on());
  EXPECT_EQ(tools->text(), "On");
  auto* invincible = find<Switch>(row(rig, "Start Invincible"));
  ASSERT_NE(invincible, nullptr);
  invincible->press();
  EXPECT_TRUE(rig.settings.dbg("invincible").as_bool());
  EXPECT_EQ(rig.clicks(), 0) << "debug switches make no sound";

  auto* wave = find<NumberBox>(row(rig, "Start at Wave"));
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->min_value(), 1);
  EXPECT_EQ(wave->max_value(), 20);
  // Out-of-range input is clamped before it is stored: 25 goes in and the maximum, 20, is what the
  // settings hold.
  wave->set_value(25);
  EXPECT_EQ(rig.settings.dbg("start_wave").as_int(), 20);
  auto* memories = find<NumberBox>(row(rig, "Starting Memories"));
  ASSERT_NE(memories, nullptr);
  memories->set_value(1234);
  EXPECT_EQ(rig.settings.dbg("memories").as_int(), 1230) << "memories move in tens";
  EXPECT_EQ(memories->max_value(), 99999);
}

TEST(OptionsDebug, LevelChoiceStartsWithTheMenuChoice) {
  OptionsRig rig(DEV);
  // Stored before the screen opens, since this checks that the list picks up an existing value
  // when it is built.
  rig.settings.set_dbg("level", 3);
  rig.open(OptionsHost::Title, "debug");
  auto* level = find<OptionButton>(row(rig, "Difficulty Level (Ignores Unlocks)"));
  ASSERT_NE(level, nullptr);
  // The extra entry at the top shifts the list by one: item k stands for level k - 1. Item 0
  // therefore stores -1, item 2 stores level 1, and a stored 3 shows as item 4.
  ASSERT_EQ(level->item_count(), int(data::LEVELS.size()) + 1);
  EXPECT_EQ(level->item_text(0), "Menu Choice");
  EXPECT_EQ(level->item_text(1), "Level 0");
  EXPECT_EQ(level->item_text(level->item_count() - 1), "Level " + std::to_string(data::LEVELS.size() - 1));
  EXPECT_EQ(level->item_text(level->selected()), "Level 3");
  rig.choose(level, 0);
  EXPECT_EQ(rig.settings.dbg("level").as_int(), -1);
  rig.choose(level, 2);
  EXPECT_EQ(rig.settings.dbg("level").as_int(), 1);
}

TEST(OptionsDebug, WeaponSlotsPadTheListToSix) {
  OptionsRig rig(DEV);
  // Two entries are stored, one of them empty, yet six slots must appear. Slot 1 covers an entry
  // that is present but empty, and slot 5 one that the list never had.
  rig.settings.set_dbg("weapons", TextList{std::string(data::WEAPONS[2].id), ""});
  rig.open(OptionsHost::Title, "debug");
  std::vector<OptionButton*> slots = weapon_slots(rig);
  ASSERT_EQ(slots.size(), 6u);
  EXPECT_EQ(slots[0]->item_text(slots[0]->selected()), data::WEAPONS[2].name);
  EXPECT_EQ(slots[1]->item_text(slots[1]->selected()), "\u2014");
  EXPECT_EQ(slots[5]->item_text(slots[5]->selected()), "\u2014");
  ASSERT_EQ(slots[0]->item_count(), int(data::WEAPONS.size()) + 1);

  // Item 0 is the dash, so item 5 means WEAPONS[4]. Writing slot 3 stores all six entries, with
  // empty strings holding the places of unused slots so that later weapons keep their position.
  rig.choose(slots[3], 5);
  TextList want{std::string(data::WEAPONS[2].id), "", "", std::string(data::WEAPONS[4].id), "", ""};
  EXPECT_EQ(rig.settings.dbg("weapons").as_list(), want);
  rig.choose(slots[0], 0);
  want[0] = "";
  EXPECT_EQ(rig.settings.dbg("weapons").as_list(), want) << "the dash empties the slot";
}

TEST(OptionsDebug, ItemCountsAddAndRemoveTheirKeys) {
  OptionsRig rig(DEV);
  // A key joins an item's id with a tier from 1 to 3, so each tier of an item is counted
  // separately.
  std::string lesser = data::item_key(data::ITEMS[0].id, 1), greater = data::item_key(data::ITEMS[1].id, 3);
  rig.settings.set_dbg("items", IntDict{{greater, 2}});
  rig.open(OptionsHost::Title, "debug");
  auto* grid = find<GridContainer>(rig.screen->rows("debug"), "Items");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->columns(), 4);
  std::vector<NumberBox*> boxes;
  find_all(grid, boxes);
  // Boxes run item by item with three tiers each, so a box's index is item * 3 + tier - 1. The
  // second item at tier 3 is 1 * 3 + 3 - 1 = 5, the box read below.
  ASSERT_EQ(boxes.size(), data::ITEMS.size() * 3);
  EXPECT_TRUE(has_text(grid, std::string(data::ITEMS[0].name)));
  EXPECT_EQ(boxes[5]->value(), 2) << "second item, third tier shows its stored count";

  boxes[0]->set_value(4);
  EXPECT_EQ(rig.settings.dbg("items").as_record(), (IntDict{{greater, 2}, {lesser, 4}}));
  boxes[5]->set_value(0);
  EXPECT_EQ(rig.settings.dbg("items").as_record(), (IntDict{{lesser, 4}})) << "a zero count drops its key";
  // Counts stop at 9, so 12 is stored as 9.
  boxes[0]->set_value(12);
  EXPECT_EQ(rig.settings.dbg("items").as_record().get(lesser), 9);
}

TEST(OptionsDebug, PlayDebugRunOnlyFromTheTitle) {
  OptionsRig paused(DEV);
  paused.open(OptionsHost::Pause, "debug");
  EXPECT_EQ(play_button(paused), nullptr);

  OptionsRig rig(DEV);
  // Debug Tools is left off on purpose: pressing Play has to turn it on by itself, and the switch
  // on the open tab has to show that.
  rig.settings.set_dbg("level", 4);
  rig.open(OptionsHost::Title, "debug");
  Button* play = play_button(rig);
  ASSERT_NE(play, nullptr);
  play->press();
  EXPECT_EQ(rig.games, 1);
  EXPECT_EQ(rig.clicks(), 1);
  EXPECT_TRUE(rig.settings.dbg("enabled").as_bool());
  EXPECT_EQ(find<Switch>(row(rig, "Debug Tools"))->text(), "On");
  // The pending run is how the choice reaches the game: the first starting weapon, plus the level
  // stored above.
  EXPECT_EQ(rig.profile.pending_run, (Json{{"weapon", std::string(data::STARTING_WEAPONS[0])}, {"level", 4}}));

  // "Menu Choice" starts the debug run at level 0.
  OptionsRig menu_choice(DEV);
  menu_choice.open(OptionsHost::Title, "debug");
  play_button(menu_choice)->press();
  EXPECT_EQ(menu_choice.profile.pending_run["level"], 0);
}

TEST(OptionsDebug, UnlockAllOpensEveryWeaponAndLevel) {
  OptionsRig rig(DEV);
  rig.open(OptionsHost::Title, "debug");
  // Guards the test: if the last weapon were already open in a new profile, the checks after the
  // press would prove less.
  ASSERT_FALSE(rig.profile.is_weapon_unlocked(data::WEAPONS.back().id));
  Button* unlock = find<Button>(rig.screen->rows("debug"), "Unlock All");
  ASSERT_NE(unlock, nullptr);
  EXPECT_EQ(unlock->text(), "Unlock All Weapons and Levels");
  unlock->press();
  for (const data::WeaponDef& w : data::WEAPONS) EXPECT_TRUE(rig.profile.is_weapon_unlocked(w.id)) << w.id;
  EXPECT_EQ(rig.profile.max_level(), int(data::LEVELS.size()) - 1);
  EXPECT_EQ(rig.status(), "Everything unlocked.");
}

TEST(OptionsDebug, ResetsTurnDebugToolsOffAgain) {
  OptionsRig rig(DEV);
  rig.open(OptionsHost::Title, "debug");
  find<Switch>(row(rig, "Debug Tools"))->press();
  // Any wave other than the default 1 would do. Without a changed value the check after the
  // restore could not fail.
  find<NumberBox>(row(rig, "Start at Wave"))->set_value(7);
  find<Button>(rig.screen->page("debug"), "Restore")->press();
  rig.frame();
  EXPECT_FALSE(rig.settings.dbg("enabled").as_bool());
  EXPECT_EQ(rig.settings.dbg("start_wave").as_int(), 1);
  EXPECT_EQ(find<Switch>(row(rig, "Debug Tools"))->text(), "Off");
  EXPECT_EQ(rig.status(), "Debug settings restored to defaults.");

  find<Switch>(row(rig, "Debug Tools"))->press();
  // Runs the action directly, so no confirmation dialog has to be answered here.
  rig.screen->run_data_action(0);  // Reset All Settings, after its yes
  rig.frame();
  EXPECT_FALSE(rig.settings.debug_on());
  // Fetched again after the frame because the reset replaces the tab's controls.
  auto* tools = find<Switch>(row(rig, "Debug Tools"));
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(tools->is_pressed());
  EXPECT_EQ(tools->text(), "Off");
}
