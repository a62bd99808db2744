// Frame timings on the real clock: how long each frame spent updating,
// drawing (tessellating and batching), presenting (the renderer's work,
// software rasterising included) and in all (without the frame-rate cap's
// wait). The app records one sample per drawn frame while recording is on;
// summary() gives the median, 95th percentile and worst of each. Samples
// live in buffers reserved up front, so recording allocates nothing in a
// steady frame. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace umbra {

struct FrameTimes {
  double update_ms = 0;
  double draw_ms = 0;
  double present_ms = 0;
  double frame_ms = 0;
  double batches = 0;  // draw calls the frame was submitted in
};

struct TimeSummary {
  double p50 = 0;
  double p95 = 0;
  double max = 0;
};

// Milliseconds on a steady clock since an arbitrary fixed point; the
// launcher reads it first thing so start-up can be measured from there.
double steady_ms();

// Median, 95th percentile (nearest rank) and worst of `samples`; zeros for none.
TimeSummary summarize(std::vector<double> samples);

class FrameStats {
 public:
  void reserve(size_t frames);
  void add(const FrameTimes& t);
  // Time from the process's start to the end of its first drawn frame.
  void set_first_frame_ms(double ms) { first_frame_ms_ = ms; }
  double first_frame_ms() const { return first_frame_ms_; }
  size_t frames() const { return update_.size(); }
  TimeSummary update() const { return summarize(update_); }
  TimeSummary draw() const { return summarize(draw_); }
  TimeSummary present() const { return summarize(present_); }
  TimeSummary frame() const { return summarize(frame_); }
  TimeSummary batches() const { return summarize(batches_); }
  // One JSON line: {"frame_stats": true, "renderer": .., "frames": .., "first_frame_ms": ..,
  // "update_ms": {"p50", "p95", "max"}, "draw_ms", "present_ms", "frame_ms", "batches"}.
  std::string json_line(const std::string& renderer) const;

 private:
  std::vector<double> update_, draw_, present_, frame_, batches_;
  double first_frame_ms_ = 0;
};

}  // namespace umbra
