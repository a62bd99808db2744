/*
 * Measures how loud a finished piece of audio is. Each channel runs through two filters in series,
 * and the squared result is averaged per 100 ms step. Four neighbouring steps make a block, and
 * two gating passes over the blocks decide which count towards the result. The peak measurement is
 * separate and looks at the raw, unfiltered samples.
 */
#include "platform/audio/loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace umbra::loudness {
namespace {

// A direct-form biquad; coefficients normalised so a0 = 1.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; the other way round, x2 and y2 would just copy the newest
    // sample.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The two stages of the K-weighting filter for any rate: a high shelf that
// models the head, then a high-pass (the constants reproduce the
// recommendation's 48 kHz coefficients exactly).
Biquad shelf(int rate) {
  const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double vh = std::pow(10.0, gain_db / 20.0), vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}
Biquad high_pass(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double to_lufs(double power) { return -0.691 + 10.0 * std::log10(power); }

}  // namespace

double integrated_lufs(const float* samples, int64_t frames, int channels, int sample_rate) {
  if (!samples || channels < 1 || sample_rate <= 0 || frames <= 0) return -HUGE_VAL;
  const int64_t step = sample_rate / 10;  // 100 ms: blocks of four steps overlap by 75 %
  // A trailing part shorter than one step is dropped.
  const int64_t steps = frames / step;
  if (steps < 4) return -HUGE_VAL;

  // Mean square of the weighted signal per 100 ms step, summed over channels.
  std::vector<double> step_power(size_t(steps), 0.0);
  for (int c = 0; c < std::min(channels, 2); ++c) {
    // Fresh filters for each channel, since their history must not leak from one channel into the
    // next.
    Biquad a = shelf(sample_rate), b = high_pass(sample_rate);
    for (int64_t s = 0; s < steps; ++s) {
      double sum = 0;
      for (int64_t i = s * step; i < (s + 1) * step; ++i) {
        double y = b(a(samples[i * channels + c]));
        sum += y * y;
      }
      // Channels add up rather than average, so the same signal in both reads about 3 dB louder
      // than in one.
      step_power[size_t(s)] += sum / double(step);
    }
  }
  std::vector<double> blocks;
  blocks.reserve(size_t(steps));
  // Blocks start one step apart: 10 steps give 7 blocks.
  for (int64_t s = 0; s + 4 <= steps; ++s)
    blocks.push_back(0.25 * (step_power[size_t(s)] + step_power[size_t(s + 1)] + step_power[size_t(s + 2)] +
                             step_power[size_t(s + 3)]));

  // Averages power, not decibels, over the blocks above the threshold; 0 means that none passed.
  // Testing p > 0 first keeps zero out of the logarithm.
  auto gated_mean = [&](double threshold_lufs) {
    double sum = 0;
    int n = 0;
    for (double p : blocks)
      if (p > 0 && to_lufs(p) > threshold_lufs) sum += p, ++n;
    return n ? sum / n : 0.0;
  };
  const double absolute = gated_mean(-70.0);
  if (absolute <= 0) return -HUGE_VAL;
  // The second threshold hangs on the first pass: with half the blocks at -20 LUFS and half at
  // -50, the first mean is about -23, the threshold about -33, and only the -20 blocks remain.
  const double relative = gated_mean(to_lufs(absolute) - 10.0);
  return relative > 0 ? to_lufs(relative) : -HUGE_VAL;
}

double sample_peak_db(const float* samples, int64_t frames, int channels) {
  if (!samples || frames <= 0 || channels < 1) return -HUGE_VAL;
  float top = 0;
  for (int64_t i = 0; i < frames * channels; ++i) top = std::max(top, std::fabs(samples[i]));
  return top > 0 ? 20.0 * std::log10(double(top)) : -HUGE_VAL;
}

}  // namespace umbra::loudness
