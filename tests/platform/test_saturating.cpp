/*
 * Checks integer sums and differences that stop at a type's limits instead of wrapping, and
 * real-to-integer conversion that truncates, clamps finite values and gives a fallback for
 * infinity and NaN.
 */
#include "platform/saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace umbra;

namespace {

constexpr int IMAX = std::numeric_limits<int>::max();
constexpr int IMIN = std::numeric_limits<int>::min();
constexpr int64_t LMAX = std::numeric_limits<int64_t>::max();
constexpr int64_t LMIN = std::numeric_limits<int64_t>::min();

TEST(Saturating, AddAndSubtractStopAtTheLimits) {
  EXPECT_EQ(sat_add(IMAX, 1), IMAX);
  EXPECT_EQ(sat_add(IMAX - 5, 3), IMAX - 2);
  EXPECT_EQ(sat_add(IMIN, -1), IMIN);
  // Opposite signs can't overflow: 2147483647 - 2147483648 is exactly -1.
  EXPECT_EQ(sat_add(IMAX, IMIN), -1);
  EXPECT_EQ(sat_add<int64_t>(LMAX, 1), LMAX);
  EXPECT_EQ(sat_add<int64_t>(LMAX, LMAX), LMAX);
  EXPECT_EQ(sat_sub(IMIN, 1), IMIN);
  // The true result, 2147483648, is one past IMAX.
  EXPECT_EQ(sat_sub(0, IMIN), IMAX);
  EXPECT_EQ(sat_sub(10, 3), 7);
  int tally = IMAX - 1;
  // The sum is both returned and stored in tally.
  EXPECT_EQ(sat_add_to(tally, 10), IMAX);
  EXPECT_EQ(tally, IMAX);
}

TEST(Saturating, RealsConvertOnlyWithinRange) {
  struct Case {
    double x;
    int64_t want;
  };
  const Case cases[] = {
      {3.9, 3},
      {-3.9, -3},
      {9.3e18, LMAX},
      {9223372036854775808.0, LMAX},  // 2^63, where int64's top rounds to
      {-1e300, LMIN},
      {std::numeric_limits<double>::infinity(), 7},
      {std::numeric_limits<double>::quiet_NaN(), 7},
  };
  // The 7 is the fallback, so infinity yields it rather than LMAX.
  for (const Case& c : cases) EXPECT_EQ(clamp_to<int64_t>(c.x, int64_t(7)), c.want) << c.x;
  // Bounds 0 and 100, then fallback -1, which finite input doesn't reach.
  EXPECT_EQ(clamp_to<int>(1e10, 0, 100, -1), 100);
  EXPECT_EQ(clamp_to<int>(-1e10, 0, 100, -1), 0);
  EXPECT_EQ(clamp_to<int>(2147483647.0), IMAX);
  EXPECT_EQ(clamp_to<int>(-2147483649.0), IMIN);
}

}  // namespace
