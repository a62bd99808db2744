// The screens' music requests: the game screen's contexts through a run and
// its ducking while paused, the title screen's "menu", the pause menu's music
// line with Skip.
#include <gtest/gtest.h>

#include "game/menu/main_menu.h"
#include "game/ui/pause_menu.h"
#include "menu_fixture.h"
#include "music_fixture.h"
#include "screen_fixture.h"

using namespace umbra;
using umbra::testing::find;
using umbra::testing::ScreenRun;
using umbra::testing::SongShelf;

namespace {

// The tag in brackets ties a song to a context or a boss, before or after the title, and the rest
// is the name it plays under: "[Blackout] Dark.wav" is "Dark". One song for each context makes the
// expected one certain.
const std::vector<std::string> RUN_SONGS = {"Fight [Wave].wav", "Store [Shop].wav", "Win [Victory].wav",
                                            "Lose [Defeat].wav", "[Blackout] Dark.wav", "Calm [Menu].wav"};

// A real run (autostart on) with the music service in its context.
struct MusicRun {
  // Declared before the screen run because the context keeps a plain pointer to the shelf's music.
  // The run is destroyed first, while that pointer still holds.
  SongShelf shelf{RUN_SONGS};
  ScreenRun r{true, false, false};
  MusicRun() {
    r.settings.set_value(settings::SHOW_TIPS, SettingValue(false));
    // Has to be set before begin, since the run starts its first wave there and asks for that
    // wave's music.
    r.ctx.music = shelf.music.get();
    r.begin(true);
    r.frame();
    shelf.frame();
  }
  Music& music() { return *shelf.music; }
};

// Drives one run through wave, shop, boss and defeat. After each change the shelf gets a frame,
// and then both the requested context and the song really playing are checked.
TEST(RunMusic, EachTransitionAsksForItsContext) {
  MusicRun run;
  GameScreen& m = *run.r.m;
  ASSERT_EQ(m.run().wave(), 1);
  EXPECT_EQ(run.music().playback().context(), "wave");
  EXPECT_EQ(run.shelf.playing(), "Fight");

  m.run().end_wave();
  run.shelf.frame();
  EXPECT_EQ(run.music().playback().context(), "shop");
  EXPECT_EQ(run.shelf.playing(), "Store");

  // The boss has its own context and also passes its kind, which picks the song tagged for it.
  m.run().set_wave(9);
  m.run().start_wave();
  run.shelf.frame();
  ASSERT_EQ(m.run().bosses().kind, "the_blackout");
  EXPECT_EQ(run.music().playback().context(), "boss");
  EXPECT_EQ(run.music().playback().boss(), "the_blackout");
  EXPECT_EQ(run.shelf.playing(), "Dark");

  m.player->die();
  run.shelf.frame();
  EXPECT_EQ(run.music().playback().context(), "defeat");
  EXPECT_EQ(run.shelf.playing(), "Lose");
}

TEST(RunMusic, TheLastWaveEndsInVictory) {
  MusicRun run;
  GameScreen& m = *run.r.m;
  // Ending the final wave wins the run instead of opening the shop, so "victory" is asked for and
  // not "shop".
  m.run().set_wave(FINAL_WAVE);
  m.run().end_wave();
  run.shelf.frame();
  EXPECT_EQ(m.run().state(), RunState::WON);
  EXPECT_EQ(run.music().playback().context(), "victory");
  EXPECT_EQ(run.shelf.playing(), "Win");
}

TEST(RunMusic, ThePauseMenuDucksTheMusic) {
  MusicRun run;
  GameScreen& m = *run.r.m;
  ASSERT_NE(run.music().playback().current(), nullptr);
  // The level is 0 dB unducked and MUSIC_DUCK_DB under the pause menu. No frame runs between the
  // calls and the checks, so the change has to be immediate.
  EXPECT_FLOAT_EQ(run.shelf.front_level(), 0.0f);
  m.run().open_pause();
  EXPECT_FLOAT_EQ(run.shelf.front_level(), MUSIC_DUCK_DB);
  m.run().close_pause();
  EXPECT_FLOAT_EQ(run.shelf.front_level(), 0.0f);
  m.run().open_pause();
  // Quitting leaves the pause without a call to close_pause here, and must lift the ducking too,
  // or the music would stay quiet after the run.
  m.run().quit_to_menu();
  EXPECT_FLOAT_EQ(run.shelf.front_level(), 0.0f);
}

// The music service is in the context, but without autostart neither the wave nor the shop makes a
// request.
TEST(RunMusic, ADrivenScreenAsksForNothing) {
  SongShelf shelf{RUN_SONGS};
  ScreenRun r{false, false, false};
  r.ctx.music = shelf.music.get();
  r.begin(false);
  r.m->run().start_wave();
  r.m->run().end_wave();
  shelf.frame();
  EXPECT_EQ(shelf.music->playback().context(), "");
  EXPECT_EQ(shelf.music->playback().current(), nullptr);
}

TEST(RunMusic, TheTitleScreenAsksForMenuMusic) {
  SongShelf shelf{RUN_SONGS};
  umbra::testing::MenuWorld w;
  w.ctx.music = shelf.music.get();
  w.tree.root()->add<MainMenu>(w.ctx);
  w.frame();
  shelf.frame();
  EXPECT_EQ(shelf.music->playback().context(), "menu");
  EXPECT_EQ(shelf.playing(), "Calm");
}

// A wave is started first because there is nothing to pause without one. The frame lets the screen
// catch up before the menu is read from the HUD; a caller should check the result for null.
PauseMenu* open_menu(ScreenRun& r) {
  r.m->run().start_wave();
  r.m->run().open_pause();
  r.frame();
  return r.m->hud_ui->pause_menu.get();
}

TEST(RunMusic, ThePauseMenuShowsTheSongAndSkips) {
  SongShelf shelf{{"Alpha [Wave].wav", "Beta [Wave].wav"}};
  ScreenRun r{false, false, false};
  r.ctx.music = shelf.music.get();
  r.begin(false);
  // Asked for by hand, because a driven screen requests no music. Two songs fit the context, so
  // the test reads which one came first instead of expecting a name.
  shelf.music->playback().play_context("wave");
  shelf.frame();
  std::string first = shelf.playing();
  PauseMenu* pm = open_menu(r);
  ASSERT_NE(pm, nullptr);
  ASSERT_NE(pm->skip_btn, nullptr);
  ASSERT_NE(pm->now_playing, nullptr);
  EXPECT_EQ(pm->now_playing->text(), first + "  0:05");
  EXPECT_FALSE(pm->skip_btn->disabled());
  // Skip joins the focus column after Quit and wraps back to Resume.
  EXPECT_EQ(pm->quit_btn->focus_neighbor(Side::Bottom), pm->skip_btn);
  EXPECT_EQ(pm->skip_btn->focus_neighbor(Side::Bottom), pm->resume_btn);

  // With two songs in the context, a skip must land on the other one. The menu's text follows
  // without another frame of the screen.
  pm->skip_btn->press();
  shelf.frame();
  EXPECT_NE(shelf.playing(), first);
  EXPECT_EQ(pm->now_playing->text(), shelf.playing() + "  0:05");
}

TEST(RunMusic, OneSongShowsSkipDisabledAndOutOfTheColumn) {
  SongShelf shelf{{"Alone [Wave].wav"}};
  ScreenRun r{false, false, false};
  r.ctx.music = shelf.music.get();
  r.begin(false);
  PauseMenu* pm = open_menu(r);
  ASSERT_NE(pm->skip_btn, nullptr);
  // A single song leaves nothing to skip to, so Skip is disabled and the focus link from Quit goes
  // straight to Resume, passing over a button that could not be pressed.
  EXPECT_TRUE(pm->skip_btn->disabled());
  EXPECT_EQ(pm->now_playing->text(), "Nothing playing");
  EXPECT_EQ(pm->quit_btn->focus_neighbor(Side::Bottom), pm->resume_btn);
}

TEST(RunMusic, SkipWaitsForASongToPlay) {
  // A menu opened before any song began: Skip would have nothing to move on from.
  SongShelf shelf{{"Alpha [Wave].wav", "Beta [Wave].wav"}};
  ScreenRun r{false, false, false};
  r.ctx.music = shelf.music.get();
  r.begin(false);
  PauseMenu* pm = open_menu(r);
  ASSERT_NE(pm->skip_btn, nullptr);
  EXPECT_EQ(pm->now_playing->text(), "Nothing playing");
  EXPECT_TRUE(pm->skip_btn->disabled());
  EXPECT_EQ(pm->quit_btn->focus_neighbor(Side::Bottom), pm->resume_btn);

  // The menu is already open when the song begins. The shelf's frame starts it and the screen's
  // frame then lets the menu enable Skip and rebuild its focus links in both directions.
  shelf.playback().play_context("wave");
  shelf.frame();
  r.frame();
  EXPECT_EQ(pm->now_playing->text(), shelf.playing() + "  0:05");
  EXPECT_FALSE(pm->skip_btn->disabled());
  EXPECT_EQ(pm->quit_btn->focus_neighbor(Side::Bottom), pm->skip_btn);
  EXPECT_EQ(pm->skip_btn->focus_neighbor(Side::Bottom), pm->resume_btn);
  EXPECT_EQ(pm->resume_btn->focus_neighbor(Side::Top), pm->skip_btn);
  // The line reads level with the button beside it.
  ui_flush_layout(pm);
  // The two heights differ, so the vertical centres are compared, to within one unit, and not the
  // top edges.
  Rect2 line = pm->now_playing->screen_rect(), skip = pm->skip_btn->screen_rect();
  EXPECT_LT(line.size.y, skip.size.y);
  EXPECT_NEAR(line.position.y + line.size.y * 0.5f, skip.position.y + skip.size.y * 0.5f, 1.0f);
}

}  // namespace
