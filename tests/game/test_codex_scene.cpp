// The prepared codex scenes: each opens the codex on its own tab over its
// own seeded profile, leaving the context's profile alone.
#include "game/scenes/codex_scene.h"

#include <gtest/gtest.h>

#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/codex_screen.h"
#include "platform/node.h"

using namespace umbra;

namespace {

// Depth-first search below `root`, which is not itself tested; null when no descendant is a T.
template <class T>
T* find(const Node* root) {
  for (const auto& c : root->children()) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
    if (T* deeper = find<T>(c.get())) return deeper;
  }
  return nullptr;
}

}  // namespace

TEST(CodexScene, EachNameOpensItsTabOverTheSeededProfile) {
  SettingsDesc desc;
  desc.carry_over = false;
  Settings settings(desc);
  Profile real(ProfileDesc{});
  GameContext ctx;
  ctx.settings = &settings;
  ctx.profile = &real;
  auto names = codex_scene_names();
  ASSERT_EQ(names.size(), 5u);
  for (size_t i = 0; i < names.size(); ++i) {
    // A fresh tree for each name, so find() cannot return the codex opened for the name before.
    SceneTree tree;
    tree.set_view_size({1280, 720});
    auto scene = make_codex_scene(names[i], ctx);
    ASSERT_NE(scene, nullptr) << names[i];
    tree.root()->add_child(std::move(scene));
    tree.process(1.0f / 60.0f);
    auto* codex = find<CodexScreen>(tree.root());
    ASSERT_NE(codex, nullptr) << names[i];
    // The index of a name is the tab it must open, so codex_scene_names() has to keep the order of
    // the tabs.
    EXPECT_EQ(codex->tabs->current_tab(), int(i)) << names[i];
    // One seeded weapon is enough to move the caption off 0/9; the 9 has to match the size of the
    // weapon table for this to test the seeding.
    EXPECT_NE(codex->tabs->tab_title(0), "Weapons  0/9") << "discoveries are seeded";
  }
  EXPECT_EQ(make_codex_scene("codex-nothing", ctx), nullptr);
  EXPECT_TRUE(real.data["history"].empty()) << "the context's profile is never written";
}

TEST(CodexScene, SeededProfileHasHistoryRecordsAndAnOpenLevel) {
  Profile p(ProfileDesc{});
  seed_codex_profile(p);
  EXPECT_GE(p.data["history"].size(), 3u);
  EXPECT_GE(p.max_level(), 1);
  EXPECT_TRUE(p.is_discovered("enemies", "the_blackout"));
  // One boss is seeded and another left out, so the enemies tab has both a known and an unknown
  // boss to show.
  EXPECT_FALSE(p.is_discovered("enemies", "the_unforgettable"));
}
