// The prepared scene "autoplay": a whole run at the first level, seeded,
// played by the balance driver's autopilot through the same controls a
// player has, and drawn as a player sees it (waves, shops, both bosses, the
// end screen). The creature can't fall (deaths are only counted), so every
// run reaches its end. It measures a run's frames and memory from start to
// finish (bench/full_run.sh) and doubles as a demo. When the run has ended
// and its end screen has shown for a moment the game quits.
//
// A game screen in driven mode: nothing is read from or written to the
// profile. The context's services must outlive the scene. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "game/game_context.h"
#include "platform/node.h"

namespace umbra {

// The scene of that name, or null for a name this module does not know.
std::unique_ptr<Node> make_autoplay_scene(std::string_view name, GameContext& context);
std::span<const std::string_view> autoplay_scene_names();

}  // namespace umbra
