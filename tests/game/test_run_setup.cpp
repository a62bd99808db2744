// Run setup: the remembered choices, the weapon cards, the level list and
// its info pane, the mouse guard, Begin with and without a saved run, and
// going back.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/data.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/run_setup.h"
#include "game/ui/scaled_layer.h"
#include "menu_fixture.h"

using namespace umbra;
using namespace umbra::testing;

namespace {

// A menu world with a run setup screen in it. The screen's three signals are turned into records:
// starts holds each weapon and level asked for, the counters how often a saved run was continued
// or the screen closed.
struct SetupWorld : MenuWorld {
  ScaledLayer* layer = nullptr;
  RunSetup* screen = nullptr;
  std::vector<std::pair<std::string, int>> starts;
  int continues = 0;
  int closes = 0;

  explicit SetupWorld(MenuOptions o = {}) : MenuWorld(o) {}
  // Writes straight into the profile's data, so bad values can be planted too. A null removes the
  // key, as in a profile that never stored a choice. Call it before open, because the screen takes
  // its choices when it is constructed.
  void set_profile(int max_level, Json last_weapon, Json last_level) {
    profile->data["max_level"] = max_level;
    if (last_weapon.is_null()) profile->data.erase("last_weapon");
    else profile->data["last_weapon"] = last_weapon;
    if (last_level.is_null()) profile->data.erase("last_level");
    else profile->data["last_level"] = last_level;
  }
  // The signals are connected before the screen enters the tree, so no early one is missed. The
  // frame and the layout flush settle focus and sizes for the checks. The tree owns the screen, so
  // the pointer must not be used once the screen has closed and a frame has removed it.
  RunSetup* open() {
    layer = tree.root()->add<ScaledLayer>(settings.get(), 10);
    auto s = std::make_unique<RunSetup>(ctx);
    s->start.connect([this](const std::string& w, int l) { starts.emplace_back(w, l); });
    s->continue_run.connect([this] { ++continues; });
    s->closed.connect([this] { ++closes; });
    screen = layer->root()->add_child(std::move(s));
    frame();
    ui_flush_layout(layer->root());
    return screen;
  }
  Control* focused() { return ui_focus_owner(tree); }
  Button* level_button(int i) { return screen->level_buttons()[size_t(i)].get(); }
  // Collects the labels that are direct children of the info box, top to bottom, so tests can
  // check both wording and order. Without a box the list is empty.
  std::vector<std::string> info_texts() {
    std::vector<std::string> out;
    VBoxContainer* box = screen->info_box();
    if (!box) return out;
    for (size_t i = 0; i < box->child_count(); ++i)
      if (auto* l = dynamic_cast<Label*>(box->child(i))) out.push_back(l->text());
    return out;
  }
  // Goes on by pressing the first unlocked card, which also makes that weapon the chosen one,
  // whatever the profile remembered. The layout is flushed afterwards because tests read button
  // positions in the level step.
  void to_level_step() {
    for (auto& c : screen->cards())
      if (c.get() && !c->disabled()) {
        c->press();
        break;
      }
    frame();
    ui_flush_layout(layer->root());
  }
  // Sends press and release, so that a second cancel counts as a new key press and not as a held
  // key. The frame lets a closed dialog or screen leave the tree.
  void cancel() {
    send(key_event(KEY_ESCAPE, true));
    send(key_event(KEY_ESCAPE, false));
    frame();
  }
};

}  // namespace

TEST(RunSetup, RemembersOnlyAValidUnlockedWeapon) {
  // An unknown id, a missing key and a number in place of a string all fall back to gaze_bolt.
  const struct {
    Json last;
    const char* want;
  } cases[] = {
      {Json("barbed_lash"), "barbed_lash"},
      {Json("no_such_weapon"), "gaze_bolt"},
      {Json(), "gaze_bolt"},
      {Json(12), "gaze_bolt"},
  };
  for (const auto& c : cases) {
    SetupWorld s;
    s.set_profile(0, c.last, 0);
    // The screen is never added to a tree here: the constructor alone settles the weapon.
    EXPECT_EQ(RunSetup(s.ctx).weapon, c.want) << c.last.dump();
  }
  // In the table but locked.
  SetupWorld s;
  const data::WeaponDef* locked = nullptr;
  // Any locked weapon will do; the loop ends with the last one in the table. The assertion below
  // keeps the test from reading through null if none is locked.
  for (const auto& w : data::WEAPONS)
    if (!s.profile->is_weapon_unlocked(w.id)) locked = &w;
  ASSERT_NE(locked, nullptr);
  s.set_profile(0, Json(std::string(locked->id)), 0);
  EXPECT_EQ(RunSetup(s.ctx).weapon, "gaze_bolt");
}

TEST(RunSetup, RemembersALevelClampedToTheOpenOnes) {
  // The level is clamped to 0 up to max_level: with 2 open, 4 becomes 2, and -2 becomes 0. A
  // fraction is cut off, so 2.7 gives 2, and a missing or non-numeric value gives 0.
  const struct {
    int max_level;
    Json last;
    int want;
  } cases[] = {{2, Json(4), 2}, {2, Json(1), 1}, {5, Json(), 0}, {3, Json(-2), 0}, {3, Json(2.7), 2}, {3, Json("x"), 0}};
  for (const auto& c : cases) {
    SetupWorld s;
    s.set_profile(c.max_level, "gaze_bolt", c.last);
    EXPECT_EQ(RunSetup(s.ctx).level, c.want) << c.last.dump();
  }
}

TEST(RunSetup, WeaponStepShowsEveryWeaponWithLockedOnesDisabled) {
  SetupWorld s;
  s.set_profile(0, "barbed_lash", 0);
  s.open();
  RunSetup& r = *s.screen;
  EXPECT_FALSE(r.in_level_step());
  // The cards stand in the order of the weapon table, locked ones included, which is why index i
  // can be used for both below.
  ASSERT_EQ(r.cards().size(), data::WEAPONS.size());
  EXPECT_EQ(r.card_grid()->columns(), RunSetup::CARD_COLUMNS);
  for (size_t i = 0; i < r.cards().size(); ++i) {
    Button* card = r.cards()[i].get();
    bool unlocked = s.profile->is_weapon_unlocked(data::WEAPONS[i].id);
    EXPECT_EQ(card->disabled(), !unlocked) << data::WEAPONS[i].id;
    EXPECT_GE(card->size().x, 230.0f);
    EXPECT_GE(card->size().y, 240.0f);
  }
  EXPECT_EQ(s.focused(), r.cards()[1].get()) << "focus starts on the remembered weapon";
  // Back sits below the bottom row and goes up to the remembered card.
  EXPECT_EQ(r.back_button()->focus_neighbor(Side::Top), r.cards()[1].get());
  EXPECT_EQ(r.cards().back()->focus_neighbor(Side::Bottom), r.back_button());
  EXPECT_EQ(r.cards()[0]->focus_neighbor(Side::Top), r.cards()[0].get()) << "nothing above the top row";
  // A locked card cannot be pressed.
  Button* locked = nullptr;
  for (auto& c : r.cards())
    if (c->disabled()) locked = c.get();
  ASSERT_NE(locked, nullptr);
  // The press is sent to the button directly, so it is the disabled state that has to stop it.
  locked->press();
  EXPECT_FALSE(r.in_level_step());
}

TEST(RunSetup, PortraitHasTwoColumnsAndStackedLevels) {
  // A view taller than wide switches the settings to portrait: the cards go into two columns and
  // the level step uses a vertical box.
  SetupWorld s({.view = {720, 1280}});
  ASSERT_TRUE(s.settings->portrait());
  s.open();
  EXPECT_EQ(s.screen->card_grid()->columns(), 2);
  s.to_level_step();
  EXPECT_NE(dynamic_cast<VBoxContainer*>(s.screen->level_row()), nullptr);
}

TEST(RunSetup, PressingACardChoosesItAndShowsTheLevels) {
  SetupWorld s;
  s.set_profile(2, "gaze_bolt", 1);
  s.profile->unlock_weapon("barbed_lash");
  s.open();
  // Sounds made while opening are dropped, so the list below holds the one click of the card.
  s.ui_sounds.clear();
  s.screen->cards()[1]->press();
  s.frame();
  RunSetup& r = *s.screen;
  EXPECT_EQ(r.weapon, "barbed_lash");
  EXPECT_EQ(s.ui_sounds, (std::vector<std::string>{"ui_click"}));
  ASSERT_TRUE(r.in_level_step());
  ASSERT_EQ(r.level_buttons().size(), data::LEVELS.size());
  // Choosing a weapon does not disturb the remembered level: 1 has the focus and is the one shown
  // as pressed.
  EXPECT_EQ(s.focused(), s.level_button(1));
  EXPECT_TRUE(s.level_button(1)->is_pressed());
  EXPECT_FALSE(s.level_button(0)->is_pressed());
  auto texts = s.info_texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Starting weapon: " + std::string(data::weapon("barbed_lash")->name));
}

TEST(RunSetup, LevelButtonTextsShowLocksAndWins) {
  SetupWorld s;
  // Levels 0 to 2 are open, so 2 is enabled and 4 carries the lock text.
  s.set_profile(2, "gaze_bolt", 0);
  // Records are keyed by the level number as a string. Reading the wins back through level_record
  // first shows that the planted record is understood, so a wrong button text would be the
  // screen's doing.
  s.profile->data["records"]["levels"]["1"] = Json{{"runs", 5}, {"wins", 2}, {"best_wave", 20}};
  s.open();
  s.to_level_step();
  ASSERT_EQ(s.profile->level_record(1).wins, 2);
  std::string name1(data::LEVELS[1].name), name0(data::LEVELS[0].name), name4(data::LEVELS[4].name);
  EXPECT_EQ(s.level_button(0)->text(), name0);
  EXPECT_EQ(s.level_button(1)->text(), name1 + "   Won 2x");
  EXPECT_EQ(s.level_button(4)->text(), name4 + "   (Locked)");
  EXPECT_TRUE(s.level_button(4)->disabled());
  EXPECT_FALSE(s.level_button(2)->disabled());
  EXPECT_EQ(s.level_button(1)->alignment, HAlign::Left);
}

TEST(RunSetup, LevelInfoListsTheStackedModifiersAndTheRecord) {
  SetupWorld s;
  s.set_profile(5, "gaze_bolt", 0);
  s.open();
  s.to_level_step();
  auto base = s.info_texts();
  ASSERT_GE(base.size(), 4u);
  EXPECT_EQ(base[0], std::string(data::LEVELS[0].name));
  EXPECT_EQ(base[1], "The base game. No modifiers.");
  EXPECT_EQ(base[2], "Runs 0   \u00b7   Wins 0   \u00b7   Best wave 0");

  // No press is needed: the focus alone changes the level when the level is open.
  s.level_button(3)->grab_focus();
  EXPECT_EQ(s.screen->level, 3) << "focusing an open level chooses it";
  auto three = s.info_texts();
  // One title, the three modifiers and two closing lines. Modifiers add up, so level 3 lists those
  // of levels 1, 2 and 3; the title at index 0 makes line i match level i.
  ASSERT_EQ(three.size(), 1u + 3u + 2u);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(three[size_t(i)], "\u00b7  " + std::string(data::LEVELS[size_t(i)].desc));
}

TEST(RunSetup, LockedLevelShowsHowToOpenItAndLeavingRestoresTheChoice) {
  SetupWorld s;
  s.set_profile(2, "gaze_bolt", 2);
  s.open();
  s.to_level_step();
  // A locked button can still take the focus, which lets a player read how to open it. From here
  // the shown level, 4, and the chosen level, 2, differ.
  s.level_button(4)->grab_focus();
  EXPECT_EQ(s.screen->shown_level(), 4);
  EXPECT_EQ(s.screen->level, 2) << "a locked level is never chosen";
  auto texts = s.info_texts();
  EXPECT_EQ(texts, (std::vector<std::string>{std::string(data::LEVELS[4].name), "Win Level 3 to unlock this level."}));
  EXPECT_TRUE(s.level_button(2)->is_pressed());
  // Changes the choice to 1 first, so the last check can tell the current choice from the 2
  // remembered in the profile.
  s.level_button(1)->grab_focus();
  EXPECT_EQ(s.screen->level, 1);
  s.level_button(4)->grab_focus();
  s.screen->begin_button()->grab_focus();
  EXPECT_EQ(s.screen->shown_level(), 1) << "leaving a locked level shows the chosen one again";
}

TEST(RunSetup, TheMouseCountsOnlyOnceItHasMoved) {
  SetupWorld s;
  s.set_profile(3, "gaze_bolt", 0);
  s.open();
  s.to_level_step();
  // Both motions below end at this same point and differ just in how far the mouse moved, so the
  // distance alone decides whether the level is shown.
  Vec2 over3 = s.level_button(3)->screen_rect().center();
  // A resting cursor: a motion of under a unit changes nothing.
  s.send(motion_event(over3, {0.5f, 0}));
  EXPECT_EQ(s.screen->shown_level(), 0);
  // The first real motion shows the level under the mouse at once.
  s.send(motion_event(over3, {6, 0}));
  EXPECT_EQ(s.screen->shown_level(), 3);
  EXPECT_EQ(s.screen->level, 0) << "hover shows, it does not choose";
  // Leaving shows the chosen level again.
  s.send(motion_event({4, 4}, {6, 0}));
  EXPECT_EQ(s.screen->shown_level(), 0);
  // Pressing chooses and moves focus to Begin.
  s.level_button(2)->press();
  // A press chooses, unlike the hover above, and the pressed look moves with it: 2 gains it and 0
  // loses it.
  EXPECT_EQ(s.screen->level, 2);
  EXPECT_TRUE(s.level_button(2)->is_pressed());
  EXPECT_FALSE(s.level_button(0)->is_pressed());
  EXPECT_EQ(s.focused(), s.screen->begin_button());
}

TEST(RunSetup, LevelFocusLinks) {
  SetupWorld s;
  // With max_level 5 the levels used here are open, so focusing 4 below also chooses it.
  s.set_profile(5, "gaze_bolt", 2);
  s.open();
  s.to_level_step();
  s.frame();
  RunSetup& r = *s.screen;
  EXPECT_EQ(s.level_button(5)->focus_neighbor(Side::Bottom), r.begin_button());
  EXPECT_EQ(s.level_button(0)->focus_neighbor(Side::Top), s.level_button(0)) << "no wrapping";
  // Going up from Begin leads to the chosen level, not to the nearest button. The link from Back
  // is checked after the choice moves from 2 to 4, so it has to be updated with each change.
  EXPECT_EQ(r.begin_button()->focus_neighbor(Side::Top), s.level_button(2));
  s.level_button(4)->grab_focus();
  EXPECT_EQ(r.back_button()->focus_neighbor(Side::Top), s.level_button(4));
}

TEST(RunSetup, BeginWithoutASavedRunRemembersAndStarts) {
  SetupWorld s;
  s.set_profile(3, "gaze_bolt", 0);
  s.profile->unlock_weapon("barbed_lash");
  s.open();
  s.screen->cards()[1]->press();
  s.frame();
  s.level_button(3)->press();
  // With no saved run there is nothing to confirm: the start signal carries weapon and level, and
  // both are written to the profile for the next visit.
  s.screen->begin_button()->press();
  ASSERT_EQ(s.starts.size(), 1u);
  EXPECT_EQ(s.starts[0], (std::pair<std::string, int>{"barbed_lash", 3}));
  EXPECT_EQ(s.profile->data["last_weapon"], "barbed_lash");
  EXPECT_EQ(s.profile->data["last_level"], 3);
  EXPECT_FALSE(s.screen->is_closed()) << "the host switches screens";
}

TEST(RunSetup, BeginOverASavedRunAsksFirst) {
  // Each answer gets a new world, since a start or a continue would leave marks that the next case
  // could mistake for its own.
  for (const char* choice : {"no", "continue", "yes"}) {
    SetupWorld s;
    s.set_profile(1, "gaze_bolt", 1);
    s.save_a_run(9);
    s.open();
    s.to_level_step();
    s.screen->begin_button()->press();
    ConfirmDialog* dialog = s.screen->confirmation();
    ASSERT_NE(dialog, nullptr) << choice;
    EXPECT_EQ(dialog->message_label()->text(), "You have a saved run (wave 9). Starting a new run will erase it.");
    EXPECT_EQ(dialog->yes_button()->text(), "Start New Run");
    // Begin must hold the start back until the dialog is answered.
    EXPECT_TRUE(s.starts.empty());
    s.frame();
    if (std::string(choice) == "no") {
      dialog->no_button()->press();
      s.frame();
      // Declining returns the focus to the button that opened the dialog, so keyboard and pad
      // players keep their place.
      EXPECT_EQ(s.focused(), s.screen->begin_button());
      EXPECT_TRUE(s.starts.empty());
      EXPECT_EQ(s.continues, 0);
    } else if (std::string(choice) == "continue") {
      Button* extra = nullptr;
      // The third button is found by its text among the siblings of No. If the wording changes,
      // extra stays null and the assertion below stops the test.
      auto* row = dialog->no_button()->parent();
      for (size_t i = 0; i < row->child_count(); ++i)
        if (auto* b = dynamic_cast<Button*>(row->child(i)); b && b->text() == "Continue Saved Run") extra = b;
      ASSERT_NE(extra, nullptr);
      extra->press();
      // Checked before another frame runs, while the dialog pointer can still be read. Continuing
      // must raise its own signal and not start a new run as well.
      EXPECT_EQ(s.continues, 1);
      EXPECT_TRUE(dialog->closed());
      EXPECT_TRUE(s.starts.empty());
    } else {
      dialog->yes_button()->press();
      ASSERT_EQ(s.starts.size(), 1u);
      EXPECT_EQ(s.starts[0].second, 1);
      EXPECT_EQ(s.profile->data["last_level"], 1);
    }
  }
}

TEST(RunSetup, DebugRunsStartAtOnceOverASavedRun) {
  SetupWorld s({.developer = true});
  s.settings->set_dbg("enabled", SettingValue(true));
  // The setting may be refused, and then the shortcut cannot be tested, so the test is skipped
  // instead of failed.
  if (!s.settings->debug_on()) GTEST_SKIP() << "debug cannot be switched on in this build";
  s.save_a_run(4);
  s.open();
  s.to_level_step();
  s.screen->begin_button()->press();
  // In debug a saved run does not hold Begin back: no dialog appears and the start comes from the
  // same press.
  EXPECT_EQ(s.screen->confirmation(), nullptr);
  EXPECT_EQ(s.starts.size(), 1u);
}

TEST(RunSetup, CancelStepsBackThenCloses) {
  SetupWorld s;
  s.set_profile(2, "gaze_bolt", 0);
  s.open();
  s.to_level_step();
  ASSERT_TRUE(s.screen->in_level_step());
  s.ui_sounds.clear();
  // The first cancel goes back to the weapon step with one click sound and no closed signal; the
  // second one closes the screen.
  s.cancel();
  EXPECT_FALSE(s.screen->in_level_step());
  EXPECT_EQ(s.ui_sounds, (std::vector<std::string>{"ui_click"}));
  EXPECT_EQ(s.focused(), s.screen->cards()[0].get()) << "back on the chosen weapon";
  EXPECT_EQ(s.closes, 0);
  s.cancel();
  EXPECT_EQ(s.closes, 1);
  // Asks the layer and not the screen, since the frame inside cancel has already taken the screen
  // out of the tree.
  EXPECT_EQ(s.layer->root()->child_count(), 0u) << "the screen removed itself";
}

TEST(RunSetup, CancelWithAConfirmationOpenClosesOnlyTheConfirmation) {
  SetupWorld s;
  s.set_profile(0, "gaze_bolt", 0);
  s.save_a_run(3);
  s.open();
  s.to_level_step();
  s.screen->begin_button()->press();
  s.frame();
  // The dialog takes the key and the screen below must not react to it too; otherwise the same
  // press would also leave the level step.
  s.cancel();
  EXPECT_TRUE(s.screen->in_level_step());
  EXPECT_EQ(s.screen->confirmation(), nullptr);
}

TEST(RunSetup, BackButtonsStepBackAndClose) {
  SetupWorld s;
  s.open();
  s.to_level_step();
  s.screen->back_button()->press();
  s.frame();
  EXPECT_FALSE(s.screen->in_level_step());
  s.screen->back_button()->press();
  EXPECT_EQ(s.closes, 1);
  // No frame has run since the press, so the closed screen is still there to be asked.
  EXPECT_TRUE(s.screen->is_closed());
}

namespace {

TEST(RunSetup, EndlessIsOfferedOnlyForAWonLevelAndRemembered) {
  SetupWorld s;
  s.set_profile(2, "gaze_bolt", 0);
  // Level 1 has a win while 0 and 2 have none, so moving between them shows and hides the switch.
  s.profile->data["records"]["levels"]["1"] = Json{{"runs", 3}, {"wins", 1}, {"best_wave", 20}};
  s.open();
  EXPECT_FALSE(s.screen->endless) << "off by default";
  s.to_level_step();
  Switch* sw = s.screen->endless_switch();
  ASSERT_NE(sw, nullptr);
  EXPECT_FALSE(sw->visible) << "level 0 has not been won";
  s.level_button(1)->grab_focus();
  s.frame();
  EXPECT_TRUE(sw->visible);
  EXPECT_FALSE(sw->is_pressed());
  sw->press();
  EXPECT_TRUE(s.screen->endless);
  // endless holds the position of the switch, while endless_chosen also asks whether the selected
  // level allows it. On level 2 below, endless_chosen turns false.
  EXPECT_TRUE(s.screen->endless_chosen());
  // Moving to a level not won hides it, and the run would not be endless.
  s.level_button(2)->grab_focus();
  s.frame();
  EXPECT_FALSE(sw->visible);
  EXPECT_FALSE(s.screen->endless_chosen());
  // The switch is not pressed again after the visit to level 2, yet last_endless is saved as true:
  // hiding the switch did not turn it off.
  s.level_button(1)->grab_focus();
  s.screen->begin();
  ASSERT_EQ(s.starts.size(), 1u);
  EXPECT_EQ(s.profile->data["last_endless"], true);
  EXPECT_EQ(s.profile->data["last_level"], 1);

  // The next visit finds the switch as it was left.
  SetupWorld again;
  again.set_profile(2, "gaze_bolt", 1);
  again.profile->data["records"]["levels"]["1"] = Json{{"runs", 3}, {"wins", 1}, {"best_wave", 20}};
  again.profile->data["last_endless"] = true;
  again.open();
  again.to_level_step();
  EXPECT_TRUE(again.screen->endless_chosen());
  ASSERT_NE(again.screen->endless_switch(), nullptr);
  EXPECT_TRUE(again.screen->endless_switch()->is_pressed());
  EXPECT_TRUE(again.screen->endless_switch()->visible);
}

TEST(RunSetup, LevelInfoShowsTheBestEndlessWave) {
  SetupWorld s;
  s.set_profile(1, "gaze_bolt", 0);
  s.profile->data["records"]["levels"]["0"] = Json{{"runs", 2}, {"wins", 1}, {"best_wave", 20}, {"best_endless_wave", 31}};
  s.open();
  s.to_level_step();
  auto texts = s.info_texts();
  // Searches all the lines, so the check holds wherever in the pane the endless record stands.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Best endless wave 31"), texts.end());
}

}  // namespace
