// Kill rewards: how the worth of a defeated thought becomes memories. The
// wave's memory rate turns thought value into memories, the fraction that is
// not yet a whole memory waits in the pool for the next kill (also across
// waves), and a drop is broken greedily into the memory denominations.
//
// Pure functions over plain values; the run director keeps the pool and
// creates the pickups. Any thread.
#pragma once

#include <array>

#include "game/data/data.h"

namespace umbra {

// Adds value x rate to the pool and takes out the whole memories it now holds.
int draw_from_pool(double& pool, int value, double rate);

// A drop broken into pickups, largest denomination first.
struct MemorySplit {
  // Pickups of each denomination, in the order of CURRENCY_TIERS.
  std::array<int, data::CURRENCY_TIER_COUNT> counts{};
  int pickups() const;
};
MemorySplit split_memories(int total);

}  // namespace umbra
