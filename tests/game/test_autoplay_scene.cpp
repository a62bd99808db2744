/*
 * Plays the autoplay scene from its first wave to its quit call, without a window or a person at
 * the controls. AutoplayRig owns the settings, profile, tree and random numbers that the scene's
 * context points to, and counts quits; the test steps the tree and watches the run's state from
 * outside.
 */
#include <gtest/gtest.h>

#include "game/creature/player.h"
#include "game/run/game_screen.h"
#include "game/scenes/autoplay_scene.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "platform/rng.h"
#include "screen_fixture.h"
#include "temp_dir.h"

using namespace umbra;
using umbra::testing::find;

namespace {

struct AutoplayRig {
  // Declared before profile, because members are built in this order and profile takes its folder
  // from dir.
  umbra::testing::TempDir dir;
  Settings settings{SettingsDesc{.carry_over = false}};
  Profile profile{ProfileDesc{.data_dir = dir.data_str()}};
  GameContext ctx;
  SceneTree tree;
  Rng game_rng{1};
  Node* scene = nullptr;
  int quits = 0;
  AutoplayRig() {
    tree.set_view_size({1280, 720});
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.rng = &game_rng;
    ctx.quit = [this] { ++quits; };
    scene = tree.root()->add_child(make_autoplay_scene("autoplay", ctx));
  }
  GameScreen& main() const { return *find<GameScreen>(scene); }
};

// The whole run, as bench/full_run.sh draws it: every wave and shop, both
// bosses, then the end screen and the quit.
TEST(AutoplayScene, PlaysAWholeRunThroughItsShopsAndQuitsAtTheEnd) {
  AutoplayRig rig;
  GameScreen& m = rig.main();
  int shops = 0;
  size_t most_weapons = 0;
  RunState last = RunState::NOT_STARTED;
  // 20 waves of at most a few minutes of game time each, at 60 frames a second.
  for (int frame = 0; frame < 60 * 60 * 60 && rig.quits == 0; ++frame) {
    rig.tree.process(1.0f / 60.0f);
    // Counted on the frame the state turns to SHOP, so a shop that stays open for many frames
    // counts once.
    if (m.run().state() == RunState::SHOP && last != RunState::SHOP) ++shops;
    last = m.run().state();
    most_weapons = std::max(most_weapons, m.player->weapons.size());
  }
  EXPECT_EQ(rig.quits, 1);
  EXPECT_TRUE(m.run().state() == RunState::WON || m.run().state() == RunState::DEAD) << state_name(m.run().state());
  EXPECT_EQ(m.run().wave(), FINAL_WAVE);
  // A shop lies between two waves and none follows the last, so 20 waves give 19.
  EXPECT_EQ(shops, FINAL_WAVE - 1);
  EXPECT_GT(most_weapons, 1u) << "the autopilot bought no weapon in any shop";
  EXPECT_FALSE(rig.profile.has_saved_run());
}

TEST(AutoplayScene, OnlyItsOwnNameMakesIt) {
  GameContext none;
  EXPECT_EQ(make_autoplay_scene("hud", none), nullptr);
  ASSERT_EQ(autoplay_scene_names().size(), 1u);
  EXPECT_EQ(autoplay_scene_names()[0], "autoplay");
}

}  // namespace
