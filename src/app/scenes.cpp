#include "app/scenes.h"

#include "app/engine_scene.h"
#include "app/ui_gallery_scene.h"
#include "game/game_context.h"
#include "game/scenes/art_scenes.h"
#include "game/scenes/codex_scene.h"
#include "game/scenes/ui_scenes.h"
#include "game/ui/options_screen.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"

namespace umbra {

namespace {

// The options screen as the title screen opens it, in navigation look so the
// tab bar's focus ring shows. Built once in the tree, where focus works.
class OptionsScene : public Node {
 public:
  explicit OptionsScene(GameContext& context) : Node("OptionsScene"), ctx_(context) {}
  void ready() override {
    ui::show_focus(true);
    auto* layer = add<ScaledLayer>(ctx_.settings, 2);
    layer->root()->add<OptionsScreen>(ctx_, OptionsHost::Title);
  }

 private:
  GameContext& ctx_;
};

}  // namespace

bool is_scene_name(std::string_view name) {
  if (name == "engine" || name == "ui-kit" || name == "options") return true;
  for (std::string_view n : art_scene_names())
    if (n == name) return true;
  for (std::string_view n : ui_scene_names())
    if (n == name) return true;
  for (std::string_view n : codex_scene_names())
    if (n == name) return true;
  return false;
}

std::string scene_names() {
  std::string out = "engine, ui-kit, options";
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
  if (name == "options") {
    if (!context.settings) return nullptr;
    return std::make_unique<OptionsScene>(context);
  }
  if (auto ui = make_ui_scene(name, context)) return ui;
  if (auto codex = make_codex_scene(name, context)) return codex;
  return make_scene(name, context);
}

}  // namespace umbra
