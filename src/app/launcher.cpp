#include "app/launcher.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/describe_music.h"
#include "app/scenes.h"
#include "game/game.h"
#include "game/menu/main_menu.h"
#include "game/run/game_screen.h"
#include "game/ui/codex_screen.h"
#include "game/ui/options_screen.h"
#include "game/sim/sim_driver.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/frame_stats.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_tree.h"

namespace umbra {
namespace {

AppDesc app_desc(const CommandLine& o) {
  AppDesc desc;
  desc.flags.headless = o.headless;
  desc.flags.mobile = o.mobile;
  bool portrait = o.portrait || (o.mobile && o.width == 0);
  desc.window.width = o.width ? o.width : (portrait ? 720 : 1280);
  desc.window.height = o.height ? o.height : (portrait ? 1280 : 720);
  // Screenshots read the frame back, which the offscreen driver only
  // supports with the software renderer.
  desc.software_renderer = !o.screenshot.empty();
  // Scripted runs go as fast as they can, in fixed steps of game time.
  if (o.frames > 0) {
    desc.vsync = false;
    desc.fixed_step = true;
  }
  return desc;
}

// Runs the frames with the scripted presses: each pressed at its frame and
// released at the next. False (with a message) for a name that is neither an
// input action nor a key.
bool run_scripted(App& app, const CommandLine& o) {
  struct Timed {
    long frame;
    InputEvent event;
  };
  std::vector<Timed> script;
  for (const ScriptedPress& p : o.presses) {
    InputEvent press;
    if (!scripted_press_event(app.actions(), p.name, press)) {
      std::fprintf(stderr, "umbrakin: --press: '%s' is neither an input action nor a key name\n", p.name.c_str());
      return false;
    }
    InputEvent release = press;
    release.pressed = false;
    script.push_back({p.frame, press});
    script.push_back({p.frame + 1, release});
  }
  // The app runs the frames (in a browser, the page does).
  app.run(o.frames, [&app, script = std::move(script)](long frame) {
    for (const Timed& t : script)
      if (t.frame == frame) app.queue_input(t.event);
  });
  return true;
}

bool write_ui_tree(App& app, const std::string& path) {
  ui_flush_layout(app.tree().root());
  if (!write_json_file(path, ui_tree_json(app.tree()), JsonStyle::spaces(1))) {
    log_line("App: can't write the UI tree %s", path.c_str());
    return false;
  }
  return true;
}

int write_screenshot(App& app, const std::string& path) {
  Image frame;
  if (!app.capture_frame(frame)) {
    log_line("App: can't read the frame for the screenshot (headless, or no renderer)");
    return 1;
  }
  if (!frame.save_png(path)) {
    log_line("App: can't write the screenshot %s", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int run_launcher(int argc, char** argv) {
  const double start_ms = steady_ms();
  std::vector<std::string> args(argv + 1, argv + argc);
  // The balance driver needs no window, no audio and no player files.
  SimParse sim = parse_sim_args(args);
  if (sim.is_sim) {
    if (!sim.error.empty()) {
      std::fprintf(stderr, "umbrakin: %s\n%s", sim.error.c_str(), sim_help().c_str());
      return 2;
    }
    if (sim.help) {
      std::fputs(sim_help().c_str(), stdout);
      return 0;
    }
    return run_sim(sim.options, std::cout);
  }
  // Describing songs needs no window or audio either: every later word is a file.
  if (!args.empty() && args[0] == "--describe-music")
    return describe_music(std::vector<std::string>(args.begin() + 1, args.end()), std::cout);
  CommandLineResult parsed = parse_command_line(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "umbrakin: %s\n%s", parsed.error.c_str(), command_line_help(scene_names()).c_str());
    return 2;
  }
  const CommandLine& o = parsed.options;
  if (o.help) {
    std::fputs(command_line_help(scene_names()).c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("UMBRAKIN %s\n", UMBRAKIN_VERSION);
    return 0;
  }
  if (!o.scene.empty() && !is_scene_name(o.scene)) {
    std::fprintf(stderr, "umbrakin: unknown scene '%s' (known: %s)\n", o.scene.c_str(), scene_names().c_str());
    return 2;
  }
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "umbrakin: --screenshot needs a window; drop --headless\n");
    return 2;
  }

  AppDesc desc = app_desc(o);
  desc.start_ms = start_ms;
  App app(desc);
  if (!app.init()) return 1;
  Font::set_default_path(files::resource_path("fonts/DejaVuSans.ttf").string());
  GameOptions game_options;
  game_options.has_seed = o.has_seed;
  game_options.seed = o.seed;
  game_options.repeatable = !o.scene.empty();
  Game game(app, game_options);
  // A size or shape asked for on the command line wins over the stored window
  // shape for this run (nothing is saved).
  if (!o.headless && (o.width > 0 || o.portrait)) {
    AppDesc d = app_desc(o);
    app.window().set_size(Vec2{float(d.window.width), float(d.window.height)});
    app.window().center_on_screen();
  }
  game.make_game = [](GameContext& ctx) -> std::unique_ptr<Node> { return std::make_unique<GameScreen>(ctx); };
  game.make_title = [](GameContext& ctx) -> std::unique_ptr<Node> {
    auto menu = std::make_unique<MainMenu>(ctx);
    menu->make_codex = make_codex_screen;
    menu->make_options = make_options_screen;
    return menu;
  };

  // A headless run with no scene is a scripted run of the game screen (the
  // seeded summary line); everything else opens on the title screen.
  if (o.scene.empty()) {
    if (o.headless) app.set_screen_now([&] { return game.make_game(game.context()); });
    else app.set_screen_now([&] { return game.make_title(game.context()); });
  } else {
    app.set_screen_now([&] { return make_app_scene(o.scene, game.context()); });
  }
  // Sized for the asked frames, or a minute at 60 fps for an open-ended run.
  if (o.frame_stats) app.record_frame_stats(o.frames > 0 ? size_t(o.frames) : 3600);
  if (!run_scripted(app, o)) return 2;
  // Headless runs end with a line that two runs of one seed can be compared by.
  if (o.headless && o.scene.empty())
    if (auto* run = dynamic_cast<GameScreen*>(app.screen())) std::printf("%s\n", run_summary(run->run()).c_str());

  if (o.frame_stats) std::printf("%s\n", app.frame_stats().json_line(app.renderer().name()).c_str());
  int result = 0;
  if (!o.ui_tree.empty() && !write_ui_tree(app, o.ui_tree)) result = 1;
  if (!o.screenshot.empty() && write_screenshot(app, o.screenshot) != 0) result = 1;
  return result;
}

}  // namespace umbra
