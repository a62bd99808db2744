/*
 * Runs the pause menu inside a whole game screen and reads its texts, buttons, focus and layout. A
 * ScreenRun supplies the run, the settings and the tree; open() pauses the run and returns the
 * menu that the HUD then holds. The tests bring the run into a wave or a shop first, because
 * titles and messages depend on it, and then press buttons or keys. Nodes that open or close do so
 * with the next frame, so the frames between a press and a check are part of the sequence. Pausing
 * itself ends at once, which some checks use by reading it before the frame.
 */
#include <gtest/gtest.h>

#include "game/run/run_state.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/pause_menu.h"
#include "game/ui/scaled_layer.h"
#include "screen_fixture.h"
#include "temp_dir.h"

using namespace umbra;
using umbra::testing::find;
using umbra::testing::has_text;
using umbra::testing::ScreenRun;

namespace {

// Pauses through the run, as the game does, and needs one frame before the HUD's menu is read. The
// returned pointer doesn't own the menu and must not be used once the menu has closed;
// hud_ui->pause_menu turns null then.
PauseMenu* open(ScreenRun& r) {
  r.m->run().open_pause();
  r.frame();
  return r.m->hud_ui->pause_menu.get();
}

TEST(PauseMenu, WaveAndShopTitles) {
  ScreenRun r;
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  ASSERT_NE(pm, nullptr);
  EXPECT_TRUE(r.tree.paused());
  EXPECT_TRUE(has_text(pm, "Paused"));
  EXPECT_EQ(pm->resume_btn->text(), "Resume");
  EXPECT_TRUE(pm->resume_btn->has_focus());
  pm->resume_btn->press();
  // The tree runs again as soon as Resume is pressed, while the menu's removal is checked after
  // the next frame.
  EXPECT_FALSE(r.tree.paused());
  EXPECT_FALSE(r.m->run().pause_open());
  r.frame();
  EXPECT_EQ(r.m->hud_ui->pause_menu.get(), nullptr);

  ScreenRun s;
  s.shop_after(2, 10);
  pm = open(s);
  EXPECT_TRUE(has_text(pm, "Menu"));
  EXPECT_EQ(pm->resume_btn->text(), "Back to Shop");
}

// The message is worked out at each call from the run's state and the profile in the context. One
// open menu can therefore give all three texts: no saved run, a saved run during a wave, and a
// shop.
TEST(PauseMenu, QuitMessageByWhereTheRunStands) {
  ScreenRun r;
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  EXPECT_EQ(pm->quit_message(), "Quit to the main menu?\nThis run hasn't reached a shop yet, so it will be lost.");
  // A profile on disk, where saved runs live.
  umbra::testing::TempDir dir;
  Profile disk(ProfileDesc{.data_dir = dir.data_str()});
  r.ctx.profile = &disk;
  disk.save_run(run_state_to_json(r.m->run().run_state_record()));
  ASSERT_TRUE(disk.has_saved_run());
  EXPECT_EQ(pm->quit_message(),
            "Quit to the main menu?\nThis wave's progress is lost, but you can Continue from the last shop.");
  // Sets the state alone, without ending the wave or building a shop, which is enough for the
  // message.
  r.m->run().set_state(RunState::SHOP);
  EXPECT_EQ(pm->quit_message(),
            "Quit to the main menu?\nThis shop is saved; choose Continue on the main menu to pick up from here.");
  // The disk profile is a local declared after r and is destroyed first, so the context must point
  // back to the fixture's own profile before r is torn down.
  r.ctx.profile = &r.profile;
}

TEST(PauseMenu, ButtonsWrapAsAColumnOfFour) {
  ScreenRun r;
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  EXPECT_EQ(pm->resume_btn->focus_neighbor(Side::Bottom), pm->options_btn);
  // Down from the last button leads to the first and up from the first to the last, so a pad or
  // keyboard never gets stuck at an end.
  EXPECT_EQ(pm->quit_btn->focus_neighbor(Side::Bottom), pm->resume_btn);
  EXPECT_EQ(pm->resume_btn->focus_neighbor(Side::Top), pm->quit_btn);
  EXPECT_EQ(find<Button>(pm, "Skip"), nullptr);  // no soundtrack, no music block
  EXPECT_FALSE(has_text(pm, "Music"));
  pm->options_btn->press();  // present and focusable; opens nothing yet
  EXPECT_TRUE(r.m->run().pause_open());
}

TEST(PauseMenu, SummaryCountsItemsAndChipsByFirstPurchase) {
  ScreenRun r;
  r.m->run().set_level(2);
  // Starting the wave moves the count on by one, so 3 here is shown as "Wave 4 / 20".
  r.m->run().set_wave(3);
  r.m->run().start_wave();
  // 3725 seconds are 62 minutes and 5 seconds. Minutes run past 60 without turning into hours,
  // which gives "62:05".
  r.m->run().totals().time = 3725.0f;
  r.m->run().totals().kills = 51;
  // This comes on top of the weapon the player starts with, hence two of six tentacles.
  r.m->run().give_weapon("barbed_lash");
  // The same item is applied first and third with another in between. The heading counts three
  // items, but there are two chips, and the repeated one keeps its first place and gets "x2".
  r.m->player->apply_item("thick_eyelid:3");
  r.m->player->apply_item("second_iris");
  r.m->player->apply_item("thick_eyelid:3");
  PauseMenu* pm = open(r);
  Control* s = pm->summary;
  EXPECT_TRUE(has_text(s, "Level 2  \xC2\xB7  Wave 4 / 20"));
  EXPECT_TRUE(has_text(s, "62:05"));
  EXPECT_TRUE(has_text(s, "51"));
  EXPECT_TRUE(has_text(s, "Tentacles (2/6)"));
  EXPECT_TRUE(has_text(s, data::weapon("barbed_lash")->name));
  EXPECT_TRUE(has_text(s, "Items (3)"));
  std::vector<std::string> chips = umbra::testing::texts(find<Control>(s, "ItemChips"));
  EXPECT_EQ(chips, (std::vector<std::string>{"Greater Thick Eyelid x2", "Second Iris"}));
  EXPECT_FALSE(has_text(s, "None yet."));
  EXPECT_TRUE(has_text(s, "Max HP"));
  EXPECT_TRUE(has_text(s, "100%"));
}

TEST(PauseMenu, NoItemsYet) {
  ScreenRun r;
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  EXPECT_TRUE(has_text(pm->summary, "Items (0)"));
  EXPECT_TRUE(has_text(pm->summary, "None yet."));
}

TEST(PauseMenu, CancelClosesOnlyTheConfirmationPauseClosesEverything) {
  ScreenRun r;
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  pm->quit_btn->press();
  r.frame();
  ConfirmDialog* d = find<ConfirmDialog>(pm);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(has_text(d, pm->quit_message()));
  // Escape goes to the topmost layer: it closes the dialog, leaves the run paused and returns
  // focus to the button that opened the dialog.
  r.press_key(KEY_ESCAPE);
  r.frame();
  EXPECT_TRUE(r.m->run().pause_open());
  EXPECT_EQ(find<ConfirmDialog>(pm), nullptr);
  EXPECT_TRUE(pm->quit_btn->has_focus());

  pm->restart_btn->press();
  r.frame();
  ASSERT_NE(find<ConfirmDialog>(pm), nullptr);
  // The pause key isn't held back by the dialog. It closes the dialog and the menu together and
  // lets the tree run again.
  r.press_key(KEY_P);
  EXPECT_FALSE(r.m->run().pause_open());
  EXPECT_FALSE(r.tree.paused());
}

TEST(PauseMenu, ConfirmedRestartAsksForAFreshScreen) {
  ScreenRun r;
  int rebuilt = 0;
  // Stands in for building a new game screen, so the restart can be counted while this one stays
  // alive for the checks.
  r.ctx.show_game = [&] { ++rebuilt; };
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  pm->restart_btn->press();
  r.frame();
  ConfirmDialog* d = find<ConfirmDialog>(pm);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->yes_button()->text(), "Restart");
  d->yes_button()->press();
  EXPECT_EQ(rebuilt, 1);
  EXPECT_FALSE(r.tree.paused());
}

TEST(PauseMenu, ClosingInTheShopGivesFocusBack) {
  ScreenRun r;
  r.shop_after(3, 200);
  Hud& h = r.hud();
  ASSERT_GE(h.card_buttons.size(), 2u);
  // Uses the second card, because a menu that simply focused the first card on closing would then
  // fail.
  h.card_buttons[1]->grab_focus();
  PauseMenu* pm = open(r);
  EXPECT_TRUE(pm->resume_btn->has_focus());
  r.press_key(KEY_ESCAPE);
  r.frame();
  EXPECT_FALSE(r.m->run().pause_open());
  EXPECT_TRUE(h.card_buttons[1]->has_focus());
}

TEST(PauseMenu, ControlsLineFollowsTheDevice) {
  ScreenRun r;
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  EXPECT_EQ(pm->controls_text(), "Move: " + r.settings.move_prompt() + "   \xC2\xB7   Recall: " +
                                     r.settings.prompt_all("recall") + "   \xC2\xB7   Forget: " +
                                     r.settings.prompt_all("forget") + "   \xC2\xB7   Pause: " +
                                     r.settings.prompt_all("pause"));
  EXPECT_TRUE(has_text(pm, pm->controls_text()));
  // The open menu follows a switch to the pad.
  r.touch_pad();
  // The shown label is compared with a text made after the switch, so a label still holding the
  // keyboard prompts would not match.
  EXPECT_TRUE(has_text(pm, pm->controls_text()));
  EXPECT_NE(pm->controls_text().find(r.settings.prompt_all("pause")), std::string::npos);
  ScreenRun phone(false, /*mobile=*/true);
  phone.m->run().start_wave();
  pm = open(phone);
  EXPECT_EQ(pm->controls_text(), "Drag to move  \xC2\xB7  Tap Recall / Forget  \xC2\xB7  Tap the eye (top-right) to pause");
}

TEST(PauseMenu, TurningThePhoneWhilePausedLaysTheMenuOutAgain) {
  ScreenRun r;
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  // The node keeps the name "Content" in both layouts and only its type differs, so the search by
  // type tells which layout is in use.
  ASSERT_NE(find<HBoxContainer>(pm, "Content"), nullptr);  // side by side in landscape
  pm->quit_btn->press();
  r.frame();
  ASSERT_NE(find<ConfirmDialog>(pm), nullptr);

  // The new size and the portrait flag are set before the signal goes out, because the menu lays
  // itself out again in answer to it.
  r.tree.set_view_size({720, 1280});
  r.m->force_portrait = true;
  r.settings.orientation_changed.emit(true);
  r.frame();
  r.frame();
  // Stacked now, and inside the tall screen.
  EXPECT_EQ(find<HBoxContainer>(pm, "Content"), nullptr);
  ASSERT_NE(find<VBoxContainer>(pm, "Content"), nullptr);
  auto* panel = find<PanelContainer>(pm, "Panel");
  ASSERT_NE(panel, nullptr);
  Rect2 box = panel->screen_rect();
  EXPECT_GE(box.position.x, 0.0f);
  EXPECT_LE(box.end().x, 720.0f);
  // The open confirmation stays open, above the new panel, and keeps the keys.
  ConfirmDialog* d = find<ConfirmDialog>(pm);
  ASSERT_NE(d, nullptr);
  // Later children lie above earlier ones, so the dialog has to be last again after the panel has
  // been rebuilt.
  EXPECT_EQ(pm->child(pm->child_count() - 1), d);
  EXPECT_TRUE(d->no_button()->has_focus());
  r.press_key(KEY_ESCAPE);
  r.frame();
  EXPECT_TRUE(r.m->run().pause_open());
  // Without a confirmation the new Resume takes the focus.
  r.settings.orientation_changed.emit(true);
  r.frame();
  // Read again through pm, since the new layout has its own buttons and a pointer kept from before
  // the turn would be stale.
  EXPECT_TRUE(pm->resume_btn->has_focus());
  EXPECT_TRUE(pm->resume_btn->is_visible_in_tree());
}

TEST(PauseMenu, LargerInterfaceSizeWhileOpenKeepsThePanelOnScreen) {
  ScreenRun r;
  r.m->run().start_wave();
  PauseMenu* pm = open(r);
  auto* panel = find<PanelContainer>(pm, "Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->size().x, 1060.0f);
  r.settings.set_value(settings::UI_SCALE, SettingValue(150));
  r.frame();
  r.frame();
  // The layer's space is now 1280 / 1.5 wide; the panel fits inside its margins.
  Vec2 space = static_cast<Control*>(pm->parent())->size();
  EXPECT_NEAR(space.x, 1280.0f / 1.5f, 0.5f);
  // On screen (window pixels, 1.5 times the layer's units).
  Rect2 box = panel->screen_rect();
  EXPECT_GE(box.position.x, 0.0f);
  EXPECT_LE(box.end().x, 1280.0f);
  EXPECT_LE(box.end().y, 720.0f);
  // Sizes here are in the layer's units: 1280 / 1.5 is about 853, less 40 gives a panel of about
  // 813, or 1220 pixels on screen. The old width of 1060 would not have fitted.
  EXPECT_NEAR(panel->size().x, space.x - 40, 0.5f);
}

}  // namespace

namespace {

TEST(PauseMenu, OptionsOpenOverTheMenuAndGiveFocusBackWhenClosed) {
  umbra::testing::ScreenRun r(/*autostart=*/true);
  r.m->run().start_wave();
  r.frame();
  r.m->run().open_pause();
  r.frame();
  ASSERT_TRUE(r.m->hud_ui->pause_menu.get());
  PauseMenu& menu = *r.m->hud_ui->pause_menu.get();
  menu.options_btn->pressed.emit();
  r.frame();
  EXPECT_TRUE(menu.options_open());
  // While the options are open the pause key belongs to them: the menu stays.
  umbra::InputEvent cancel;
  cancel.type = umbra::InputType::Key;
  cancel.pressed = true;
  cancel.key = umbra::KEY_ESCAPE;
  // Sent through the tree like real input, so the order in which the options and the menu get the
  // key is tested too.
  r.tree.dispatch_input(cancel);
  r.frame();
  // Checked before menu is used again, since that reference would dangle if Escape had closed the
  // pause menu as well.
  EXPECT_TRUE(r.m->hud_ui->pause_menu.get());
  EXPECT_FALSE(menu.options_open());
  EXPECT_TRUE(menu.options_btn->has_focus());
}

}  // namespace
