#include "app/scenes.h"

#include "app/engine_scene.h"
#include "app/ui_gallery_scene.h"
#include "game/scenes/art_scenes.h"
#include "game/scenes/codex_scene.h"
#include "game/scenes/ui_scenes.h"

namespace umbra {

bool is_scene_name(std::string_view name) {
  if (name == "engine" || name == "ui-kit") return true;
  for (std::string_view n : art_scene_names())
    if (n == name) return true;
  for (std::string_view n : ui_scene_names())
    if (n == name) return true;
  for (std::string_view n : codex_scene_names())
    if (n == name) return true;
  return false;
}

std::string scene_names() {
  std::string out = "engine, ui-kit";
  for (std::string_view n : art_scene_names()) {
    out += ", ";
    out += n;
  }
  for (std::string_view n : ui_scene_names()) {
    out += ", ";
    out += n;
  }
  for (std::string_view n : codex_scene_names()) {
    out += ", ";
    out += n;
  }
  return out;
}

std::unique_ptr<Node> make_app_scene(std::string_view name, GameContext& context) {
  if (name == "engine") return make_engine_scene();
  if (name == "ui-kit") return make_ui_gallery_scene();
  if (auto ui = make_ui_scene(name, context)) return ui;
  if (auto codex = make_codex_scene(name, context)) return codex;
  return make_scene(name, context);
}

}  // namespace umbra
