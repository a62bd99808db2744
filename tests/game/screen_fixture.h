// A drawn (not headless) game screen for the screen tests: real in-memory
// Settings and Profile, a 1280 x 720 view, seeded, driven unless asked, with
// the creature made unhurtable so long runs of frames stay in the wave.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/run/game_screen.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/hud.h"
#include "game/ui/ui.h"
#include "fake_host.h"
#include "platform/keys.h"
#include "platform/node.h"
#include "platform/rng.h"
#include "platform/ui/label.h"

namespace umbra::testing {

struct ScreenRun {
  SceneTree tree;
  Rng general{11};
  FakeHost host;  // a display, so input switches between keyboard and pad
  Settings settings;
  Profile profile{ProfileDesc{}};
  GameContext ctx;
  GameScreen* m = nullptr;
  std::vector<std::string> sounds;

  explicit ScreenRun(bool autostart = false, bool mobile = false, bool start = true)
      : settings(SettingsDesc{.flags = PlatformFlags{.is_mobile = mobile}, .host = &host, .carry_over = false}) {
    tree.set_view_size({1280, 720});
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.rng = &general;
    ctx.headless = false;
    ctx.has_seed = true;
    ctx.seed = 21;
    set_ui_sound_player(tree, [this](std::string_view id) { sounds.emplace_back(id); });
    if (start) begin(autostart);
  }

  void begin(bool autostart) {
    m = tree.root()->add<GameScreen>(ctx, GameScreenOptions{.autostart = autostart});
    m->player->debug_invincible = true;
    m->use_joystick = false;
  }
  Hud& hud() { return *m->hud_ui; }
  void frame(float dt = 1.0f / 60.0f) { tree.process(dt); }
  void run(float seconds, float dt = 1.0f / 60.0f) {
    int n = int(seconds / dt + 0.5f);
    for (int i = 0; i < n; ++i) frame(dt);
  }
  // Plays to the shop after wave `survived` with `purse` memories at the draw.
  void shop_after(int survived, int purse) {
    m->run().set_wave(survived - 1);
    m->run().start_wave();
    m->run().set_purse(purse);
    m->run().end_wave();
    frame();
  }
  // A pad button press as the device watch sees it (the player picks up a pad).
  void touch_pad() {
    InputEvent e;
    e.type = InputType::PadButton;
    e.pressed = true;
    e.button = 0;
    settings.handle_input(e);
  }
  void press_key(int32_t key) {
    tap(tree, key_event(key, true));
  }
};

// The first node under `root` (depth first) of type T named `name` (any name when empty).
template <class T = Node>
T* find(const Node* root, std::string_view name = {}) {
  if (!root) return nullptr;
  for (const auto& c : root->children()) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && (name.empty() || c->name() == name) && !c->is_queued_for_deletion())
      return t;
    if (T* deeper = find<T>(c.get(), name)) return deeper;
  }
  return nullptr;
}

// Every label text under `root`, in tree order.
inline void collect_texts(const Node* root, std::vector<std::string>& out) {
  for (const auto& c : root->children()) {
    if (c->is_queued_for_deletion()) continue;
    if (auto* l = dynamic_cast<const Label*>(c.get())) out.push_back(l->text());
    collect_texts(c.get(), out);
  }
}
inline std::vector<std::string> texts(const Node* root) {
  std::vector<std::string> out;
  if (root) collect_texts(root, out);
  return out;
}
inline bool has_text(const Node* root, std::string_view text) {
  for (const std::string& t : texts(root))
    if (t == text) return true;
  return false;
}

}  // namespace umbra::testing
