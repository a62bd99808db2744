// Stacked translucent discs through the CPU rasteriser at 1280x720: 200
// two-disc glows of the elites' proportions (radii 1.55r and 1.25r, r from
// the second argument to 1.3 times it, in pixels), drawn disc by disc (/0/r)
// and as one layered mesh (/1/r). Tessellation is done once beforehand; the
// counters give the triangles and the pixels blended (triangle area) per
// frame. The radius where both cost the same sets the smallest stack the
// software renderer lays as one mesh.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/batch_canvas.h"
#include "platform/rng.h"
#include "platform/soft_raster.h"

namespace umbra {
namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;

double triangle_area(const BatchCanvas& c) {
  double sum = 0;
  for (const Batch& b : c.batches())
    for (uint32_t k = 0; k < b.index_count; k += 3) {
      const uint32_t* i = c.indices().data() + b.first_index + k;
      const Vec2 p0 = c.vertices()[b.first_vertex + i[0]].position;
      const Vec2 p1 = c.vertices()[b.first_vertex + i[1]].position;
      const Vec2 p2 = c.vertices()[b.first_vertex + i[2]].position;
      sum += std::fabs((p1 - p0).cross(p2 - p0)) * 0.5;
    }
  return sum;
}

void BM_EliteGlows(benchmark::State& state) {
  const bool layered = state.range(0) != 0;
  BatchCanvas canvas;
  canvas.begin_frame();
  Rng rng(11);
  const Color glow{1.0f, 0.65f, 0.3f};
  for (int i = 0; i < 200; ++i) {
    const float r = rng.randf_range(float(state.range(1)), float(state.range(1)) * 1.3f), pulse = rng.randf();
    const Vec2 at{rng.randf_range(0, WIDTH), rng.randf_range(0, HEIGHT)};
    const float radii[] = {1.55f * r, 1.25f * r};
    const Color colors[] = {glow.faded(0.1f + 0.08f * pulse), glow.faded(0.12f + 0.08f * pulse)};
    if (layered) {
      canvas.disc_layers(at, radii, colors);
    } else {
      for (int k = 0; k < 2; ++k) canvas.circle(at, radii[k], colors[k]);
    }
  }
  SoftRaster raster;
  raster.resize(WIDTH, HEIGHT);
  for (auto _ : state) {
    raster.clear(Color{0.05f, 0.03f, 0.08f, 1});
    raster.draw(canvas.vertices(), canvas.indices(), canvas.batches());
    benchmark::DoNotOptimize(raster.pixels());
  }
  state.counters["triangles"] = double(canvas.indices().size() / 3);
  state.counters["pixels"] = triangle_area(canvas);
}
BENCHMARK(BM_EliteGlows)->ArgsProduct({{0, 1}, {10, 20, 30, 40, 60}})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace umbra
