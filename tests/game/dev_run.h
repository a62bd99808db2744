// A game screen as a developer build runs it: headless, seeded, with the
// resource root (where playtest reports go) in a temporary folder, and a
// pending run at level 1 with the first weapon. Tests call start() after
// wiring anything else into the context.
#pragma once

#include <cstdlib>

#include "game/game_context.h"
#include "game/run/game_screen.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "platform/node.h"
#include "platform/rng.h"
#include "temp_dir.h"

namespace umbra::testing {

struct DevRunOptions {
  bool developer = true;    // a developer build
  bool debug_tools = false; // the debug tools switched on
  bool on_disk = false;     // the profile writes to a data folder
};

struct DevRun {
  TempDir tmp;
  SceneTree tree;
  Rng general{5};
  Settings settings;
  Profile profile;
  GameContext ctx;
  GameScreen* m = nullptr;

  explicit DevRun(DevRunOptions o = {})
      : settings(SettingsDesc{.flags = {.is_developer = o.developer}, .carry_over = false}),
        profile(ProfileDesc{.data_dir = o.on_disk ? tmp.data_str() : std::string()}) {
    setenv("UMBRAKIN_RESOURCES", tmp.root().string().c_str(), 1);
    settings.set_value(settings::SHOW_TIPS, false);
    if (o.debug_tools) settings.set_dbg("enabled", true);
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.rng = &general;
    ctx.headless = true;
    ctx.has_seed = true;
    ctx.seed = 3;
    profile.pending_run = Json{{"weapon", "gaze_bolt"}, {"level", 1}};
  }
  ~DevRun() { unsetenv("UMBRAKIN_RESOURCES"); }
  void start() { m = tree.root()->add<GameScreen>(ctx); }
  void run(float seconds, float step = 1.0f / 60.0f) {
    for (int i = 0; i < int(seconds / step + 0.5f); ++i) tree.process(step);
  }
};

}  // namespace umbra::testing
