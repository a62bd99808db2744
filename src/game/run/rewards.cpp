/*
 * Converts kill values into whole memories, carrying the fraction in the caller's pool, and splits
 * an amount greedily into denominations.
 */
#include "game/run/rewards.h"

#include <cmath>
#include <limits>

#include "platform/saturating.h"

namespace umbra {

int draw_from_pool(double& pool, int value, double rate) {
  pool += static_cast<double>(value) * rate;
  // NaN fails every comparison, so the negated test catches it too.
  if (!(pool >= 0.0) || !std::isfinite(pool)) {
    // A broken rate must not poison every later kill.
    pool = 0.0;
    return 0;
  }
  // A pool of 0.25 plus 5 x 0.5 is 2.75: 2 are paid, 0.75 stays.
  double whole = std::floor(pool);
  pool -= whole;
  return clamp_to<int>(whole, 0, std::numeric_limits<int>::max(), 0);
}

int MemorySplit::pickups() const {
  int n = 0;
  for (int c : counts) n += c;
  return n;
}

MemorySplit split_memories(int total) {
  MemorySplit out;
  for (size_t i = 0; i < data::CURRENCY_TIERS.size() && total > 0; ++i) {
    int v = data::CURRENCY_TIERS[i].value;
    out.counts[i] = total / v;
    total -= out.counts[i] * v;
  }
  return out;
}

}  // namespace umbra
