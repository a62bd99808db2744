// An endless wave's frame at its crowd: the director, the thoughts chasing the
// creature, the shots testing their steps against the crowd through its grid,
// the memories on the floor and the creature's tentacles choosing targets.
// Targets: at 1,000 thoughts, 800 shots and 1,500 memories the update stays
// under 1.5 ms and the draw (tessellation and batching) under 4 ms on one
// core. The crowd is topped up outside the timing, so every frame is as full.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "game/art/art.h"
#include "game/data/data.h"
#include "game/entities/projectile.h"
#include "game/game_context.h"
#include "game/run/game_screen.h"
#include "game/thoughts/enemy.h"
#include "platform/batch_canvas.h"
#include "platform/node.h"
#include "platform/rng.h"

#include "../tests/game/art_rig.h"

using namespace umbra;

namespace {

constexpr float DT = 1.0f / 60.0f;

struct EndlessCrowd {
  std::unique_ptr<Art> art;
  SceneTree tree;
  Rng general{3};
  Rng place{5};
  GameContext ctx;
  GameScreen* m = nullptr;
  int thoughts, shots, memories;

  EndlessCrowd(int thoughts_, int shots_, int memories_, bool with_display)
      : thoughts(thoughts_), shots(shots_), memories(memories_) {
    ctx.rng = &general;
    ctx.headless = !with_display;
    ctx.has_seed = true;
    ctx.seed = 11;
    if (with_display) {
      art = umbra::testing::no_art();
      ctx.art = art.get();
    }
    m = tree.root()->add<GameScreen>(ctx, GameScreenOptions{.autostart = false});
    m->run().set_endless(true);
    // The wave whose cap is the crowd asked for, so the spawner keeps it there.
    int wave = 1;
    while (data::crowd_cap(wave) < thoughts && wave < 200) ++wave;
    m->run().set_wave(std::max(wave, 12) - 1);
    m->run().start_wave();
    m->run().bosses().kind.clear();  // a plain wave: the crowd, not a boss fight
    m->run().bosses().arrival_timer = -1.0f;
    m->player->debug_invincible = true;
    m->run().give_weapon("gaze_bolt");
    m->run().give_weapon("barbed_lash");
    m->run().give_weapon("tunnel_vision");
    top_up();
    for (int i = 0; i < 30; ++i) frame();
  }
  Vec2 anywhere() { return {place.randf_range(30, 1770), place.randf_range(30, 1170)}; }
  void top_up() {
    while (m->thought_count() < thoughts) m->spawn_enemy(m->run().spawner().pick_kind(), anywhere());
    while (int(m->projectiles_layer->child_count()) < shots) {
      ShotDesc s;
      s.from = anywhere();
      s.velocity = Vec2::from_angle(place.randf() * TAU) * 600.0f;
      s.damage = 0.01f;  // they fly through the crowd without thinning it
      s.pierce = 1000;
      s.max_dist = 1e6f;
      m->spawn_projectile(s);
    }
    while (int(m->pickups_layer->child_count()) < memories) m->drop_memories(anywhere(), 1);
  }
  void frame() {
    m->run().set_time_left(30.0f);  // a wave that never runs out
    tree.process(DT);
  }
};

void BM_EndlessWaveUpdate(benchmark::State& state) {
  int n = int(state.range(0));
  EndlessCrowd w(n, int(state.range(1)), int(state.range(2)), false);
  for (auto _ : state) {
    state.PauseTiming();
    w.top_up();
    state.ResumeTiming();
    w.frame();
  }
  state.counters["thoughts"] = double(w.m->thought_count());
  state.counters["shots"] = double(w.m->projectiles_layer->child_count());
  state.counters["memories"] = double(w.m->pickups_layer->child_count());
}
BENCHMARK(BM_EndlessWaveUpdate)
    ->Args({140, 112, 210})
    ->Args({500, 400, 750})
    ->Args({1000, 800, 1500})
    ->Unit(benchmark::kMicrosecond);

void BM_EndlessWaveDraw(benchmark::State& state) {
  EndlessCrowd w(int(state.range(0)), int(state.range(1)), int(state.range(2)), true);
  BatchCanvas canvas;
  for (auto _ : state) {
    canvas.begin_frame();
    w.tree.draw(canvas, {1280, 720});
    benchmark::ClobberMemory();
  }
  state.counters["thoughts"] = double(w.m->thought_count());
}
BENCHMARK(BM_EndlessWaveDraw)->Args({140, 112, 210})->Args({1000, 800, 1500})->Unit(benchmark::kMicrosecond);

}  // namespace
