// Every screen of the game as the prepared scenes build it, on a fresh tree
// with real Settings and Profile in a temporary folder and the sprites the
// build drew (icons widen cards and rows as in the game), when asked a
// soundtrack, at a chosen view size and Interface Size. Keys go through the settings (device watch,
// actions) and the tree, as the platform delivers them.
#pragma once

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenes.h"
#include "game/audio/music.h"
#include "game/game_context.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/options_screen.h"
#include "game/ui/ui.h"
#include "game/art_rig.h"
#include "game/fake_host.h"
#include "game/temp_dir.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/node.h"
#include "platform/rng.h"
#include "platform/ui/ui_tree.h"

namespace umbra::testing {

// A screen to visit: the scene that builds it and, for tabbed screens, the
// tab it opens on.
struct ScreenCase {
  std::string_view scene;
  int tab = -1;
  std::string label() const { return std::string(scene) + (tab >= 0 ? " tab " + std::to_string(tab) : ""); }
};

inline void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.label(); }

inline std::vector<ScreenCase> every_screen() {
  std::vector<ScreenCase> out = {{"title"},    {"run-setup"},  {"run-setup-saved"}, {"pause"},    {"shop"},
                                 {"shop-empty"}, {"end-won"},  {"end-died"},        {"howto"},    {"hud"}};
  for (int t = 0; t < int(TAB_ORDER.size()); ++t) {
    out.push_back({"options", t});
    out.push_back({"pause-options", t});
  }
  for (int t = 0; t < 5; ++t) out.push_back({"codex", t});
  return out;
}

// What the world is built as: the browser build or the desktop, and with a
// soundtrack (built-in songs and two of the player's) or without one.
struct WorldBuild {
  bool web = false;
  bool music = false;
};

struct ScreenWorld {
  TempDir dir;
  FakeHost host;
  Input input;
  Rng general{5};
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Profile> profile;
  std::unique_ptr<Art> art = generated_art();
  std::unique_ptr<Music> music;
  ScreenMemory memory;
  GameContext ctx;
  SceneTree tree;

  ScreenWorld(Vec2 view, int ui_scale, WorldBuild build = {}) {
    // The game's own font, so text takes the room it takes on screen.
    Font::set_default_path(files::resource_path("fonts/DejaVuSans.ttf").string());
    host.size = view;
    SettingsDesc sd;
    sd.flags.is_web = build.web;
    sd.data_dir = dir.data_str();
    sd.host = &host;
    sd.carry_over = false;
    settings = std::make_unique<Settings>(sd);
    host.size = view;
    settings->window_resized();
    settings->set_value(settings::UI_SCALE, SettingValue(ui_scale));
    profile = std::make_unique<Profile>(ProfileDesc{.data_dir = dir.data_str()});
    if (build.music) music = songs(build.web);
    ctx.settings = settings.get();
    ctx.profile = profile.get();
    ctx.music = music.get();
    ctx.input = &input;
    ctx.art = art.get();
    ctx.rng = &general;
    ctx.screens = &memory;
    ctx.headless = false;
    ctx.has_seed = true;
    ctx.seed = 11;
    ctx.show_game = [] {};
    ctx.show_title = [] {};
    ctx.quit = [] {};
    tree.set_view_size(view);
  }
  ~ScreenWorld() {
    // Screens hold references to the services: they go first.
    while (tree.root()->child_count() > 0) tree.root()->remove_child(tree.root()->child(0));
  }

  // Song files are only listed here, never played, so any bytes serve.
  std::unique_ptr<Music> songs(bool web) {
    std::filesystem::path soundtrack = dir.root() / "soundtrack";
    std::filesystem::path music_root = dir.root() / "Music";
    std::filesystem::path players = web ? dir.data() / std::string(MUSIC_WEB_DIR)
                                        : music_root / std::string(MUSIC_USER_FOLDER);
    for (const char* name : {"Calm [Menu].ogg", "Rush [Wave].ogg", "[BOSS] [BLACKOUT] Dark.ogg"})
      dir.write(soundtrack / name, "x");
    for (const char* name : {"Mine [Shop].ogg", "Another - Song.mp3"}) dir.write(players / name, "x");
    MusicDesc d;
    d.soundtrack_dir = soundtrack.string();
    d.data_dir = dir.data_str();
    d.system_music_dir = music_root.string();
    d.has_display = false;
    d.web = web;
    return std::make_unique<Music>(std::move(d));
  }

  // Builds the screen and lets it settle (scenes open their layers a few frames in).
  void open(const ScreenCase& c) {
    // The codex scenes name their tab; the options screens open on the remembered one.
    memory.options_tab = c.tab >= 0 ? c.tab : 0;
    static constexpr std::string_view CODEX[] = {"codex", "codex-items", "codex-enemies", "codex-history",
                                                 "codex-records"};
    std::string_view scene = c.scene == "codex" ? CODEX[std::clamp(c.tab, 0, 4)] : c.scene;
    tree.root()->add_child(make_app_scene(scene, ctx));
    go_nav();
    for (int i = 0; i < 12; ++i) frame();
    ui_flush_layout(tree.root());
  }
  void frame(float dt = 1.0f / 60.0f) { tree.process(dt); }
  void send(const InputEvent& e) {
    settings->handle_input(e);
    input.note_event(e);
    tree.dispatch_input(e);
  }
  // A key tapped, then a frame for the deferred focus and links.
  void press(int32_t key) {
    send(key_event(key, true));
    send(key_event(key, false));
    frame();
    ui_flush_layout(tree.root());
  }
  // Any key switches the device watch to navigation mode.
  void go_nav() {
    send(key_event(KEY_Z, true));
    send(key_event(KEY_Z, false));
  }
  std::vector<UiTreeEntry> entries() {
    ui_flush_layout(tree.root());
    return ui_tree_entries(tree);
  }
};

}  // namespace umbra::testing
