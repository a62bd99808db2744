#include "app/scenes.h"

#include <array>
#include <optional>

#include "app/engine_scene.h"
#include "app/ui_gallery_scene.h"
#include "game/game_context.h"
#include "game/menu/main_menu.h"
#include "game/scenes/art_scenes.h"
#include "game/scenes/autoplay_scene.h"
#include "game/scenes/codex_scene.h"
#include "game/scenes/ui_scenes.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/options_screen.h"
#include "game/ui/run_setup.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"
#include "platform/files.h"

namespace umbra {

namespace {

constexpr uint64_t MENU_SCENE_SEED = 7;

// The options screen as the title screen opens it, in navigation look so the
// tab bar's focus ring shows. Built once in the tree, where focus works.
class OptionsScene : public Node {
 public:
  explicit OptionsScene(GameContext& context) : Node("OptionsScene"), ctx_(context) {}
  void ready() override {
    ui::show_focus(true);
    // The window's shape and the Interface Size reach the layer before the
    // screen reads its size, as they have long before a player opens it.
    ctx_.settings->device().check_window();
    auto* layer = add<ScaledLayer>(ctx_.settings, 2);
    layer->refresh_scale();
    layer->apply();
    layer->root()->add<OptionsScreen>(ctx_, OptionsHost::Title);
  }

 private:
  GameContext& ctx_;
};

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

// Run setup over the title with a saved run at wave 7, on the level step
// with Begin pressed, so its confirmation is open. The profile is the
// scene's own, in a temporary folder removed with the scene: nothing of the
// player's is read or written.
class SavedRunSetupScene final : public Node {
 public:
  explicit SavedRunSetupScene(const GameContext& context)
      : Node("SavedRunSetupScene"), context_(context), folder_(files::make_temp_dir("umbrakin-scene-")),
        profile_(ProfileDesc{.data_dir = folder_ ? folder_->string() : std::string()}) {
    profile_.unlock_weapon("barbed_lash");
    profile_.save_run(Json{{"wave", 7}, {"level", 0}, {"weapon", "gaze_bolt"}});
    context_.profile = &profile_;
    menu_ = add<MainMenu>(context_);
    menu_->set_seed(context_.has_seed ? context_.seed : MENU_SCENE_SEED);
  }
  ~SavedRunSetupScene() override {
    // The title screen holds a reference to context_: it goes first.
    while (child_count() > 0) remove_child(child(child_count() - 1));
    if (folder_) files::delete_tree(*folder_);
  }
  // The navigation look, so the picture shows the focus on "No, Go Back".
  void ready() override { ui::show_focus(true); }
  void update(float) override {
    // A few frames in, once the window's shape has reached the settings.
    ++frames_;
    if (frames_ == 3) {
      menu_->busy = true;
      menu_->activate("play");
    } else if (frames_ == 4) {
      if (auto* setup = dynamic_cast<RunSetup*>(menu_->sub_screen())) {
        setup->show_level_step();
        setup->begin();
      }
    }
  }

 private:
  GameContext context_;
  // A saved run lives in a file, so the scene keeps one in a folder of its own.
  std::optional<files::Path> folder_;
  Profile profile_;
  MainMenu* menu_ = nullptr;
  int frames_ = 0;
};

std::unique_ptr<Node> menu_scene(GameContext& context, bool run_setup) {
  std::unique_ptr<MainMenu> menu =
      run_setup ? std::make_unique<RunSetupScene>(context) : std::make_unique<MainMenu>(context);
  menu->set_seed(context.has_seed ? context.seed : MENU_SCENE_SEED);
  return menu;
}

std::unique_ptr<Node> saved_run_setup_scene(GameContext& context) {
  return std::make_unique<SavedRunSetupScene>(context);
}

struct AppScene {
  std::string_view name;
  std::unique_ptr<Node> (*make)(GameContext&);
};

// Scenes of the app itself and of the front-end screens; the art and in-run
// screen modules list their own.
const std::array<AppScene, 6> APP_SCENES{{
    {"engine", [](GameContext&) { return make_engine_scene(); }},
    {"ui-kit", [](GameContext&) { return make_ui_gallery_scene(); }},
    {"title", [](GameContext& c) { return menu_scene(c, false); }},
    {"run-setup", [](GameContext& c) { return menu_scene(c, true); }},
    {"run-setup-saved", [](GameContext& c) { return saved_run_setup_scene(c); }},
    {"options",
     [](GameContext& c) -> std::unique_ptr<Node> {
       if (!c.settings) return nullptr;
       return std::make_unique<OptionsScene>(c);
     }},
}};

}  // namespace

bool is_scene_name(std::string_view name) {
  for (const AppScene& s : APP_SCENES)
    if (s.name == name) return true;
  for (std::string_view n : art_scene_names())
    if (n == name) return true;
  for (std::string_view n : ui_scene_names())
    if (n == name) return true;
  for (std::string_view n : autoplay_scene_names())
    if (n == name) return true;
  for (std::string_view n : codex_scene_names())
    if (n == name) return true;
  return false;
}

std::string scene_names() {
  std::string out;
  auto add = [&out](std::string_view n) {
    if (!out.empty()) out += ", ";
    out += n;
  };
  for (const AppScene& s : APP_SCENES) add(s.name);
  for (std::string_view n : art_scene_names()) add(n);
  for (std::string_view n : ui_scene_names()) add(n);
  for (std::string_view n : autoplay_scene_names()) add(n);
  for (std::string_view n : codex_scene_names()) add(n);
  return out;
}

std::unique_ptr<Node> make_app_scene(std::string_view name, GameContext& context) {
  for (const AppScene& s : APP_SCENES)
    if (s.name == name) return s.make(context);
  if (auto ui = make_ui_scene(name, context)) return ui;
  if (auto autoplay = make_autoplay_scene(name, context)) return autoplay;
  if (auto codex = make_codex_scene(name, context)) return codex;
  return make_scene(name, context);
}

}  // namespace umbra
