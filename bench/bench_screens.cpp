// In-run screen cost: a steady HUD frame during a wave (refresh, layout and
// draw; target under 0.5 ms), and building the shop screen from scratch
// (build, layout and draw of four cards; target under 2 ms). Counters report
// layout passes per HUD frame (a steady HUD makes none) and allocations per
// frame of the whole drawn game screen behind it.
#include <benchmark/benchmark.h>

#include "game/run/game_screen.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/hud.h"
#include "game/ui/scaled_layer.h"
#include "platform/batch_canvas.h"
#include "platform/font.h"
#include "platform/rng.h"
#include "../tests/platform/font_path.h"
#include "alloc_counter.h"

namespace {

using namespace umbra;

void use_real_font() {
  static bool done = [] {
    Font::set_default_path(umbra::testing::resource_font("DejaVuSans.ttf"));
    return true;
  }();
  (void)done;
}

struct Run {
  SceneTree tree;
  Rng general{3};
  Settings settings{SettingsDesc{.carry_over = false}};
  Profile profile{ProfileDesc{}};
  GameContext ctx;
  BatchCanvas canvas;
  GameScreen* m = nullptr;
  Run() {
    use_real_font();
    tree.set_view_size({1280, 720});
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.rng = &general;
    ctx.has_seed = true;
    ctx.seed = 5;
    m = tree.root()->add<GameScreen>(ctx, GameScreenOptions{.autostart = false});
    m->use_joystick = false;
    m->player->debug_invincible = true;
  }
};

int layouts(const Hud& h) { return h.hud_layout_passes(); }

void BM_HudSteadyFrame(benchmark::State& state) {
  Run r;
  r.m->run().set_wave(4);
  r.m->run().start_wave();
  r.m->run().set_time_left(30.0f);
  for (int i = 0; i < 3; ++i) r.tree.process(1.0f / 60.0f);
  r.tree.draw(r.canvas, {1280, 720});
  Hud& h = *r.m->hud_ui;
  int before = layouts(h);
  size_t allocs = 0;
  for (auto _ : state) {
    size_t a = umbra::bench::allocation_count();
    h.update_hud();
    ui_flush_layout(h.hud_layer->root());
    r.tree.draw(r.canvas, {1280, 720});
    allocs += umbra::bench::allocation_count() - a;
  }
  state.counters["layouts_per_frame"] = double(layouts(h) - before) / double(state.iterations());
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
}
BENCHMARK(BM_HudSteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_HudRefreshWithChangingPurse(benchmark::State& state) {
  Run r;
  r.m->run().start_wave();
  r.tree.process(1.0f / 60.0f);
  Hud& h = *r.m->hud_ui;
  for (auto _ : state) {
    r.m->run().set_purse(r.m->run().purse() + 1);
    h.update_hud();
    ui_flush_layout(h.hud_layer->root());
  }
}
BENCHMARK(BM_HudRefreshWithChangingPurse)->Unit(benchmark::kMicrosecond);

void BM_ShopBuildFromScratch(benchmark::State& state) {
  Run r;
  r.m->run().set_wave(4);
  r.m->run().start_wave();
  r.m->run().set_purse(200);
  r.m->run().end_wave();
  r.tree.process(1.0f / 60.0f);
  Hud& h = *r.m->hud_ui;
  for (auto _ : state) {
    h.show_shop();
    ui_flush_layout(h.hud_layer->root());
    r.tree.draw(r.canvas, {1280, 720});
    state.PauseTiming();
    r.tree.process(0.0f);  // frees the old screen outside the timing
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShopBuildFromScratch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
