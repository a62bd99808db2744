/*
 * Checks what the end screen shows after a death, a victory and an endless run, and where its
 * buttons lead. Each test sets up the run's numbers, brings the run to its end through the game's
 * own calls, then searches the overlay for the expected text. The totals must be in place before
 * the run ends, because the overlay is built at that moment.
 */
#include <gtest/gtest.h>

#include "game/ui/end_screen.h"
#include "game/ui/pause_button.h"
#include "screen_fixture.h"

using namespace umbra;
using umbra::testing::has_text;
using umbra::testing::ScreenRun;

namespace {

TEST(EndScreen, ClockTextTruncatesToWholeSecondsAndNeverCapsMinutes) {
  struct Case { float s; const char* text; };
  // 754.9 s is 12 * 60 + 34.9, shown as 12:34 without rounding up. 3725 s stays 62:05, as there is
  // no hours field.
  for (const Case& c : {Case{754.9f, "12:34"}, Case{3725.0f, "62:05"}, Case{59.99f, "0:59"}, Case{0, "0:00"}})
    EXPECT_EQ(clock_text(c.s), c.text) << c.s;
}

TEST(EndScreen, DeathShowsTheDefeatAndHidesHudAndPauseButton) {
  ScreenRun r;
  // start_wave() moves on by one, so setting 6 plays wave 7, the number expected below.
  r.m->run().set_wave(6);
  r.m->run().start_wave();
  r.m->run().totals().kills = 88;
  r.m->run().totals().memories = 140;
  r.m->run().totals().time = 754.9f;
  // The player has to be made vulnerable first, or the hit would not end the run.
  r.m->player->debug_invincible = false;
  r.m->player->take_damage(1000.0f, "test");
  ASSERT_EQ(r.m->run().state(), RunState::DEAD);
  Hud& h = r.hud();
  ASSERT_NE(h.overlay, nullptr);
  EXPECT_FALSE(h.hud->visible);
  EXPECT_FALSE(h.pause_btn->visible);
  EXPECT_TRUE(has_text(h.overlay, "You Have Been Forgotten"));
  EXPECT_TRUE(has_text(h.overlay, "Level 0  \xC2\xB7  Reached wave 7"));
  EXPECT_TRUE(has_text(h.overlay, "88 thoughts defeated  \xC2\xB7  140 memories gathered  \xC2\xB7  12:34"));
  EXPECT_FALSE(has_text(h.overlay, "Level 1 Unlocked"));
  // The focus is checked only after a frame has run.
  r.frame();
  ASSERT_NE(h.try_again_btn, nullptr);
  EXPECT_TRUE(h.try_again_btn->has_focus());
  EXPECT_EQ(h.try_again_btn->focus_neighbor(Side::Right), h.main_menu_btn);
  // Right from the last button wraps round to the first, so a pad or keyboard never gets stuck at
  // an edge.
  EXPECT_EQ(h.main_menu_btn->focus_neighbor(Side::Right), h.try_again_btn);
}

TEST(EndScreen, VictoryWithUnlocks) {
  ScreenRun r;
  r.m->run().set_level(3);
  // Set before the run ends; the names are later listed in this order, joined by a comma.
  r.m->run().shop().unlocks = {"barbed_lash", "ichor_spit"};
  Hud& h = r.hud();
  // The next wave is 20, the final one, so ending it wins the run.
  r.m->run().set_wave(19);
  r.m->run().start_wave();
  r.m->run().end_wave();
  ASSERT_EQ(r.m->run().state(), RunState::WON);
  EXPECT_TRUE(has_text(h.overlay, "Every Memory Recovered"));
  EXPECT_TRUE(has_text(h.overlay, "Level 3  \xC2\xB7  Victory"));
  EXPECT_FALSE(has_text(h.overlay, "Level 4 Unlocked"));  // driven runs file nothing
  // Shown again by hand with the unlock reported, to reach the text for the next level: 3 + 1 = 4.
  h.show_end(true, true);
  EXPECT_TRUE(has_text(h.overlay, "Level 4 Unlocked"));
  EXPECT_TRUE(has_text(h.overlay,
                       "New starting weapons: " + std::string(data::weapon("barbed_lash")->name) + ", " +
                           std::string(data::weapon("ichor_spit")->name)));
}

TEST(EndScreen, TryAgainAsksForAFreshScreen) {
  ScreenRun r;
  int rebuilt = 0, title = 0;
  // Counters stand in for the real screen changes, so each press can be checked without leaving
  // this screen.
  r.ctx.show_game = [&] { ++rebuilt; };
  r.ctx.show_title = [&] { ++title; };
  r.m->run().start_wave();
  r.m->player->debug_invincible = false;
  r.m->player->take_damage(1000.0f, "test");
  r.hud().try_again_btn->press();
  EXPECT_EQ(rebuilt, 1);
  r.hud().main_menu_btn->press();
  EXPECT_EQ(title, 1);
}

}  // namespace

namespace {

TEST(EndScreen, AnEndlessRunSaysHowFarItWent) {
  ScreenRun r;
  r.m->run().set_level(2);
  r.m->run().set_endless(true);
  // Wave 23 lies past the final wave, so the label drops its goal and the overlay says "Endless",
  // though the title is that of an ordinary defeat.
  r.m->run().set_wave(22);
  r.m->run().start_wave();
  Hud& h = r.hud();
  h.update_hud();
  EXPECT_EQ(h.wave_label->text(), "Wave 23   \xC2\xB7   Level 2") << "no goal past the victory";
  r.m->player->debug_invincible = false;
  r.m->player->take_damage(1e6f, "test");
  ASSERT_EQ(r.m->run().state(), RunState::DEAD);
  EXPECT_TRUE(has_text(h.overlay, "You Have Been Forgotten"));
  EXPECT_TRUE(has_text(h.overlay, "Level 2  \xC2\xB7  Endless  \xC2\xB7  Wave 23 reached"));
}

}  // namespace
