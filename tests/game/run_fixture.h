// A game screen in a fresh tree for tests: driven (no autostart), headless
// unless asked otherwise, seeded, with its own general generator.
#pragma once

#include <memory>

#include "game/game_context.h"
#include "game/run/game_screen.h"
#include "game/thoughts/enemy.h"
#include "platform/node.h"
#include "platform/rng.h"

namespace umbra::testing {

struct RunFixture {
  SceneTree tree;
  Rng general{99};
  GameContext ctx;
  GameScreen* m = nullptr;

  explicit RunFixture(unsigned long long seed = 7, bool headless = true, bool autostart = false) {
    ctx.rng = &general;
    ctx.headless = headless;
    ctx.has_seed = true;
    ctx.seed = seed;
    m = tree.root()->add<GameScreen>(ctx, GameScreenOptions{.autostart = autostart});
  }
  // Frames of `step` seconds until `seconds` have passed.
  void run(float seconds, float step = 0.01f) {
    int frames = int(seconds / step + 0.5f);
    for (int i = 0; i < frames; ++i) tree.process(step);
  }
  int thoughts() const { return int(m->enemies_layer->child_count()); }
  Enemy* thought(size_t i) const { return static_cast<Enemy*>(m->enemies_layer->child(i)); }
};

}  // namespace umbra::testing
