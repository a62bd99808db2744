// An options screen under a scaled layer with in-memory Settings and Profile,
// sounds recorded, for the tests of the screen's sections.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/game_context.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/options_screen.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"
#include "fake_host.h"
#include "platform/keys.h"
#include "platform/ui/option_button.h"

namespace umbra::testing {

// Searches a node tree by type, name or label text, and sets up an options screen to search in.
// The searches go depth first and test the nodes below the root, not the root itself. The rig's
// constructor builds only the services and the layer; open() then creates the screen, and must run
// before anything that reads it, such as status(). Key presses enter through the tree, and
// interface sounds come back into a list.
template <class T = Node>
T* find(const Node* root, std::string_view name = {}) {
  if (!root) return nullptr;
  for (const auto& c : root->children()) {
    // A node awaiting deletion is still among the children, so it is passed over with its whole
    // subtree; otherwise a search could return something about to vanish.
    if (c->is_queued_for_deletion()) continue;
    if (auto* t = dynamic_cast<T*>(c.get()); t && (name.empty() || c->name() == name)) return t;
    if (T* deeper = find<T>(c.get(), name)) return deeper;
  }
  return nullptr;
}

// Appends to out without clearing it, and needs a root that is not null, which label_texts checks
// before calling.
template <class T>
void find_all(const Node* root, std::vector<T*>& out) {
  for (const auto& c : root->children()) {
    if (c->is_queued_for_deletion()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    find_all(c.get(), out);
  }
}

inline std::vector<std::string> label_texts(const Node* root) {
  std::vector<Label*> labels;
  if (root) find_all(root, labels);
  std::vector<std::string> out;
  for (Label* l : labels) out.push_back(l->text());
  return out;
}
inline bool has_text(const Node* root, std::string_view text) {
  for (const std::string& t : label_texts(root))
    if (t == text) return true;
  return false;
}

struct OptionsRig {
  SceneTree tree;
  FakeHost host;
  // Must stay declared after host: members are built in declaration order, and the constructor
  // hands host's address to settings.
  Settings settings;
  Profile profile{ProfileDesc{}};
  GameContext ctx;
  ScaledLayer* layer = nullptr;
  OptionsScreen* screen = nullptr;
  std::vector<std::string> sounds;
  int games = 0;  // requests for the game screen

  explicit OptionsRig(PlatformFlags flags = {}, Music* music = nullptr)
      : settings(SettingsDesc{.flags = flags, .host = &host, .carry_over = false}) {
    tree.set_view_size({1280, 720});
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.music = music;
    ctx.show_game = [this] { ++games; };
    set_ui_sound_player(tree, [this](std::string_view id) { sounds.emplace_back(id); });
    layer = tree.root()->add<ScaledLayer>(&settings, 2);
  }

  // A second call points screen at the new one but does not remove the earlier one from the layer.
  void open(OptionsHost opener, std::string_view tab) {
    screen = layer->root()->add<OptionsScreen>(ctx, opener);
    frame();
    int i = screen->tab_index(tab);
    // A negative index leaves the current tab as it is, without reporting a failure.
    if (i >= 0) screen->tabs()->set_current_tab(i);
    frame();
  }
  void frame(float dt = 1.0f / 60.0f) { tree.process(dt); }
  void key(int32_t k) {
    tap(tree, key_event(k, true));
  }
  // Picks entry `index` through the open list, as a pad player does.
  void choose(OptionButton* choice, int index) {
    choice->grab_focus();
    choice->open_list();
    // With nothing selected (a negative index) counting starts at entry 0. Going from entry 1 to 3
    // sends two downs, from 3 to 1 two ups, and an equal index only Enter. This relies on each
    // press moving one entry.
    int at = std::max(choice->selected(), 0);
    for (; at < index; ++at) key(KEY_DOWN);
    for (; at > index; --at) key(KEY_UP);
    key(KEY_ENTER);
    frame();
  }
  int clicks() const {
    int n = 0;
    for (const std::string& s : sounds) n += s == "ui_click";
    return n;
  }
  std::string status() const { return screen->status_label()->text(); }
};

}  // namespace umbra::testing
