/*
 * Turns a 64-bit state into uniform, ranged, normal and weighted draws, all through next_u32, so
 * the order and number of calls decide what a seed replays.
 */
#include "platform/rng.h"

#include <cmath>
#include <random>

namespace umbra {

void Rng::set_seed(uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  // An odd increment gives the generator its full period; the seed's top bit, shifted out here,
  // still reaches the state below.
  inc_ = (seed << 1u) | 1u;
  next_u32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  next_u32();
}

void Rng::randomize() {
  std::random_device device;
  set_seed((uint64_t(device()) << 32) ^ device());
}

uint32_t Rng::next_u32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

// 24 bits fit a float exactly, so the largest result is 16777215/16777216, below 1.
float Rng::randf() { return float(next_u32() >> 8) * (1.0f / 16777216.0f); }

float Rng::randf_range(float from, float to) { return from + (to - from) * randf(); }

int Rng::randi_range(int from, int to) {
  if (to < from) std::swap(from, to);
  // In 64 bits because the full int range spans 2^32; for 1 to 6 the span is 6, and a draw of 13
  // gives 2.
  uint64_t span = uint64_t(int64_t(to) - int64_t(from)) + 1;
  return int(int64_t(from) + int64_t(next_u32() % span));
}

float Rng::randfn(float mean, float deviation) {
  // Keeps log away from zero.
  float u1 = std::max(randf(), 1e-7f);
  float u2 = randf();
  return mean + deviation * std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
}

int Rng::weighted_index(const std::vector<float>& weights) {
  float total = 0.0f;
  for (float w : weights) total += std::max(w, 0.0f);
  if (total <= 0.0f) return -1;
  float pick = randf() * total;
  for (size_t i = 0; i < weights.size(); ++i) {
    float w = std::max(weights[i], 0.0f);
    if (pick < w) return int(i);
    pick -= w;
  }
  // Rounding in the subtractions can leave pick past the end; the last positive weight then wins.
  for (size_t i = weights.size(); i-- > 0;)
    if (weights[i] > 0.0f) return int(i);
  return -1;
}

}  // namespace umbra
