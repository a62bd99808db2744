// Drawing the crowded arena: Oggle with six weapons and every item, 140
// thoughts of mixed shapes, 300 shots and 400 pickups, with the drawn
// fallbacks (argument 0) and with the game's own sprites (argument 1). The
// target is under 2 ms of CPU per frame on one core, through the batcher.
#include <benchmark/benchmark.h>

#include <string>

#include "game/art/art.h"
#include "game/scenes/art_scenes.h"
#include "platform/batch_canvas.h"
#include "platform/node.h"
#include "platform/recording_canvas.h"

#include "../tests/game/art_rig.h"

using namespace umbra;

namespace {

struct Arena {
  std::unique_ptr<Art> art;
  GameContext ctx;
  SceneTree tree;
  explicit Arena(bool sprites) {
    art = sprites ? umbra::testing::generated_art() : umbra::testing::no_art();
    ctx.art = art.get();
    ctx.has_seed = true;
    ctx.seed = 19;
    tree.root()->add_child(make_scene("crowd", ctx));
    // Let the rig and the crowd settle into motion.
    for (int f = 0; f < 30; ++f) tree.process(1.0f / 60.0f);
  }
};

void BM_CrowdDraw_Batcher(benchmark::State& state) {
  Arena arena(state.range(0) != 0);
  BatchCanvas canvas;
  for (auto _ : state) {
    canvas.begin_frame();
    arena.tree.draw(canvas, {1280, 720});
    benchmark::ClobberMemory();
  }
  state.counters["batches"] = static_cast<double>(canvas.batches().size());
}
BENCHMARK(BM_CrowdDraw_Batcher)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CrowdDraw_Recording(benchmark::State& state) {
  Arena arena(state.range(0) != 0);
  RecordingCanvas canvas;
  for (auto _ : state) {
    canvas.clear();
    canvas.reset_state();
    arena.tree.draw(canvas, {1280, 720});
    benchmark::DoNotOptimize(canvas.calls().data());
  }
}
BENCHMARK(BM_CrowdDraw_Recording)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole frame: the scene's own update as well as the draw.
void BM_CrowdFrame_Batcher(benchmark::State& state) {
  Arena arena(state.range(0) != 0);
  BatchCanvas canvas;
  for (auto _ : state) {
    arena.tree.process(1.0f / 60.0f);
    canvas.begin_frame();
    arena.tree.draw(canvas, {1280, 720});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CrowdFrame_Batcher)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
