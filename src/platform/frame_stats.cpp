/*
 * Keeps per-frame timings in five parallel buffers and reduces them to order statistics on
 * request. add() appends to each buffer, and json_line() has each one copied, sorted and ranked by
 * summarize().
 */
#include "platform/frame_stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

namespace umbra {

double steady_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Taken by value, so sorting leaves the recorded buffers in frame order.
TimeSummary summarize(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  auto rank = [&](double p) {
    // Ranks count from 1: with 10 samples, p95 gives ceil(9.5) = 10, so index 9, and p50 gives
    // index 4. The clamp keeps the index inside the vector.
    size_t k = size_t(std::ceil(p * double(samples.size())));
    return samples[std::clamp<size_t>(k, 1, samples.size()) - 1];
  };
  return {rank(0.5), rank(0.95), samples.back()};
}

void FrameStats::reserve(size_t frames) {
  for (auto* v : {&update_, &draw_, &present_, &frame_, &batches_}) v->reserve(frames);
}

// The buffers must grow together, since frames() reads only the size of update_.
void FrameStats::add(const FrameTimes& t) {
  update_.push_back(t.update_ms);
  draw_.push_back(t.draw_ms);
  present_.push_back(t.present_ms);
  frame_.push_back(t.frame_ms);
  batches_.push_back(t.batches);
}

std::string FrameStats::json_line(const std::string& renderer) const {
  // Microseconds are as fine as a frame clock is worth reading.
  auto ms = [](double v) { return std::round(v * 1000.0) / 1000.0; };
  auto part = [&](const TimeSummary& s) {
    nlohmann::ordered_json j;
    j["p50"] = ms(s.p50);
    j["p95"] = ms(s.p95);
    j["max"] = ms(s.max);
    return j;
  };
  // ordered_json keeps the keys in insertion order.
  nlohmann::ordered_json j;
  j["frame_stats"] = true;
  j["renderer"] = renderer;
  j["frames"] = frames();
  j["first_frame_ms"] = ms(first_frame_ms_);
  j["update_ms"] = part(update());
  j["draw_ms"] = part(draw());
  j["present_ms"] = part(present());
  j["frame_ms"] = part(frame());
  j["batches"] = part(batches());
  return j.dump();
}

}  // namespace umbra
