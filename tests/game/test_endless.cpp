// Endless runs: the rules past the final wave, the crowd's cap, the returning
// bosses, the win filed before the run plays on, the stretch's own record,
// and saving and continuing in a shop past the victory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/data/data.h"
#include "game/run/run_state.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "run_fixture.h"
#include "temp_dir.h"

using namespace umbra;
using umbra::testing::RunFixture;
using umbra::testing::TempDir;

namespace {

const data::EnemyDef& stray() { return *data::enemy("stray_thought"); }

TEST(EndlessRules, NormalWavesAreUntouched) {
  data::LevelMods mods = data::level(3);
  for (int w = 1; w <= 20; ++w) {
    EXPECT_EQ(data::crowd_cap(w), 140) << w;
    EXPECT_EQ(data::endless_strength(w), 1.0) << w;
    EXPECT_EQ(data::boss_return_factor(w), 1.0) << w;
    EXPECT_EQ(data::elite_chance(w, mods), w >= data::ELITE_MIN_WAVE ? mods.elite_chance : 0.0) << w;
    double grown = 1.0 + data::ENEMY_HP_GROWTH * (w - 1);
    EXPECT_DOUBLE_EQ(data::thought_health(stray(), w, mods), stray().hp * grown * mods.enemy_hp) << w;
  }
  EXPECT_EQ(data::boss_for_wave(10), "the_blackout");
  EXPECT_EQ(data::boss_for_wave(20), "the_unforgettable");
  EXPECT_EQ(data::boss_for_wave(15), "");
}

TEST(EndlessRules, StrengthCompoundsOnTopOfTheWaveGrowth) {
  data::LevelMods mods = data::level(0);
  for (int w : {21, 25, 33, 60}) {
    double extra = std::pow(1.08, w - 20);
    EXPECT_NEAR(data::endless_strength(w), extra, 1e-12) << w;
    EXPECT_NEAR(data::thought_health(stray(), w, mods), stray().hp * (1.0 + 0.12 * (w - 1)) * extra, 1e-9) << w;
    EXPECT_NEAR(data::thought_damage(stray(), w, mods), stray().damage * (1.0 + 0.1 * (w - 1)) * extra, 1e-9) << w;
    // Elites keep their own factors on top.
    EXPECT_NEAR(data::thought_health(stray(), w, mods, true), data::thought_health(stray(), w, mods) * data::ELITE.hp,
                1e-9);
  }
  // Wave 21 is one step of 8 % past wave 20's curve extended by a wave.
  EXPECT_NEAR(data::thought_health(stray(), 21, mods) / data::thought_health(stray(), 20, mods),
              1.08 * (1.0 + 0.12 * 20) / (1.0 + 0.12 * 19), 1e-12);
}

TEST(EndlessRules, CrowdCapGrowsSixtyAWaveAndStopsAtAThousand) {
  const std::pair<int, int> cases[] = {{20, 140}, {21, 200}, {22, 260}, {33, 920}, {34, 980}, {35, 1000}, {60, 1000}};
  for (auto [w, cap] : cases) EXPECT_EQ(data::crowd_cap(w), cap) << w;
}

TEST(EndlessRules, ElitesGrowCommonerUpToHalf) {
  data::LevelMods none = data::level(0);
  data::LevelMods top = data::level(5);
  EXPECT_NEAR(data::elite_chance(21, none), 0.02, 1e-12);
  EXPECT_NEAR(data::elite_chance(30, none), 0.2, 1e-12);
  EXPECT_NEAR(data::elite_chance(21, top), top.elite_chance + 0.02, 1e-12);
  for (int w = 21; w <= 200; ++w) {
    EXPECT_GE(data::elite_chance(w, top), data::elite_chance(w - 1, top)) << w;
    EXPECT_LE(data::elite_chance(w, top), 0.5) << w;
  }
  EXPECT_EQ(data::elite_chance(60, none), 0.5);
}

TEST(EndlessRules, EveryFifthWaveABossReturnsInTurnStrongerEachTime) {
  struct Case {
    int wave;
    const char* boss;
    double hp_factor;
  };
  const Case cases[] = {{21, "", 1.0},
                        {24, "", 1.0},
                        {25, "the_blackout", 1.5},
                        {30, "the_unforgettable", 1.5},
                        {35, "the_blackout", 2.25},
                        {40, "the_unforgettable", 2.25},
                        {45, "the_blackout", 3.375}};
  data::LevelMods mods = data::level(2);
  for (const Case& c : cases) {
    EXPECT_EQ(data::boss_for_wave(c.wave), c.boss) << c.wave;
    EXPECT_NEAR(data::boss_return_factor(c.wave), c.hp_factor, 1e-12) << c.wave;
    if (*c.boss) {
      const data::EnemyDef& def = *data::enemy(c.boss);
      EXPECT_NEAR(data::thought_health(def, c.wave, mods), def.hp * mods.boss_hp * c.hp_factor, 1e-9) << c.wave;
      // A returning boss gets at least its own first wave's time, and the
      // wave is paced as a boss wave.
      EXPECT_GE(data::wave_time_limit(c.wave), data::wave_time_limit(def.boss_wave)) << c.wave;
      EXPECT_GE(data::wave_time_limit(c.wave), data::wave_duration(c.wave)) << c.wave;
    }
  }
  // The formula curves simply carry on.
  EXPECT_DOUBLE_EQ(data::wave_duration(30), 65.0);
  EXPECT_DOUBLE_EQ(data::price_scale(31), 1.0 + 0.12 * 30);
}

TEST(EndlessRun, ANormalRunStillEndsAtItsVictory) {
  RunFixture f;
  f.m->run().set_wave(FINAL_WAVE);
  f.m->run().set_state(RunState::WAVE);
  f.m->run().end_wave();
  EXPECT_EQ(f.m->run().state(), RunState::WON);
  EXPECT_FALSE(f.m->run().past_victory());
}

// A live run with an in-memory profile, so its records can be read back.
struct LiveEndless {
  SceneTree tree;
  Rng general{5};
  Settings settings{SettingsDesc{.carry_over = false}};
  Profile profile;
  GameContext ctx;
  GameScreen* m = nullptr;

  explicit LiveEndless(Json pending, std::string data_dir = "") : profile(ProfileDesc{.data_dir = std::move(data_dir)}) {
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.rng = &general;
    ctx.headless = true;
    ctx.has_seed = true;
    ctx.seed = 7;
    settings.set_value(settings::SHOW_TIPS, SettingValue(false));
    profile.pending_run = std::move(pending);
    m = tree.root()->add<GameScreen>(ctx);
  }
  // Ends the current wave as the wave's timer would, after some kills.
  void finish_wave(int kills) {
    for (int k = 0; k < kills; ++k) m->on_enemy_killed(m->player->position, 0, nullptr);
    m->run().totals().time += 10.0f;
    m->run().end_wave();
  }
};

TEST(EndlessRun, TheVictoryIsFiledThenTheRunPlaysOnUntilDeath) {
  TempDir dir;
  LiveEndless r(Json{{"weapon", "gaze_bolt"}, {"level", 1}, {"endless", true}}, dir.data_str());
  ASSERT_TRUE(r.m->run().endless());
  r.m->run().set_wave(FINAL_WAVE - 1);
  r.m->run().start_wave();
  r.m->run().bosses().kind.clear();  // the wave ends by its timer in this test
  r.finish_wave(50);
  // Filed as a normal win, which opens the next level...
  EXPECT_EQ(r.m->run().state(), RunState::SHOP);
  EXPECT_TRUE(r.m->run().past_victory());
  EXPECT_TRUE(r.m->run().new_level_unlocked());
  EXPECT_EQ(r.profile.level_record(1), (LevelRecord{1, 1, 20, 0}));
  ASSERT_EQ(r.profile.data["history"].size(), 1u);
  EXPECT_EQ(r.profile.data["history"][0]["result"], "won");
  EXPECT_FALSE(r.profile.data["history"][0].contains("endless"));
  // ...and the shop past it is saved for a continue.
  ASSERT_TRUE(r.profile.has_saved_run());
  EXPECT_EQ(r.profile.load_run()["wave"], 20);
  EXPECT_EQ(r.profile.load_run()["endless"], true);

  r.m->run().start_wave();
  EXPECT_EQ(r.m->run().wave(), 21);
  EXPECT_EQ(r.m->run().state(), RunState::WAVE);
  EXPECT_EQ(r.m->run().crowd_cap(), 200);
  r.finish_wave(7);
  r.m->run().start_wave();
  for (int k = 0; k < 5; ++k) r.m->on_enemy_killed(r.m->player->position, 0, nullptr);
  r.m->player->debug_invincible = false;
  r.m->player->hp = 0.0f;
  r.m->player->die();
  EXPECT_EQ(r.m->run().state(), RunState::DEAD);

  // The stretch past the victory is its own, marked history line.
  ASSERT_EQ(r.profile.data["history"].size(), 2u);
  const Json& stretch = r.profile.data["history"][0];
  EXPECT_EQ(stretch["endless"], true);
  EXPECT_EQ(stretch["result"], "died");
  EXPECT_EQ(stretch["wave"], 22);
  EXPECT_EQ(stretch["kills"], 12);
  EXPECT_NEAR(stretch["time"].get<double>(), 10.0, 1e-3);
  // Not a second run and not a second win; the best endless wave is kept.
  EXPECT_EQ(r.profile.level_record(1), (LevelRecord{1, 1, 20, 22}));
  EXPECT_EQ(r.profile.data["records"]["runs"], 1);
  EXPECT_EQ(r.profile.data["records"]["best_endless_wave"], 22);
  EXPECT_EQ(r.profile.data["records"]["kills"], 62);
  EXPECT_FALSE(r.profile.has_saved_run());
}

TEST(EndlessRun, DyingBeforeTheVictoryIsAnOrdinaryDeath) {
  LiveEndless r(Json{{"weapon", "gaze_bolt"}, {"level", 0}, {"endless", true}});
  r.m->run().set_wave(FINAL_WAVE - 1);
  r.m->run().start_wave();
  r.m->player->hp = 0.0f;
  r.m->player->die();
  ASSERT_EQ(r.profile.data["history"].size(), 1u);
  EXPECT_FALSE(r.profile.data["history"][0].contains("endless"));
  EXPECT_EQ(r.profile.level_record(0), (LevelRecord{1, 0, 20, 0}));
}

TEST(EndlessRun, SavingAndContinuingInAShopPastTheVictory) {
  TempDir dir;
  RunJson saved;
  {
    LiveEndless r(Json{{"weapon", "gaze_bolt"}, {"level", 2}, {"endless", true}}, dir.data_str());
    r.m->run().set_wave(FINAL_WAVE - 1);
    r.m->run().start_wave();
    r.m->run().bosses().kind.clear();
    r.finish_wave(40);
    r.m->run().start_wave();
    r.finish_wave(30);
    r.m->run().start_wave();
    r.finish_wave(20);
    ASSERT_EQ(r.m->run().state(), RunState::SHOP);
    ASSERT_EQ(r.m->run().wave(), 22);
    saved = r.profile.load_run();
    r.m->run().quit_to_menu();  // a saved run exists: nothing filed
    EXPECT_EQ(r.profile.data["history"].size(), 1u);
  }
  ASSERT_EQ(saved["wave"], 22);
  ASSERT_EQ(saved["endless"], true);
  {
    LiveEndless r(Json{{"continue", true}}, dir.data_str());
    ASSERT_EQ(r.m->run().state(), RunState::SHOP);
    EXPECT_EQ(r.m->run().wave(), 22);
    EXPECT_TRUE(r.m->run().endless());
    EXPECT_TRUE(r.m->run().past_victory());
    EXPECT_EQ(r.m->run().level(), 2);
    EXPECT_EQ(r.m->run().endless_base().kills, 40);
    EXPECT_EQ(r.m->run().totals().kills, 90);
    EXPECT_FLOAT_EQ(r.m->player->max_hp(), 20.0f + 21.0f * float(data::HP_PER_WAVE));
    r.m->run().start_wave();
    EXPECT_EQ(r.m->run().wave(), 23);
    EXPECT_EQ(r.m->run().crowd_cap(), 320);
    r.m->run().restart_run();  // given up past the victory: the stretch is filed
    const Json& stretch = r.profile.data["history"][0];
    EXPECT_EQ(stretch["endless"], true);
    EXPECT_EQ(stretch["result"], "abandoned");
    EXPECT_EQ(stretch["wave"], 23);
    EXPECT_EQ(stretch["kills"], 50);
    EXPECT_EQ(r.profile.pending_run["endless"], true) << "the restart keeps the mode";
  }
}

TEST(EndlessRunState, TheWaveClampGrowsWithTheMode) {
  RunStateRecord rec;
  rec.wave = 33;
  rec.endless = true;
  rec.endless_base = {120, 300, 4, 2, 900.5};
  RunJson j = run_state_to_json(rec);
  RestoredRun back = run_state_from_json(j);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.state.wave, 33);
  EXPECT_TRUE(back.state.endless);
  EXPECT_EQ(back.state.endless_base, rec.endless_base);

  // Without the mode a shop past wave 19 would skip the victory.
  RunStateRecord normal;
  normal.wave = 12;
  RunJson nj = run_state_to_json(normal);
  EXPECT_FALSE(nj.contains("endless")) << "a normal run's file is as it always was";
  nj["wave"] = 33;
  EXPECT_EQ(run_state_from_json(nj).state.wave, 19);

  // A damaged mode or base falls back without throwing.
  j["endless"] = "yes";
  EXPECT_FALSE(run_state_from_json(j).state.endless);
  EXPECT_EQ(run_state_from_json(j).state.wave, 19);
  j["endless"] = true;
  j["endless_base"] = Json{{"kills", -5}, {"time", "long"}};
  RestoredRun damaged = run_state_from_json(j);
  EXPECT_EQ(damaged.state.endless_base, (RunTotals{0, 0, 0, 0, 0.0}));

  // A hand-edited base is held to the same room as the run's own counts.
  j["endless_base"] = Json{{"kills", 1e15}, {"memories", 3}, {"elites", 1e300}, {"bosses", 2}, {"time", 1e20}};
  RestoredRun huge = run_state_from_json(j);
  EXPECT_EQ(huge.state.endless_base, (RunTotals{1'000'000'000, 3, 1'000'000'000, 2, 1.0e9}));
}

TEST(EndlessRecords, ProfileFilesTheStretchApart) {
  Profile p(ProfileDesc{});
  auto record = [](int level, const char* result, int wave, bool endless) {
    Json r{{"level", level}, {"weapon", "gaze_bolt"}, {"wave", wave}, {"result", result}, {"kills", 10},
           {"memories", 5}, {"elites", 1}, {"boss", false}, {"bosses", 0}, {"time", 30.0}};
    if (endless) r["endless"] = true;
    return r;
  };
  p.record_run(record(0, "won", 20, false));
  p.record_run(record(0, "died", 27, true));
  p.record_run(record(0, "won", 20, false));
  p.record_run(record(0, "abandoned", 24, true));  // a lower stretch keeps the best
  p.record_run(record(3, "died", 31, true));
  EXPECT_EQ(p.level_record(0), (LevelRecord{2, 2, 20, 27}));
  EXPECT_EQ(p.level_record(3), (LevelRecord{0, 0, 0, 31}));
  EXPECT_EQ(p.data["records"]["runs"], 2);
  EXPECT_EQ(p.data["records"]["wins"], 2);
  EXPECT_EQ(p.data["records"]["best_wave"], 20);
  EXPECT_EQ(p.data["records"]["best_endless_wave"], 31);
  EXPECT_EQ(p.data["records"]["kills"], 50);
  EXPECT_EQ(p.max_level(), 1) << "only a win at the highest open level opens the next";

  // A stretch added to totals already at their limit leaves them there.
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  p.data["records"]["kills"] = MAX;
  Json stretch = record(3, "died", 22, true);
  stretch["kills"] = MAX;
  p.record_run(stretch);
  EXPECT_EQ(p.data["records"]["kills"], MAX);
  EXPECT_EQ(p.data["records"]["runs"], 2);
}

}  // namespace
