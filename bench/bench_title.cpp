// The title screen's frame with the game's own sprites, at 1280x720 and
// 720x1280: the update and the draw through the batcher, the share of the
// view drawn in layers round Oggle (everywhere else the floor comes with the
// vignette baked in), and the heap allocations of a steady frame (target: none).
#include <benchmark/benchmark.h>

#include "game/art/art.h"
#include "game/menu/main_menu.h"
#include "game/menu/title_backdrop.h"
#include "platform/batch_canvas.h"
#include "platform/node.h"

#include "../tests/game/art_rig.h"
#include "alloc_counter.h"

using namespace umbra;

namespace {

void BM_TitleFrame(benchmark::State& state) {
  const Vec2 view{float(state.range(0)), float(state.range(1))};
  std::unique_ptr<Art> art = umbra::testing::generated_art();
  GameContext ctx;
  ctx.art = art.get();
  ctx.has_seed = true;
  ctx.seed = 5;
  SceneTree tree;
  tree.set_view_size(view);
  MainMenu* menu = tree.root()->add<MainMenu>(ctx);
  BatchCanvas canvas;
  // Let Oggle settle and every buffer reach its size.
  for (int f = 0; f < 60; ++f) {
    tree.process(1.0f / 60.0f);
    canvas.begin_frame();
    tree.draw(canvas, view);
  }
  const size_t before = bench::allocation_count();
  int64_t frames = 0;
  for (auto _ : state) {
    tree.process(1.0f / 60.0f);
    canvas.begin_frame();
    tree.draw(canvas, view);
    benchmark::ClobberMemory();
    ++frames;
  }
  float layered = 0.0f;
  for (const Rect2& r : menu->backdrop().layered()) layered += r.size.x * r.size.y;
  state.counters["allocs_per_frame"] = double(bench::allocation_count() - before) / double(std::max<int64_t>(frames, 1));
  state.counters["layered_share"] = double(layered / (view.x * view.y));
  state.counters["triangles"] = double(canvas.indices().size() / 3);
}
BENCHMARK(BM_TitleFrame)->Args({1280, 720})->Args({720, 1280})->Unit(benchmark::kMicrosecond);

}  // namespace
