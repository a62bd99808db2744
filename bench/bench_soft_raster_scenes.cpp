// The CPU rasteriser on whole frames of prepared scenes: each scene runs 220
// frames with the game's sprites (for `endless` the busiest stretch, where
// its p95 frames lie), and its last frame, tessellated once, is
// rasterised over and over at 1280x720 (clear and draw, as the software
// renderer presents). Only the rasteriser is timed, so changes to it can be
// weighed on the frames players see; `endless` is the heaviest (wave 35,
// about a thousand thoughts).
#include <benchmark/benchmark.h>

#include "app/scenes.h"
#include "game/art/art.h"
#include "game/game_context.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "platform/batch_canvas.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/node.h"
#include "platform/rng.h"
#include "platform/soft_raster.h"

#include "../tests/game/art_rig.h"
#include "../tests/game/temp_dir.h"

using namespace umbra;

namespace {

constexpr Vec2 VIEW{1280, 720};

void BM_SoftRasterScene(benchmark::State& state, const char* name) {
  // The game's font, so damage numbers and the HUD's words are drawn too.
  Font::set_default_path(files::resource_path("fonts/DejaVuSans.ttf").string());
  umbra::testing::TempDir dir;
  Settings settings{SettingsDesc{.carry_over = false}};
  Profile profile{ProfileDesc{.data_dir = dir.data_str()}};
  std::unique_ptr<Art> art = umbra::testing::generated_art();
  Rng rng(1);
  GameContext ctx;
  ctx.settings = &settings;
  ctx.profile = &profile;
  ctx.art = art.get();
  ctx.rng = &rng;
  SceneTree tree;
  tree.set_view_size(VIEW);
  std::unique_ptr<Node> scene = make_app_scene(name, ctx);
  if (!scene) {
    state.SkipWithError("no such scene");
    return;
  }
  tree.root()->add_child(std::move(scene));
  BatchCanvas canvas;
  canvas.set_layered_min_radius(BatchCanvas::CPU_LAYERED_MIN_RADIUS);
  canvas.set_draws_discs(true);
  for (int f = 0; f < 220; ++f) {
    tree.process(1.0f / 60.0f);
    canvas.begin_frame();
    canvas.set_viewport(Rect2{{0, 0}, VIEW});
    tree.draw(canvas, VIEW);
  }
  SoftRaster raster;
  raster.resize(int(VIEW.x), int(VIEW.y));
  for (auto _ : state) {
    raster.clear(canvas.clear_color());
    raster.draw(canvas);
    benchmark::DoNotOptimize(raster.pixels());
  }
  state.counters["triangles"] = double(canvas.indices().size() / 3);
}
BENCHMARK_CAPTURE(BM_SoftRasterScene, endless, "endless")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoftRasterScene, crowd, "crowd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoftRasterScene, hud, "hud")->Unit(benchmark::kMillisecond);

}  // namespace
