/*
 * Fires projectiles in a simulated Screen and checks whom they hit, how much damage lands and when
 * they end. shoot() spawns a shot through the main scene, then run() or frame() advances time in
 * steps chosen by the test, because sweeping, range and landing all depend on the step length. A
 * shot can disappear during any step, so tests that look at it afterwards hold a NodeRef, which
 * turns false when the shot is gone. The final test leaves time standing still and inspects
 * recorded draw calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "economy_fixture.h"
#include "game/entities/bomb.h"
#include "game/entities/vortex.h"
#include "game/data/data.h"
#include "platform/image.h"
#include "platform/recording_canvas.h"
#include "platform/texture.h"

using namespace umbra;
using umbra::test::Screen;

namespace {

// Spawns one shot and returns the newest entry of shots(). No weapon id is passed: the sprite id
// is the one field that carries it, so hits with the default sprite are credited to gaze_bolt.
Projectile* shoot(Screen& s, Vec2 from, Vec2 velocity, float damage, int pierce, float max_dist, float size,
                  std::string_view kind = "shot", int chain = 0, std::string_view sprite = "projectiles/gaze_bolt") {
  ShotDesc d;
  d.from = from;
  d.velocity = velocity;
  d.damage = damage;
  d.pierce = pierce;
  d.max_dist = max_dist;
  d.size = size;
  d.kind = kind;
  d.chain = chain;
  d.sprite_id = sprite;
  s.main->spawn_projectile(d);
  return s.shots().back();
}

float lost(const Enemy* e) { return e->max_hp - e->hp; }

}  // namespace

TEST(Projectile, PierceTwoHitsThreeDifferentThoughtsThenEnds) {
  Screen s;
  Enemy* a = s.thought({300, 100});
  Enemy* b = s.thought({400, 100});
  Enemy* c = s.thought({500, 100});
  Enemy* d = s.thought({600, 100});
  // Pierce 2 allows three hits, 3 x 10 = 30 damage in total. One second at 600 units would carry
  // the shot from 200 to 800, past the fourth thought, so only the spent pierce can spare it.
  Projectile* p = shoot(s, {200, 100}, {600, 0}, 10.0f, 2, 1000.0f, 5.0f);
  NodeRef<Projectile> ref(p);
  s.run(1.0f);
  EXPECT_FLOAT_EQ(lost(a), 10.0f) << "never hit twice";
  EXPECT_FLOAT_EQ(lost(b), 10.0f);
  EXPECT_FLOAT_EQ(lost(c), 10.0f);
  EXPECT_FLOAT_EQ(lost(d), 0.0f);
  EXPECT_FALSE(ref) << "spent after pierce + 1 hits";
  EXPECT_NEAR(s.main->run().wave_stats().dealt.get("gaze_bolt"), 30.0, 1e-4) << "hits report the weapon id";
}

TEST(Projectile, AFastShotSweepsItsWholeStep) {
  Screen s;
  // 1100 units per second at 20 frames a second: 55 units a step, the thought
  // sits between two sampled positions and is small.
  Enemy* e = s.thought({427, 100});
  e->radius = 3.0f;
  shoot(s, {400, 100}, {1100, 0}, 4.0f, 1, 594.0f, 3.0f);
  s.run(0.05f, 0.05f);
  ASSERT_GT(s.shots()[0]->position.x, 440.0f);
  EXPECT_FLOAT_EQ(lost(e), 4.0f);
}

TEST(Projectile, TouchingExactlyAtBothRadiiCounts) {
  // The radii add up to 8 + 5 = 13, and a distance equal to that sum still counts as a hit.
  for (auto [offset, hit] : {std::tuple{13.0f, true}, std::tuple{13.01f, false}}) {
    Screen s;
    Enemy* e = s.thought({500, 100 + offset});
    e->radius = 8.0f;
    shoot(s, {400, 100}, {500, 0}, 2.0f, 0, 400.0f, 5.0f);
    s.run(0.5f);
    EXPECT_EQ(lost(e) > 0.0f, hit) << offset;
  }
}

TEST(Projectile, ShotsEndAtTheirDistance) {
  Screen s;
  Projectile* p = shoot(s, {100, 100}, {600, 0}, 1.0f, 0, 462.0f, 5.0f);
  NodeRef<Projectile> ref(p);
  // 0.75 s at 600 units per second is 450, just short of 462. The next 0.05 s would reach 480, so
  // the shot must end in between.
  s.run(0.75f, 0.01f);
  ASSERT_TRUE(ref);
  EXPECT_LT(ref->travelled, 462.0f);
  s.run(0.05f, 0.01f);
  EXPECT_FALSE(ref);
}

TEST(Projectile, CrescentCutsTheSameThoughtOutAndBackAndFindsTheMovedCreature) {
  Screen s;
  const data::WeaponDef& w = *data::weapon("recurring_dream");
  s.player().position = {900, 600};
  Enemy* e = s.thought({1000, 600});
  Projectile* p = shoot(s, {930, 600}, {float(w.speed), 0}, 7.0f, w.pierce, 330.0f, float(w.size), "boomerang", 0,
                        "projectiles/recurring_dream");
  NodeRef<Projectile> ref(p);
  s.run(0.4f);
  EXPECT_FLOAT_EQ(lost(e), 7.0f);
  s.run(0.8f);
  EXPECT_FLOAT_EQ(lost(e), 14.0f) << "hit again on the way back";
  ASSERT_TRUE(ref);
  s.player().position = {700, 900};  // the creature moves while it flies home
  Vec2 last;
  // last keeps the final position seen, as the shot cannot be read once it is gone. The clock
  // bound stops the loop if it never comes home.
  while (ref && s.clock < 4.0) {
    last = ref->position;
    s.frame(1.0f / 120.0f);
  }
  EXPECT_FALSE(ref);
  // The added 520 / 120, about 4.3 units, allows for one frame of flight, because last was taken
  // before the frame that ended the crescent.
  EXPECT_LT(last.distance_to({700, 900}), 26.0f + 520.0f / 120.0f) << "came home to where the creature is now";
}

TEST(Projectile, CrescentThatCannotComeHomeEndsAfterFourSeconds) {
  Screen s;
  Projectile* p = shoot(s, {900, 600}, {520, 0}, 7.0f, 99, 330.0f, 9.0f, "boomerang");
  NodeRef<Projectile> ref(p);
  // At 520 units per second the 330 units out take about 0.63 s, so by 0.7 s it has turned round.
  s.run(0.7f, 0.01f);
  ASSERT_TRUE(ref->returning);
  // Keep the creature always 400 units off the crescent, out of its reach.
  for (int i = 0; i < 320 && ref; ++i) {
    s.player().position = ref->position + Vec2{400, 0}.rotated(0.01f * float(i));
    s.frame(0.01f);
  }
  ASSERT_TRUE(ref) << "still out at 3.9 s";
  for (int i = 0; i < 20 && ref; ++i) {
    s.player().position = ref->position + Vec2{400, 0};
    s.frame(0.01f);
  }
  EXPECT_FALSE(ref);
  EXPECT_NEAR(s.clock, 4.0, 0.02);
}

TEST(Projectile, ChainSparkJumpsWithFallingDamage) {
  Screen s;
  // Four corners of a square with sides of 150. From the first thought both b and d are 150 away,
  // and the expected damage fixes the order as a, b, c, d. Each jump keeps 80 percent: 6, 4.8,
  // 3.84, 3.072.
  Enemy* a = s.thought({400, 100});
  Enemy* b = s.thought({550, 100});
  Enemy* c = s.thought({550, 250});
  Enemy* d = s.thought({400, 250});
  Enemy* far = s.thought({400, 800});
  shoot(s, {300, 100}, {900, 0}, 6.0f, 0, 418.0f, 5.0f, "chain", 3, "projectiles/train_of_thought");
  s.run(1.5f);
  EXPECT_NEAR(lost(a), 6.0f, 1e-4f);
  EXPECT_NEAR(lost(b), 4.8f, 1e-4f);
  EXPECT_NEAR(lost(c), 3.84f, 1e-4f);
  EXPECT_NEAR(lost(d), 3.072f, 1e-4f);
  EXPECT_EQ(lost(far), 0.0f);
  EXPECT_TRUE(s.shots().empty()) << "no jumps left after the fourth thought";
}

TEST(Projectile, ChainSparkWithNothingNearEndsAndAMissedLegLasts308) {
  Screen s;
  Enemy* a = s.thought({400, 100});
  Enemy* lonely = s.thought({400, 321});  // 221 away: too far to jump to
  shoot(s, {300, 100}, {900, 0}, 6.0f, 0, 418.0f, 5.0f, "chain", 3);
  s.run(0.3f);
  EXPECT_GT(lost(a), 0.0f);
  EXPECT_EQ(lost(lonely), 0.0f);
  EXPECT_TRUE(s.shots().empty());

  Screen t;
  Enemy* first = t.thought({400, 100});
  Enemy* runner = t.thought({400, 300});
  Projectile* p = shoot(t, {300, 100}, {900, 0}, 6.0f, 0, 418.0f, 5.0f, "chain", 3);
  NodeRef<Projectile> ref(p);
  while (lost(first) == 0.0f) t.frame(0.005f);
  ASSERT_TRUE(ref);
  // The jump replaces the first leg's 418 with a fresh 308 and uses up one of the three jumps.
  EXPECT_FLOAT_EQ(ref->max_dist, 308.0f);
  EXPECT_EQ(ref->chain, 2);
  runner->position = {1400, 1100};  // it moves away: the spark is aimed once, not homing
  while (ref) t.frame(0.005f);
  EXPECT_EQ(lost(runner), 0.0f);
}

TEST(Projectile, LobbedOrbsPassOverThoughtsAndOpenWhereTheyLand) {
  for (auto [kind, weapon] : {std::pair{"vortex", "rabbit_hole"}, std::pair{"bomb", "outburst"}}) {
    Screen s;
    Enemy* on_path = s.thought({500, 100});
    // Starting at x = 400 with a range of 200, the orb lands at 600 after passing straight over
    // the thought at 500.
    shoot(s, {400, 100}, {420, 0}, 3.0f, 0, 200.0f, 7.0f, kind, 0, std::string("projectiles/") + weapon);
    // Run until the orb lands, but not so long that its hazard is over.
    for (int i = 0; i < 100 && !s.shots().empty(); ++i) s.frame(0.01f);
    EXPECT_EQ(lost(on_path), 0.0f) << kind;
    ASSERT_EQ(s.main->hazards_layer->child_count(), 1u) << kind;
    Node* opened = s.main->hazards_layer->child(0);
    // One step is 420 x 0.01 = 4.2 units, so landing may overshoot by that much.
    EXPECT_NEAR(opened->position.x, 600.0f, 4.3f) << "lands at its distance, within one step";
    if (std::string_view(kind) == "vortex") {
      auto* v = dynamic_cast<Vortex*>(opened);
      ASSERT_NE(v, nullptr);
      // The shot's damage becomes damage per second in a vortex, but a single damage value in a
      // bomb.
      EXPECT_FLOAT_EQ(v->dps, 3.0f);
      EXPECT_EQ(v->source, weapon);
    } else {
      auto* b = dynamic_cast<Bomb*>(opened);
      ASSERT_NE(b, nullptr);
      EXPECT_FLOAT_EQ(b->damage, 3.0f);
      EXPECT_EQ(b->source, weapon);
    }
    EXPECT_TRUE(s.shots().empty());
  }
}

TEST(Projectile, AKillingHitCreditsOnlyTheHealthLeftAndDropsMemories) {
  Screen s;
  Enemy* e = s.thought({500, 100}, 5.0f);
  s.main->run().set_memory_rate(10.0);
  shoot(s, {400, 100}, {800, 0}, 8.0f, 0, 400.0f, 5.0f);
  s.run(0.3f);
  // The shot carries 8 damage but the thought had 5 health, so 5 is credited.
  EXPECT_NEAR(s.main->run().wave_stats().dealt.get("gaze_bolt"), 5.0, 1e-5);
  EXPECT_EQ(s.main->run().totals().kills, 1);
  // The drop may be split over several pickups, so their values are summed instead of expecting
  // one.
  int total = 0;
  for (Pickup* p : s.pickups()) total += p->value;
  EXPECT_EQ(total, 10);
  (void)e;
}

TEST(Projectile, DrawsItsArtFittedBehindTheHeadOrTheDrawnShotWithoutIt) {
  Screen s;
  Projectile* p = shoot(s, {200, 100}, {600, 0}, 10.0f, 0, 1000.0f, 5.0f);
  {
    RecordingCanvas c;
    p->draw(c);
    ASSERT_EQ(c.calls().size(), 3u) << "tail, disc and white core";
    EXPECT_EQ(c.calls()[0].kind, DrawKind::Line);
    EXPECT_EQ(c.calls()[1].kind, DrawKind::Circle);
    EXPECT_FLOAT_EQ(c.calls()[1].radius, 5.0f);
    EXPECT_FLOAT_EQ(c.calls()[2].radius, 2.5f);
  }
  // A 2:1 image shows that the proportions are kept: width fills the 30 units and height becomes
  // 15.
  TextureRef art = Texture::from_image(Image(40, 20, Color::white()));
  p->sprite = art.get();
  RecordingCanvas c;
  p->draw(c);
  ASSERT_EQ(c.calls().size(), 1u);
  const DrawCall& call = c.calls()[0];
  EXPECT_EQ(call.kind, DrawKind::TextureRect);
  EXPECT_EQ(call.texture, art.get());
  // Fitted into a 30-unit square (6 x radius) centred one radius behind the head.
  ASSERT_EQ(call.points.size(), 4u);
  // The corners are relative to the shot, not the world: it was spawned at x = 200, yet the art is
  // centred at -5, one radius behind the head at the origin.
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  for (Vec2 q : call.points) {
    min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
    min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
  }
  EXPECT_NEAR(max_x - min_x, 30.0f, 1e-3f);
  EXPECT_NEAR(max_y - min_y, 15.0f, 1e-3f);
  EXPECT_NEAR((min_x + max_x) / 2, -5.0f, 1e-3f);
  EXPECT_NEAR((min_y + max_y) / 2, 0.0f, 1e-3f);
}
