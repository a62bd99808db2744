/*
 * Drives a whole game screen to check the how-to-play popup: how it appears, what it shows, and
 * how it shares the paused state with the pause menu. With autostart on, the fixture raises the
 * popup and pauses the tree, so the tests begin from a frozen wave. Closing it unpauses the tree
 * at once, but the owning pointer turns null only after a further frame, which is why a frame
 * comes before those checks. The phone texts need no screen, just settings.
 */
#include <gtest/gtest.h>

#include "game/ui/how_to_popup.h"
#include "game/ui/pause_menu.h"
#include "screen_fixture.h"

using namespace umbra;
using umbra::testing::has_text;
using umbra::testing::ScreenRun;

namespace {

TEST(HowToPopup, ShownAtTheStartOfARealRunOverThePausedGame) {
  ScreenRun r(/*autostart=*/true);
  HowToPopup* p = r.m->hud_ui->how_to.get();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(r.tree.paused());
  r.frame();
  EXPECT_TRUE(p->got_it->has_focus());
  // The two controls name each other as bottom neighbour, so moving down cycles between them and
  // never leaves the popup.
  EXPECT_EQ(p->got_it->focus_neighbor(Side::Bottom), p->show_check);
  EXPECT_EQ(p->show_check->focus_neighbor(Side::Bottom), p->got_it);
  EXPECT_TRUE(has_text(p, "How to Play"));
  EXPECT_TRUE(has_text(p, r.settings.prompt_all("recall") + ": pull in every memory"));
  EXPECT_TRUE(has_text(p, r.settings.move_prompt()));
  float t = r.m->run().time_left();
  r.run(0.5f);
  EXPECT_FLOAT_EQ(r.m->run().time_left(), t);  // the wave waits
  p->got_it->press();
  EXPECT_FALSE(r.tree.paused());
  r.frame();
  EXPECT_EQ(r.m->hud_ui->how_to.get(), nullptr);
}

TEST(HowToPopup, PauseKeyClosesItWithoutOpeningThePauseMenu) {
  ScreenRun r(/*autostart=*/true);
  ASSERT_NE(r.m->hud_ui->how_to.get(), nullptr);
  r.frame();
  // Drops the sounds made so far, so the emptiness check below covers the key press alone.
  r.sounds.clear();
  r.press_key(KEY_P);
  EXPECT_FALSE(r.m->run().pause_open());
  EXPECT_FALSE(r.tree.paused());
  EXPECT_TRUE(r.sounds.empty());  // closes without a sound
  r.frame();
  EXPECT_EQ(r.m->hud_ui->how_to.get(), nullptr);
  // The next press is an ordinary pause.
  r.press_key(KEY_P);
  EXPECT_TRUE(r.m->run().pause_open());
}

// Losing focus over the popup opens the pause menu; Resume goes back to the
// popup with the wave still waiting behind it.
TEST(HowToPopup, ResumingAPauseOpenedOverItKeepsTheWaveWaiting) {
  ScreenRun r(/*autostart=*/true);
  ASSERT_NE(r.m->hud_ui->how_to.get(), nullptr);
  r.frame();
  r.settings.notify_focus(false);
  ASSERT_TRUE(r.m->run().pause_open());
  r.frame();
  r.m->hud_ui->pause_menu->resume_btn->press();
  r.frame();
  EXPECT_FALSE(r.m->run().pause_open());
  // With the menu gone the popup alone must hold the pause, so closing the menu may not simply
  // unpause the tree.
  EXPECT_TRUE(r.tree.paused());
  float t = r.m->run().time_left();
  r.run(0.5f);
  EXPECT_FLOAT_EQ(r.m->run().time_left(), t);
  ASSERT_NE(r.m->hud_ui->how_to.get(), nullptr);
  r.m->hud_ui->how_to->got_it->press();
  EXPECT_FALSE(r.tree.paused());
  r.run(0.5f);
  // The clock has to fall below the frozen value: an unpaused tree with a stuck timer would pass
  // the check above but not this one.
  EXPECT_LT(r.m->run().time_left(), t);
}

// Restart from that pause still hands the next screen a running tree.
TEST(HowToPopup, LeavingFromAPauseOverItLeavesTheTreeRunning) {
  ScreenRun r(/*autostart=*/true);
  r.frame();
  r.m->run().open_pause();
  r.m->run().restart_run();
  // The popup is still open here, so nothing has pressed its button; taking the screen out of the
  // tree has to release the pause.
  r.tree.root()->remove_child(r.m);  // the screen switch
  EXPECT_FALSE(r.tree.paused());
}

TEST(HowToPopup, UntickingKeepsItAwayFromLaterRuns) {
  ScreenRun r(/*autostart=*/true);
  HowToPopup* p = r.m->hud_ui->how_to.get();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->show_check->is_pressed());
  // The box starts ticked, so one press unticks it, and the setting changes right then, before the
  // popup closes.
  p->show_check->press();
  EXPECT_FALSE(r.settings.value(settings::SHOW_TIPS).as_bool(true));
  p->close();
  r.frame();
  // The old screen must be gone before a new one begins. The settings object outlives it and
  // carries the choice over.
  r.m->queue_free();
  r.frame();
  r.begin(/*autostart=*/true);
  EXPECT_EQ(r.m->hud_ui->how_to.get(), nullptr);
  EXPECT_FALSE(r.tree.paused());
}

TEST(HowToPopup, RowsFollowASwitchToThePad) {
  ScreenRun r(/*autostart=*/true);
  HowToPopup* p = r.m->hud_ui->how_to.get();
  ASSERT_NE(p, nullptr);
  r.frame();
  // Keeps the keyboard wording, so the switch can be seen both as new text present and as old text
  // gone.
  std::string keys = p->row_text("Pause");
  EXPECT_TRUE(has_text(p, keys));
  r.touch_pad();
  ASSERT_TRUE(r.settings.using_pad());
  std::string pad = p->row_text("Pause");
  EXPECT_NE(pad, keys);
  EXPECT_TRUE(has_text(p, pad));  // the open popup changed its text itself
  EXPECT_FALSE(has_text(p, keys));
}

TEST(HowToPopup, PhoneTexts) {
  Settings phone(SettingsDesc{.flags = PlatformFlags{.is_mobile = true}, .carry_over = false});
  HowToPopup p(&phone);
  EXPECT_EQ(p.row_text("Move"), "Drag on your side of the screen");
  EXPECT_EQ(p.row_text("Recall"), "Pink button: pull in every memory");
  EXPECT_EQ(p.row_text("Forget"), "Indigo button: enemies lose track of you");
  EXPECT_EQ(p.row_text("Pause"), "Eye button, top right");
  Settings desk(SettingsDesc{.carry_over = false});
  HowToPopup d(&desk);
  EXPECT_EQ(d.row_text("Forget"), desk.prompt_all("forget") + ": enemies lose track of you");
  EXPECT_EQ(d.row_text("Pause"), desk.prompt_all("pause"));
}

}  // namespace
