// Speed of the fight and the economy: a whole immortal run through the
// balance driver, a designer's 20-run mortal sweep, and the busiest frame a
// run can reach.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/creature/player.h"
#include "game/entities/pickup.h"
#include "game/entities/projectile.h"
#include "game/run/game_screen.h"
#include "game/sim/sim_driver.h"
#include "game/thoughts/enemy.h"
#include "platform/node.h"
#include "platform/rng.h"

using namespace umbra;

namespace {

// Peak resident memory of the process in megabytes (0 where unknown).
double peak_megabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

void BM_ImmortalRun(benchmark::State& state) {
  SimOptions o;
  o.immortal = true;
  o.seed = 1;
  double game_seconds = 0.0;
  for (auto _ : state) {
    std::ostringstream out;
    run_sim(o, out);
    std::string text = out.str();
    auto at = text.rfind("\"time\":");
    game_seconds = std::stod(text.substr(at + 7));
    benchmark::DoNotOptimize(text);
  }
  state.counters["game_s"] = game_seconds;
  // Game seconds per second of wall time: the run's speed-up over real time.
  state.counters["x_real_time"] = benchmark::Counter(game_seconds * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = peak_megabytes();
}
BENCHMARK(BM_ImmortalRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A designer's balance sweep: 20 mortal runs at one level (the target is well
// under 10 s), with the runs won as a counter.
void BM_MortalSweep(benchmark::State& state) {
  SimOptions o;
  o.runs = 20;
  o.seed = 11;
  o.level = int(state.range(0));
  std::string text;
  for (auto _ : state) {
    std::ostringstream out;
    run_sim(o, out);
    text = out.str();
    benchmark::DoNotOptimize(text);
  }
  auto at = text.rfind("\"won\":");
  state.counters["won"] = at == std::string::npos ? -1.0 : std::stod(text.substr(at + 6));
}
BENCHMARK(BM_MortalSweep)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

struct BusyArena {
  SceneTree tree;
  GameContext ctx;
  Rng general{11};
  Rng place{12};
  GameScreen* main = nullptr;

  BusyArena() {
    ctx.headless = true;
    ctx.has_seed = true;
    ctx.seed = 5;
    ctx.rng = &general;
    main = tree.root()->add_child(std::make_unique<GameScreen>(ctx, GameScreenOptions{.autostart = false}));
    main->use_joystick = false;
    Player& p = *main->player;
    p.sim_immortal = true;
    p.weapons.clear();
    for (auto id : {"gaze_bolt", "ichor_spit", "tunnel_vision", "recurring_dream", "train_of_thought", "dream_needle"})
      p.add_weapon(id);
    p.active = true;
    for (int i = 0; i < GameScreen::MAX_ENEMIES; ++i) {
      Enemy* e = main->spawn_enemy("stray_thought", random_spot());
      e->hp = e->max_hp = 1e9f;
    }
    // Memories across the floor, beyond the pickup range.
    for (int i = 0; i < 400; ++i) {
      main->drop_memories(Vec2{place.randf_range(0, 600), place.randf_range(0, 300)}, 1);
    }
    top_up_shots();
    for (int i = 0; i < 30; ++i) tree.process(1.0f / 60.0f);
  }
  Vec2 random_spot() { return {place.randf_range(100, 1700), place.randf_range(100, 1100)}; }
  void top_up_shots() {
    size_t n = main->projectiles_layer->child_count();
    for (size_t i = n; i < 300; ++i) {
      ShotDesc d;
      d.from = random_spot();
      d.velocity = Vec2::from_angle(place.randf_range(0, TAU)) * 600.0f;
      d.damage = 1.0f;
      d.pierce = 99;
      d.max_dist = 3000.0f;
      d.sprite_id = "projectiles/gaze_bolt";
      main->spawn_projectile(d);
    }
  }
};

void BM_BusiestFrame(benchmark::State& state) {
  BusyArena arena;
  for (auto _ : state) {
    arena.top_up_shots();
    arena.tree.process(1.0f / 60.0f);
  }
  state.counters["thoughts"] = double(arena.main->enemies_layer->child_count());
  state.counters["shots"] = double(arena.main->projectiles_layer->child_count());
  state.counters["pickups"] = double(arena.main->pickups_layer->child_count());
}
BENCHMARK(BM_BusiestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
