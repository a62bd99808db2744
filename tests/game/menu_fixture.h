// A title screen (or run setup) on a fresh tree with real, file-backed
// Settings and Profile in a temporary folder, recording what it asks of the
// game's owner: screen switches, quitting, sounds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/game_context.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/ui.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/node.h"
#include "platform/rng.h"
#include "fake_host.h"
#include "temp_dir.h"

namespace umbra::testing {

inline InputEvent motion_event(Vec2 at, Vec2 rel = {10, 0}) {
  InputEvent e;
  e.type = InputType::MouseMotion;
  e.position = at;
  e.relative = rel;
  return e;
}

inline InputEvent click_event(Vec2 at, bool pressed) {
  InputEvent e;
  e.type = InputType::MouseButton;
  e.mouse_button = MouseButton::Left;
  e.pressed = pressed;
  e.position = at;
  return e;
}

struct MenuOptions {
  bool mobile = false;
  bool web = false;
  bool developer = false;
  Vec2 view{1280, 720};
};

struct MenuWorld {
  using Options = MenuOptions;
  TempDir dir;
  FakeHost host;
  Input input;
  Rng general{3};
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Profile> profile;
  GameContext ctx;
  SceneTree tree;
  int games_shown = 0;
  int titles_shown = 0;
  int quits = 0;
  std::vector<std::string> ui_sounds;

  explicit MenuWorld(Options o = {}) {
    host.size = o.view;
    SettingsDesc sd;
    sd.flags.is_mobile = o.mobile;
    sd.flags.is_web = o.web;
    sd.flags.is_developer = o.developer;
    sd.data_dir = dir.data_str();
    sd.host = &host;
    sd.carry_over = false;
    settings = std::make_unique<Settings>(sd);
    // The stored window shape was applied on loading; the test's shape wins.
    host.size = o.view;
    settings->window_resized();
    ProfileDesc pd;
    pd.data_dir = dir.data_str();
    pd.now_text = [] { return std::string("2024-01-01 12:00:00"); };
    profile = std::make_unique<Profile>(pd);
    ctx.settings = settings.get();
    ctx.profile = profile.get();
    ctx.input = &input;
    ctx.rng = &general;
    ctx.headless = true;
    ctx.has_seed = true;
    ctx.seed = 11;
    ctx.show_game = [this] { ++games_shown; };
    ctx.show_title = [this] { ++titles_shown; };
    ctx.quit = [this] { ++quits; };
    tree.set_view_size(o.view);
    set_ui_sound_player(tree, [this](std::string_view id) { ui_sounds.emplace_back(id); });
  }

  void frame(float dt = 1.0f / 60.0f) { tree.process(dt); }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) frame();
  }
  void send(const InputEvent& e) {
    settings->handle_input(e);
    input.note_event(e);
    tree.dispatch_input(e);
  }
  void save_a_run(int wave) { profile->save_run(Json{{"wave", wave}}); }
  // Keys: the device watch switches to navigation mode on any key.
  void go_nav() {
    send(key_event(KEY_Z, true));
    send(key_event(KEY_Z, false));
  }
};

}  // namespace umbra::testing
