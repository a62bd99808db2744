/*
 * Checks the flash and title shown when a boss falls. The first tests call show_boss_outro on a
 * bare scene tree with slowed game time and follow opacity and scale frame by frame. The last one
 * defeats a boss in a full run and checks that the other thoughts and the moths go, the rings and
 * outro appear, and the shop opens afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/entities/fx_ring.h"
#include "game/entities/enemy_projectile.h"
#include "game/thoughts/boss.h"
#include "game/ui/boss_outro.h"
#include "game/ui/hud.h"
#include "game/ui/scaled_layer.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"

#include "game/run_fixture.h"

using namespace umbra;
using umbra::testing::RunFixture;

namespace {

struct OutroTree {
  SceneTree tree;
  Control* root = nullptr;
  OutroTree() {
    root = tree.root()->add<Control>("HudRoot");
    root->set_size({1280, 720});
  }
  void run(float real_seconds, float step = 0.01f) {
    // Adding 0.5 rounds to the nearest frame count; plain truncation could drop a frame when the
    // division lands just under a whole number.
    int frames = int(real_seconds / step + 0.5f);
    for (int i = 0; i < frames; ++i) tree.process(step);
  }
  // Looks the node up by name, so it gives null once the node is gone. The pointers in BossOutro
  // must not be read after that.
  Node* find(std::string_view name) const { return root->find_child(name); }
};

}  // namespace

TEST(BossOutro, FlashPeaksAndFadesInRealTime) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    OutroTree t;
    t.tree.time_scale = 0.35f;  // the outro's slow motion must not stretch it
    BossOutro o = show_boss_outro(*t.root, {.boss_name = "The Blackout", .reduce_flashing = reduced});
    ASSERT_NE(o.flash, nullptr);
    // With reduced flashing the peak is 0.3 of the normal one: 0.45 * 0.3 = 0.135.
    EXPECT_FLOAT_EQ(o.flash->opacity(), reduced ? 0.135f : 0.45f);
    EXPECT_EQ(o.flash->mouse_filter, MouseFilter::Ignore);
    // Halfway through a 0.5 s fade. Measured in slowed game time, only 0.0875 s would have passed
    // and the flash would still be near its peak.
    t.run(0.25f);
    ASSERT_NE(t.find("BossFlash"), nullptr);
    EXPECT_NEAR(o.flash->opacity(), (reduced ? 0.135f : 0.45f) * 0.5f, 0.01f);
    t.run(0.27f);
    EXPECT_EQ(t.find("BossFlash"), nullptr);
  }
}

TEST(BossOutro, TitlePopsInHoldsAndLeaves) {
  OutroTree t;
  t.tree.time_scale = 0.35f;
  BossOutro o = show_boss_outro(*t.root, {.boss_name = "The Unforgettable"});
  ASSERT_NE(o.title, nullptr);
  EXPECT_EQ(o.title->text(), "The Unforgettable Defeated");
  EXPECT_EQ(o.title->font_color(), BossOutro::TITLE_COLOR);
  EXPECT_FLOAT_EQ(o.title->font_size(), 54.0f);
  EXPECT_EQ(o.title->mouse_filter, MouseFilter::Ignore);
  EXPECT_FLOAT_EQ(o.title_band->opacity(), 0.0f);
  EXPECT_FLOAT_EQ(o.title_band->scale.x, 1.4f);
  // 1000 wide, 170 to 240 below the top, centred: the band's centre carries the scale.
  EXPECT_FLOAT_EQ(o.title->size().x, 1000.0f);
  // Relative to the band, half the width to the left puts the title's middle on the band's origin.
  EXPECT_FLOAT_EQ(o.title->position.x, -500.0f);

  t.run(0.15f);
  float mid_scale = o.title_band->scale.x;
  EXPECT_GT(o.title_band->opacity(), 0.3f);
  t.run(0.12f);
  EXPECT_FLOAT_EQ(o.title_band->opacity(), 1.0f);
  // The back-out easing overshoots below 1 before it settles.
  EXPECT_LT(o.title_band->scale.x, mid_scale);
  // 0.37 s in all, by which time the scale has settled.
  t.run(0.1f);
  EXPECT_FLOAT_EQ(o.title_band->scale.x, 1.0f);
  t.run(1.6f);
  EXPECT_FLOAT_EQ(o.title_band->opacity(), 1.0f);  // still held, 2.05 s in all before the fade
  t.run(0.4f);
  EXPECT_LT(o.title_band->opacity(), 0.9f);
  // 2.62 s in all; the title must have removed itself by now.
  t.run(0.25f);
  EXPECT_EQ(t.find("BossTitle"), nullptr);
}

TEST(BossOutro, DefeatClearsTheArenaWithRingsAndShowsTheOutro) {
  // Not headless, because the HUD's layer is searched for the outro below.
  RunFixture f(7, /*headless=*/false);
  f.m->run().set_wave(9);
  f.m->run().start_wave();
  f.m->player->debug_invincible = true;
  // Gives the boss and some other thoughts time to appear; without the others the ring count would
  // prove nothing.
  f.run(2.5f);
  auto* boss = dynamic_cast<Boss*>(f.m->run().bosses().boss.get());
  ASSERT_NE(boss, nullptr);  // the real boss, not a plain thought
  // Puts moths in flight, so there is something for the defeat to clear.
  boss->start_attack("moths");
  int others = 0;
  for (const auto& c : f.m->enemies_layer->children())
    if (c.get() != boss && !static_cast<Enemy*>(c.get())->dead) ++others;
  ASSERT_GT(others, 0);
  // New effects are added at the end, so the loop below starts here and sees only what the defeat
  // created.
  size_t rings_before = f.m->fx_layer->child_count();

  // Position and radius are copied before the hit, so the boss need not be read once it is
  // defeated.
  Vec2 at = boss->position;
  float r = boss->radius;
  boss->take_hit(1e7f, {1, 0}, "gaze_bolt");
  int vanish_rings = 0, boss_rings = 0;
  for (size_t i = rings_before; i < f.m->fx_layer->child_count(); ++i) {
    auto* ring = dynamic_cast<FxRing*>(f.m->fx_layer->child(i));
    if (!ring) continue;
    if (ring->color == Color{0.75f, 0.6f, 1.0f}) ++vanish_rings;
    if (ring->color == Color{1.0f, 0.85f, 0.55f} && ring->position == at && ring->radius == 4.0f * r) ++boss_rings;
  }
  EXPECT_EQ(vanish_rings, others);
  EXPECT_EQ(boss_rings, 1);
  Control* root = f.m->hud_ui->hud_layer->root();
  ASSERT_NE(root->find_child("BossFlash"), nullptr);
  auto* band = root->find_child("BossTitle");
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(static_cast<Label*>(band->child(0))->text(), "The Blackout Defeated");

  // One frame lets nodes queued for deletion leave the layer.
  f.tree.process(0.01f);
  for (const auto& c : f.m->projectiles_layer->children())
    EXPECT_EQ(dynamic_cast<EnemyProjectile*>(c.get()), nullptr) << "the moths go with the boss";
  f.run(2.7f);
  EXPECT_EQ(f.m->run().state(), RunState::SHOP);
  EXPECT_EQ(root->find_child("BossTitle"), nullptr);
}
