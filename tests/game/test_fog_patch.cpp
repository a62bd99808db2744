/*
 * Tests fog patches inside a running screen: the slow-down they refresh on the player, how far
 * they reach, and their look and lifetime. Position, `active` and the fog's clock are set
 * directly, then frames are run or the patch is queried.
 */
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "game/entities/fog_patch.h"
#include "platform/recording_canvas.h"

using namespace umbra;
using umbra::test::Screen;

namespace {

FogPatch* lay_fog(Screen& s, Vec2 at) {
  s.main->spawn_fog(at);
  // Relies on the new patch being the layer's last child. The cast is unchecked and the returned
  // pointer does not own the node.
  return static_cast<FogPatch*>(s.main->hazards_layer->children().back().get());
}

}  // namespace

TEST(FogPatch, SlowsTheCreatureWhileInsideAndALittleAfterLeaving) {
  Screen s;
  s.arm({});
  Player& p = s.player();
  p.position = {500, 500};
  lay_fog(s, {520, 500});
  s.frame(0.01f);
  EXPECT_GT(p.fog_time, 0.0f);
  s.run(1.0f, 0.01f);
  EXPECT_GT(p.fog_time, 0.0f) << "held while inside";

  p.position = {1400, 900};
  s.run(0.1f, 0.01f);
  EXPECT_GT(p.fog_time, 0.0f) << "0.15 s of slow-down left after leaving";
  // The earlier 0.1 s leaves about 0.05 s of the 0.15 s, so 0.06 s more must bring the timer to
  // exactly zero.
  s.run(0.06f, 0.01f);
  EXPECT_EQ(p.fog_time, 0.0f);
}

TEST(FogPatch, ReachesHalfTheCreaturesHitRadiusPastItsEdge) {
  Screen s;
  s.arm({});
  Player& p = s.player();
  s.frame(0.01f);  // the hit radius settles from the size scale
  FogPatch* f = lay_fog(s, {500, 500});
  float reach = 95.0f + 0.5f * p.hit_radius;
  // Half a unit either side of the reach pins the boundary without testing exact float equality.
  p.position = {500 + reach - 0.5f, 500};
  EXPECT_TRUE(f->covers_creature());
  p.position = {500 + reach + 0.5f, 500};
  EXPECT_FALSE(f->covers_creature());
  p.position = {500, 500};
  p.active = false;
  EXPECT_FALSE(f->covers_creature()) << "an inactive creature is not slowed";
}

TEST(FogPatch, FadesAndIsGoneAfterSixSeconds) {
  Screen s;
  NodeRef<FogPatch> f(lay_fog(s, {500, 500}));
  EXPECT_GE(f->seed_angle, 0.0f);
  EXPECT_LT(f->seed_angle, TAU);
  f->t = 0.3f;
  EXPECT_NEAR(f->opacity(), 0.5f, 1e-5f);
  f->t = 3.0f;
  EXPECT_NEAR(f->opacity(), 1.0f, 1e-5f);
  RecordingCanvas c;
  f->draw(c);
  ASSERT_EQ(c.count(DrawKind::Circle), 6u) << "the patch and five puffs";
  EXPECT_FLOAT_EQ(c.calls()[0].radius, 95.0f);
  EXPECT_NEAR(c.calls()[0].color.a, 0.22f, 1e-5f);
  // Puffs scale with the patch: 0.45 * 95 = 42.75 in radius, centred 0.5 * 95 = 47.5 from its
  // middle.
  EXPECT_NEAR(c.calls()[1].radius, 42.75f, 1e-4f);
  EXPECT_NEAR(c.calls()[1].color.a, 0.1f, 1e-5f);
  EXPECT_NEAR(c.calls()[1].points[0].distance_to(c.calls()[0].points[0]), 47.5f, 1e-3f);
  // The clock was moved to 3 s for drawing; without this reset the patch would expire during the
  // 5.9 s run.
  f->t = 0.0f;
  s.run(5.9f, 0.01f);
  EXPECT_TRUE(f);
  s.run(0.2f, 0.01f);
  EXPECT_FALSE(f);
}
