#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace umbra {

Limiter::Limiter(const LimiterDesc& d)
    : ceiling_(std::pow(10.0f, d.ceiling_db / 20.0f)),
      knee_start_(std::pow(10.0f, (d.ceiling_db - d.knee_db * 0.5f) / 20.0f)),
      threshold_db_(d.ceiling_db),
      knee_db_(std::max(d.knee_db, 0.01f)),
      release_coef_(1.0 - std::exp(-1.0 / std::max(double(d.release_ms) * 0.001 * d.sample_rate, 1.0))),
      lookahead_(std::max(1, int(std::lround(d.lookahead_ms * 0.001f * float(d.sample_rate))))),
      window_(lookahead_ + 1),
      delay_(size_t(lookahead_) * 2, 0.0f),
      min_value_(size_t(window_), 1.0f),
      min_index_(size_t(window_), 0),
      avg_ring_(size_t(window_), 1.0),
      avg_sum_(double(window_)) {}

// The soft-knee curve of an infinite-ratio limiter: untouched below the knee,
// eased in across it, and exactly at the ceiling above it.
float Limiter::gain_for(float peak) const {
  if (!(peak > knee_start_)) return 1.0f;
  const float in_db = 20.0f * std::log10(peak);
  const float over = in_db - threshold_db_ + knee_db_ * 0.5f;
  const float out_db = over < knee_db_ ? in_db - over * over / (2.0f * knee_db_) : threshold_db_;
  return std::min(1.0f, std::pow(10.0f, (out_db - in_db) / 20.0f));
}

void Limiter::process(float* io, int frames) {
  const int cap = window_;
  for (int i = 0; i < frames; ++i, ++frame_) {
    float l = io[i * 2], r = io[i * 2 + 1];
    if (!std::isfinite(l) || !std::isfinite(r)) l = r = 0.0f;
    const float want = gain_for(std::max(std::fabs(l), std::fabs(r)));

    // Sliding minimum over the last `window_` requests.
    while (min_size_ > 0 && min_value_[size_t((min_head_ + min_size_ - 1) % cap)] >= want) --min_size_;
    const int back = (min_head_ + min_size_) % cap;
    min_value_[size_t(back)] = want;
    min_index_[size_t(back)] = frame_;
    ++min_size_;
    while (min_index_[size_t(min_head_)] <= frame_ - window_) {
      min_head_ = (min_head_ + 1) % cap;
      --min_size_;
    }
    const float lowest = min_value_[size_t(min_head_)];

    // Falls at once, recovers slowly; the last hundredth of a decibel is
    // skipped, so that quiet material is soon passed through unchanged again.
    if (lowest < held_ || lowest - held_ < 1e-4) held_ = lowest;
    else held_ += (lowest - held_) * release_coef_;

    avg_sum_ += held_ - avg_ring_[size_t(avg_pos_)];
    avg_ring_[size_t(avg_pos_)] = held_;
    avg_pos_ = (avg_pos_ + 1) % cap;
    double mean = avg_sum_ / double(window_);
    const float gain = mean >= 1.0 - 1e-7 ? 1.0f : float(std::max(mean, 0.0));

    // Out goes the frame from `lookahead_` frames ago, in comes this one.
    float* slot = &delay_[size_t(delay_pos_) * 2];
    float out_l = slot[0], out_r = slot[1];
    slot[0] = l;
    slot[1] = r;
    delay_pos_ = (delay_pos_ + 1) % lookahead_;
    if (gain != 1.0f) {
      out_l *= gain;
      out_r *= gain;
    }
    io[i * 2] = std::clamp(out_l, -ceiling_, ceiling_);
    io[i * 2 + 1] = std::clamp(out_r, -ceiling_, ceiling_);
    last_gain_ = gain;
  }
}

}  // namespace umbra
