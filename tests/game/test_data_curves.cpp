// Wave length, spawn pace, prices and the memory economy, wave by wave, to the
// precision of the balance sheet; plus thought strength by wave.
#include <gtest/gtest.h>

#include <cmath>

#include "game/data/data.h"
#include "platform/rng.h"

namespace umbra::data {
namespace {

// Half a unit of the last printed digit.
constexpr double D2 = 0.005;
constexpr double D3 = 0.0005;
constexpr double D4 = 0.00005;

// One wave of the pace sheet. interval_low belongs to levels 0 and 1, interval_high to levels 2 to
// 5, whose spawn rate is 1.15 times higher, so interval_low is the longer gap: on wave 1 it is 1 /
// 1.5 = 0.6667 s against 0.6667 / 1.15 = 0.5797 s.
struct PaceRow {
  int wave;
  double duration, time_limit, per_second, interval_low, interval_high;
  int events;
};

// Waves 10 and 20 are the boss waves and break the trend: the time limit runs past the duration
// (57 s against 30 s, 60 s against 45 s), and fewer spawns are planned, 40 on wave 10 between 61
// on wave 9 and 80 on wave 11.
constexpr PaceRow PACE[] = {
    {1, 10.00, 10.00, 1.5000, 0.6667, 0.5797, 9},       {2, 12.22, 12.22, 1.5333, 0.6522, 0.5671, 12},
    {3, 14.44, 14.44, 1.5667, 0.6383, 0.5550, 16},      {4, 16.67, 16.67, 1.6000, 0.6250, 0.5435, 20},
    {5, 18.89, 18.89, 1.8000, 0.5556, 0.4831, 26},      {6, 21.11, 21.11, 2.0000, 0.5000, 0.4348, 34},
    {7, 23.33, 23.33, 2.2000, 0.4545, 0.3953, 42},      {8, 25.56, 25.56, 2.4000, 0.4167, 0.3623, 51},
    {9, 27.78, 27.78, 2.6000, 0.3846, 0.3344, 61},      {10, 30.00, 57.00, 2.8000, 0.3571, 0.3106, 40},
    {11, 31.00, 31.00, 3.0000, 0.3333, 0.2899, 80},     {12, 32.00, 32.00, 3.2000, 0.3125, 0.2717, 89},
    {13, 33.00, 33.00, 3.4000, 0.2941, 0.2558, 97},     {14, 34.00, 34.00, 3.6000, 0.2778, 0.2415, 107},
    {15, 35.00, 35.00, 3.8000, 0.2632, 0.2288, 116},    {16, 37.00, 37.00, 4.0000, 0.2500, 0.2174, 131},
    {17, 39.00, 39.00, 4.2000, 0.2381, 0.2070, 145},    {18, 41.00, 41.00, 4.4000, 0.2273, 0.1976, 161},
    {19, 43.00, 43.00, 4.6000, 0.2174, 0.1890, 178},    {20, 45.00, 60.00, 4.8000, 0.2083, 0.1812, 72},
};

TEST(DataCurves, PaceAndLengthByWave) {
  for (const PaceRow& r : PACE) {
    SCOPED_TRACE(r.wave);
    EXPECT_NEAR(wave_duration(r.wave), r.duration, D2);
    EXPECT_NEAR(wave_time_limit(r.wave), r.time_limit, D2);
    EXPECT_NEAR(spawns_per_second(r.wave), r.per_second, D4);
    for (int lv : {0, 1}) EXPECT_NEAR(spawn_interval(r.wave, level(lv)), r.interval_low, D4);
    for (int lv : {2, 3, 4, 5}) EXPECT_NEAR(spawn_interval(r.wave, level(lv)), r.interval_high, D4);
    // Event counts are compared exactly. They come from a floor, so a tiny drift in the interval
    // can move them by a whole event while the rounded columns above still match.
    EXPECT_EQ(spawn_events(r.wave, level(0)), r.events);
    EXPECT_EQ(spawn_events(r.wave, level(1)), r.events);
    // A faster level never plans fewer events.
    EXPECT_GE(spawn_events(r.wave, level(2)), r.events);
    EXPECT_EQ(spawn_batch(r.wave), 1);
  }
}

// One wave of the economy sheet at level 0. The columns depend on each other: expected_value is
// the wave's event count times mean_value, and memory_rate is upgrades times price_few over
// expected_value. On wave 10 that is 40 x 1.5934 = 63.74, then 1.3 x 46.71 / 63.74 = 0.9527.
struct EconomyRow {
  int wave;
  double total_weight, mean_value, expected_value, lesser, greater, price_scale;
  double price_few, price_some, price_full, upgrades, memory_rate;
};

// total_weight follows the ramp of each kind. On wave 2 the Stray Thought has 7.0 and the new
// Fragmented Thought 3 x 0.35 = 1.05, so 8.05 in all, and the mean value is (7.0 x 1 + 1.05 x 2) /
// 8.05 = 1.1304.
constexpr EconomyRow ECONOMY[] = {
    {1, 3.50, 1.0000, 9.00, 0.4500, 0.0500, 1.00, 20.58, 18.99, 15.58, 1.300, 2.9723},
    {2, 8.05, 1.1304, 13.57, 0.4316, 0.0684, 1.12, 23.28, 21.58, 17.93, 1.300, 2.2310},
    {3, 13.85, 1.1516, 18.43, 0.4132, 0.0868, 1.24, 26.03, 24.24, 20.38, 1.300, 1.8367},
    {4, 17.90, 1.1676, 23.35, 0.3947, 0.1053, 1.36, 28.84, 26.97, 22.93, 1.300, 1.6054},
    {5, 21.50, 1.2372, 32.17, 0.3763, 0.1237, 1.48, 31.69, 29.76, 25.59, 1.300, 1.2807},
    {6, 24.45, 1.3374, 45.47, 0.3579, 0.1421, 1.60, 34.59, 32.61, 28.35, 1.300, 0.9890},
    {7, 26.80, 1.4403, 60.49, 0.3395, 0.1605, 1.72, 37.55, 35.54, 31.21, 1.300, 0.8069},
    {8, 29.10, 1.4845, 75.71, 0.3211, 0.1789, 1.84, 40.55, 38.53, 34.18, 1.300, 0.6963},
    {9, 31.10, 1.5402, 93.95, 0.3026, 0.1974, 1.96, 43.61, 41.59, 37.25, 1.300, 0.6034},
    {10, 33.45, 1.5934, 63.74, 0.2842, 0.2158, 2.08, 46.71, 44.71, 40.42, 1.300, 0.9527},
    {11, 35.80, 1.6369, 130.95, 0.2658, 0.2342, 2.20, 49.86, 47.91, 43.69, 1.339, 0.5099},
    {12, 38.10, 1.6772, 149.27, 0.2474, 0.2526, 2.32, 53.07, 51.17, 47.07, 1.378, 0.4899},
    {13, 39.75, 1.7962, 174.23, 0.2289, 0.2711, 2.44, 56.32, 54.49, 50.55, 1.417, 0.4581},
    {14, 41.40, 1.9034, 203.66, 0.2105, 0.2895, 2.56, 59.63, 57.88, 54.13, 1.456, 0.4263},
    {15, 43.10, 1.9768, 229.31, 0.1921, 0.3079, 2.68, 62.98, 61.34, 57.82, 1.495, 0.4106},
    {16, 45.10, 1.9933, 261.13, 0.1737, 0.3263, 2.80, 66.39, 64.87, 61.61, 1.534, 0.3900},
    {17, 46.75, 2.0235, 293.41, 0.1553, 0.3447, 2.92, 69.84, 68.46, 65.50, 1.573, 0.3744},
    {18, 48.40, 2.0496, 329.98, 0.1368, 0.3632, 3.04, 73.35, 72.12, 69.49, 1.612, 0.3583},
    {19, 49.40, 2.0607, 366.81, 0.1184, 0.3816, 3.16, 76.90, 75.85, 73.59, 1.651, 0.3461},
    {20, 50.00, 2.0600, 148.32, 0.1000, 0.4000, 3.28, 80.51, 79.64, 77.79, 1.690, 0.9173},
};

TEST(DataCurves, EconomyByWaveAtLevelZero) {
  const LevelMods base = level(0);
  for (const EconomyRow& r : ECONOMY) {
    SCOPED_TRACE(r.wave);
    SpawnWeightTotals totals = spawn_weight_totals(r.wave);
    EXPECT_NEAR(totals.total_weight, r.total_weight, D2);
    // The mean is taken per draw, not per thought: a pack adds the value of all its members to the
    // numerator but its weight only once to the denominator.
    EXPECT_NEAR(totals.weighted_value / totals.total_weight, r.mean_value, D4);
    EXPECT_NEAR(expected_wave_value(r.wave, base), r.expected_value, D2);

    TierWeights tiers = tier_weights(r.wave);
    EXPECT_NEAR(tiers.weight(1), r.lesser, D4);
    EXPECT_NEAR(tiers.weight(2), 0.5, 1e-12);
    EXPECT_NEAR(tiers.weight(3), r.greater, D4);

    EXPECT_NEAR(price_scale(r.wave), r.price_scale, D2);
    // The number of weapons held changes the price in steps: 1 and 2 share one, 3 to 5 a lower
    // one, and 6 has the lowest.
    for (int held : {1, 2}) EXPECT_NEAR(average_offer_price(r.wave, held), r.price_few, D2);
    for (int held : {3, 4, 5}) EXPECT_NEAR(average_offer_price(r.wave, held), r.price_some, D2);
    EXPECT_NEAR(average_offer_price(r.wave, 6), r.price_full, D2);
    EXPECT_NEAR(upgrades_per_wave(r.wave), r.upgrades, D3);
    EXPECT_NEAR(memory_rate(r.wave, 1, base), r.memory_rate, D4);
  }
  EXPECT_NEAR(average_offer_price(1), 20.577, 0.0005);  // one weapon held by default
  EXPECT_DOUBLE_EQ(tier_weights(1).weight(0), 0.0);
  EXPECT_DOUBLE_EQ(tier_weights(1).weight(4), 0.0);
}

TEST(DataCurves, ElitesRaiseTheExpectedValueFromWaveFour) {
  // The elite chance alone, on the base pace: 23.35 grows by 1 + 0.03 x 4.
  LevelMods elites_only;
  elites_only.elite_chance = 0.03;
  for (int w = 1; w <= 3; ++w) {
    // Elites start at wave 4, so a non-zero chance has to be ignored before it and the expected
    // value stays that of level 0.
    EXPECT_DOUBLE_EQ(elite_chance(w, elites_only), 0.0);
    EXPECT_DOUBLE_EQ(expected_wave_value(w, elites_only), expected_wave_value(w, level(0)));
  }
  EXPECT_DOUBLE_EQ(elite_chance(4, elites_only), 0.03);
  EXPECT_NEAR(expected_wave_value(4, elites_only), 26.15, D2);

  // Level 3 also carries level 2's faster pace, so against level 2 the elite
  // factor is the whole difference.
  const LevelMods l2 = level(2), l3 = level(3);
  for (int w = 1; w <= 3; ++w) EXPECT_DOUBLE_EQ(expected_wave_value(w, l3), expected_wave_value(w, l2));
  for (int w = 4; w <= 20; ++w) EXPECT_NEAR(expected_wave_value(w, l3) / expected_wave_value(w, l2), 1.12, 1e-9);
  EXPECT_DOUBLE_EQ(elite_chance(4, level(4)), 0.06);
  EXPECT_DOUBLE_EQ(elite_chance(20, level(5)), 0.06);
  for (int lv : {0, 1, 2})
    for (int w = 1; w <= 20; ++w) EXPECT_DOUBLE_EQ(elite_chance(w, level(lv)), 0.0);
}

// A kind enters at 35% of its table weight, has 70% one wave later and the full weight on its
// third wave. The Stray Thought has weight 10 and first wave 1, hence 3.5, 7.0 and 10.0.
TEST(DataCurves, SpawnWeightsRampInOverThreeWaves) {
  const EnemyDef& stray = *enemy("stray_thought");
  EXPECT_DOUBLE_EQ(spawn_weight(stray, 0), 0.0);
  EXPECT_DOUBLE_EQ(spawn_weight(stray, 1), 3.5);
  EXPECT_DOUBLE_EQ(spawn_weight(stray, 2), 7.0);
  EXPECT_DOUBLE_EQ(spawn_weight(stray, 3), 10.0);
  EXPECT_DOUBLE_EQ(spawn_weight("stray_thought", 30), 10.0);
  EXPECT_DOUBLE_EQ(spawn_weight("nightmare", 12), 0.0);
  EXPECT_DOUBLE_EQ(spawn_weight("nightmare", 13), 0.35);
  EXPECT_DOUBLE_EQ(spawn_weight("no_such_thought", 5), 0.0);
  for (int w = 1; w <= 30; ++w) {
    // Both bosses have weight 0 and first wave 999, so the mix leaves them out even on waves 10
    // and 20.
    EXPECT_DOUBLE_EQ(spawn_weight("the_blackout", w), 0.0);
    EXPECT_DOUBLE_EQ(spawn_weight("the_unforgettable", w), 0.0);
  }
  // A pack counts its value once per member: at wave 13 the Nightmare's share
  // of the weighted value is 0.35 x 6 x 2.
  SpawnWeightTotals with = spawn_weight_totals(13);
  SpawnWeightTotals without = spawn_weight_totals(12);
  double others = 0.0;
  // The rest of the mix is summed at wave 13 rather than taken from wave 12, because other kinds
  // are still ramping: Denial and Absent Mind gain weight between those two waves as well.
  for (const EnemyDef& e : ENEMIES)
    if (e.id != "nightmare") others += spawn_weight(e, 13) * e.value * e.pack;
  EXPECT_NEAR(with.weighted_value - others, 0.35 * 6 * 2, 1e-9);
  EXPECT_GT(with.total_weight, without.total_weight);
}

TEST(DataCurves, NewKindsByWaveInTableOrder) {
  using Kinds = std::vector<std::string_view>;
  EXPECT_EQ(new_enemies_at(1), Kinds({"stray_thought"}));
  EXPECT_EQ(new_enemies_at(2), Kinds({"fragmented_thought"}));
  EXPECT_EQ(new_enemies_at(3), Kinds({"intrusive_thought"}));
  EXPECT_EQ(new_enemies_at(10), Kinds({"anxious_spiral"}));
  EXPECT_EQ(new_enemies_at(18), Kinds({"tip_of_the_tongue"}));
  EXPECT_TRUE(new_enemies_at(19).empty());
  EXPECT_TRUE(new_enemies_at(20).empty());
  EXPECT_TRUE(new_enemies_at(999).empty());  // the bosses are never announced
  EXPECT_TRUE(new_enemies_at(0).empty());
  // Every regular kind is announced exactly once over the run.
  size_t announced = 0;
  for (int w = 1; w <= 20; ++w) announced += new_enemies_at(w).size();
  EXPECT_EQ(announced, ENEMIES.size() - 2);
}

// The shares move in a straight line from wave 1 to wave 20, so without the clamp wave 40 would
// give the lesser tier a negative weight, about -0.27. Waves below 1 use the values of wave 1,
// waves past 20 those of wave 20.
TEST(DataCurves, TierWeightsClampOutsideTheRun) {
  EXPECT_DOUBLE_EQ(tier_weights(0).weight(1), 0.45);
  EXPECT_DOUBLE_EQ(tier_weights(-5).weight(3), 0.05);
  EXPECT_DOUBLE_EQ(tier_weights(40).weight(1), 0.1);
  EXPECT_DOUBLE_EQ(tier_weights(40).weight(3), 0.4);
  // Lesser and greater trade places between waves 11 and 12.
  EXPECT_GT(tier_weights(11).weight(1), tier_weights(11).weight(3));
  EXPECT_LT(tier_weights(12).weight(1), tier_weights(12).weight(3));
}

TEST(DataCurves, WorkedExampleWaveOne) {
  const LevelMods base = level(0);
  EXPECT_NEAR(spawn_interval(1, base), 1.0 / 1.5, 1e-12);
  EXPECT_EQ(spawn_events(1, base), 9);  // floor(5.5 / 0.6667) + 1
  EXPECT_DOUBLE_EQ(expected_wave_value(1, base), 9.0);
  // 0.5125 and 0.4875 are the shares of weapon and item offers. 228 / 9 is the mean cost of the
  // nine weapons, 18.6 the mean tier 2 cost of the ten items. 0.8375 is the tier mix of wave 1 on
  // the cost factors 0.55, 1 and 1.8: 0.45 x 0.55 + 0.5 + 0.05 x 1.8. The sum is 12.983 + 7.594 =
  // 20.577, so repricing a weapon or an item moves this line and the price columns.
  EXPECT_NEAR(average_offer_price(1, 1), 0.5125 * 228.0 / 9.0 + 0.4875 * 0.8375 * 18.6, 1e-9);
  EXPECT_NEAR(memory_rate(1, 1, base), 1.3 * average_offer_price(1, 1) / 9.0, 1e-12);
}

TEST(DataCurves, StrengthGrowsByWaveAndLevel) {
  const EnemyDef& stray = *enemy("stray_thought");
  const LevelMods base = level(0);
  const LevelMods hard = level(5);
  EXPECT_DOUBLE_EQ(thought_health(stray, 1, base), 6.0);
  EXPECT_NEAR(thought_health(stray, 11, base), 6.0 * 2.2, 1e-9);
  EXPECT_NEAR(thought_health(stray, 11, hard), 6.0 * 2.2 * 1.12, 1e-9);
  EXPECT_NEAR(thought_health(stray, 11, base, true), 6.0 * 2.2 * 5.0, 1e-9);
  EXPECT_DOUBLE_EQ(thought_damage(stray, 1, base), 3.0);
  EXPECT_NEAR(thought_damage(stray, 11, hard), 3.0 * 2.0 * 1.25, 1e-9);
  EXPECT_NEAR(thought_damage(stray, 11, hard, true), 3.0 * 2.0 * 1.25 * 1.5, 1e-9);

  // Bosses: no health growth by wave, their own level factor, damage grows.
  const EnemyDef& blackout = *enemy("the_blackout");
  EXPECT_DOUBLE_EQ(thought_health(blackout, 10, base), 200.0);
  // Level 5 gives bosses their own health factor, 200 x 1.4 = 280. The 1.12 for regular thoughts
  // must not come on top, which would give 313.6.
  EXPECT_NEAR(thought_health(blackout, 10, hard), 280.0, 1e-9);
  EXPECT_NEAR(thought_damage(blackout, 10, base), 3.0 * 1.9, 1e-9);
  EXPECT_DOUBLE_EQ(thought_radius(blackout, 10), 58.0);
}

// A kind shrinks by 0.3% of its starting size per wave, counted from its own first wave, down to
// 95%. Sixteen waves in, the factor is 0.952; seventeen in, it would be 0.949, so the bound takes
// over.
TEST(DataCurves, RadiusShrinksToItsBound) {
  struct Case {
    const char* kind;
    int wave;
    double radius;
  };
  const Case cases[] = {
      {"stray_thought", 1, 14 * 1.21},
      {"stray_thought", 11, 14 * 1.21 * 0.97},
      {"stray_thought", 17, 14 * 1.21 * (1 - 0.003 * 16)},
      {"stray_thought", 18, 14 * 1.21 * 0.95},  // 17 waves in: the bound
      {"stray_thought", 20, 14 * 1.21 * 0.95},
      {"fragmented_thought", 18, 15 * 1.21 * (1 - 0.003 * 16)},
      {"fragmented_thought", 19, 15 * 1.21 * 0.95},
      {"intrusive_thought", 19, 11 * 1.21 * (1 - 0.003 * 16)},
      {"intrusive_thought", 20, 11 * 1.21 * 0.95},
      {"repressed_memory", 20, 24 * 1.21 * (1 - 0.003 * 15)},
      {"tip_of_the_tongue", 1, 14 * 1.21},  // before its first wave: no shrink, no growth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " wave " + std::to_string(c.wave));
    EXPECT_NEAR(thought_radius(*enemy(c.kind), c.wave), c.radius, 1e-9);
  }
  EXPECT_NEAR(thought_radius(*enemy("stray_thought"), 1, true), 14 * 1.21 * 1.45, 1e-9);
}

TEST(DataCurves, SpeedDrawsWithinTenPercent) {
  // A fixed seed makes the 2000 draws repeatable, so the band checks cannot fail by chance.
  Rng rng(7);
  const EnemyDef& stray = *enemy("stray_thought");
  double lo = 1e9, hi = 0.0;
  for (int i = 0; i < 2000; ++i) {
    double s = thought_speed(stray, rng);
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  EXPECT_GE(lo, 115.0 * 0.9 - 1e-3);
  EXPECT_LE(hi, 115.0 * 1.1 + 1e-3);
  EXPECT_LT(lo, 115.0 * 0.92);  // the whole band is used
  EXPECT_GT(hi, 115.0 * 1.08);
  // The same seed replays the same speeds; elites are slower by their factor.
  Rng a(3), b(3);
  // Both generators stand at the same point, so the two calls see the same random number. An extra
  // draw for elites ahead of the speed draw would break this equality.
  EXPECT_DOUBLE_EQ(thought_speed(stray, a, true), thought_speed(stray, b) * 0.9);
}

TEST(DataCurves, WaveBoundsStayFinite) {
  // Waves outside 1..20 (a debug start, a damaged save) must not divide by zero.
  for (int w : {-10, 0, 21, 50, 1000}) {
    SCOPED_TRACE(w);
    for (int lv = 0; lv <= 5; ++lv) {
      // The Stray Thought is the earliest kind and has weight 0 on wave 0, so a mean over the
      // plain mix of that wave would be 0 / 0.
      EXPECT_TRUE(std::isfinite(expected_wave_value(w, level(lv))));
      // memory_rate divides by the expected value, so this also fails if that value comes out as
      // zero.
      EXPECT_TRUE(std::isfinite(memory_rate(w, 1, level(lv))));
      EXPECT_GT(spawn_interval(w, level(lv)), 0.0);
      EXPECT_GE(spawn_events(w, level(lv)), 1);
    }
  }
  // Far past the run the pace floor of 0.2 s (over the level's rate) holds.
  EXPECT_NEAR(spawn_interval(1000, level(0)), 0.2, 1e-12);
  // The floor applies before the level's rate, so level 2 still gets below it: 0.2 / 1.15 = 0.1739
  // s.
  EXPECT_NEAR(spawn_interval(1000, level(2)), 0.2 / 1.15, 1e-12);
  // Length is not clamped at wave 20: it goes on from 45 s by another 2 s.
  EXPECT_NEAR(wave_duration(21), 47.0, 1e-12);
}

}  // namespace
}  // namespace umbra::data
