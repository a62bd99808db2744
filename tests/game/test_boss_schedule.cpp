/*
 * Steps a BossSchedule by hand against a small host, checking which waves bring a boss, when it
 * arrives, and how the time limit and the outro resolve. Schedule and host refer to each other, so
 * a test builds the host first, passes it to the schedule, then sets the host's back pointer
 * before an update can ask for a boss.
 */
#include "game/run/boss_schedule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/thoughts/enemy.h"
#include "platform/node.h"

using namespace umbra;

namespace {

// Brings a plain thought as the boss and registers it, as the director does.
struct Arrivals : BossScheduleHost {
  SceneTree tree;
  BossSchedule* schedule = nullptr;
  std::vector<std::string> asked;
  Enemy* spawn_boss(std::string_view kind) override {
    asked.emplace_back(kind);
    auto* e = tree.root()->add<Enemy>();
    e->hp = e->max_hp = 100.0f;
    schedule->boss = e;
    return e;
  }
};

TEST(BossSchedule, OnlyBossWavesHaveOneAndItComesAfterTheDelay) {
  Arrivals host;
  BossSchedule s(host);
  host.schedule = &s;
  s.start_wave(9);
  EXPECT_TRUE(s.kind.empty());
  s.update(BossSchedule::DELAY + 1.0f);
  EXPECT_TRUE(host.asked.empty());

  s.start_wave(10);
  EXPECT_EQ(s.kind, "the_blackout");
  s.update(BossSchedule::DELAY - 0.01f);
  EXPECT_FALSE(s.up());
  // 0.01 s of the delay is left, so this frame passes it by 0.01 s; fight_time still takes the
  // whole 0.02 s frame.
  s.update(0.02f);
  ASSERT_TRUE(s.up());
  EXPECT_EQ(host.asked, (std::vector<std::string>{"the_blackout"}));
  EXPECT_FLOAT_EQ(s.fight_time, 0.02f) << "the clock starts in the frame it came";
  s.update(1.0f);
  EXPECT_FLOAT_EQ(s.fight_time, 1.02f);
  EXPECT_EQ(host.asked.size(), 1u) << "it comes once";
}

TEST(BossSchedule, TimeUpExtendsOnceWhileWeakenedThenTheBossOutlasts) {
  Arrivals host;
  BossSchedule s(host);
  host.schedule = &s;
  s.start_wave(20);
  s.update(BossSchedule::DELAY + 0.01f);
  ASSERT_TRUE(s.alive());
  EXPECT_EQ(s.time_up(), BossSchedule::TimeUp::Outlasted) << "above half health: no extension";
  EXPECT_FALSE(s.extended);
  // Exactly half of the 100 hp given in spawn_boss, so the limit for an extension includes half
  // itself.
  s.boss->hp = 50.0f;
  EXPECT_EQ(s.time_up(), BossSchedule::TimeUp::Extend);
  EXPECT_EQ(s.time_up(), BossSchedule::TimeUp::Outlasted) << "only one extension";
  s.start_wave(20);
  EXPECT_FALSE(s.extended) << "a new wave, a new extension";
}

TEST(BossSchedule, TheOutroCountsRealSecondsThenEnds) {
  Arrivals host;
  BossSchedule s(host);
  host.schedule = &s;
  EXPECT_FALSE(s.outro_running());
  s.defeated();
  ASSERT_TRUE(s.outro_running());
  // outro_done() both advances the clock and reports: 0.1 s is left here, and the next 0.2 s runs
  // past the end.
  EXPECT_FALSE(s.outro_done(BossSchedule::OUTRO - 0.1f));
  EXPECT_TRUE(s.outro_done(0.2f));
  EXPECT_FALSE(s.outro_running());
}

}  // namespace
