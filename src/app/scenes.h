// Prepared, seeded scenes for screenshots and visual checks (--scene NAME).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/node.h"

namespace umbra {

bool is_scene_name(std::string_view name);
// Names joined by ", ", for messages.
std::string scene_names();
// Null for an unknown name.
std::unique_ptr<Node> make_scene(std::string_view name);

}  // namespace umbra
