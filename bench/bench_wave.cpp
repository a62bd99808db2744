// The per-frame cost of a wave at the thought cap: the director's update,
// 140 thoughts chasing the creature with their contact tests, the creature,
// and the spawner testing the cap every event. Target: below 0.1 ms a frame.
#include <benchmark/benchmark.h>

#include "game/game_context.h"
#include "game/run/game_screen.h"
#include "game/thoughts/enemy.h"
#include "platform/node.h"
#include "platform/rng.h"

using namespace umbra;

namespace {

struct CrowdedWave {
  SceneTree tree;
  Rng general{3};
  GameContext ctx;
  GameScreen* m = nullptr;

  explicit CrowdedWave(int wave) {
    ctx.rng = &general;
    ctx.headless = true;
    ctx.has_seed = true;
    ctx.seed = 11;
    m = tree.root()->add<GameScreen>(ctx, GameScreenOptions{.autostart = false});
    m->run().set_wave(wave - 1);
    m->run().start_wave();
    m->player->debug_invincible = true;  // contact is still tested every frame
    Rng place{5};
    while (m->thought_count() < GameScreen::MAX_ENEMIES) {
      Vec2 p{place.randf_range(30, 1770), place.randf_range(30, 1170)};
      m->spawn_enemy(m->run().spawner().pick_kind(), p);
    }
  }
  void keep_going() {
    // A wave that never runs out, so spawn events keep testing the cap.
    m->run().set_time_left(30.0f);
  }
};

void BM_WaveFrameAtCap(benchmark::State& state) {
  CrowdedWave w(int(state.range(0)));
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 120; ++i) {
    w.keep_going();
    w.tree.process(dt);
  }
  for (auto _ : state) {
    w.keep_going();
    w.tree.process(dt);
  }
  state.counters["thoughts"] = double(w.m->thought_count());
}
BENCHMARK(BM_WaveFrameAtCap)->Arg(1)->Arg(12)->Unit(benchmark::kMicrosecond);

// The same with a thought killed about as often as the wave's pace brings
// one, so the spawner keeps announcing and creating replacements near the cap.
void BM_WaveFrameWithTurnover(benchmark::State& state) {
  CrowdedWave w(12);
  const float dt = 1.0f / 60.0f;
  size_t victim = 0;
  int frame = 0;
  for (auto _ : state) {
    w.keep_going();
    Node* layer = w.m->enemies_layer;
    if (++frame % 19 == 0 && layer->child_count() > 0) {
      auto* e = static_cast<Enemy*>(layer->child(victim++ % layer->child_count()));
      e->take_hit(1e6f, {1, 0}, "gaze_bolt");
    }
    w.tree.process(dt);
  }
  state.counters["thoughts"] = double(w.m->thought_count());
}
BENCHMARK(BM_WaveFrameWithTurnover)->Unit(benchmark::kMicrosecond);

}  // namespace
