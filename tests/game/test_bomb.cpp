/*
 * Checks a bomb's fuse, area damage, push and drawing. Most tests plant a bomb on a Screen, step
 * to just before the 0.8 s fuse ends and then just past it, and compare the thoughts' lost hp or
 * knockback. The drawing test needs no screen: it sets the bomb's time and state by hand and reads
 * the calls a RecordingCanvas kept.
 */
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "game/entities/bomb.h"
#include "platform/recording_canvas.h"

using namespace umbra;
using umbra::test::Screen;

namespace {

// The new bomb is taken from the back of the hazards layer, so nothing else may be added there in
// between. The layer keeps ownership.
Bomb* plant(Screen& s, Vec2 at, float damage = 10.0f) {
  s.main->spawn_bomb(at, damage, "outburst");
  return static_cast<Bomb*>(s.main->hazards_layer->children().back().get());
}

float lost(const Enemy* e) { return e->max_hp - e->hp; }

}  // namespace

TEST(Bomb, BlastsEveryThoughtInItsAreaExactlyOnceAfterItsFuse) {
  Screen s;
  std::vector<Enemy*> crowd;
  for (int i = 0; i < 20; ++i) {
    // A spiral at 18° steps, from 10 out to 67 units, all inside the 85 radius.
    Vec2 at = Vec2{500, 500} + Vec2::from_angle(TAU * float(i) / 20.0f) * float(10 + 3 * i);
    crowd.push_back(s.thought(at));
  }
  Enemy* beyond = s.thought({800, 500});
  // Set after spawning because the distance depends on this thought's own radius.
  beyond->position.x = 500 + 85 + beyond->radius + 0.5f;
  // The reference turns false once the bomb is gone, where a raw pointer would dangle.
  NodeRef<Bomb> b(plant(s, {500, 500}));
  s.run(0.79f, 0.01f);
  for (Enemy* e : crowd) ASSERT_EQ(lost(e), 0.0f) << "nothing before the fuse is out";
  EXPECT_EQ(s.sound_count("enemy_death"), 0);
  s.run(0.02f, 0.01f);
  for (Enemy* e : crowd) EXPECT_FLOAT_EQ(lost(e), 10.0f);
  EXPECT_EQ(lost(beyond), 0.0f) << "its edge is just outside";
  EXPECT_FLOAT_EQ(s.main->shake, 3.0f) << "the director decays shake before the hazards update";
  ASSERT_EQ(s.sound_count("enemy_death"), 1);
  EXPECT_FLOAT_EQ(s.sounds.back().second, 0.8f);
  EXPECT_NEAR(s.main->run().wave_stats().dealt.get("outburst"), 200.0, 1e-3);

  // Thoughts that walk in after the blast are safe.
  Enemy* late = s.thought({500, 510});
  // Now at 1.01 s, still short of the bomb's end at 0.8 + 0.35 = 1.15 s.
  s.run(0.2f, 0.01f);
  EXPECT_EQ(lost(late), 0.0f);
  for (Enemy* e : crowd) EXPECT_FLOAT_EQ(lost(e), 10.0f) << "never a second time";
  ASSERT_TRUE(b);
  s.run(0.2f, 0.01f);
  EXPECT_FALSE(b) << "gone 0.35 s after the blast";
}

TEST(Bomb, PushesEachThoughtStraightAwayFromItself) {
  Screen s;
  Enemy* right = s.thought({560, 500});
  right->knockback_resist = 1.0f;
  Enemy* above = s.thought({500, 440});
  above->knockback_resist = 1.0f;
  plant(s, {500, 500});
  s.frame(0.79f);
  s.frame(0.02f);  // short, so the thoughts' own easing keeps most of the push
  EXPECT_GT(right->knockback.x, 0.0f);
  EXPECT_NEAR(right->knockback.y, 0.0f, 1e-4f);
  // y grows downwards, so a push up is negative.
  EXPECT_LT(above->knockback.y, 0.0f);
  EXPECT_NEAR(above->knockback.x, 0.0f, 1e-4f);
}

TEST(Bomb, ShowsItsAreaBeforeTheBlastAndFadesAfter) {
  Bomb b;
  b.t = 0.4f;
  {
    RecordingCanvas c;
    b.draw(c);
    const DrawCall* ring = c.first(DrawKind::Arc);
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->radius, 85.0f);
    EXPECT_NEAR(ring->color.a, 0.25f + 0.25f * 0.5f, 1e-5f);
    ASSERT_GE(c.count(DrawKind::Circle), 1u);
    EXPECT_NEAR(c.first(DrawKind::Circle)->radius, 9.0f * 1.175f, 1e-4f);
  }
  b.blasted = true;
  b.t = 0.8f + 0.35f * 0.5f;
  float full = 0.0f, reduced = 0.0f;
  {
    RecordingCanvas c;
    b.draw(c);
    ASSERT_NE(c.first(DrawKind::Circle), nullptr);
    EXPECT_NEAR(c.first(DrawKind::Circle)->radius, 85.0f * 0.85f, 1e-3f);
    full = c.first(DrawKind::Circle)->color.a;
  }
  b.reduce_flashing = true;
  {
    RecordingCanvas c;
    b.draw(c);
    reduced = c.first(DrawKind::Circle)->color.a;
  }
  EXPECT_GT(full, 0.0f);
  EXPECT_NEAR(reduced, 0.5f * full, 1e-5f) << "halved with reduce_flashing";
}
