/*
 * Checks how the value of a kill becomes memories on the floor, first with the bare functions and
 * then on a whole game screen. draw_from_pool adds value times rate to a pool, pays out the whole
 * part and leaves the fraction for the next kill; split_memories breaks a total into pickups. The
 * screen tests kill thoughts through take_hit and read back the pickups, tallies, pool and shake.
 * The last ones cover discoveries, hurt feedback and effects, where the autostart and headless
 * settings of the screen decide what is recorded or made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/data/data.h"
#include "game/run/rewards.h"

using namespace umbra;

namespace {

// Denominations of a split, largest first, one entry per pickup.
std::vector<int> pickups_of(int total) {
  // The counts run parallel to CURRENCY_TIERS, so index i names both the number of pickups and
  // their value. Counts of 2 tens and 4 ones become 10, 10, 1, 1, 1, 1.
  MemorySplit s = split_memories(total);
  std::vector<int> out;
  for (size_t i = 0; i < s.counts.size(); ++i)
    for (int k = 0; k < s.counts[i]; ++k) out.push_back(data::CURRENCY_TIERS[i].value);
  return out;
}

}  // namespace

// The first draw puts 2.9723 in the pool, pays 2 and keeps 0.9723. The second makes it 3.9446,
// pays 3 and keeps 0.9446, so equal kills can pay different amounts without losing anything.
TEST(Rewards, PoolCarriesTheFractionFromKillToKillAtTheWaveOneRate) {
  double rate = data::memory_rate(1, 1, data::level(0));
  ASSERT_NEAR(rate, 2.9723, 5e-5);
  double pool = 0.0;
  EXPECT_EQ(draw_from_pool(pool, 1, rate), 2);
  EXPECT_NEAR(pool, 0.9723, 5e-5);
  EXPECT_EQ(draw_from_pool(pool, 1, rate), 3);
  EXPECT_NEAR(pool, 0.9446, 1e-4);
  // A fragment is worth nothing and leaves the pool untouched.
  double before = pool;
  EXPECT_EQ(draw_from_pool(pool, 0, rate), 0);
  EXPECT_EQ(pool, before);
  // An elite False Memory (table value 3, x5) at rate 1.
  double p2 = 0.0;
  EXPECT_EQ(draw_from_pool(p2, data::thought_value(*data::enemy("false_memory"), true), 1.0), 15);
  // A rate a hand-edited run could reach gives the most an int holds, not undefined behaviour.
  double big = 0.0;
  // The product is about 2e299, which a double holds but an int cannot, so the payout has to be
  // capped before the conversion. The next draw of 0.5 pays 0, which shows that the excess was not
  // left in the pool.
  EXPECT_EQ(draw_from_pool(big, 2'000'000'000, 1e290), std::numeric_limits<int>::max());
  EXPECT_EQ(draw_from_pool(big, 1, 0.5), 0);
}

// NaN added to the pool would stay in every later sum, so a broken rate pays 0 and empties the
// pool, giving up the 0.5 it held. The next draw of 2 at 1.5 then pays exactly 3.
TEST(Rewards, ABrokenRateNeverPoisonsThePool) {
  double pool = 0.5;
  EXPECT_EQ(draw_from_pool(pool, 3, std::nan("")), 0);
  EXPECT_EQ(pool, 0.0);
  EXPECT_EQ(draw_from_pool(pool, 2, 1.5), 3);
}

// Each step takes the largest tier that still fits: 38 is 25, then 10, then three ones. After two
// tens 24 has 4 left, too little for a 5. Zero and negative totals give no pickups.
TEST(Rewards, DropsSplitGreedilyLargestFirst) {
  struct Case {
    int total;
    std::vector<int> pickups;
  };
  const Case cases[] = {
      {0, {}},
      {1, {1}},
      {24, {10, 10, 1, 1, 1, 1}},
      {38, {25, 10, 1, 1, 1}},
      {55, {25, 25, 5}},
      {-3, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pickups_of(c.total), c.pickups) << c.total;
    int sum = 0;
    for (int v : c.pickups) sum += v;
    EXPECT_EQ(split_memories(c.total).pickups(), static_cast<int>(c.pickups.size()));
    // The sum is compared for positive totals because the empty list of the -3 case adds up to 0,
    // not to -3.
    if (c.total > 0) {
      EXPECT_EQ(sum, c.total);
    }
  }
}

#include "economy_fixture.h"
#include "game/entities/ability_glow.h"
#include "game/entities/fog_patch.h"
#include "game/entities/fx_ring.h"
#include "game/services/profile.h"

using umbra::test::Screen;

namespace {

// Nothing is collected between the kills, so this is a running total: 2 after the first kill, 2 +
// 3 = 5 after the second.
int floor_value(Screen& s) {
  int total = 0;
  for (Pickup* p : s.pickups()) total += p->value;
  return total;
}

}  // namespace

TEST(KillRewards, WaveOneKillsDropTwoThenThreeAndThePoolCarriesIntoTheNextWave) {
  Screen s;
  s.main->run().start_wave();
  ASSERT_NEAR(s.main->run().memory_rate(), 2.9723, 5e-5);
  // Without the wave's pending spawns, the two thoughts placed here are the ones that count in the
  // drops and tallies.
  s.main->run().spawner().pending.clear();
  Enemy* a = s.thought({300, 300}, 1.0f);
  a->take_hit(5.0f, {}, "gaze_bolt");
  EXPECT_EQ(floor_value(s), 2);
  Enemy* b = s.thought({300, 300}, 1.0f);
  b->take_hit(5.0f, {}, "gaze_bolt");
  EXPECT_EQ(floor_value(s), 5);
  EXPECT_NEAR(s.main->run().memory_pool(), 0.9446, 1e-4);
  EXPECT_EQ(s.main->run().wave_stats().kills, 2);
  EXPECT_EQ(s.main->run().wave_stats().killed.get("stray_thought"), 2);

  s.main->run().end_wave();
  // Read after end_wave and compared exactly, not nearly, since start_wave must leave the value
  // alone.
  double pool = s.main->run().memory_pool();
  s.main->run().start_wave();
  EXPECT_EQ(s.main->run().memory_pool(), pool) << "the fraction is not reset by a wave";
}

TEST(KillRewards, KillsWithoutAThoughtStillPayAndElitesShake) {
  Screen s;
  s.main->run().set_memory_rate(1.0);
  s.main->on_enemy_killed({200, 200}, 24, nullptr);
  EXPECT_EQ(s.pickups().size(), 6u) << "24 is 10, 10, 1, 1, 1, 1";
  EXPECT_EQ(s.main->run().totals().kills, 1);

  Enemy* e = s.thought({400, 400}, 1.0f, "false_memory");
  e->elite = true;
  // The elite flag is set by hand after the thought was made, so its value has to be worked out
  // again: 3 x 5 = 15, which at rate 1 drops as 15.
  e->value = data::thought_value(*e->def, true);
  s.main->shake = 0.0f;
  e->take_hit(10.0f, {}, "gaze_bolt");
  EXPECT_EQ(s.main->run().totals().elites, 1);
  EXPECT_FLOAT_EQ(s.main->shake, 5.0f);
  EXPECT_EQ(floor_value(s), 24 + 15);
}

TEST(KillRewards, DiscoveriesReachTheProfileOnlyWithAutostart) {
  Profile driven_profile(ProfileDesc{});
  {
    Screen s(false, &driven_profile);
    s.thought({400, 400}, 1.0f, "false_memory")->take_hit(5.0f, {}, "gaze_bolt");
  }
  EXPECT_FALSE(driven_profile.is_discovered("enemies", "false_memory"));

  Profile profile(ProfileDesc{});
  Screen s(true, &profile);
  s.frame();
  s.thought({400, 400}, 1.0f, "false_memory")->take_hit(5.0f, {}, "gaze_bolt");
  EXPECT_TRUE(profile.is_discovered("enemies", "false_memory"));
  EXPECT_TRUE(profile.is_discovered("weapons", "gaze_bolt")) << "the starting weapon is given and discovered";
}

TEST(HurtFeedback, StrongerHurtsWinTheShakeAndTheVignetteFades) {
  Screen s(false, nullptr, 42, /*headless=*/false);
  s.main->on_player_hurt(3.0f, "stray_thought", true);
  EXPECT_FLOAT_EQ(s.main->shake, 5.8f);
  EXPECT_FLOAT_EQ(s.main->hurt_vignette(), 0.49f);
  s.main->on_player_hurt(1.0f, "stray_thought", true);
  EXPECT_FLOAT_EQ(s.main->shake, 5.8f) << "shakes never add up";
  EXPECT_FLOAT_EQ(s.main->hurt_vignette(), 0.49f);
  s.main->on_player_hurt(30.0f, "stray_thought", true);
  EXPECT_FLOAT_EQ(s.main->shake, 14.0f);
  EXPECT_FLOAT_EQ(s.main->hurt_vignette(), 0.65f);
  s.frame(0.1f);
  // The vignette fades by 1.8 per second: 0.1 s takes 0.18 off 0.65. Another full second would go
  // below zero, so the fade has to stop at exactly 0.
  EXPECT_NEAR(s.main->hurt_vignette(), 0.65f - 0.18f, 1e-5f);
  s.frame(1.0f);
  EXPECT_EQ(s.main->hurt_vignette(), 0.0f);

  // A slow drain is tallied without feedback.
  s.main->shake = 0.0f;
  s.main->on_player_hurt(2.0f, "leech", false);
  EXPECT_EQ(s.main->shake, 0.0f);
  EXPECT_EQ(s.main->hurt_vignette(), 0.0f);
  EXPECT_NEAR(s.main->run().wave_stats().hurt_by.get("leech"), 2.0, 1e-9);

  Screen headless;
  headless.main->on_player_hurt(10.0f, "x", true);
  EXPECT_EQ(headless.main->hurt_vignette(), 0.0f) << "nothing drawn, no vignette";
}

TEST(EffectServices, LooksAreMadeOnlyWithADisplayWhileFogAlwaysActs) {
  for (bool headless : {true, false}) {
    Screen s(false, nullptr, 42, headless);
    s.main->spawn_fog({100, 200});
    s.main->spawn_ring({300, 400}, 40.0f, Color{1, 0, 0});
    s.main->spawn_ability_glow({500, 600}, 90.0f, Color{0, 1, 0}, true);
    // The fog is spawned first and is child 0 of the hazards layer in both modes; the glow follows
    // as child 1 when there is a display. The ring goes to the fx layer instead.
    Node* hazards = s.main->hazards_layer;
    Node* fx = s.main->fx_layer;
    ASSERT_EQ(hazards->child_count(), headless ? 1u : 2u) << (headless ? "headless" : "with a display");
    auto* fog = dynamic_cast<FogPatch*>(hazards->child(0));
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->position, (Vec2{100, 200}));
    EXPECT_EQ(fog->player, s.main->player);
    if (headless) {
      EXPECT_EQ(fx->child_count(), 0u);
      continue;
    }
    ASSERT_EQ(fx->child_count(), 1u);
    auto* ring = dynamic_cast<FxRing*>(fx->child(0));
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->radius, 40.0f);
    EXPECT_EQ(ring->color, (Color{1, 0, 0}));
    EXPECT_EQ(ring->position, (Vec2{300, 400}));
    auto* glow = dynamic_cast<AbilityGlow*>(hazards->child(1));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->position, (Vec2{500, 600}));
    EXPECT_FLOAT_EQ(glow->radius, 90.0f);
    EXPECT_EQ(glow->color, (Color{0, 1, 0}));
    EXPECT_TRUE(glow->area);
  }
}
