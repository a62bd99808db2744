/*
 * Places vortices on a whole game screen and checks the damage, pull and lifetime that nearby
 * thoughts see; fading and drawing are checked on a bare Vortex whose clock t is set by hand. A
 * vortex hurts in ticks 0.5 s apart, the first on its first frame, and pulls continuously as well.
 * A tick also pushes, so tests that measure the pull alone clear knockback after the first frame.
 */
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "game/entities/vortex.h"
#include "platform/recording_canvas.h"

using namespace umbra;
using umbra::test::Screen;

namespace {

// Relies on spawn_vortex() appending to the hazards layer, so the newest child is the one just
// made. The layer keeps ownership; a caller that outlives the vortex's 2 s must hold a NodeRef.
Vortex* open_vortex(Screen& s, Vec2 at, float dps = 3.0f) {
  s.main->spawn_vortex(at, dps, "rabbit_hole");
  return static_cast<Vortex*>(s.main->hazards_layer->children().back().get());
}

float lost(const Enemy* e) { return e->max_hp - e->hp; }

}  // namespace

TEST(Vortex, DealsFourTicksOfHalfItsDamagePerSecondThenGoes) {
  Screen s;
  Enemy* e = s.thought({560, 500});  // stays put: no pull resistance to overcome
  // A NodeRef turns false once the vortex is removed, where a raw pointer would dangle.
  NodeRef<Vortex> v(open_vortex(s, {500, 500}));
  s.run(1.9f, 0.01f);
  ASSERT_TRUE(v);
  s.run(0.2f, 0.01f);
  EXPECT_FALSE(v) << "removed at 2 s";
  EXPECT_NEAR(lost(e), 6.0f, 1e-4f) << "4 ticks x 3 x 0.5";
  EXPECT_NEAR(s.main->run().wave_stats().dealt.get("rabbit_hole"), 6.0, 1e-4) << "credited to its source";
}

TEST(Vortex, TheFirstTickComesOnTheFirstFrame) {
  Screen s;
  Enemy* e = s.thought({500, 520});
  open_vortex(s, {500, 500}, 10.0f);
  s.frame(0.01f);
  EXPECT_NEAR(lost(e), 5.0f, 1e-4f);
  // This reaches 0.46 s in all, just short of the second tick. The first took 10 x 0.5 = 5.
  s.run(0.45f, 0.01f);
  EXPECT_NEAR(lost(e), 5.0f, 1e-4f) << "no second tick before 0.5 s";
}

TEST(Vortex, PullsByResistanceWithinItsReachAndLeavesTheCentreAlone) {
  Screen s;
  Enemy* near_centre = s.thought({503, 500});
  Enemy* pulled = s.thought({560, 500});
  pulled->knockback_resist = 1.0f;
  Enemy* resistant = s.thought({500, 440});
  resistant->knockback_resist = 0.4f;  // an elite
  Enemy* outside = s.thought({500, 700});
  // Reach is measured to the thought's edge: 95 plus its own radius. One unit more leaves it
  // unhurt and unmoved.
  outside->position.y = 500 + 95 + outside->radius + 1.0f;
  outside->knockback_resist = 1.0f;
  open_vortex(s, {500, 500});
  float dt = 0.01f;
  s.frame(dt);
  EXPECT_EQ(near_centre->position, (Vec2{503, 500})) << "within 4 units: not moved";
  EXPECT_GT(lost(near_centre), 0.0f) << "but still hurt";
  EXPECT_NEAR(pulled->position.y, 500.0f, 1e-3f);
  EXPECT_LT(pulled->position.x, 560.0f);
  EXPECT_EQ(lost(outside), 0.0f);
  EXPECT_NEAR(outside->position.x, 500.0f, 1e-4f);

  // The first frame's tick left a push on both thoughts. With it cleared, the next frame shows the
  // steady pull alone: 170 x 0.01 = 1.7 units at full knockback_resist and 0.68 at 0.4.
  pulled->knockback = {};
  resistant->knockback = {};
  Vec2 p0 = pulled->position, r0 = resistant->position;
  s.frame(dt);
  EXPECT_NEAR(p0.x - pulled->position.x, 170.0f * dt, 1e-3f);
  EXPECT_NEAR(resistant->position.y - r0.y, 170.0f * 0.4f * dt, 1e-3f) << "elites are pulled less";
}

TEST(Vortex, NeverPullsPastTheCentre) {
  Screen s;
  Enemy* e = s.thought({505, 500});
  e->knockback_resist = 1.0f;
  open_vortex(s, {500, 500});
  s.frame(0.01f);  // the tick's push lands on the thought
  e->knockback = {};
  e->position = {505, 500};
  s.frame(0.5f);  // a long frame: 85 units of pull, only 5 to go
  EXPECT_GE(e->position.x, 500.0f - 1e-3f);
}

TEST(Vortex, AThoughtKilledByATickLeavesTheOthersHurt) {
  Screen s;
  Enemy* weak = s.thought({520, 500}, 1.0f);
  Enemy* strong = s.thought({480, 500});
  // The tick deals 4 x 0.5 = 2, more than the weak thought's 1 hp, so its raw pointer must not be
  // used after the frame.
  NodeRef<Enemy> weak_ref(weak);
  open_vortex(s, {500, 500}, 4.0f);
  s.frame(0.01f);
  EXPECT_FALSE(weak_ref.alive());
  EXPECT_NEAR(lost(strong), 2.0f, 1e-4f);
  EXPECT_EQ(s.main->run().totals().kills, 1);
}

TEST(Vortex, FadesInAndOutAndDrawsItsFallbackSwirl) {
  Vortex v;
  v.t = 0.1f;
  EXPECT_NEAR(v.fade(), 0.5f, 1e-5f);
  // Size and opacity grow at different rates: at 0.1 s the fade is 0.5 but the growth is 0.4,
  // giving 95 x 0.82 = 77.9.
  EXPECT_NEAR(v.draw_radius(), 95.0f * (0.7f + 0.3f * 0.4f), 1e-3f);
  v.t = 1.0f;
  EXPECT_NEAR(v.fade(), 1.0f, 1e-5f);
  EXPECT_NEAR(v.draw_radius(), 95.0f, 1e-4f);
  // 0.175 s before the end at 2 s the vortex is half faded.
  v.t = 1.825f;
  EXPECT_NEAR(v.fade(), 0.5f, 1e-4f);

  v.t = 1.0f;
  RecordingCanvas c;
  v.draw(c);
  ASSERT_EQ(c.count(DrawKind::Circle), 1u);
  EXPECT_NEAR(c.first(DrawKind::Circle)->color.a, 0.6f, 1e-5f);
  EXPECT_FLOAT_EQ(c.first(DrawKind::Circle)->radius, 95.0f);
  ASSERT_EQ(c.count(DrawKind::Arc), 3u);
  std::vector<float> radii;
  for (const DrawCall& call : c.calls())
    if (call.kind == DrawKind::Arc) radii.push_back(call.radius);
  EXPECT_NEAR(radii[0], 0.35f * 95.0f, 1e-3f);
  EXPECT_NEAR(radii[1], 0.55f * 95.0f, 1e-3f);
  EXPECT_NEAR(radii[2], 0.75f * 95.0f, 1e-3f);
}
