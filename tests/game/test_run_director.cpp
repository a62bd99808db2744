// The run director on its own: a creature and a host that records what the
// director asks of the world, with no game screen, layers or HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/game_context.h"
#include "game/run/run_director.h"
#include "game/thoughts/enemy.h"
#include "platform/node.h"

using namespace umbra;

namespace {

constexpr Rect2 ARENA{0, 0, 1800, 1200};

// Stands in for the world around the director. Questions are answered from fields the tests set,
// and requests are logged for them to read afterwards. Its crowd changes by itself in two places:
// a spawn adds one and clear_arena sets it to zero.
struct RecordingRunHost : RunHost {
  int crowd = 0;        // what thought_count answers
  int floor_value = 0;  // what collect_floor pays in
  std::vector<std::string> spawned;  // kinds asked for
  std::vector<std::pair<int, std::string>> drops;
  std::vector<std::string> sounds;
  std::vector<std::string> calls;  // the world-changing requests, in order
  const Enemy* fell = nullptr;
  bool paused = false;
  bool controls = false;
  float shake = 0.0f;

  int thought_count() const override { return crowd; }
  int disguised_count() const override { return 0; }
  // Counts the spawn so that the director sees its crowd grow, but returns null: the director has
  // to manage without an enemy to hold.
  Enemy* spawn_enemy(std::string_view kind, Vec2, bool) override {
    spawned.emplace_back(kind);
    ++crowd;
    return nullptr;
  }
  Enemy* spawn_boss_at(std::string_view, Vec2) override { return nullptr; }
  void drop_memories(Vec2, int total, std::string_view kind) override { drops.emplace_back(total, std::string(kind)); }
  // The value is not used up by the call, so a second one would pay again. Tests check the number
  // of calls as well as the amount.
  int collect_floor() override {
    calls.push_back("collect_floor");
    return floor_value;
  }
  void clear_arena() override {
    calls.push_back("clear_arena");
    crowd = 0;
  }
  void clear_for_boss_fall(const Enemy& boss) override {
    calls.push_back("clear_for_boss_fall");
    fell = &boss;
  }
  void clear_darkness() override { calls.push_back("clear_darkness"); }
  void play_sfx(std::string_view id, float) override { sounds.emplace_back(id); }
  // Keeps the strongest request instead of adding them up.
  void add_shake(float amount) override { shake = std::max(shake, amount); }
  void spawn_ring(Vec2, float, Color) override { calls.push_back("ring"); }
  void start_slow_motion() override { calls.push_back("slow_motion"); }
  void end_slow_motion() override { calls.push_back("end_slow_motion"); }
  // Stays at normal speed even after start_slow_motion, so slow motion is seen here as a logged
  // call and does not change the time scale the director reads.
  float time_scale() const override { return 1.0f; }
  void set_controls(bool on) override { controls = on; }
  void release_controls() override { calls.push_back("release_controls"); }
  bool game_paused() const override { return paused; }
  void pause_game(bool on) override { paused = on; }
  bool has_screens() const override { return false; }

  int count(std::string_view call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

// The run is declared last because it is built from the three members above it. Members are built
// in this order and destroyed in reverse, so the context, host and creature outlast the director
// that uses them.
struct DirectorRig {
  GameContext ctx;
  RecordingRunHost host;
  Player creature;
  RunDirector run;

  // With autostart off, begin leaves the run in NOT_STARTED and each test starts its own wave.
  explicit DirectorRig(bool headless = true)
      : ctx(context(headless)), run(ctx, host, creature, ARENA, /*autostart=*/false) {
    creature.arena = ARENA;
    creature.position = ARENA.center();
    run.begin();
  }
  static GameContext context(bool headless) {
    GameContext c;
    c.headless = headless;
    // A fixed seed, so that a run gives the same results each time.
    c.has_seed = true;
    c.seed = 17;
    return c;
  }
  // Frames of `step` seconds until `seconds` have passed or the wave is over.
  void play(float seconds, float step = 1.0f / 60.0f) {
    // The state is checked before each update, so once a wave ends the shop gets no further
    // updates and the test sees it as the wave left it.
    for (float t = 0; t < seconds && run.state() == RunState::WAVE; t += step) run.update(step);
  }
};

TEST(RunDirectorAlone, AWaveSpawnsThroughItsHostAndEndsInTheShop) {
  DirectorRig r;
  ASSERT_EQ(r.run.state(), RunState::NOT_STARTED);
  ASSERT_EQ(r.creature.weapons.size(), 1u);  // a driven run waits armed
  r.run.start_wave();
  EXPECT_EQ(r.run.state(), RunState::WAVE);
  EXPECT_TRUE(r.host.controls);
  EXPECT_EQ(r.host.sounds, std::vector<std::string>{"wave_start"});

  r.play(4.0f);  // of the first wave's ten seconds
  ASSERT_EQ(r.run.state(), RunState::WAVE);
  ASSERT_FALSE(r.host.spawned.empty());
  for (const std::string& kind : r.host.spawned) {
    const data::EnemyDef* def = data::enemy(kind);
    ASSERT_NE(def, nullptr) << kind;
    EXPECT_FALSE(def->boss) << kind;
  }
  // The crowd the host reports is what the wave's statistics add up.
  EXPECT_GT(r.run.wave_stats().crowd, 0.0);

  // The amount the floor pays must come back as the wave's uncollected memories.
  r.host.floor_value = 9;
  r.run.set_purse(500);  // every card fits the purse
  // Ends the wave at the next update, so the 0.1 s below is more than enough. The counts of
  // exactly one that follow show that the closing steps do not repeat.
  r.run.set_time_left(0.0f);
  r.play(0.1f);
  EXPECT_EQ(r.run.state(), RunState::SHOP);
  EXPECT_FALSE(r.host.controls);
  EXPECT_EQ(r.host.count("clear_arena"), 1);
  EXPECT_EQ(r.host.count("collect_floor"), 1);
  EXPECT_EQ(r.host.count("end_slow_motion"), 1);
  EXPECT_EQ(r.run.wave_stats().uncollected, 9);
  EXPECT_EQ(r.run.shop().offers.size(), size_t(SHOP_SLOTS));
  EXPECT_EQ(r.host.sounds.back(), "wave_end");
}

TEST(RunDirectorAlone, AFullCrowdAsksForNoMoreThoughts) {
  DirectorRig r;
  r.run.start_wave();
  // Filled to the cap before the first update, so not a single spawn may slip through. Once the
  // crowd drops to 0, spawning resumes within the same wave: two spans of 4 s fit into its ten
  // seconds.
  r.host.crowd = r.run.crowd_cap();
  r.play(4.0f);
  EXPECT_TRUE(r.host.spawned.empty());
  r.host.crowd = 0;
  r.play(4.0f);
  ASSERT_EQ(r.run.state(), RunState::WAVE);
  EXPECT_FALSE(r.host.spawned.empty());
}

TEST(RunDirectorAlone, KillsTallyAndDropTheirMemoriesThroughTheHost) {
  DirectorRig r;
  r.run.start_wave();
  // At rate 1 no fraction is left in the pool, so values 3 and 2 drop as exactly 5.
  r.run.set_memory_rate(1.0);
  r.run.thought_killed({100, 100}, 3, nullptr);
  r.run.thought_killed({200, 100}, 2, nullptr);
  EXPECT_EQ(r.run.totals().kills, 2);
  EXPECT_EQ(r.run.wave_stats().kills, 2);
  int dropped = 0;
  // Adds up the totals instead of counting entries, so the check does not depend on how many drops
  // the host was asked for.
  for (const auto& [total, kind] : r.host.drops) dropped += total;
  EXPECT_EQ(dropped, 5);
  // What the creature collects goes into the purse and both tallies.
  r.run.collect_shards(5);
  EXPECT_EQ(r.run.purse(), 5);
  EXPECT_EQ(r.run.wave_stats().income, 5);
  EXPECT_EQ(r.run.totals().memories, 5);
}

TEST(RunDirectorAlone, PauseHoldsTheGameAndGivesBackThePauseItFound) {
  for (bool paused_before : {false, true}) {
    DirectorRig r;
    r.run.start_wave();
    // Set after start_wave, as a pause from somewhere else would be. In the true case close_pause
    // must leave the game paused; simply switching the pause off would pass just the false case.
    r.host.paused = paused_before;
    r.run.open_pause();
    EXPECT_TRUE(r.run.pause_open());
    EXPECT_TRUE(r.host.paused);
    EXPECT_EQ(r.host.count("release_controls"), 1);
    r.run.close_pause();
    EXPECT_FALSE(r.run.pause_open());
    EXPECT_EQ(r.host.paused, paused_before);
  }
  // Without a wave or a shop there is nothing to pause.
  DirectorRig idle;
  idle.run.open_pause();
  EXPECT_FALSE(idle.run.pause_open());
  EXPECT_FALSE(idle.host.paused);
}

TEST(RunDirectorAlone, ABossFallClearsTheArenaAndSlowsTheGame) {
  DirectorRig r(/*headless=*/false);
  r.run.set_wave(9);
  r.run.start_wave();
  ASSERT_EQ(r.run.bosses().kind, "the_blackout");
  // Built by hand and linked to the schedule, since this host's spawn_boss_at returns null. It is
  // declared after the rig and destroyed before it, so the link is reset before the director runs
  // on.
  Enemy boss;
  boss.kind = "the_blackout";
  boss.is_boss = true;
  r.run.bosses().boss = &boss;
  std::string fallen;
  // Connected before the kill, because the name arrives during thought_killed.
  r.run.boss_fell.connect([&](std::string_view name) { fallen = name; });
  // Taken before the fall: a boss must add exactly one lock to whatever the shop already had.
  int locks = r.run.shop().locks;

  r.run.thought_killed(boss.position, 10, &boss);
  EXPECT_EQ(r.host.fell, &boss);
  EXPECT_EQ(r.host.count("slow_motion"), 1);
  EXPECT_EQ(r.run.shop().locks, locks + 1);
  EXPECT_EQ(r.run.totals().bosses, 1);
  EXPECT_EQ(fallen, data::enemy("the_blackout")->name);
  EXPECT_TRUE(r.run.bosses().outro_running());
  // The outro's end closes the wave, and the speed comes back.
  r.run.bosses().boss.reset();
  // Half a second beyond the outro leaves room for frame steps; play stops by itself when the shop
  // opens.
  r.play(BossSchedule::OUTRO + 0.5f);
  EXPECT_EQ(r.run.state(), RunState::SHOP);
  EXPECT_EQ(r.host.count("end_slow_motion"), 1);
}

}  // namespace
