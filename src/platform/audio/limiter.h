// The master limiter: keeps the mixed output below a ceiling (-0.3 dBFS)
// however many voices pile up, and leaves quiet passages alone.
//
// How: every stereo frame gets the gain a soft-knee static curve asks for
// (1.0 below the knee, so quiet material passes bit for bit). The output is
// the input delayed by a short look-ahead; the gain applied to a frame is the
// minimum of the gains asked for over the look-ahead (so a gain drop starts
// before the peak that needs it), held through a slow release, then smoothed
// by a moving average as long as the look-ahead, which can only lower it
// further below what every frame in its window asked for. A final clamp at
// the ceiling catches rounding.
//
// Threads: process() runs on the audio callback; it never allocates or locks
// (every buffer is sized when the limiter is built). Non-finite input frames
// are silenced.
#pragma once

#include <cstdint>
#include <vector>

namespace umbra {

struct LimiterDesc {
  int sample_rate = 48000;
  float ceiling_db = -0.3f;   // the output never goes above this
  float knee_db = 6.0f;       // soft knee: peaks from half of it below the ceiling on are eased down
  float lookahead_ms = 2.0f;  // also the output's latency
  float release_ms = 120.0f;
};

class Limiter {
 public:
  explicit Limiter(const LimiterDesc& desc = {});

  // In place, `frames` interleaved stereo frames.
  void process(float* stereo, int frames);
  // Frames the output lags behind the input.
  int latency() const { return lookahead_; }
  float ceiling() const { return ceiling_; }
  // The gain applied to the last frame out (1.0 when nothing is limited).
  float gain() const { return last_gain_; }

 private:
  float gain_for(float peak) const;

  float ceiling_;
  float knee_start_;   // linear peak below which nothing is touched
  float threshold_db_;
  float knee_db_;
  double release_coef_;
  int lookahead_;      // frames of delay
  int window_;         // lookahead + 1: frames each minimum and average span

  std::vector<float> delay_;  // stereo ring of `lookahead_` frames
  int delay_pos_ = 0;
  // Sliding-window minimum of requested gains: a monotonic queue in a ring.
  std::vector<float> min_value_;
  std::vector<int64_t> min_index_;
  int min_head_ = 0, min_size_ = 0;
  // Moving average of the held gains.
  std::vector<double> avg_ring_;
  int avg_pos_ = 0;
  double avg_sum_;
  double held_ = 1.0;  // double: a float stalls a hair below 1 as it recovers
  float last_gain_ = 1.0f;
  int64_t frame_ = 0;
};

}  // namespace umbra
