// Prepared, seeded scenes for screenshots and visual checks (--scene NAME):
// the engine's proof scene and the game's own scenes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/node.h"

namespace umbra {

struct GameContext;

bool is_scene_name(std::string_view name);
// Names joined by ", ", for messages.
std::string scene_names();
// Null for an unknown name.
std::unique_ptr<Node> make_app_scene(std::string_view name, GameContext& context);

}  // namespace umbra
