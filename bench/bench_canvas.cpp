// Canvas tessellation and batching cost for a busy frame, without a GPU:
// 2,000 antialiased circles, 500 ten-point polylines and 300 text labels.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "platform/batch_canvas.h"
#include "platform/font.h"
#include "platform/rng.h"

#include "../tests/platform/font_path.h"
#include "alloc_counter.h"

namespace umbra {
namespace {

// Builds one fixed scene up front and redraws it unchanged through a BatchCanvas, so the timed
// loops hold drawing work and no scene generation. One case times the frame and reports the vertex
// and batch counts left after the last draw; the other counts heap allocations around each draw
// and fails if there are any. Both draw at least once before timing and share one font, without
// which they end early.
struct Scene {
  std::vector<Vec2> circle_pos;
  std::vector<float> circle_r;
  std::vector<Color> circle_color;
  std::vector<std::array<Vec2, 10>> lines;
  std::vector<Vec2> label_pos;
  std::vector<std::string> labels;
};

// The font beside the benchmark; when it is missing, the case is marked
// skipped and nullptr comes back.
const Font* bench_font(benchmark::State& state) {
  // Loaded on the first call and kept for the process, so a failed load is remembered too and
  // later cases are skipped as well.
  static std::unique_ptr<Font> font = Font::load(umbra::testing::resource_font("DejaVuSans.ttf"));
  if (!font) state.SkipWithError("font not found next to the benchmark");
  return font.get();
}

// The fixed seed gives both cases the same scene; adding or reordering random draws changes
// everything generated after them.
Scene make_scene() {
  Scene s;
  Rng rng(7);
  for (int i = 0; i < 2000; ++i) {
    s.circle_pos.push_back({rng.randf_range(0, 1280), rng.randf_range(0, 720)});
    s.circle_r.push_back(rng.randf_range(3, 24));
    s.circle_color.push_back(Color::from_hsv(rng.randf(), 0.7f, 0.9f, 0.9f));
  }
  for (int i = 0; i < 500; ++i) {
    std::array<Vec2, 10> pts;
    Vec2 p{rng.randf_range(0, 1280), rng.randf_range(0, 720)};
    for (auto& q : pts) {
      // Stored before stepping, so the first point is the random start and the tenth step goes
      // unused.
      q = p;
      p += Vec2{rng.randf_range(-30, 30), rng.randf_range(-30, 30)};
    }
    s.lines.push_back(pts);
  }
  for (int i = 0; i < 300; ++i) {
    s.label_pos.push_back({rng.randf_range(0, 1200), rng.randf_range(0, 700)});
    char buf[32];
    // The product is taken first: i = 28 gives 1036 % 1000, so "Label 28: 36".
    std::snprintf(buf, sizeof buf, "Label %d: %d", i, i * 37 % 1000);
    s.labels.push_back(buf);
  }
  return s;
}

void draw_frame(BatchCanvas& c, const Scene& s, const Font* font) {
  c.begin_frame();
  for (size_t i = 0; i < s.circle_pos.size(); ++i) c.circle(s.circle_pos[i], s.circle_r[i], s.circle_color[i]);
  for (const auto& pts : s.lines) c.polyline(pts, Color{0.9f, 0.9f, 1.0f, 1.0f}, 2.5f);
  TextStyle style{.size = 16, .color = Color::white(), .outline = 1.5f, .outline_color = Color::black(), .font = font};
  for (size_t i = 0; i < s.labels.size(); ++i) c.text(s.label_pos[i], s.labels[i], style);
}

void BM_CanvasFrame(benchmark::State& state) {
  const Scene scene = make_scene();
  const Font* font = bench_font(state);
  if (!font) return;
  BatchCanvas canvas;
  draw_frame(canvas, scene, font);  // warm: glyphs rasterised, buffers grown
  for (auto _ : state) {
    draw_frame(canvas, scene, font);
    benchmark::DoNotOptimize(canvas.vertices().data());
  }
  state.counters["vertices"] = double(canvas.vertices().size());
  state.counters["batches"] = double(canvas.batches().size());
}
BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMicrosecond);

void BM_CanvasSteadyStateAllocations(benchmark::State& state) {
  const Scene scene = make_scene();
  const Font* font = bench_font(state);
  if (!font) return;
  BatchCanvas canvas;
  draw_frame(canvas, scene, font);
  draw_frame(canvas, scene, font);
  size_t total = 0;
  for (auto _ : state) {
    // The counter covers the whole process, so only the difference across the draw is added.
    size_t before = umbra::bench::allocation_count();
    draw_frame(canvas, scene, font);
    total += umbra::bench::allocation_count() - before;
  }
  state.counters["allocs_per_frame"] = double(total) / double(state.iterations());
  // Tests the total, not the average: one allocation in 1,000 frames reports 0.001 and still fails
  // the case.
  if (total != 0) state.SkipWithError("a steady frame allocated");
}
BENCHMARK(BM_CanvasSteadyStateAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace umbra
