/*
 * Exercises the wave spawner inside a full run and alone against a small recording host. When the
 * spawner's timer runs out it announces an event, which waits in the pending list until its own
 * time is up and then arrives through spawn_enemy. Many tests set the timer to zero and call
 * update directly, which forces one event without stepping the scene tree; others step the tree so
 * that wave clock and spawner move together. Tests of random draws use large samples with
 * tolerances, or replay a copy of the generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/data/data.h"
#include "game/run/spawner.h"
#include "platform/rng.h"
#include "run_fixture.h"

using namespace umbra;
using umbra::testing::RunFixture;

namespace {

// Times (seconds into the wave) of each spawn event and each arrival.
struct Timeline {
  std::vector<float> events;
  std::vector<float> arrivals;
  std::vector<float> time_left_at_arrival;
};

// Steps the tree until the run leaves the WAVE state, so the wave must be started first or the
// timeline stays empty. Times are taken after each step and can be up to one step late. Seeing an
// event by the growth of the list needs announcements and arrivals to fall in different steps; in
// wave one they do, as an arrival at 1.3 s follows the event at 1.17 s.
Timeline watch_wave(RunFixture& f, float step) {
  Timeline tl;
  float t = 0.0f;
  int spawned = 0;
  size_t pending = 0;
  while (f.m->run().state() == RunState::WAVE) {
    f.tree.process(step);
    t += step;
    // A marker is announced when the pending list grows.
    if (f.m->run().spawner().pending.size() > pending) tl.events.push_back(t);
    pending = f.m->run().spawner().pending.size();
    int now = f.m->run().wave_stats().spawned.get("stray_thought");
    // Catches up one entry at a time, so several arrivals in one step are each recorded with the
    // same time.
    for (; spawned < now; ++spawned) {
      tl.arrivals.push_back(t);
      tl.time_left_at_arrival.push_back(f.m->run().time_left());
    }
  }
  return tl;
}

TEST(Spawning, WaveOneTimeline) {
  RunFixture f;
  f.m->player->debug_invincible = true;
  f.m->run().start_wave();
  const float step = 0.01f;
  Timeline tl = watch_wave(f, step);
  ASSERT_GE(tl.events.size(), 2u);
  EXPECT_NEAR(tl.events[0], 0.5f, step + 1e-4f);
  ASSERT_FALSE(tl.arrivals.empty());
  // The first event at 0.5 s plus the 0.8 s its marker stands.
  EXPECT_NEAR(tl.arrivals[0], 1.3f, step + 1e-4f);
  for (size_t i = 1; i < tl.events.size(); ++i)
    EXPECT_NEAR(tl.events[i] - tl.events[i - 1], 0.6667f, step + 1e-3f) << "event " << i;
  // No event once 1.5 s or less are left; every announced thought still arrives.
  EXPECT_LT(tl.events.back(), 10.0f - 1.5f);
  EXPECT_EQ(tl.arrivals.size(), tl.events.size());
  // The last event comes with more than 1.5 s left and its marker takes 0.8 s, which leaves at
  // least 0.7 s.
  EXPECT_GE(tl.time_left_at_arrival.back(), 0.7f - step);
  // The twelfth event, k = 11, falls at about 7.83 s. The next would fall at 8.5 s, when just 1.5
  // s of the ten remain, and is not announced.
  EXPECT_EQ(tl.events.size(), 12u);  // 0.5 + k × 0.67 while 1.5 s remain
}

TEST(Spawning, OnlyStrayThoughtsInWaveOne) {
  RunFixture f;
  f.m->player->debug_invincible = true;
  f.m->run().start_wave();
  f.run(10.5f);
  EXPECT_EQ(f.m->run().wave_stats().spawned.size(), 1u);
  EXPECT_GT(f.m->run().wave_stats().spawned.get("stray_thought"), 0);
}

// Spawns directly, past the timer and the pending list, so the crowd can be set to an exact size.
// The places repeat after every twenty thoughts.
void fill_far(RunFixture& f, int n) {
  for (int i = 0; i < n; ++i) f.m->spawn_enemy("stray_thought", {40.0f + float(i % 20), 40.0f});
}

TEST(Spawning, CapCountsPendingSpawns) {
  RunFixture f;
  f.m->run().start_wave();
  f.m->player->active = false;  // the crowd stays put
  fill_far(f, 139);
  f.m->run().spawner().timer = 0.0f;
  // A zero step fires the event that is due without ageing the markers already pending.
  f.m->run().spawner().update(0.0f);
  EXPECT_EQ(f.m->run().spawner().pending.size(), 1u);  // 139 + 0 < 140
  f.m->run().spawner().timer = 0.0f;
  f.m->run().spawner().update(0.0f);
  EXPECT_EQ(f.m->run().spawner().pending.size(), 1u);  // 139 + 1 reaches the cap
  // The skipped event is not made up once room appears.
  f.m->run().spawner().pending.clear();
  // There is room for one more again, so this stays empty only if the skipped event also restarted
  // the timer. A timer left at zero would announce here.
  f.m->run().spawner().update(0.01f);
  EXPECT_TRUE(f.m->run().spawner().pending.empty());
}

// The cap is checked when an event is announced, not when it arrives. A nightmare marker brings
// two thoughts, so 139 becomes 141, past the cap of 140, and both take the marker's elite flag.
TEST(Spawning, PackAtTheCapOvershootsAndSharesElite) {
  RunFixture f;
  f.m->run().start_wave();
  f.m->player->active = false;
  fill_far(f, 139);
  f.m->run().spawner().pending.push_back({Vec2{900, 200}, 0.01f, "nightmare", true});
  f.m->run().spawner().update(0.02f);
  ASSERT_EQ(f.thoughts(), 141);
  // Thoughts are indexed in the order they were spawned, so the pair follows the 139 fillers at 0
  // to 138.
  Enemy* a = f.thought(139);
  Enemy* b = f.thought(140);
  EXPECT_EQ(a->kind, "nightmare");
  EXPECT_EQ(b->kind, "nightmare");
  EXPECT_TRUE(a->elite && b->elite);
  EXPECT_EQ(a->position, (Vec2{900, 200}));
  EXPECT_NEAR(a->position.distance_to(b->position), 60.0f, 1e-3f);
  EXPECT_EQ(f.m->run().wave_stats().spawned.get("nightmare"), 2);
}

// Draws `events` spawn events at a wave, clearing the markers each time.
std::vector<PendingSpawn> draw_events(RunFixture& f, int events) {
  std::vector<PendingSpawn> out;
  for (int i = 0; i < events; ++i) {
    f.m->run().spawner().timer = 0.0f;
    // Reset for each draw, so that the stop near the end of the wave never cuts the events off.
    f.m->run().set_time_left(30.0f);
    size_t before = f.m->enemies_layer->child_count();
    f.m->run().spawner().update(0.0f);
    for (auto& p : f.m->run().spawner().pending) out.push_back(p);
    f.m->run().spawner().pending.clear();
    // Unmarked arrivals (False Memories) come at once; record and remove them.
    while (f.m->enemies_layer->child_count() > before) {
      // Removing a child moves the next one down to the same index, so reading at `before` until
      // the count is back visits each new arrival once.
      Enemy* e = f.thought(before);
      // A time of 0 marks an arrival that had no marker. The kind is taken from the data table, as
      // the enemy itself is removed on the next line.
      out.push_back({e->position, 0.0f, data::enemy(e->kind)->id, e->elite});
      f.m->enemies_layer->remove_child(e);
    }
  }
  return out;
}

// Compares two equal series of draws at wave 12. In the control run each False Memory is removed
// after its draw, so the limit is not reached. The second run keeps two disguised thoughts in
// place throughout, and its draws must hold no False Memory and more strays than the control.
TEST(Spawning, DisguiseLimitTurnsFalseMemoriesIntoStrays) {
  RunFixture control;
  control.m->run().set_wave(12);
  auto free_draws = draw_events(control, 600);
  int mimics = 0;
  for (auto& p : free_draws)
    if (p.kind == "false_memory") {
      ++mimics;
      EXPECT_FLOAT_EQ(p.t, 0.0f);  // no marker gives it away
    } else {
      // The full warning time, since the zero step has not aged the marker yet.
      EXPECT_FLOAT_EQ(p.t, 0.8f);
    }
  ASSERT_GT(mimics, 0);

  RunFixture f;
  f.m->run().set_wave(12);
  f.m->spawn_enemy("false_memory", {100, 100});
  f.m->spawn_enemy("false_memory", {200, 100});
  ASSERT_EQ(f.m->disguised_count(), 2);
  auto limited = draw_events(f, 600);
  int strays = 0;
  for (auto& p : limited) {
    EXPECT_NE(p.kind, "false_memory");
    EXPECT_FLOAT_EQ(p.t, 0.8f);
    if (p.kind == "stray_thought") ++strays;
  }
  int control_strays = 0;
  for (auto& p : free_draws)
    if (p.kind == "stray_thought") ++control_strays;
  EXPECT_GT(strays, control_strays);
}

TEST(Spawning, FalseMemoryArrivesInTheFrameItIsAnnounced) {
  RunFixture f;
  f.m->run().set_wave(12);
  // With no time left on the entry, even a zero step must bring the thought in. While disguised it
  // stays out of the "enemies" group.
  f.m->run().spawner().pending.push_back({Vec2{500, 500}, 0.0f, "false_memory", false});
  f.m->run().spawner().update(0.0f);
  ASSERT_EQ(f.thoughts(), 1);
  EXPECT_TRUE(f.thought(0)->disguised);
  EXPECT_FALSE(f.thought(0)->is_in_group("enemies"));
}

TEST(Spawning, PlacesKeepAwayFromTheCreature) {
  RunFixture f;
  f.m->player->position = {900, 600};
  // Growing by a negative amount shrinks the arena by 60 on each side.
  Rect2 area = GameScreen::ARENA.grow(-60.0f);
  for (int i = 0; i < 2000; ++i) {
    Vec2 p = f.m->run().spawner().random_position();
    ASSERT_GT(p.distance_to(f.m->player->position), 280.0f);
    ASSERT_TRUE(p.x >= area.position.x && p.x <= area.end().x && p.y >= area.position.y && p.y <= area.end().y);
  }
}

// Repeats the spawner's choice with a copy of its generator: draw a place, keep it if it is more
// than 280 away, otherwise draw again. After twelve tries the last draw stands even if it is
// close.
TEST(Spawning, PlaceIsTheFirstFarDraw) {
  RunFixture f;
  Rect2 area = GameScreen::ARENA.grow(-60.0f);
  // A creature near a corner, so some draws fall close and are skipped.
  f.m->player->position = {250, 250};
  int skipped_total = 0;
  for (int n = 0; n < 300; ++n) {
    // The copy must be taken before random_position advances the run's own generator, or the two
    // sequences would no longer match.
    Rng replay = f.m->run().rng();
    Vec2 got = f.m->run().spawner().random_position();
    Vec2 expected;
    int skipped = 0;
    for (int i = 0; i < 12; ++i) {
      // Values in braces are evaluated left to right, so x takes the first random number and y the
      // second, as the spawner must do too.
      expected = {area.position.x + replay.randf() * area.size.x, area.position.y + replay.randf() * area.size.y};
      if (expected.distance_to(f.m->player->position) > 280.0f) break;
      ++skipped;
    }
    skipped_total += skipped;
    ASSERT_EQ(got, expected);
  }
  // Makes sure the retry path was taken at least once.
  EXPECT_GT(skipped_total, 0);
}

// Elites depend on both level and wave: level 0 has none even at wave 12, and level 5 has none at
// wave 3. Where they do occur, their share must be within 0.02 of data::elite_chance.
TEST(Spawning, ElitesFollowLevelAndWave) {
  struct Case {
    int level, wave;
    bool any;
  };
  for (Case c : {Case{0, 12, false}, Case{5, 3, false}, Case{4, 4, true}, Case{3, 9, true}}) {
    RunFixture f;
    f.m->run().set_level(c.level);
    f.m->run().set_wave(c.wave);
    auto draws = draw_events(f, 1500);
    int elites = 0;
    for (auto& p : draws) elites += p.elite ? 1 : 0;
    if (c.any) {
      double share = double(elites) / double(draws.size());
      EXPECT_NEAR(share, data::elite_chance(c.wave, f.m->run().mods()), 0.02) << "level " << c.level;
      EXPECT_GT(elites, 0);
    } else {
      EXPECT_EQ(elites, 0) << "level " << c.level << " wave " << c.wave;
    }
  }
}

TEST(Spawning, KindDrawFollowsWeights) {
  RunFixture f;
  f.m->run().set_wave(2);  // Stray 10 × 0.7, Fragmented 3 × 0.35
  int stray = 0, fragmented = 0, other = 0;
  for (int i = 0; i < 8000; ++i) {
    std::string_view k = f.m->run().spawner().pick_kind();
    if (k == "stray_thought") ++stray;
    else if (k == "fragmented_thought") ++fragmented;
    else ++other;
  }
  EXPECT_EQ(other, 0);
  // The weights are 10 × 0.7 = 7 and 3 × 0.35 = 1.05, together 8.05, so strays should make up
  // about 87% of the draws.
  EXPECT_NEAR(double(stray) / 8000.0, 7.0 / 8.05, 0.015);
  EXPECT_GT(fragmented, 0);
  f.m->run().set_wave(1);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(f.m->run().spawner().pick_kind(), "stray_thought");
  // Bosses are never drawn.
  f.m->run().set_wave(20);
  for (int i = 0; i < 4000; ++i) {
    std::string_view k = f.m->run().spawner().pick_kind();
    ASSERT_NE(k, "the_blackout");
    ASSERT_NE(k, "the_unforgettable");
  }
}

TEST(Spawning, NewKindNames) {
  RunFixture f;
  EXPECT_EQ(new_thought_names(2), "Fragmented Thought");
  EXPECT_EQ(new_thought_names(1), "Stray Thought");
  // A wave that brings no new kind gives an empty name.
  EXPECT_EQ(new_thought_names(19), "");
  EXPECT_EQ(new_thought_names(10), "Anxious Spiral");
}

TEST(Spawning, CreationCountsAndPlacesWithoutClamping) {
  RunFixture f;
  f.m->run().set_wave(5);
  Enemy* e = f.m->spawn_enemy("repressed_memory", {-10, 50}, true);
  ASSERT_NE(e, nullptr);
  // The place lies left of the arena's edge and must be kept exactly as given.
  EXPECT_EQ(e->position, (Vec2{-10, 50}));
  EXPECT_TRUE(e->elite);
  EXPECT_EQ(e->arena, GameScreen::ARENA);
  EXPECT_EQ(f.m->run().wave_stats().spawned.get("repressed_memory"), 1);
  // An unknown kind yields null instead of a thought.
  EXPECT_EQ(f.m->spawn_enemy("no_such_kind", {0, 0}), nullptr);
}

// While the outro timer runs the spawner stands still: the due event is not announced, and the
// marker keeps its 0.1 s although 0.5 s are passed in.
TEST(Spawning, NothingDuringTheBossOutro) {
  RunFixture f;
  f.m->run().start_wave();
  f.m->run().bosses().outro_timer = 2.0f;
  f.m->run().spawner().timer = 0.0f;
  f.m->run().spawner().pending.push_back({Vec2{500, 500}, 0.1f, "stray_thought", false});
  f.m->run().spawner().update(0.5f);
  EXPECT_EQ(f.m->run().spawner().pending.size(), 1u);
  EXPECT_FLOAT_EQ(f.m->run().spawner().pending[0].t, 0.1f);
  EXPECT_EQ(f.thoughts(), 0);
}

TEST(Spawning, BossUpKeepsSpawningPastTheStopAtAQuarterPace) {
  RunFixture f;
  // start_wave moves on to the next wave, so 9 is set to reach 10.
  f.m->run().set_wave(9);
  f.m->run().start_wave();  // wave 10
  f.m->player->debug_invincible = true;
  f.run(2.05f);
  ASSERT_TRUE(f.m->run().bosses().up());
  // Without a boss, 1 s left would be under the 1.5 s limit and nothing would be announced.
  f.m->run().set_time_left(1.0f);  // past the usual stop
  f.m->run().spawner().timer = 0.0f;
  size_t before = f.m->run().spawner().pending.size();
  f.m->run().spawner().update(0.0f);
  EXPECT_EQ(f.m->run().spawner().pending.size(), before + 1);
  // A quarter of the pace means four times the usual interval.
  EXPECT_NEAR(f.m->run().spawner().timer, data::spawn_interval(10, f.m->run().mods()) * 4.0, 1e-4);
}

// The spawner alone, against a host that only records what it is asked for.
struct CountingHost : SpawnerHost {
  data::LevelMods mods = data::level(0);
  // The pace points at this host's own mods, so a copied host would still refer to the original's.
  SpawnPace pace{.wave = 12, .mods = &mods, .wave_time_left = 30.0f};
  int room = 140;
  std::vector<std::string> arrived;
  Enemy* spawn_enemy(std::string_view kind, Vec2, bool) override {
    arrived.emplace_back(kind);
    // Each arrival takes up room, as it would in a real crowd.
    --room;
    // No enemy is created, so the spawner has to manage with a null result.
    return nullptr;
  }
  int crowd_room() const override { return room; }
  int disguised_count() const override { return 0; }
  Vec2 creature_position() const override { return {900, 600}; }
  SpawnPace spawn_pace() const override { return pace; }
};

TEST(SpawnerAlone, AnnouncesAfterTheFirstDelayAndStopsAtTheCrowdsRoom) {
  CountingHost host;
  Rng rng(3);
  Spawner spawner(host, rng, {0, 0, 1800, 1200});
  spawner.start_wave();
  // Stops 0.05 s short of the first delay; the next update of 0.1 s carries the clock past it.
  spawner.update(Spawner::FIRST_DELAY - 0.05f);
  EXPECT_TRUE(spawner.pending.empty());
  spawner.update(0.1f);
  ASSERT_FALSE(spawner.pending.empty());
  for (const PendingSpawn& s : spawner.pending) EXPECT_GT(s.pos.distance_to({900, 600}), Spawner::MIN_DISTANCE);
  size_t announced = spawner.pending.size();
  spawner.update(Spawner::WARNING);
  EXPECT_GE(host.arrived.size(), announced) << "packs bring more than one";
  EXPECT_TRUE(spawner.pending.empty());

  host.room = 0;
  spawner.timer = 0.0f;
  spawner.update(0.01f);
  EXPECT_TRUE(spawner.pending.empty()) << "a full crowd announces nothing";
  // Room is given back so that only the outro can be holding the spawner.
  host.room = 140;
  host.pace.boss_outro = true;
  spawner.timer = 0.0f;
  spawner.update(0.01f);
  EXPECT_TRUE(spawner.pending.empty()) << "nothing comes after a boss fell";
}

}  // namespace
