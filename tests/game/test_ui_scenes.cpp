/*
 * Builds the named UI scenes one at a time, each in a scene tree of its own with a temporary
 * profile, and checks what they show. SceneRig wires the services into a context, asks
 * make_ui_scene for the scene and steps it at 60 frames a second, drawing each frame into a
 * recording canvas. The tests then read the run, the HUD or the recorded draw calls, so frames
 * must be run first wherever a check depends on time or drawing.
 */
#include <gtest/gtest.h>

#include "game/entities/darkness.h"
#include "game/entities/enemy_projectile.h"
#include "game/run/game_screen.h"
#include "game/thoughts/boss.h"
#include "game/scenes/ui_scenes.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/ui/hud.h"
#include "game/ui/pause_menu.h"
#include "platform/recording_canvas.h"
#include "screen_fixture.h"
#include "temp_dir.h"

using namespace umbra;
using umbra::testing::find;
using umbra::testing::has_text;

namespace {

// The context points at members of this object, so a rig must not be copied or moved. The
// settings, profile and context are declared before the tree, so the scene's nodes are destroyed
// while those still exist.
struct SceneRig {
  umbra::testing::TempDir dir;
  Settings settings{SettingsDesc{.carry_over = false}};
  Profile profile{ProfileDesc{.data_dir = dir.data_str()}};
  GameContext ctx;
  SceneTree tree;
  Rng game_rng;  // the game's general generator
  Node* scene = nullptr;
  explicit SceneRig(std::string_view name, uint64_t game_seed = 1) : game_rng(game_seed) {
    tree.set_view_size({1280, 720});
    ctx.settings = &settings;
    ctx.profile = &profile;
    ctx.rng = &game_rng;
    auto s = make_ui_scene(name, ctx);
    if (s) scene = tree.root()->add_child(std::move(s));
  }
  // Null when the name made no scene, so callers that dereference it rely on a valid name.
  GameScreen* main() const { return scene ? find<GameScreen>(scene) : nullptr; }
  void frames(int n) {
    RecordingCanvas canvas;
    for (int i = 0; i < n; ++i) {
      tree.process(1.0f / 60.0f);
      // Each frame is drawn for its effects alone; clearing keeps the recorded calls from piling
      // up.
      canvas.clear();
      tree.draw(canvas, {1280, 720});
    }
  }
};

TEST(UiScenes, EveryNameRunsWithoutTouchingTheProfile) {
  for (std::string_view name : ui_scene_names()) {
    SceneRig rig(name);
    ASSERT_NE(rig.main(), nullptr) << name;
    rig.frames(30);
    EXPECT_FALSE(rig.profile.has_saved_run()) << name;
    EXPECT_TRUE(rig.profile.pending_run.empty() || rig.profile.pending_run.is_null()) << name;
  }
  GameContext none;
  EXPECT_EQ(make_ui_scene("no-such-scene", none), nullptr);
}

// Without --seed the game's general generator is random; each scene is
// seeded on its own, so its pictures are the same every time.
TEST(UiScenes, EachSceneIsTheSamePictureWhateverTheGamesGenerator) {
  // Flattens a drawing into numbers: the kind, points and radius of each call, in order. Colours
  // and text are left out, so a difference in those alone would not be noticed.
  auto picture = [](std::string_view name, uint64_t game_seed) {
    SceneRig rig(name, game_seed);
    rig.frames(40);
    RecordingCanvas canvas;
    rig.tree.draw(canvas, {1280, 720});
    std::vector<float> out;
    for (const DrawCall& call : canvas.calls()) {
      out.push_back(float(call.kind));
      for (Vec2 p : call.points) {
        out.push_back(p.x);
        out.push_back(p.y);
      }
      out.push_back(call.radius);
    }
    return out;
  };
  for (std::string_view name : ui_scene_names()) {
    SCOPED_TRACE(name);
    std::vector<float> first = picture(name, 1);
    EXPECT_FALSE(first.empty());
    // The floats are compared exactly: the same scene must repeat to the last bit under another
    // game seed.
    EXPECT_EQ(picture(name, 987654321), first);
  }
}

TEST(UiScenes, ShopShowsFourCardsOneLockedOneSoldOneOutOfReach) {
  SceneRig rig("shop");
  rig.frames(2);
  GameScreen& m = *rig.main();
  ASSERT_EQ(m.run().state(), RunState::SHOP);
  ASSERT_EQ(m.run().shop().offers.size(), 4u);
  int locked = 0, sold = 0, short_of = 0;
  for (const Offer& o : m.run().shop().offers) {
    locked += o.locked;
    sold += o.sold;
    // A sold card does not count, whatever its cost. The locked card may be too dear as well,
    // hence at least one below and not exactly one.
    short_of += !o.sold && o.cost > m.run().purse();
  }
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(sold, 1);
  EXPECT_GE(short_of, 1);
  EXPECT_EQ(m.hud_ui->card_buttons.size(), 4u);
}

TEST(UiScenes, SameSceneSameOffers) {
  SceneRig a("shop"), b("shop");
  // No frame is run: the offers are already fixed when the scene is built.
  EXPECT_EQ(a.main()->run().shop().offers, b.main()->run().shop().offers);
}

TEST(UiScenes, EndAndPauseScenes) {
  SceneRig won("end-won");
  won.frames(2);
  EXPECT_EQ(won.main()->run().state(), RunState::WON);
  EXPECT_TRUE(has_text(won.main()->hud_ui->overlay, "Every Memory Recovered"));
  EXPECT_LT(won.main()->hud_ui->banner_age(), 0.0f) << "the final wave's banner has long faded by a win";
  SceneRig died("end-died");
  died.frames(2);
  EXPECT_EQ(died.main()->run().state(), RunState::DEAD);
  SceneRig pause("pause");
  pause.frames(2);
  EXPECT_NE(pause.main()->hud_ui->pause_menu.get(), nullptr);
  SceneRig howto("howto");
  howto.frames(2);
  EXPECT_NE(howto.main()->hud_ui->how_to.get(), nullptr);
}

// A projectile queued for deletion is still a child of the layer until it is removed, so it is
// skipped here.
int shots_from(const GameScreen& m, std::string_view source) {
  int n = 0;
  for (const auto& c : m.projectiles_layer->children())
    if (auto* p = dynamic_cast<const EnemyProjectile*>(c.get()); p && !p->is_queued_for_deletion() && p->source == source)
      ++n;
  return n;
}

TEST(UiScenes, BossScenesCatchTheirBossMidAttack) {
  SceneRig blackout("boss-blackout");
  // Sixty frames are one second, and the checks below depend on that moment in the attack.
  blackout.frames(60);
  GameScreen& b = *blackout.main();
  ASSERT_EQ(b.run().state(), RunState::WAVE);
  EXPECT_EQ(b.run().wave(), 10);
  auto* boss = dynamic_cast<Boss*>(b.run().bosses().boss.get());
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->kind, "the_blackout");
  EXPECT_TRUE(b.darkness->active());
  EXPECT_EQ(shots_from(b, "the_blackout (moth)"), Boss::MOTHS);
  // A second in, the swoop's warning lane is showing.
  EXPECT_EQ(boss->phase, Phase::Windup);
  // Near enough to the creature to stand in the clear circle, and on screen.
  EXPECT_LT((boss->position - b.player->position).length(), b.darkness->clear_radius());

  SceneRig unforgettable("boss-unforgettable");
  unforgettable.frames(60);
  GameScreen& u = *unforgettable.main();
  ASSERT_EQ(u.run().state(), RunState::WAVE);
  EXPECT_EQ(u.run().wave(), 20);
  ASSERT_NE(u.run().bosses().boss.get(), nullptr);
  EXPECT_EQ(u.run().bosses().boss->kind, "the_unforgettable");
  EXPECT_FALSE(u.darkness->active());
  // Two full rings must be in flight at this moment, with none of their shots gone yet.
  EXPECT_EQ(shots_from(u, "the_unforgettable (shard)"), 2 * Boss::RING_SHOTS);
}

}  // namespace
