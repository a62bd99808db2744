#include "app/scenes.h"

#include <array>

#include "app/engine_scene.h"
#include "app/ui_gallery_scene.h"

namespace umbra {
namespace {

struct SceneEntry {
  std::string_view name;
  std::unique_ptr<Node> (*make)();
};

const std::array<SceneEntry, 2> SCENES{{
    {"engine", &make_engine_scene},
    {"ui-kit", &make_ui_gallery_scene},
}};

}  // namespace

bool is_scene_name(std::string_view name) {
  for (const SceneEntry& s : SCENES)
    if (s.name == name) return true;
  return false;
}

std::string scene_names() {
  std::string out;
  for (const SceneEntry& s : SCENES) {
    if (!out.empty()) out += ", ";
    out += s.name;
  }
  return out;
}

std::unique_ptr<Node> make_scene(std::string_view name) {
  for (const SceneEntry& s : SCENES)
    if (s.name == name) return s.make();
  return nullptr;
}

}  // namespace umbra
