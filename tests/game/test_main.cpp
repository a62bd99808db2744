/*
 * Drives a GameScreen frame by frame and checks what the run, player, camera and services show
 * afterwards. Many tests use RunFixture, whose screen waits until the test calls start_wave;
 * LiveRun instead begins by itself from a pending record, with Settings and Profile behind it.
 * Tests jump to the interesting moment by setting wave, clock or health directly, then let the
 * tree process frames so that the screen reacts. Several run times end just short of or just past
 * a limit, so frame length matters. Results are read from the run's state, from its signals and,
 * for drawing, from a counting canvas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/data/data.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "platform/input.h"
#include "platform/input_map.h"
#include "dev_run.h"
#include "run_fixture.h"

using namespace umbra;
using umbra::testing::RunFixture;

namespace {

// A game screen that starts itself from real, in-memory Settings and Profile.
struct LiveRun {
  SceneTree tree;
  Rng general{5};
  Settings settings{SettingsDesc{.carry_over = false}};
  Profile profile;
  GameContext ctx;
  GameScreen* m = nullptr;

  explicit LiveRun(Json pending = Json::object(), unsigned long long seed = 7, std::string data_dir = "")
      : profile(ProfileDesc{.data_dir = std::move(data_dir)}) {
    // ctx points at this object's own members, so a LiveRun must stay where it was built.
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.rng = &general;
    ctx.headless = true;
    ctx.has_seed = true;
    ctx.seed = seed;
    profile.pending_run = std::move(pending);
  }
  // Kept apart from the constructor because the run begins here: settings, callbacks and a saved
  // run have to be in place before it.
  void start() { m = tree.root()->add<GameScreen>(ctx); }
  void run(float seconds, float step = 1.0f / 60.0f) {
    // Rounds to the nearest frame, so that a quotient like 29.9999 still gives 30 frames, and 10.2
    // seconds give 612.
    int frames = int(seconds / step + 0.5f);
    for (int i = 0; i < frames; ++i) tree.process(step);
  }
};

TEST(MainSetup, LayersInDrawingOrder) {
  RunFixture f;
  std::vector<std::string> names;
  // Children draw in the order they are listed, and the whole list is compared, so a new or moved
  // layer must be entered here too.
  for (auto& c : f.m->children()) names.push_back(c->name());
  const std::vector<std::string> expected = {"Hazards", "Pickups",  "Enemies",  "Projectiles",  "Player",
                                             "FX",      "Darkness", "Camera2D", "JoystickLayer"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(f.m->player->position, (Vec2{900, 600}));
  EXPECT_FALSE(f.m->player->active);
}

TEST(MainSetup, CameraLimitsSmoothingAndZoom) {
  RunFixture f;
  Camera2D* c = f.m->camera;
  // The limits lie 80 outside an area of 1800 by 1200, whose centre (900, 600) is where the player
  // starts.
  EXPECT_FLOAT_EQ(c->limit_left, -80.0f);
  EXPECT_FLOAT_EQ(c->limit_top, -80.0f);
  EXPECT_FLOAT_EQ(c->limit_right, 1880.0f);
  EXPECT_FLOAT_EQ(c->limit_bottom, 1280.0f);
  EXPECT_TRUE(c->smoothing_enabled);
  EXPECT_FLOAT_EQ(c->smoothing_speed, 8.0f);
  EXPECT_FLOAT_EQ(c->zoom.x, 1.35f);
  EXPECT_FLOAT_EQ(f.m->camera_zoom(), 1.35f);
  // The limits are 1360 apart vertically, so a view 1600 high needs a zoom of 1600 / 1360, about
  // 1.176, to show nothing beyond them.
  EXPECT_NEAR(GameScreen::portrait_zoom({720, 1280}), 1.0125f, 1e-4f);
  // A tall narrow view is bound by the arena's height instead.
  EXPECT_NEAR(GameScreen::portrait_zoom({400, 1600}), 1600.0f / 1360.0f, 1e-4f);
}

TEST(MainDriven, StartsNothing) {
  RunFixture f;
  f.run(2.0f);
  EXPECT_EQ(f.m->run().state(), RunState::NOT_STARTED);
  EXPECT_EQ(f.m->run().wave(), 0);
  EXPECT_EQ(f.m->run().level(), 0);
  ASSERT_EQ(f.m->player->weapons.size(), 1u);
  EXPECT_EQ(f.m->player->weapons[0].id, "gaze_bolt");
  EXPECT_EQ(f.thoughts(), 0);
  EXPECT_FLOAT_EQ(f.m->run().totals().time, 0.0f);
}

TEST(MainDriven, LeavesServicesAlone) {
  // The record is filled in on purpose: a screen with autostart off must leave it unread, where a
  // self-starting one would empty it.
  LiveRun r(Json{{"weapon", "tunnel_vision"}, {"level", 2}});
  r.m = r.tree.root()->add<GameScreen>(r.ctx, GameScreenOptions{.autostart = false});
  r.m->run().start_wave();
  EXPECT_FALSE(r.settings.in_wave);
  EXPECT_EQ(r.profile.pending_run, (Json{{"weapon", "tunnel_vision"}, {"level", 2}}));
  r.m->on_focus_lost();
  EXPECT_FALSE(r.m->run().pause_open());
  r.m->spawn_enemy("stray_thought", {100, 100})->take_hit(100.0f, {1, 0}, "gaze_bolt");
  EXPECT_FALSE(r.profile.is_discovered("enemies", "stray_thought"));
}

TEST(MainBegin, PendingRecordChoosesLevelAndWeapon) {
  struct Case {
    Json record;
    int level;
    const char* weapon;
  };
  // Levels are clamped to 0..5, and a wrong type or an unknown weapon falls back by itself: the
  // record with "not_a_weapon" still keeps its level 1. The value 4294967299 is 2^32 + 3, which a
  // wrapping 32-bit conversion would turn into level 3, so 5 shows that clamping comes first.
  const Case cases[] = {
      {Json::object(), 0, "gaze_bolt"},
      {Json{{"weapon", "tunnel_vision"}, {"level", 3}}, 3, "tunnel_vision"},
      {Json{{"level", 9}}, 5, "gaze_bolt"},
      {Json{{"level", -2}}, 0, "gaze_bolt"},
      {Json{{"weapon", "not_a_weapon"}, {"level", 1}}, 1, "gaze_bolt"},
      {Json{{"weapon", 5}, {"level", "two"}}, 0, "gaze_bolt"},
      {Json{{"continue", true}}, 0, "gaze_bolt"},
      // Far outside any integer: still clamped, never wrapped around.
      {Json{{"level", 1e30}}, 5, "gaze_bolt"},
      {Json{{"level", -1e30}}, 0, "gaze_bolt"},
      {Json{{"level", 4294967299.0}}, 5, "gaze_bolt"},
  };
  for (const Case& c : cases) {
    LiveRun r(c.record);
    r.start();
    EXPECT_EQ(r.m->run().level(), c.level) << c.record.dump();
    EXPECT_EQ(r.m->run().start_weapon(), c.weapon) << c.record.dump();
    ASSERT_EQ(r.m->player->weapons.size(), 1u);
    EXPECT_EQ(r.m->player->weapons[0].id, c.weapon);
    EXPECT_TRUE(r.profile.is_discovered("weapons", c.weapon));
    EXPECT_TRUE(r.profile.pending_run.empty());  // read once and emptied
    EXPECT_EQ(r.m->run().state(), RunState::WAVE);
    EXPECT_EQ(r.m->run().wave(), 1);
    EXPECT_TRUE(r.settings.in_wave);
    EXPECT_FLOAT_EQ(r.m->player->regen_mult, c.level >= 4 ? 0.6f : 1.0f);
  }
}

TEST(MainBegin, ContinueRestoresTheSavedShopElseStartsFresh) {
  // All three runs below share this directory, so their order counts: the last one finds no save
  // because the fresh run before it cleared it.
  std::string dir = ::testing::TempDir() + "/umbrakin_main_save";
  // A saved run as a finished shop leaves it.
  RunJson saved;
  {
    RunFixture shop_run;
    shop_run.m->run().start_wave();
    shop_run.m->run().set_wave(4);
    shop_run.m->run().set_purse(12);
    shop_run.m->run().set_level(2);
    saved = run_state_to_json(shop_run.m->run().run_state_record());
  }
  {
    LiveRun r(Json{{"continue", true}}, 7, dir);
    r.profile.save_run(saved);
    r.start();
    // Continuing lands in the shop after wave 4, not in wave 5, and keeps the save so that it can
    // be continued again.
    EXPECT_EQ(r.m->run().state(), RunState::SHOP);
    EXPECT_EQ(r.m->run().wave(), 4);
    EXPECT_EQ(r.m->run().purse(), 12);
    EXPECT_EQ(r.m->run().level(), 2);
    EXPECT_TRUE(r.profile.has_saved_run());
  }
  {
    // A fresh run clears the save.
    LiveRun r(Json::object(), 7, dir);
    r.profile.save_run(saved);
    r.start();
    EXPECT_EQ(r.m->run().state(), RunState::WAVE);
    EXPECT_FALSE(r.profile.has_saved_run());
  }
  {
    // Continue without a save: a new level-0 run with the first weapon.
    LiveRun r(Json{{"continue", true}}, 7, dir);
    r.start();
    EXPECT_EQ(r.m->run().state(), RunState::WAVE);
    EXPECT_EQ(r.m->run().wave(), 1);
    EXPECT_EQ(r.m->run().level(), 0);
    EXPECT_EQ(r.m->run().start_weapon(), "gaze_bolt");
  }
}

TEST(MainLeave, QuitFilesOnlyRunsThatCannotBeContinued) {
  std::string dir = ::testing::TempDir() + "/umbrakin_main_quit";
  {
    LiveRun r(Json::object(), 7, dir);
    r.start();
    // Counted relative to a first reading, since the directory may already hold runs filed
    // earlier.
    int before = r.profile.level_record(0).runs;
    r.m->run().quit_to_menu();  // wave 1, no shop yet: abandoned
    EXPECT_EQ(r.profile.level_record(0).runs, before + 1);
  }
  {
    LiveRun r(Json::object(), 7, dir);
    r.start();
    r.m->player->debug_invincible = true;
    // Just over the 10 seconds of wave 1, so the shop opens and the run is saved.
    r.run(10.2f);
    ASSERT_EQ(r.m->run().state(), RunState::SHOP);
    ASSERT_TRUE(r.profile.has_saved_run());
    r.m->run().start_wave();
    int before = r.profile.level_record(0).runs;
    r.m->run().quit_to_menu();  // the wave-1 shop can be continued: nothing filed
    EXPECT_EQ(r.profile.level_record(0).runs, before);
    EXPECT_TRUE(r.profile.has_saved_run());
  }
}

TEST(MainWave, StartSetsTimeRateBossAndHealth) {
  RunFixture f;
  f.m->run().start_wave();
  EXPECT_FLOAT_EQ(f.m->run().time_left(), 10.0f);
  EXPECT_NEAR(f.m->run().memory_rate(), 2.9723, 1e-4);
  EXPECT_FLOAT_EQ(f.m->player->stats.max_hp, 20.0f);
  EXPECT_FLOAT_EQ(f.m->run().spawner().timer, 0.5f);
  // -1 marks a wave without a boss; a boss wave starts this timer at 2 seconds instead.
  EXPECT_FLOAT_EQ(f.m->run().bosses().arrival_timer, -1.0f);
  EXPECT_TRUE(f.m->run().bosses().kind.empty());
  EXPECT_TRUE(f.m->player->active);
  // Health is lowered and the tallies are filled so that the next start has something to change:
  // the maximum grows by 1, current health grows by the same 1 (12 to 13) without a refill, and
  // the tallies are emptied.
  f.m->player->hp = 12.0f;
  f.m->run().wave_stats().kills = 4;
  f.m->run().wave_stats().hurt_by.add("x", 1.0);
  f.m->run().start_wave();
  EXPECT_EQ(f.m->run().wave(), 2);
  EXPECT_FLOAT_EQ(f.m->player->stats.max_hp, 21.0f);
  EXPECT_FLOAT_EQ(f.m->player->hp, 13.0f);
  EXPECT_EQ(f.m->run().wave_stats().kills, 0);
  EXPECT_TRUE(f.m->run().wave_stats().hurt_by.empty());
  // start_wave raises the number first, so setting 9 starts wave 10.
  f.m->run().set_wave(9);
  f.m->run().start_wave();
  EXPECT_FLOAT_EQ(f.m->run().time_left(), 57.0f);
  EXPECT_EQ(f.m->run().bosses().kind, "the_blackout");
  EXPECT_FLOAT_EQ(f.m->run().bosses().arrival_timer, 2.0f);
  f.m->run().set_wave(19);
  f.m->run().start_wave();
  EXPECT_FLOAT_EQ(f.m->run().time_left(), 60.0f);
  EXPECT_EQ(f.m->run().bosses().kind, "the_unforgettable");
}

TEST(MainWave, StartPlaysItsSound) {
  RunFixture f;
  std::vector<std::string> heard;
  f.m->sfx_played.connect([&](std::string_view id, float) { heard.emplace_back(id); });
  f.m->run().start_wave();
  EXPECT_EQ(heard, std::vector<std::string>{"wave_start"});
}

TEST(MainWave, BannersNameNewKindsAndBosses) {
  RunFixture f;
  std::vector<std::string> shown;
  f.m->run().banner_shown.connect([&](const Banner& b) { shown.push_back(b.text); });
  f.m->run().start_wave();
  EXPECT_TRUE(shown.empty());  // wave 1 is quiet
  f.m->run().start_wave();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "New: Fragmented Thought");
  EXPECT_EQ(f.m->run().last_banner().color, (Color{1.0f, 0.75f, 0.5f}));
  EXPECT_FLOAT_EQ(f.m->run().last_banner().hold, 2.5f);
  ASSERT_EQ(f.m->run().last_banner().kinds.size(), 1u);
  EXPECT_EQ(f.m->run().last_banner().kinds[0], "fragmented_thought");
  f.m->run().set_wave(18);
  f.m->run().start_wave();  // wave 19 brings nothing new
  EXPECT_EQ(shown.size(), 1u);
  f.m->run().set_wave(9);
  f.m->run().start_wave();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "The Blackout approaches...");
  EXPECT_FLOAT_EQ(f.m->run().last_banner().hold, 3.5f);
}

TEST(MainWave, EndGoesToTheShopAndClearsTheArena) {
  RunFixture f;
  std::vector<int> ended;
  f.m->run().wave_ended.connect([&](int w) { ended.push_back(w); });
  f.m->player->debug_invincible = true;
  f.m->run().start_wave();
  f.m->player->hp = 5.0f;
  // Stops one second short of the 10-second wave; the next 1.02 seconds cross the end with about
  // one frame to spare.
  f.run(9.0f);
  EXPECT_GT(f.thoughts(), 0);
  EXPECT_EQ(f.m->run().state(), RunState::WAVE);
  f.run(1.02f);
  EXPECT_EQ(f.m->run().state(), RunState::SHOP);
  EXPECT_EQ(f.m->run().wave(), 1);
  EXPECT_EQ(ended, std::vector<int>{1});
  EXPECT_EQ(f.thoughts(), 0);
  EXPECT_TRUE(f.m->run().spawner().pending.empty());
  EXPECT_FALSE(f.m->player->active);
  // Health went from 5 to the full 20 on the way into the shop, so the next wave's growth of 1
  // gives 21 of 21.
  EXPECT_FLOAT_EQ(f.m->player->hp, 20.0f);
  EXPECT_EQ(f.m->run().shop().reroll_cost, 2);
  EXPECT_NEAR(f.m->run().totals().time, 10.0f, 0.02f);
  EXPECT_GT(f.m->run().wave_stats().crowd, 0.0);
  // The shop's frames count nothing.
  float t = f.m->run().totals().time;
  f.run(3.0f);
  EXPECT_FLOAT_EQ(f.m->run().totals().time, t);
  EXPECT_EQ(f.m->run().wave(), 1);
  EXPECT_EQ(ended.size(), 1u);
  // The next wave starts from the shop.
  f.m->run().start_wave();
  EXPECT_EQ(f.m->run().state(), RunState::WAVE);
  EXPECT_FLOAT_EQ(f.m->player->stats.max_hp, 21.0f);
  EXPECT_FLOAT_EQ(f.m->player->hp, 21.0f);
}

TEST(MainWave, DeathEndsTheLoopButLeavesTheArena) {
  RunFixture f;
  f.m->run().start_wave();
  // Unarmed, so no shot still in flight after the death thins the crowd.
  f.m->player->weapons.clear();
  f.run(2.0f);
  int before = f.thoughts();
  ASSERT_GT(before, 0);
  f.m->player->take_damage(100.0f, "x");
  EXPECT_EQ(f.m->run().state(), RunState::DEAD);
  EXPECT_FLOAT_EQ(f.m->shake, 14.0f);
  float t = f.m->run().totals().time;
  float left = f.m->run().time_left();
  f.run(1.0f);
  EXPECT_FLOAT_EQ(f.m->run().totals().time, t);
  EXPECT_FLOAT_EQ(f.m->run().time_left(), left);
  // At least, not exactly, as many as before: death stops the clock but must not clear the arena.
  EXPECT_GE(f.thoughts(), before);
}

// Brings a boss wave to the boss's arrival.
void reach_boss(RunFixture& f, int wave) {
  // start_wave adds one, hence wave - 1. The two runs end just before and just after the 2-second
  // arrival. A failed ASSERT leaves only this helper, not the test that called it.
  // debug_invincible stays on afterwards, so a test that wants the player hurt must switch it off.
  f.m->run().set_wave(wave - 1);
  f.m->run().start_wave();
  f.m->player->debug_invincible = true;
  f.run(1.99f);
  ASSERT_FALSE(f.m->run().bosses().up());
  f.run(0.02f);
  ASSERT_TRUE(f.m->run().bosses().up());
}

TEST(MainBoss, ArrivesAfterTwoSecondsSizedByTheBuild) {
  // The boss's health is the larger of a floor, 200 at level 0 and 280 at level 5, and 17.5 times
  // the build's damage per second. A single gaze_bolt stays below both floors.
  for (int lvl : {0, 5}) {
    RunFixture f;
    f.m->run().set_level(lvl);
    reach_boss(f, 10);
    Enemy* b = f.m->run().bosses().boss.get();
    EXPECT_EQ(b->kind, "the_blackout");
    EXPECT_TRUE(b->is_boss);
    EXPECT_FLOAT_EQ(b->max_hp, lvl == 5 ? 280.0f : 200.0f);  // 9.41 × 17.5 = 164.7 is below
    EXPECT_FLOAT_EQ(b->radius, 58.0f);
    // The far edges are accepted on their own, so a boss placed exactly on one passes however
    // has_point treats them.
    Rect2 inner = GameScreen::ARENA.grow(-120.0f);
    EXPECT_TRUE(inner.has_point(b->position) || b->position.x == inner.end().x || b->position.y == inner.end().y);
    EXPECT_EQ(f.m->run().wave_stats().spawned.get("the_blackout"), 0);
  }
  RunFixture strong;
  // One weapon is there from the start, so five more make six; 56.47 × 17.5 is about 988, well
  // above the floor of 200.
  for (int i = 0; i < 5; ++i) strong.m->player->add_weapon("gaze_bolt");  // 6 × 9.41 = 56.5 dps
  reach_boss(strong, 10);
  EXPECT_NEAR(strong.m->run().bosses().boss->max_hp, 6.0f * 8.0f / 0.85f * 17.5f, 0.05f);
}

TEST(MainBoss, TimeUpExtendsOnceAtHalfHealthThenKills) {
  RunFixture f;
  reach_boss(f, 10);
  Enemy* b = f.m->run().bosses().boss.get();
  f.m->player->debug_invincible = false;
  f.m->player->iframes = 1e9f;  // untouchable by contact, still mortal at time-up
  // 40 percent health is under the half that earns the extension; 0.005 seconds is less than a
  // frame, so the next frame is the one in which time runs out.
  b->hp = b->max_hp * 0.4f;
  f.m->run().set_time_left(0.005f);
  f.run(0.02f);
  EXPECT_TRUE(f.m->run().bosses().extended);
  EXPECT_NEAR(f.m->run().time_left(), 15.0f, 0.02f);
  EXPECT_EQ(f.m->run().last_banner().text, "It's weakening: +15 seconds");
  EXPECT_EQ(f.m->run().state(), RunState::WAVE);
  // The boss is still weak, but the extension is already spent, so this time the player dies.
  f.m->run().set_time_left(0.005f);
  f.run(0.02f);
  EXPECT_EQ(f.m->run().state(), RunState::DEAD);
  EXPECT_FLOAT_EQ(f.m->player->hp, 0.0f);
  EXPECT_FALSE(f.m->player->active);

  RunFixture g;
  reach_boss(g, 10);
  // At 60 percent there is no extension. debug_invincible is still on from reach_boss, and running
  // out of time kills all the same.
  g.m->run().bosses().boss->hp = g.m->run().bosses().boss->max_hp * 0.6f;
  g.m->run().set_time_left(0.005f);
  g.run(0.02f);
  EXPECT_EQ(g.m->run().state(), RunState::DEAD);
  EXPECT_FALSE(g.m->run().bosses().extended);
}

TEST(MainBoss, SimImmortalCountsTimeUpAndSurvives) {
  RunFixture f;
  reach_boss(f, 10);
  f.m->player->sim_immortal = true;
  // Shots fired since the arrival may have hurt the boss; full health rules out the extension.
  f.m->run().bosses().boss->hp = f.m->run().bosses().boss->max_hp;
  f.m->run().set_time_left(0.005f);
  f.run(0.02f);
  // The death is only counted, under the boss's kind with the reason added, and the wave ends as
  // if it had been survived.
  EXPECT_EQ(f.m->run().state(), RunState::SHOP);
  EXPECT_EQ(f.m->player->sim_deaths, 1);
  EXPECT_EQ(f.m->player->sim_deaths_by("the_blackout (time ran out)"), 1);
}

TEST(MainBoss, DefeatRunsTheOutroBeforeTheWaveEnds) {
  RunFixture f;
  reach_boss(f, 10);
  // Gives the wave time to bring more enemies beside the boss, so that there is something to
  // vanish.
  f.run(0.5f);
  ASSERT_GT(f.thoughts(), 1);
  // The boss falls in the frame the time runs out: the outro wins.
  f.m->run().set_time_left(0.005f);
  f.m->run().bosses().boss->take_hit(1e6f, {1, 0}, "gaze_bolt");
  EXPECT_TRUE(f.m->run().bosses().down);
  EXPECT_EQ(f.m->run().totals().bosses, 1);
  EXPECT_EQ(f.m->run().shop().locks, 1);
  EXPECT_FLOAT_EQ(f.m->run().bosses().outro_timer, 2.6f);
  EXPECT_TRUE(f.m->run().spawner().pending.empty());
  f.run(0.02f);
  EXPECT_EQ(f.m->run().state(), RunState::WAVE);
  EXPECT_EQ(f.thoughts(), 0);  // the rest vanished, uncounted
  EXPECT_EQ(f.m->run().totals().kills, 1);
  // 0.02 + 2.5 seconds is still short of the 2.6-second outro; the further 0.15 goes past it.
  f.run(2.5f);
  EXPECT_EQ(f.m->run().state(), RunState::WAVE);
  EXPECT_EQ(f.thoughts(), 0);  // nothing spawns during the outro
  f.run(0.15f);
  EXPECT_EQ(f.m->run().state(), RunState::SHOP);
  EXPECT_EQ(f.m->run().wave(), 10);
}

TEST(MainBoss, FinalBossDefeatWinsTheRun) {
  RunFixture f;
  // Wave 20 goes through the same outro, so 2.7 seconds are enough to finish it, but it ends in
  // WON instead of the shop.
  reach_boss(f, 20);
  f.m->run().bosses().boss->take_hit(1e7f, {1, 0}, "gaze_bolt");
  EXPECT_EQ(f.m->run().shop().locks, 0);  // only The Blackout gives a lock
  f.run(2.7f);
  EXPECT_EQ(f.m->run().state(), RunState::WON);
  EXPECT_FALSE(f.m->player->active);
}

TEST(MainBoss, SlowMotionReturnsToThePreviousScale) {
  RunFixture f(7, /*headless=*/false);
  reach_boss(f, 10);
  f.tree.time_scale = 0.5f;  // a game speed set before
  f.m->run().bosses().boss->take_hit(1e6f, {1, 0}, "gaze_bolt");
  // The slowdown multiplies the scale it finds: 0.5 becomes 0.175.
  EXPECT_FLOAT_EQ(f.tree.time_scale, 0.5f * 0.35f);
  // The slow motion has to be timed in real time, since 0.85 seconds at 0.175 move the game on by
  // only about 0.15.
  f.run(0.85f);  // real seconds
  EXPECT_FLOAT_EQ(f.tree.time_scale, 0.5f);
}

// However a run is left during the boss's slow motion, the next screen plays
// at the speed the run found, and that speed is not the slow one.
TEST(MainBoss, LeavingDuringTheSlowMotionGivesTheSpeedBack) {
  enum class Leave { Restart, Quit, TryAgain, Closed };
  for (Leave how : {Leave::Restart, Leave::Quit, Leave::TryAgain, Leave::Closed}) {
    SCOPED_TRACE(int(how));
    RunFixture f(7, /*headless=*/false);
    int switched = 0;
    // Set after the screen was built and still expected to be called, so the screen must reach the
    // callbacks through ctx rather than through an earlier copy.
    f.ctx.show_game = [&] { ++switched; };
    f.ctx.show_title = [&] { ++switched; };
    reach_boss(f, 10);
    f.m->run().bosses().boss->take_hit(1e6f, {1, 0}, "gaze_bolt");
    f.run(0.1f);
    ASSERT_FLOAT_EQ(f.tree.time_scale, 0.35f);
    // Pausing on top of the slow motion makes each way out undo both, the pause and the scale.
    f.m->run().open_pause();
    if (how == Leave::Restart) f.m->run().restart_run();
    if (how == Leave::Quit) f.m->run().quit_to_menu();
    if (how == Leave::TryAgain) f.m->run().try_again();
    // Closed calls none of the run's exits; the screen is simply taken out of the tree, so the
    // speed must come back on removal too.
    EXPECT_EQ(switched, how == Leave::Closed ? 0 : 1);
    f.tree.root()->remove_child(f.m);  // the screen goes
    EXPECT_FLOAT_EQ(f.tree.time_scale, 1.0f);
    EXPECT_FALSE(f.tree.paused());
    // Uses the same tree, so a left-over scale would show: one real second must take one second
    // off the new wave's clock.
    GameScreen* next = f.tree.root()->add<GameScreen>(f.ctx, GameScreenOptions{.autostart = false});
    next->run().start_wave();
    float left = next->run().time_left();
    f.run(1.0f);
    EXPECT_NEAR(next->run().time_left(), left - 1.0f, 1e-3f);
  }
}

// The screens learn of the run only through its signals.
TEST(MainSignals, StatesShopChangesAndBossFallsAreAnnounced) {
  RunFixture f;
  std::vector<RunState> states;
  int shop_changes = 0;
  std::vector<std::string> fallen;
  f.m->run().state_changed.connect([&](RunState s) { states.push_back(s); });
  f.m->run().shop_changed.connect([&] { ++shop_changes; });
  f.m->run().boss_fell.connect([&](std::string_view name) { fallen.emplace_back(name); });
  f.m->run().start_wave();
  f.m->run().set_time_left(0.0f);
  f.run(0.02f);
  ASSERT_EQ(f.m->run().state(), RunState::SHOP);
  EXPECT_EQ(shop_changes, 1);
  // The purse is filled so the reroll can be paid; setting it and rerolling together announce one
  // change, not two.
  f.m->run().set_purse(1000);
  f.m->run().reroll();
  EXPECT_EQ(shop_changes, 2);
  f.m->run().start_wave();
  f.m->player->take_damage(1000.0f);
  EXPECT_EQ(states, (std::vector<RunState>{RunState::WAVE, RunState::SHOP, RunState::WAVE,
                                              RunState::DEAD}));
  EXPECT_TRUE(fallen.empty());

  // A second run appends to the same list, which was empty until now. The signal carries the shown
  // name, not the kind "the_blackout".
  RunFixture shown(7, /*headless=*/false);
  shown.m->run().boss_fell.connect([&](std::string_view name) { fallen.emplace_back(name); });
  reach_boss(shown, 10);
  shown.m->run().bosses().boss->take_hit(1e6f, {1, 0}, "gaze_bolt");
  EXPECT_EQ(fallen, (std::vector<std::string>{"The Blackout"}));
}

TEST(MainServices, ShakeKeepsTheStrongerAndDecays) {
  RunFixture f;
  f.m->add_shake(10.0f);
  f.m->add_shake(4.0f);
  EXPECT_FLOAT_EQ(f.m->shake, 10.0f);
  f.m->on_player_hurt(3.0f, "a", true);   // 5.8 is weaker
  EXPECT_FLOAT_EQ(f.m->shake, 10.0f);
  f.m->on_player_hurt(30.0f, "b", true);  // clamped to 14
  EXPECT_FLOAT_EQ(f.m->shake, 14.0f);
  f.m->on_player_hurt(2.0f, "b", false);  // a drain: tallied only
  // Drains count in the tallies though they do not shake: 3 + 30 + 2 = 35 in all, and 30 + 2 = 32
  // from "b".
  EXPECT_DOUBLE_EQ(f.m->run().wave_stats().damage, 35.0);
  EXPECT_DOUBLE_EQ(f.m->run().wave_stats().hurt_by.get("b"), 32.0);
  // Shake falls by 30 a second: 0.1 seconds take 14 down to 11, and the later full second stops at
  // 0 instead of going below.
  f.tree.process(0.1f);
  EXPECT_NEAR(f.m->shake, 11.0f, 1e-4f);
  float amount = 11.0f * 0.7f;  // default shake setting 70
  EXPECT_LE(std::fabs(f.m->camera->offset.x), amount);
  EXPECT_LE(std::fabs(f.m->camera->offset.y), amount);
  EXPECT_GT(f.m->camera->offset.length(), 0.0f);
  f.tree.process(1.0f);
  EXPECT_FLOAT_EQ(f.m->shake, 0.0f);
  EXPECT_EQ(f.m->camera->offset, (Vec2{0, 0}));
}

TEST(MainServices, HurtVignettePeaksByDamageAndFades) {
  RunFixture f(7, /*headless=*/false);
  f.m->on_player_hurt(2.0f, "a", true);
  EXPECT_FLOAT_EQ(f.m->hurt_vignette(), 0.46f);
  f.m->on_player_hurt(1.0f, "a", true);  // weaker: the stronger stays
  EXPECT_FLOAT_EQ(f.m->hurt_vignette(), 0.46f);
  f.m->on_player_hurt(50.0f, "a", true);
  EXPECT_FLOAT_EQ(f.m->hurt_vignette(), 0.65f);
  f.m->on_player_hurt(50.0f, "a", false);  // drains show nothing
  // The vignette fades by 1.8 a second, so 0.1 seconds take 0.65 down to 0.47 and a full second
  // empties it.
  f.tree.process(0.1f);
  EXPECT_NEAR(f.m->hurt_vignette(), 0.65f - 0.18f, 1e-5f);
  f.tree.process(1.0f);
  EXPECT_FLOAT_EQ(f.m->hurt_vignette(), 0.0f);

  RunFixture headless;
  headless.m->on_player_hurt(5.0f, "a", true);
  EXPECT_FLOAT_EQ(headless.m->hurt_vignette(), 0.0f);
}

TEST(MainServices, SetLevelClampsAndSetsRegen) {
  RunFixture f;
  f.m->run().set_level(9);
  EXPECT_EQ(f.m->run().level(), 5);
  EXPECT_EQ(f.m->run().mods(), data::level(5));
  EXPECT_FLOAT_EQ(f.m->player->regen_mult, 0.6f);
  f.m->run().set_level(-1);
  EXPECT_EQ(f.m->run().level(), 0);
  // The factor is set anew for each level, not multiplied onto the last one, so going back gives
  // 1.0 again.
  EXPECT_FLOAT_EQ(f.m->player->regen_mult, 1.0f);
}

TEST(MainPause, OnlyInWaveOrShop) {
  LiveRun r;
  r.start();
  r.m->run().open_pause();
  EXPECT_TRUE(r.tree.paused());
  float t = r.m->run().totals().time;
  r.run(0.5f);
  EXPECT_FLOAT_EQ(r.m->run().totals().time, t);
  r.m->run().close_pause();
  EXPECT_FALSE(r.tree.paused());
  r.m->player->take_damage(1000.0f);
  ASSERT_EQ(r.m->run().state(), RunState::DEAD);
  r.m->run().open_pause();
  EXPECT_FALSE(r.tree.paused());
}

TEST(MainPause, FocusLossAndPauseKey) {
  LiveRun r;
  r.start();
  r.m->on_focus_lost();
  EXPECT_TRUE(r.m->run().pause_open());
  r.m->run().close_pause();
  r.settings.set_value(settings::PAUSE_UNFOCUSED, false);
  r.m->on_focus_lost();
  EXPECT_FALSE(r.m->run().pause_open());

  // The key is taken from the settings' own bindings, so the test does not depend on which key
  // pauses by default; the first event has to be a key.
  const auto& events = r.settings.actions().events("pause");
  ASSERT_FALSE(events.empty());
  InputEvent press;
  press.type = InputType::Key;
  press.pressed = true;
  press.key = events[0].physical_key;
  press.logical_key = events[0].logical_key;
  // In the shop a press while lock picking only cancels the picking.
  r.m->run().set_state(RunState::SHOP);
  r.m->run().shop().lock_picking = true;
  r.m->unhandled_input(press);
  EXPECT_FALSE(r.m->run().shop().lock_picking);
  EXPECT_FALSE(r.m->run().pause_open());
  EXPECT_TRUE(press.handled);
  InputEvent second = press;
  // The copy carries the handled mark from the first call; it is cleared to stand for a fresh
  // press.
  second.handled = false;
  r.m->unhandled_input(second);
  EXPECT_TRUE(r.m->run().pause_open());
  // Key repeats never count.
  r.m->run().close_pause();
  InputEvent repeat = press;
  repeat.handled = false;
  repeat.echo = true;
  r.m->unhandled_input(repeat);
  EXPECT_FALSE(r.m->run().pause_open());
}

TEST(MainPause, FocusNoticesFromThePlatformReachTheScreen) {
  // The notice comes through the settings service, as the platform sends it.
  LiveRun r;
  r.start();
  r.settings.notify_focus(true);
  EXPECT_FALSE(r.m->run().pause_open());
  r.settings.notify_focus(false);
  EXPECT_TRUE(r.m->run().pause_open());
  EXPECT_TRUE(r.tree.paused());
  r.m->run().close_pause();
  r.settings.notify_focus(true);
  EXPECT_FALSE(r.m->run().pause_open());

  // A driven screen ignores the loss of focus.
  SceneTree tree;
  Rng general{3};
  Settings settings{SettingsDesc{.carry_over = false}};
  GameContext ctx;
  ctx.settings = &settings;
  ctx.rng = &general;
  ctx.headless = true;
  // This screen has Settings attached and gets a wave under way, so it is the missing autostart
  // that makes it ignore the notice.
  GameScreen* driven = tree.root()->add<GameScreen>(ctx, GameScreenOptions{.autostart = false});
  driven->run().start_wave();
  settings.notify_focus(false);
  EXPECT_FALSE(driven->run().pause_open());
  EXPECT_FALSE(tree.paused());
}

TEST(MainSetup, ClearsTheWindowToTheArenaDark) {
  LiveRun r;
  Color cleared{};
  int calls = 0;
  // Installed before start(), because the colour is sent while the screen starts, and only once.
  r.ctx.set_clear_color = [&](Color c) {
    cleared = c;
    ++calls;
  };
  r.start();
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(cleared.r, 0.02f);
  EXPECT_FLOAT_EQ(cleared.g, 0.01f);
  EXPECT_FLOAT_EQ(cleared.b, 0.04f);
  EXPECT_FLOAT_EQ(cleared.a, 1.0f);
}

TEST(MainAim, ManualAimFollowsTheMouseInTheWorld) {
  LiveRun r;
  Input input;
  r.ctx.input = &input;
  r.start();
  r.m->player->debug_invincible = true;
  r.run(0.1f);
  EXPECT_EQ(r.m->player->aim_dir, (Vec2{0, 0}));  // "auto" aims by itself
  r.settings.set_value(settings::AIM_MODE, std::string("manual"));
  // The pointer is in screen space, so the player's world position goes through the view transform
  // before 100 is taken off y, straight above.
  Vec2 centre = r.tree.world_view_transform().xform(r.m->player->position);
  InputEvent motion;
  motion.type = InputType::MouseMotion;
  motion.position = centre + Vec2{0, -100};
  // note_event updates the pointer position that aiming reads, while dispatch_input delivers the
  // event to the screen, which is what switches aim_source.
  input.note_event(motion);
  r.m->aim_source = "stick";
  r.tree.dispatch_input(motion);  // any motion makes the mouse the aim source again
  EXPECT_EQ(r.m->aim_source, "mouse");
  r.tree.process(1.0f / 60.0f);
  EXPECT_NEAR(r.m->player->aim_dir.x, 0.0f, 0.02f);
  EXPECT_NEAR(r.m->player->aim_dir.y, -1.0f, 0.02f);
  // A pointer within 4 units of the creature keeps the last direction.
  motion.position = r.tree.world_view_transform().xform(r.m->player->position) + Vec2{2, 0};
  // This pointer is 2 to the right; following it would turn the aim towards (1, 0), so y near -1
  // shows the old direction was kept.
  input.note_event(motion);
  r.tree.process(1.0f / 60.0f);
  EXPECT_NEAR(r.m->player->aim_dir.y, -1.0f, 0.05f);
}

TEST(MainOrientation, TurningTheDevicePausesAWave) {
  LiveRun r;
  r.start();
  r.m->on_orientation_changed(false);
  EXPECT_TRUE(r.m->run().pause_open());
  r.m->run().close_pause();
  r.m->player->take_damage(1000.0f);
  r.m->on_orientation_changed(false);
  EXPECT_FALSE(r.m->run().pause_open());
}

TEST(MainRun, SeededRunsReplayExactly) {
  auto play = [](unsigned long long seed) {
    LiveRun r(Json::object(), seed);
    r.general.set_seed(seed + 1);
    r.start();
    std::string trace;
    for (int i = 0; i < 3600; ++i) {
      r.tree.process(1.0f / 60.0f);
      // Samples at frames 599, 1199 and so on up to 3599, six in one simulated minute, so runs
      // that drift apart midway are noticed even if they end alike.
      if (i % 600 == 599) trace += run_summary(r.m->run()) + "|" + std::to_string(r.m->enemies_layer->child_count()) + ";";
    }
    for (auto& c : r.m->enemies_layer->children())
      trace += std::to_string(c->position.x) + "," + std::to_string(c->position.y) + ";";
    return trace;
  };
  std::string a = play(7), b = play(7), c = play(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(MainRun, AWholeRunReachesVictoryWithinTheCap) {
  RunFixture f;
  Player* p = f.m->player;
  p->debug_invincible = true;
  p->sim_immortal = true;  // boss time-ups are counted, not fatal
  std::vector<int> ended;
  f.m->run().wave_ended.connect([&](int w) { ended.push_back(w); });
  int most = 0;
  const float dt = 1.0f / 60.0f;
  // Gives up after 72000 frames, 20 simulated minutes, so a run that never wins fails instead of
  // hanging.
  for (int frame = 0; frame < 60 * 60 * 20 && f.m->run().state() != RunState::WON; ++frame) {
    if (f.m->run().state() == RunState::SHOP || f.m->run().state() == RunState::NOT_STARTED) f.m->run().start_wave();
    f.tree.process(dt);
    most = std::max(most, f.thoughts());
  }
  EXPECT_EQ(f.m->run().state(), RunState::WON);
  EXPECT_EQ(f.m->run().wave(), 20);
  std::vector<int> all(20);
  for (int i = 0; i < 20; ++i) all[i] = i + 1;
  // Every wave must end exactly once and in order, the winning one included.
  EXPECT_EQ(ended, all);
  EXPECT_GT(f.m->run().totals().kills, 0);
  // Packs may overshoot by one and a boss enters past the cap.
  EXPECT_LE(most, GameScreen::MAX_ENEMIES + 2);
  // With every behaviour at work (blasts that vanish, thoughts that keep
  // their distance, bosses whose swarms and calls draw on the same chance)
  // the crowd peaks a little short of the cap; how far short moves with the draws.
  EXPECT_GE(most, GameScreen::MAX_ENEMIES - 5) << "the late waves should fill the arena";
  EXPECT_FLOAT_EQ(p->stats.max_hp, 39.0f);  // 20 + 19 waves of growth
}

TEST(MainRun, SummaryLine) {
  RunFixture f;
  f.m->run().start_wave();
  EXPECT_EQ(run_summary(f.m->run()), "wave 1, state WAVE, kills 0, health 20.0/20.0");
  f.m->player->take_damage(100.0f);
  EXPECT_EQ(run_summary(f.m->run()), "wave 1, state DEAD, kills 0, health 0.0/20.0");
}

TEST(MainRun, RestartAndTryAgainHandTheRunOn) {
  LiveRun r(Json{{"weapon", "tunnel_vision"}, {"level", 2}});
  int rebuilt = 0;
  r.ctx.show_game = [&] { ++rebuilt; };
  r.start();
  r.m->run().open_pause();
  r.m->run().restart_run();
  EXPECT_EQ(rebuilt, 1);
  EXPECT_FALSE(r.tree.paused());
  // start() emptied the record, so restarting has to write it anew with the run's own weapon and
  // level.
  EXPECT_EQ(r.profile.pending_run, (Json{{"weapon", "tunnel_vision"}, {"level", 2}}));
  // Emptied by hand, or try_again could pass on what the restart left behind.
  r.profile.pending_run = Json::object();
  r.m->player->take_damage(1000.0f);
  r.m->run().try_again();
  EXPECT_EQ(rebuilt, 2);
  EXPECT_EQ(r.profile.pending_run, (Json{{"weapon", "tunnel_vision"}, {"level", 2}}));
}

// A developer run never saves, so whatever ends it, the player's normal saved
// run is still there to continue.
TEST(MainLeave, ADeveloperRunKeepsTheNormalSavedRun) {
  enum class End { Restart, Quit, TryAgain, Died, Won };
  for (End how : {End::Restart, End::Quit, End::TryAgain, End::Died, End::Won}) {
    SCOPED_TRACE(int(how));
    umbra::testing::DevRun r({.debug_tools = true, .on_disk = true});
    r.profile.save_run(Json{{"wave", 4}, {"shards", 31}, {"weapons", Json::array({"gaze_bolt"})}});
    Json saved = r.profile.load_run();
    ASSERT_FALSE(saved.empty());
    // Winning needs the final boss of wave 20; the other endings can happen in wave 3.
    r.settings.set_dbg("start_wave", how == End::Won ? 20 : 3);
    r.start();
    ASSERT_TRUE(r.m->run().debug_run());
    r.run(0.1f);
    if (how == End::Restart) r.m->run().restart_run();
    if (how == End::Quit) r.m->run().quit_to_menu();
    if (how == End::TryAgain) {
      r.m->player->take_damage(1000.0f);
      r.m->run().try_again();
    }
    if (how == End::Died) r.m->player->take_damage(1000.0f);
    if (how == End::Won) {
      r.m->player->debug_invincible = true;
      // Past the 2-second arrival; the 2.8 seconds below likewise cover the 2.6-second outro.
      r.run(2.1f);
      ASSERT_TRUE(r.m->run().bosses().up());
      r.m->run().bosses().boss->take_hit(1e7f, {1, 0}, "gaze_bolt");
      r.run(2.8f);
      ASSERT_EQ(r.m->run().state(), RunState::WON);
    }
    // The screen is removed first so that anything it does on the way out is covered by the check
    // as well.
    r.tree.root()->remove_child(r.m);
    ASSERT_TRUE(r.profile.has_saved_run());
    EXPECT_EQ(r.profile.load_run(), saved);
  }
}

TEST(MainDraw, FloorGridAndMarkersOnlyWithADisplay) {
  // Counts primitives by kind.
  class Counting : public Canvas {
   public:
    int lines = 0, rects = 0, outlines = 0, rings = 0, other = 0;
    // Kept in drawing order; the checks below rely on the top and bottom sides coming first and
    // the floor last.
    std::vector<Rect2> rect_areas;
    void line(Vec2, Vec2, Color, float) override { ++lines; }
    void rect(Rect2 r, Color) override {
      ++rects;
      rect_areas.push_back(r);
    }
    void rect_outline(Rect2, Color, float) override { ++outlines; }
    void arc(Vec2, float, float, float, Color, float, int) override { ++rings; }
    void circle(Vec2, float, Color, int) override { ++other; }
    void ellipse(Vec2, Vec2, float, Color, int) override { ++other; }
    void polyline(std::span<const Vec2>, Color, float, bool) override { ++other; }
    void polyline_colors(std::span<const Vec2>, std::span<const Color>, float) override { ++other; }
    void polygon(std::span<const Vec2>, Color) override { ++other; }
    void polygon_colors(std::span<const Vec2>, std::span<const Color>) override { ++other; }
    void textured_quad(const Texture*, const Vec2[4], const Vec2[4], const Color[4]) override { ++other; }
    void texture_rect(const Texture*, Rect2, const TextureDraw&) override { ++other; }
    void mesh(const Texture*, std::span<const Vertex>, std::span<const uint32_t>) override { ++other; }
    void text(Vec2, std::string_view, const TextStyle&) override { ++other; }
  };
  RunFixture f(7, /*headless=*/false);
  f.m->run().set_wave(3);
  f.m->run().start_wave();
  // Three spawns are queued by hand, but the line count below allows for two crosses of two lines
  // each. Only the second has its flag set, which adds the elite circle.
  f.m->run().spawner().pending.push_back({Vec2{500, 500}, 0.5f, "stray_thought", false});
  f.m->run().spawner().pending.push_back({Vec2{600, 500}, 0.5f, "stray_thought", true});
  f.m->run().spawner().pending.push_back({Vec2{700, 500}, 0.0f, "false_memory", false});
  Counting c;
  f.m->draw(c);
  EXPECT_EQ(c.rects, 5);     // the surround's four sides, then the floor
  // The sides frame the floor without lying under it, and leave no gap.
  float framed = 0;
  for (size_t i = 0; i + 1 < c.rect_areas.size(); ++i) {
    const Rect2& side = c.rect_areas[i];
    EXPECT_FALSE(side.intersects(GameScreen::ARENA)) << i;
    framed += side.size.x * side.size.y;
  }
  const Rect2 floor = c.rect_areas.back();
  EXPECT_EQ(floor, GameScreen::ARENA);
  // Top and bottom span the whole surround.
  const Rect2 top = c.rect_areas[0], bottom = c.rect_areas[1];
  // The outer area is worked out from the top and bottom sides alone; the left and right sides and
  // the floor have to fill what remains between them.
  const float out_area = top.size.x * (bottom.end().y - top.position.y);
  EXPECT_FLOAT_EQ(framed + floor.size.x * floor.size.y, out_area);
  EXPECT_EQ(c.outlines, 1);  // border
  // 19 and 13 lines fit a grid of 100 units over 1800 by 1200 with both edges drawn: 1800 / 100 +
  // 1 = 19.
  EXPECT_EQ(c.lines, 19 + 13 + 2 * 2);  // grid, then two crosses
  // The elite marker's circle, and without art the creature's two hitbox
  // circles stand in for its drawing.
  EXPECT_EQ(c.rings, 3);

  RunFixture h;
  Counting none;
  h.m->draw(none);
  EXPECT_EQ(none.rects + none.lines + none.outlines + none.rings + none.other, 0);
}

}  // namespace
