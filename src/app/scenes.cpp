#include "app/scenes.h"

#include "app/engine_scene.h"
#include "app/ui_gallery_scene.h"
#include "game/menu/main_menu.h"
#include "game/scenes/art_scenes.h"
#include "game/scenes/ui_scenes.h"

namespace umbra {

namespace {

constexpr uint64_t MENU_SCENE_SEED = 7;

// The title screen with run setup open over it. It opens a few frames in,
// once the window's shape has reached the settings, as it would after the
// Play orb's swallow.
class RunSetupScene final : public MainMenu {
 public:
  using MainMenu::MainMenu;
  void update(float delta) override {
    MainMenu::update(delta);
    if (opened_ || ++frames_ < 3) return;
    opened_ = true;
    busy = true;
    activate("play");
  }

 private:
  int frames_ = 0;
  bool opened_ = false;
};

std::unique_ptr<Node> menu_scene(GameContext& context, bool run_setup) {
  std::unique_ptr<MainMenu> menu = run_setup ? std::make_unique<RunSetupScene>(context) : std::make_unique<MainMenu>(context);
  menu->set_seed(context.has_seed ? context.seed : MENU_SCENE_SEED);
  return menu;
}

}  // namespace

bool is_scene_name(std::string_view name) {
  if (name == "engine" || name == "ui-kit" || name == "title" || name == "run-setup") return true;
  for (std::string_view n : art_scene_names())
    if (n == name) return true;
  for (std::string_view n : ui_scene_names())
    if (n == name) return true;
  return false;
}

std::string scene_names() {
  std::string out = "engine, ui-kit, title, run-setup";
  for (std::string_view n : art_scene_names()) {
    out += ", ";
    out += n;
  }
  for (std::string_view n : ui_scene_names()) {
    out += ", ";
    out += n;
  }
  return out;
}

std::unique_ptr<Node> make_app_scene(std::string_view name, GameContext& context) {
  if (name == "engine") return make_engine_scene();
  if (name == "ui-kit") return make_ui_gallery_scene();
  if (name == "title") return menu_scene(context, false);
  if (name == "run-setup") return menu_scene(context, true);
  if (auto ui = make_ui_scene(name, context)) return ui;
  return make_scene(name, context);
}

}  // namespace umbra
