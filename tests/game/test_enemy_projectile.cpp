/*
 * Checks shots fired by thoughts: hitting the creature, leaving the arena, ageing out, homing,
 * removal when a boss falls, and the shapes drawn for them. Field sets up a quiet wave in which
 * the only shots are the ones a test fires. Tests then advance time in amounts chosen around an
 * exact limit and check the shot, the creature's hp and the number of shots left. A spent shot is
 * removed from the tree, so its raw pointer may be used only while the shot is known to be alive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/entities/enemy_projectile.h"
#include "game/entities/projectile.h"
#include "platform/recording_canvas.h"
#include "run_fixture.h"

using namespace umbra;
using umbra::testing::RunFixture;

namespace {

struct Field : RunFixture {
  Field() : RunFixture(7, true) {
    m->run().set_wave(4);
    m->run().start_wave();
    m->run().spawner().timer = 1e9f;
    // An armed creature would add its own shots to the same layer and spoil the counts.
    m->player->weapons.clear();
  }
  Player& creature() { return *m->player; }
  EnemyProjectile* fire(const EnemyShotDesc& d) { return m->fire_enemy_shot(d); }
  // Counts the creature's shots as well as those of thoughts, since both live in this layer.
  size_t shots() const { return m->projectiles_layer->child_count(); }
};

EnemyShotDesc glob_from(Vec2 from, Vec2 velocity) {
  return EnemyShotDesc{.from = from, .velocity = velocity, .damage = 4.0f, .radius = 8.0f,
                       .color = {1.0f, 0.28f, 0.35f}, .spiky = true, .sprite_id = "projectiles/doubt_glob",
                       .source = "nagging_doubt (glob)"};
}

TEST(EnemyShot, HitsOnceAndIsSpentEvenOnAnInvulnerableCreature) {
  Field f;
  Player& p = f.creature();
  // At 400 units per second the shot covers the 100 units to the creature's centre in 0.25 s, so
  // it must have hit by then.
  EnemyProjectile* s = f.fire(glob_from(p.position + Vec2{-100, 0}, {400, 0}));
  ASSERT_NE(s, nullptr);
  f.run(0.25f);
  EXPECT_FLOAT_EQ(p.hp, p.max_hp() - 4.0f);
  EXPECT_DOUBLE_EQ(f.m->run().wave_stats().hurt_by.get("nagging_doubt (glob)"), 4.0);
  EXPECT_EQ(f.shots(), 0u);

  // A second shot during the invulnerability vanishes without hurting.
  ASSERT_GT(p.iframes, 0.0f);
  // Fired from 32 units away and moving 4 in the single step below, it has to touch at once, while
  // the invulnerability from the first hit still runs.
  f.fire(glob_from(p.position + Vec2{0, -32}, {0, 400}));
  f.tree.process(0.01f);
  EXPECT_FLOAT_EQ(p.hp, p.max_hp() - 4.0f);
  EXPECT_EQ(f.shots(), 0u);
}

TEST(EnemyShot, PassesThroughAnInactiveCreature) {
  Field f;
  Player& p = f.creature();
  p.active = false;
  EnemyProjectile* s = f.fire(glob_from(p.position + Vec2{-100, 0}, {400, 0}));
  f.run(0.5f);
  EXPECT_FLOAT_EQ(p.hp, p.max_hp());
  // Asserted first because s may be read only if the shot still exists. In 0.5 s it flies 200
  // units, from 100 before the creature to 100 past it.
  ASSERT_EQ(f.shots(), 1u);
  EXPECT_GT(s->position.x, p.position.x + 50.0f);
}

TEST(EnemyShot, LeavesSixtyUnitsPastTheEdgeOrAfterSixSeconds) {
  Field f;
  f.creature().active = false;
  // Heading out of the left edge at 100 units per second from x = 50.
  EnemyProjectile* out = f.fire(glob_from({50, 100}, {-100, 0}));
  // The reference turns false once the node is gone, which the raw pointer cannot tell.
  NodeRef<EnemyProjectile> ref(out);
  // From x = 50 to the limit at -60 is 110 units, or 1.1 s at this speed: still alive at 1.09 s,
  // gone by 1.12 s.
  f.run(1.09f);
  ASSERT_TRUE(ref.alive());
  EXPECT_GE(out->position.x, -60.0f);
  f.run(0.03f);
  EXPECT_FALSE(ref);
  // Crawling inside the arena: gone once older than six seconds.
  NodeRef<EnemyProjectile> slow(f.fire(glob_from({900, 100}, {1, 0})));
  // In six seconds this shot moves only six units, so its age, not the arena's edge, is what ends
  // it.
  f.run(5.98f);
  EXPECT_TRUE(slow.alive());
  f.run(0.04f);
  EXPECT_FALSE(slow);
}

TEST(EnemyShot, MothHomesForItsTimeThenFliesStraight) {
  Field f;
  Player& p = f.creature();
  p.debug_invincible = true;
  // The moth starts about 671 units away and flies about 522 in the 2.75 s of this part, so it
  // cannot hit the creature and disappear while its turning is being measured.
  p.position = {900, 600};
  EnemyShotDesc moth{.from = {300, 300}, .velocity = {0, -190}, .damage = 2.0f, .radius = 10.0f,
                     .color = {0.85f, 0.9f, 1.0f}, .sprite_id = "projectiles/static_moth",
                     .source = "the_blackout (moth)", .homing = 2.2f, .home_time = 2.2f};
  EnemyProjectile* s = f.fire(moth);
  float a0 = s->velocity.angle();
  f.run(0.5f);
  // Turned toward the creature by the turn rate, keeping its speed.
  EXPECT_NEAR(angle_difference(a0, s->velocity.angle()), 2.2f * 0.5f, 0.03f);
  EXPECT_NEAR(s->velocity.length(), 190.0f, 1e-2f);
  // Brings the total to 2.25 s, just past the homing time of 2.2 s.
  f.run(1.75f);
  EXPECT_LE(s->home_time, 0.0f);
  Vec2 v = s->velocity;
  f.run(0.5f);
  EXPECT_EQ(s->velocity, v);  // no more turning

  // The creature gone: a moth neither turns nor spends its homing time.
  Field g;
  g.creature().active = false;
  moth.from = {300, 300};
  EnemyProjectile* idle = g.fire(moth);
  g.run(0.5f);
  EXPECT_EQ(idle->velocity, (Vec2{0, -190}));
  EXPECT_FLOAT_EQ(idle->home_time, 2.2f);
}

// Defeating the boss clears the shots of thoughts, whoever fired them, and leaves the creature's.
// All three are slow and young, so none can run out by itself in the one short step.
TEST(EnemyShot, ABossDefeatTakesEveryThoughtShotWithIt) {
  Field f;
  f.m->run().set_wave(9);
  f.creature().active = false;
  f.m->run().bosses().kind = "the_blackout";
  Enemy* boss = f.m->spawn_boss("the_blackout");
  ASSERT_NE(boss, nullptr);
  f.fire(glob_from({300, 300}, {10, 0}));
  f.fire(EnemyShotDesc{.from = {400, 300}, .velocity = {0, 10}});
  f.m->spawn_projectile(ShotDesc{.from = {500, 900}, .velocity = {1, 0}, .max_dist = 500.0f});
  ASSERT_EQ(f.shots(), 3u);
  boss->take_hit(1e7f, {1, 0}, "gaze_bolt");
  f.tree.process(0.01f);
  EXPECT_EQ(f.shots(), 1u);  // the creature's own shot flies on
}

TEST(EnemyShotDraw, GlobAndDartFallbacks) {
  Field f;
  EnemyProjectile* glob = f.fire(glob_from({500, 500}, {0, 170}));
  RecordingCanvas c;
  // Points are recorded relative to the shot, so the checks below measure from 0, not from 500.
  glob->draw(c);
  // Glow, three trailing discs, dark centre and pale core; one spiky star.
  EXPECT_EQ(c.count(DrawKind::Circle), 6u);
  ASSERT_EQ(c.count(DrawKind::Polygon), 1u);
  EXPECT_EQ(c.first(DrawKind::Polygon)->points.size(), 16u);
  const DrawCall* glow = c.first(DrawKind::Circle);
  EXPECT_FLOAT_EQ(glow->radius, 1.6f * 8.0f);
  EXPECT_FLOAT_EQ(glow->color.a, 0.25f);
  // The trail lies behind the glob: up the screen for a glob falling down.
  EXPECT_NEAR(c.calls()[1].points[0].y, -1.2f * 8.0f, 1e-3f);
  EXPECT_NEAR(c.calls()[1].points[0].x, 0.0f, 1e-3f);
  EXPECT_EQ(c.calls().back().color, (Color{1.0f, 0.85f, 0.6f}));

  // No radius or colour is given, so the expected sizes and colour come from the defaults: the tip
  // lies at 1.6 * 9 = 14.4 ahead and the tail 9 behind.
  EnemyShotDesc shard{.from = {500, 500}, .velocity = {250, 0}};
  EnemyProjectile* dart = f.fire(shard);
  c.clear();
  dart->draw(c);
  ASSERT_EQ(c.count(DrawKind::Polygon), 2u);
  const DrawCall* kite = c.first(DrawKind::Polygon);
  ASSERT_EQ(kite->points.size(), 4u);
  EXPECT_NEAR(kite->points[0].x, 1.6f * 9.0f, 1e-3f);  // the point ahead, along the flight
  EXPECT_NEAR(kite->points[2].x, -9.0f, 1e-3f);
  EXPECT_EQ(kite->color, (Color{0.85f, 0.55f, 1.0f}));
}

}  // namespace
