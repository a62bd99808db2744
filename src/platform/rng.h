// Seedable random generator (PCG32). Its output is defined here bit for bit,
// unlike the standard distributions, so a seeded run replays exactly on every
// platform. Owners hold their own generator; nothing is global.
#pragma once

#include <cstdint>
#include <vector>

namespace umbra {

class Rng {
 public:
  explicit Rng(uint64_t seed = 0x853c49e6748fea9bULL) { set_seed(seed); }

  void set_seed(uint64_t seed);
  // Seeds from the system's entropy source.
  void randomize();
  uint64_t seed() const { return seed_; }

  uint32_t next_u32();
  // Uniform in [0, 1).
  float randf();
  // Uniform in [from, to].
  float randf_range(float from, float to);
  // Uniform integer in [from, to], both included.
  int randi_range(int from, int to);
  // Normal distribution (Box-Muller).
  float randfn(float mean = 0.0f, float deviation = 1.0f);
  // Index drawn by weight; -1 when every weight is zero or the list is empty.
  int weighted_index(const std::vector<float>& weights);

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
  uint64_t seed_ = 0;
};

}  // namespace umbra
