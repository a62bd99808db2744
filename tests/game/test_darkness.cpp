/*
 * Checks the timed darkness: how long it runs, its opacity and clear radius over time, what it
 * draws, and which events end it early. The curve tests use a bare Darkness and set its time
 * directly, while tests that need the creature or the director go through the Screen fixture and
 * the darkness it owns.
 */
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "game/entities/darkness.h"
#include "platform/recording_canvas.h"

using namespace umbra;
using umbra::test::Screen;

TEST(Darkness, RunsForItsDurationThenClearsItself) {
  Screen s;
  Darkness& d = *s.main->darkness;
  EXPECT_FALSE(d.active());
  EXPECT_FALSE(d.visible);
  d.start(7.0f);
  EXPECT_TRUE(d.active());
  EXPECT_TRUE(d.visible);
  // Stops 0.1 s before the end and then runs 0.1 s past it, so rounding over hundreds of small
  // steps cannot change the outcome.
  s.run(6.9f, 0.01f);
  EXPECT_TRUE(d.active());
  s.run(0.2f, 0.01f);
  EXPECT_FALSE(d.active());
  EXPECT_FALSE(d.visible);
}

TEST(Darkness, ARestartBeginsAgainFromFullLight) {
  Darkness d;
  d.start(7.0f);
  d.update(3.0f);
  EXPECT_NEAR(d.opacity(), 0.93f, 1e-5f);
  EXPECT_LT(d.clear_radius(), 300.0f);
  d.start(8.4f);
  EXPECT_EQ(d.t, 0.0f);
  EXPECT_FLOAT_EQ(d.duration, 8.4f);
  EXPECT_EQ(d.opacity(), 0.0f);
  EXPECT_FLOAT_EQ(d.clear_radius(), 300.0f);
}

TEST(Darkness, FadesAndShrinksTheClearCircleAlongASmoothstep) {
  Darkness d;
  d.start(8.0f);
  d.t = 0.4f;
  EXPECT_NEAR(d.opacity(), 0.5f * 0.93f, 1e-5f);
  d.t = 4.0f;
  EXPECT_NEAR(d.clear_radius(), 230.0f, 1e-3f) << "half way";
  // A quarter of the way the smoothstep gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, so the radius
  // has lost 21.875 of its 140 and stands at 278.125.
  d.t = 2.0f;
  EXPECT_NEAR(d.clear_radius(), 300.0f - 140.0f * 0.15625f, 1e-3f) << "slow at first";
  d.t = 7.6f;
  EXPECT_NEAR(d.opacity(), 0.5f * 0.93f, 1e-5f);
}

TEST(Darkness, CoversEverythingBeyondTheClearCircleAroundTheCreature) {
  Screen s;
  Darkness& d = *s.main->darkness;
  s.player().position = {700, 400};
  d.start(8.0f);
  d.t = 4.0f;
  RecordingCanvas c;
  d.draw(c);
  const DrawCall* mesh = c.first(DrawKind::Mesh);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->index_count, 64u * 6u) << "64 quadrilaterals";
  ASSERT_EQ(c.count(DrawKind::Arc), 4u);
  // The bands are 24 wide with centres 24 apart, the first 12 inside the edge at 230, so they meet
  // without gaps and fade inwards.
  const float radii[4] = {230 - 12, 230 - 36, 230 - 60, 230 - 84};
  const float alphas[4] = {0.55f, 0.42f, 0.29f, 0.16f};
  int i = 0;
  for (const DrawCall& call : c.calls()) {
    if (call.kind != DrawKind::Arc) continue;
    EXPECT_NEAR(call.radius, radii[i], 1e-3f);
    EXPECT_FLOAT_EQ(call.width, 24.0f);
    EXPECT_NEAR(call.color.a, 0.93f * alphas[i], 1e-5f);
    EXPECT_EQ(call.points[0], (Vec2{700, 400}));
    ++i;
  }
  d.clear();
  RecordingCanvas none;
  d.draw(none);
  EXPECT_TRUE(none.calls().empty());
}

TEST(Darkness, TheDirectorClearsItAtEveryWavesStartAndEnd) {
  Screen s;
  Darkness& d = *s.main->darkness;
  d.start(7.0f);
  s.main->run().start_wave();
  EXPECT_FALSE(d.active()) << "at the start";
  // Started again because the wave's start has just cleared it.
  d.start(7.0f);
  s.main->run().end_wave();
  EXPECT_FALSE(d.active()) << "at the end";
}

TEST(Darkness, ABossFallingLiftsIt) {
  Screen s;
  s.main->run().start_wave();
  Enemy* boss = s.thought({600, 600}, 5.0f);
  boss->is_boss = true;
  s.main->darkness->start(7.0f);
  // 10 damage against 5 health, so this one hit kills the boss.
  boss->take_hit(10.0f, {}, "gaze_bolt");
  EXPECT_FALSE(s.main->darkness->active());
}
