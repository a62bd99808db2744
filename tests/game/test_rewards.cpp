#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/data/data.h"
#include "game/run/rewards.h"

using namespace umbra;

namespace {

// Denominations of a split, largest first, one entry per pickup.
std::vector<int> pickups_of(int total) {
  MemorySplit s = split_memories(total);
  std::vector<int> out;
  for (size_t i = 0; i < s.counts.size(); ++i)
    for (int k = 0; k < s.counts[i]; ++k) out.push_back(data::CURRENCY_TIERS[i].value);
  return out;
}

}  // namespace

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
}

TEST(Rewards, ABrokenRateNeverPoisonsThePool) {
  double pool = 0.5;
  EXPECT_EQ(draw_from_pool(pool, 3, std::nan("")), 0);
  EXPECT_EQ(pool, 0.0);
  EXPECT_EQ(draw_from_pool(pool, 2, 1.5), 3);
}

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
    if (c.total > 0) EXPECT_EQ(sum, c.total);
  }
}
