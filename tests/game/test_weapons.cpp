/*
 * Arms a creature on a whole game screen, places thoughts around it and advances time in small
 * steps, then reads the recorded sounds and live shots to see when and how its weapons fired. A
 * weapon waits out a first delay, looks for a thought within reach, fires and starts its cooldown;
 * a beam instead holds a target and burns it without shots. Timing tests go by the sounds, which
 * stay on record after the shots have flown on. Targeting and spread are also checked directly, as
 * plain functions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "economy_fixture.h"
#include "game/creature/weapons.h"
#include "game/creature/player_draw.h"
#include "game/data/data.h"
#include "platform/recording_canvas.h"

#include "game/art_rig.h"

using namespace umbra;
using umbra::test::Screen;

namespace {

// Thoughts are placed by their offset from this point, so the distances in the tests can be read
// straight from the offsets.
constexpr Vec2 CENTRE{900, 600};

}  // namespace

TEST(Targeting, ReachIsStrictAndTheFirstOfEqualsWins) {
  Enemy at_reach, inside, twin, dead;
  at_reach.position = {100, 0};
  inside.position = {0, 99.99f};
  twin.position = {-99.99f, 0};
  dead.position = {1, 0};
  dead.dead = true;
  // Exactly 100 away with a reach of 100 is not a hit: the distance must be smaller.
  Enemy* list1[] = {&at_reach};
  EXPECT_EQ(nearest_thought(list1, {0, 0}, 100.0f), nullptr);
  // The dead thought is both first and nearest, yet it is skipped. The next two tie at 99.99, and
  // the one listed earlier wins.
  Enemy* list2[] = {&dead, &at_reach, &inside, &twin};
  EXPECT_EQ(nearest_thought(list2, {0, 0}, 100.0f), &inside);
  EXPECT_EQ(nearest_thought(list2, {0, 0}, 1.0f), nullptr) << "dead thoughts are never targets";
}

TEST(Targeting, SpreadFansEvenlyAcrossTheArc) {
  // A single shot has no spread and goes straight. Three shots over an arc of 0.5 run from -arc/2
  // to +arc/2 in steps of 0.25.
  EXPECT_FLOAT_EQ(shot_angle_offset(0, 1, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(shot_angle_offset(0, 3, 0.5f), -0.25f);
  EXPECT_FLOAT_EQ(shot_angle_offset(1, 3, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(shot_angle_offset(2, 3, 0.5f), 0.25f);
  EXPECT_EQ(weapon_sprite_id("gaze_bolt"), "projectiles/gaze_bolt");
}

TEST(Weapons, FirstShotComesAThirdOfASecondAfterTheWeaponIsAdded) {
  Screen s;
  s.arm({"gaze_bolt"});
  s.thought(CENTRE + Vec2{220, 0});
  // The two runs bracket the first shot between 0.28 s and 0.32 s.
  s.run(0.28f, 0.01f);
  EXPECT_EQ(s.sound_count("shoot_gaze_bolt"), 0);
  s.run(0.04f, 0.01f);
  EXPECT_EQ(s.sound_count("shoot_gaze_bolt"), 1);
  auto shots = s.shots();
  ASSERT_FALSE(shots.empty());
  EXPECT_NEAR(shots.back()->max_dist, 1.1f * 420.0f, 1e-3f) << "shots fly 1.1 times the reach";
  EXPECT_EQ(shots.back()->source, "gaze_bolt");
}

TEST(Weapons, AWaitingWeaponFiresOnceThenWaitsItsFullCooldown) {
  Screen s;
  s.arm({"gaze_bolt"});
  Enemy* e = s.thought(CENTRE + Vec2{800, 0});
  // The first delay runs out long before this ends, but with nothing in reach the weapon stays
  // ready instead of starting a cooldown.
  s.run(5.0f, 0.01f);
  EXPECT_EQ(s.sound_count("shoot_gaze_bolt"), 0);
  e->position = CENTRE + Vec2{220, 0};
  double arrived = s.clock;
  // Two seconds hold three shots, at about 0.01, 0.86 and 1.71 s after the arrival; a fourth would
  // come at 2.56.
  s.run(2.0f, 0.01f);
  auto t = s.times_of("shoot_gaze_bolt");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_NEAR(t[0] - arrived, 0.01, 1e-6) << "fires the moment a target is in reach";
  EXPECT_NEAR(t[1] - t[0], 0.85, 0.011);
  EXPECT_NEAR(t[2] - t[1], 0.85, 0.011);
}

TEST(Weapons, AttackSpeedAndFogSetTheRate) {
  struct Case {
    float attack_speed;
    bool fog;
    double interval;
  };
  // The cooldown of 0.85 s is divided by the attack speed, and fog divides it again by 0.75. Both
  // together give 0.85 / 2 / 0.75 = 0.567 s.
  for (Case c : {Case{2.0f, false, 0.425}, Case{1.0f, true, 0.85 / 0.75}, Case{2.0f, true, 0.425 / 0.75}}) {
    Screen s;
    s.arm({"gaze_bolt"});
    s.player().stats.attack_speed_mult = c.attack_speed;
    s.thought(CENTRE + Vec2{220, 0});
    if (c.fog) s.player().fog_time = 100.0f;
    // Long enough for three shots at the slowest rate, near 0.3, 1.43 and 2.57 s. The small step
    // keeps the rounding to whole frames within the tolerance.
    s.run(3.0f, 0.005f);
    auto t = s.times_of("shoot_gaze_bolt");
    ASSERT_GE(t.size(), 3u);
    // The second gap is measured because the first shot follows the starting delay, not the
    // cooldown.
    EXPECT_NEAR(t[2] - t[1], c.interval, 0.006) << c.attack_speed << (c.fog ? " in fog" : "");
  }
}

TEST(Weapons, IchorSpitFansThreeGlobsWithOneSound) {
  Screen s;
  s.arm({"ichor_spit"});
  Enemy* e = s.thought(CENTRE + Vec2{0, -200});
  // Stopping on the frame of the sound catches the globs before they have moved, so their
  // positions are still the tip they left.
  ASSERT_TRUE(s.run_until_sound("shoot_ichor_spit", 0.5f));
  EXPECT_NEAR(s.clock, 0.3, 0.01);
  ASSERT_EQ(s.sound_count("shoot_ichor_spit"), 1);
  auto shots = s.shots();
  ASSERT_EQ(shots.size(), 3u);
  std::vector<float> offsets;
  for (Projectile* p : shots) {
    // Shots made during the creature's update first move in the next frame.
    Vec2 from = p->position;
    EXPECT_EQ(from, shots[0]->position) << "all leave the same tip";
    // The aim is taken from the tentacle's tip, not from the creature's middle; the two angles
    // differ for a thought this near.
    float aim = (e->position - from).angle();
    offsets.push_back(angle_difference(aim, p->velocity.angle()));
    EXPECT_NEAR(p->velocity.length(), 560.0f, 1e-2f);
    EXPECT_NEAR(p->damage, 5.0f, 1e-6f);
  }
  // Sorted, so the test does not depend on the order in which the globs were made.
  std::sort(offsets.begin(), offsets.end());
  EXPECT_NEAR(offsets[0], -0.25f, 2e-3f);
  EXPECT_NEAR(offsets[1], 0.0f, 2e-3f);
  EXPECT_NEAR(offsets[2], 0.25f, 2e-3f);
}

TEST(Weapons, DamageFactorScalesEveryShot) {
  Screen s;
  s.arm({"barbed_lash"});
  s.player().stats.damage_mult = 1.5f;
  s.thought(CENTRE + Vec2{150, 0});
  s.run(0.31f, 0.01f);
  auto shots = s.shots();
  ASSERT_EQ(shots.size(), 1u);
  // The lash's own damage of 11 times 1.5.
  EXPECT_FLOAT_EQ(shots[0]->damage, 16.5f);
  EXPECT_EQ(shots[0]->pierce, 2);
}

TEST(Weapons, LobbedOrbLandsOnItsTargetOrAtFullReach) {
  Screen s;
  s.arm({"rabbit_hole"});
  Enemy* e = s.thought(CENTRE + Vec2{250, 0});
  ASSERT_TRUE(s.run_until_sound("shoot_ichor_spit", 0.5f));
  auto shots = s.shots();
  ASSERT_EQ(shots.size(), 1u);
  Projectile* orb = shots[0];
  EXPECT_EQ(orb->kind, ShotKind::Vortex);
  Vec2 from = orb->position;
  // A lobbed orb's range is the distance from the tip to its target, so it comes down there
  // instead of flying the weapon's whole reach.
  EXPECT_NEAR(orb->max_dist, from.distance_to(e->position), 0.05f);
  EXPECT_LT(orb->max_dist, 360.0f);
}

TEST(Weapons, ManualAimNeedsAThoughtNearTheTipAndThenShootsAlongTheAim) {
  Screen s;
  s.arm({"gaze_bolt"});
  // A set aim_dir switches from aiming at the nearest thought to shooting along this direction. A
  // thought must still be near a tip before anything is fired.
  s.player().aim_dir = {1, 0};
  Enemy* e = s.thought(CENTRE + Vec2{-700, 0});  // beyond 1.1 x 420 of any tip
  s.run(1.0f, 0.01f);
  EXPECT_EQ(s.sound_count("shoot_gaze_bolt"), 0);
  e->position = CENTRE + Vec2{-300, 0};  // behind the creature, inside the margin
  // The weapon has been ready since its first delay ran out, so a few frames are enough.
  s.run(0.05f, 0.01f);
  ASSERT_EQ(s.sound_count("shoot_gaze_bolt"), 1);
  auto shots = s.shots();
  ASSERT_EQ(shots.size(), 1u);
  Vec2 dir = shots[0]->velocity.normalized();
  EXPECT_NEAR(dir.x, 1.0f, 1e-4f) << "along the aim, away from the thought";
  EXPECT_NEAR(dir.y, 0.0f, 1e-3f);
  // The armed tentacle turns to the aim, in the body's frame.
  int tentacle = s.player().weapons[0].tentacle;
  // tentacle_target is relative to the body, so adding the body's rotation gives the world angle,
  // which is 0 for an aim of {1, 0}. wrap_angle() removes full turns.
  EXPECT_NEAR(wrap_angle(s.player().tentacle_target[size_t(tentacle)] + s.player().body_rotation()), 0.0f, 1e-4f);
}

TEST(Weapons, BeamBurnsItsTargetAndSoundsOnlyWhenItSwitches) {
  Screen s;
  s.arm({"tunnel_vision"});
  // Both thoughts are within the beam's reach; this one is nearer and is chosen first.
  Enemy* a = s.thought(CENTRE + Vec2{150, 0});
  Enemy* b = s.thought(CENTRE + Vec2{0, 250});
  s.run(0.3f, 0.01f);
  float a_full = a->hp;
  s.run(1.0f, 0.01f);
  // A whole second of burning adds no further sound, as the target has not changed.
  EXPECT_EQ(s.sound_count("shoot_gaze_bolt"), 1);
  // The thoughts' own hit sounds come after; find the beam's.
  float beam_pitch = 0.0f;
  for (auto& [id, pitch] : s.sounds)
    if (id == "shoot_gaze_bolt") beam_pitch = pitch;
  EXPECT_FLOAT_EQ(beam_pitch, 0.8f);
  EXPECT_LT(a->hp, a_full);
  EXPECT_EQ(b->hp, b->max_hp);
  EXPECT_EQ(s.player().weapons[0].beam_target.get(), a);
  EXPECT_GT(s.player().weapons[0].beam_t, 0.0f);
  EXPECT_TRUE(s.shots().empty()) << "a beam releases no shots";

  // Moving the first target far out of reach makes the beam switch to the other thought, which
  // brings the second sound.
  a->position = CENTRE + Vec2{-1500, 0};
  s.run(0.6f, 0.01f);
  EXPECT_EQ(s.sound_count("shoot_gaze_bolt"), 2);
  EXPECT_EQ(s.player().weapons[0].beam_target.get(), b);
  EXPECT_LT(b->hp, b->max_hp);

  b->position = CENTRE + Vec2{0, 1500};
  s.run(0.05f, 0.01f);
  EXPECT_EQ(s.player().weapons[0].beam_target.get(), nullptr) << "dark at once without a target";
}

// A lit beam goes out when the creature dies; nothing updates it after that.
TEST(Weapons, ADeadCreaturesBeamGoesOut) {
  Screen s;
  s.arm({"tunnel_vision"});
  s.thought(CENTRE + Vec2{150, 0});
  s.run(0.5f, 0.01f);
  ASSERT_GT(s.player().weapons[0].beam_t, 0.0f);
  auto art = umbra::testing::no_art();
  // Counts the lines in one drawing of the creature. Canvas and painter are new on every call, so
  // the two counts differ only by the state of the player.
  auto beam_lines = [&] {
    RecordingCanvas canvas;
    PlayerPainter painter;
    painter.draw(canvas, *art, s.player(), {});
    return canvas.count(DrawKind::Line);
  };
  size_t lit = beam_lines();
  s.player().take_damage(1e6f, "test");
  ASSERT_EQ(s.main->run().state(), RunState::DEAD);
  s.run(0.5f, 0.01f);
  // The beam's remaining time is cleared as well, which is what stops it from being drawn.
  EXPECT_EQ(s.player().weapons[0].beam_t, 0.0f);
  EXPECT_EQ(beam_lines(), lit - 2) << "the beam's glow and core are gone";
}

TEST(Weapons, SeventhWeaponIsRefusedAndTentaclesFollowTheOrder) {
  Screen s;
  // Starting with no weapons leaves all six places free. The same weapon may be given again and
  // takes a place of its own.
  s.arm({});
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(s.main->run().give_weapon("gaze_bolt"));
  EXPECT_FALSE(s.main->run().give_weapon("outburst"));
  ASSERT_EQ(s.player().weapons.size(), 6u);
  std::vector<int> tentacles;
  for (auto& w : s.player().weapons) tentacles.push_back(w.tentacle);
  // Weapons take tentacles in a fixed order that is not simply 0 to 5. Drawing and aiming use this
  // index, so changing the order changes which tentacle holds what.
  EXPECT_EQ(tentacles, (std::vector<int>{7, 5, 1, 3, 6, 2}));
}
