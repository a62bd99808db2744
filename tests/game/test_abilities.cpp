/*
 * Runs the creature's abilities and shield orbs through frames of a Screen and checks what they
 * leave behind: cooldowns, pulses, glows, sounds, damage and eaten shots. A typical test calls
 * ready() to silence the weapons and fix the creature's place, puts thoughts or shots at chosen
 * spots, steps some frames and compares. Tests that count glows ask for a Screen that is not
 * headless, since none are added without a display. One test uses a real GameScreen instead, to
 * cover the path from a key press through the bindings to the creature.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "economy_fixture.h"
#include "game/creature/abilities.h"
#include "game/creature/player_draw.h"
#include "game/entities/ability_glow.h"
#include "game/entities/enemy_shot.h"
#include "game/entities/fx_ring.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "platform/input_map.h"

using namespace umbra;
using umbra::test::Screen;

namespace {

// Damage is read as missing health, so hits add up here: two orb hits of 6 read as 12.
float lost(const Enemy* e) { return e->max_hp - e->hp; }

// A thought's shot as the thoughts fire them: held by the creature it flies at.
EnemyShot* enemy_shot(Screen& s, Vec2 at, float radius = 9.0f) {
  auto shot = std::make_unique<EnemyShot>("Shot");
  shot->player = s.main->player;
  shot->radius = radius;
  shot->position = at;
  // The layer owns the shot from here on. Tests that expect it to be eaten hold a NodeRef, because
  // a raw pointer could not tell that the shot is gone.
  return s.main->projectiles_layer->add_child(std::move(shot));
}

std::vector<AbilityGlow*> glows(Screen& s) { return s.in_layer<AbilityGlow>(s.main->hazards_layer); }

// The creature in play at a known place, with no weapons of its own firing.
void ready(Screen& s, Vec2 at = {900, 600}) {
  // Weapon fire would add to lost() and to the shot list, so the exact damage checks need an empty
  // loadout.
  s.arm({});
  s.player().position = at;
}

}  // namespace

// --- Recall ---------------------------------------------------------------------------

TEST(Recall, CallsEveryMemoryHomeAndUnmasksEveryDisguise) {
  Screen s(false, nullptr, 42, /*headless=*/false);
  ready(s);
  s.main->drop_memories({100, 100}, 7);
  s.main->drop_memories({1700, 1100}, 3);
  Enemy* mimic = s.main->spawn_enemy("false_memory", {1500, 200});
  Enemy* mimic2 = s.main->spawn_enemy("false_memory", {200, 1000});
  // Both start disguised and the first is checked to be outside the enemies group, so the later
  // checks can only pass if Recall changed them.
  ASSERT_TRUE(mimic->disguised);
  ASSERT_TRUE(mimic2->disguised);
  ASSERT_FALSE(mimic->is_in_group("enemies"));

  ASSERT_TRUE(s.player().use_recall());
  for (Pickup* p : s.pickups()) EXPECT_TRUE(p->recalled);
  EXPECT_FALSE(mimic->disguised);
  EXPECT_FALSE(mimic2->disguised);
  EXPECT_TRUE(mimic->is_in_group("enemies")) << "a revealed thought can be targeted";
  Player& p = s.player();
  EXPECT_FLOAT_EQ(p.recall_cd, 12.0f);
  EXPECT_FLOAT_EQ(p.recall_glow, 0.9f);
  EXPECT_EQ(s.sound_count("recall"), 1);
  ASSERT_EQ(p.pulses.size(), 1u);
  EXPECT_FLOAT_EQ(p.pulses[0].dur, 0.6f);
  EXPECT_FLOAT_EQ(p.pulses[0].radius, 700.0f);
  EXPECT_EQ(p.pulses[0].color, COL_MEMETIC);
  auto g = glows(s);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_FALSE(g[0]->area) << "Recall glows soft";
  EXPECT_FLOAT_EQ(g[0]->radius, 700.0f);
  EXPECT_EQ(g[0]->position, (Vec2{900, 600}));

  // Every memory reaches the purse from across the arena.
  s.run(3.0f);
  EXPECT_TRUE(s.pickups().empty());
  // The two drops of 7 and 3 make 10, so nothing was lost or counted twice on the way.
  EXPECT_EQ(s.main->run().purse(), 10);
}

TEST(Recall, WaitsForItsCooldownAndNeedsAnActiveCreature) {
  Screen s;
  Player& p = s.player();
  p.active = false;
  EXPECT_FALSE(p.use_recall());
  EXPECT_EQ(p.recall_cd, 0.0f);
  EXPECT_EQ(s.sound_count("recall"), 0);
  // The refused call started no cooldown, and ready() also puts the creature back in play, which
  // the next call depends on.
  ready(s);
  ASSERT_TRUE(p.use_recall());
  s.run(11.0f, 0.05f);
  EXPECT_FALSE(p.use_recall()) << "11 s later it still cools down";
  EXPECT_EQ(s.sound_count("recall"), 1);
  // The cooldown runs between waves too.
  p.active = false;
  // Together with the 11 s above this makes 12.05 s, one step past the cooldown of 12, so rounding
  // in the summed steps cannot decide the result.
  s.run(1.05f, 0.05f);
  p.active = true;
  EXPECT_TRUE(p.use_recall()) << "ready at 12 s";
}

// --- Forget ---------------------------------------------------------------------------

TEST(Forget, ReachesThoughtsByTheirCentreOnly) {
  Screen s(false, nullptr, 42, /*headless=*/false);
  ready(s);
  // The reach is 260: this centre is 259 away and the next one 261, so one unit either side of the
  // limit is tested.
  Enemy* inside = s.thought({900 + 259, 600});
  Enemy* edge_only = s.thought({900, 600 + 261});
  // At distance 261 a radius of 20 brings the edge to 241, well inside the reach of 260, yet the
  // thought must not forget.
  edge_only->radius = 20.0f;  // its edge is within reach, its centre is not
  Enemy* boss = s.thought({900 - 100, 600});
  boss->is_boss = true;
  ASSERT_TRUE(s.player().use_forget());
  EXPECT_FLOAT_EQ(inside->forget_time, 3.0f);
  EXPECT_EQ(edge_only->forget_time, 0.0f);
  // 30 % of the normal 3 s is 0.9 s.
  EXPECT_NEAR(boss->forget_time, 0.9f, 1e-5f) << "a boss forgets for 30 %";
  Player& p = s.player();
  EXPECT_FLOAT_EQ(p.forget_cd, 10.0f);
  EXPECT_FLOAT_EQ(p.forget_glow, 0.9f);
  EXPECT_EQ(s.sound_count("forget"), 1);
  ASSERT_EQ(p.pulses.size(), 1u);
  EXPECT_FLOAT_EQ(p.pulses[0].dur, 0.45f);
  EXPECT_FLOAT_EQ(p.pulses[0].radius, 260.0f);
  EXPECT_EQ(p.pulses[0].color, COL_ANTIMEMETIC);
  auto g = glows(s);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_TRUE(g[0]->area);
  EXPECT_FLOAT_EQ(g[0]->radius, 260.0f);
  EXPECT_EQ(g[0]->color, COL_ANTIMEMETIC);

  EXPECT_FALSE(p.use_forget());
  s.run(10.05f, 0.05f);
  EXPECT_TRUE(p.use_forget());
}

TEST(Abilities, EachKeepsItsOwnCooldownAndPulsesFadeAway) {
  Screen s;
  ready(s);
  Player& p = s.player();
  ASSERT_TRUE(p.use_forget());
  EXPECT_TRUE(p.use_recall()) << "Forget's cooldown does not hold Recall back";
  EXPECT_EQ(p.pulses.size(), 2u);
  EXPECT_TRUE(glows(s).empty()) << "no glows without a display";
  // At 0.5 s the Forget pulse of 0.45 s has ended and the Recall pulse of 0.6 s has not; the
  // radius of 700 below shows which one is left.
  s.run(0.5f, 0.01f);
  ASSERT_EQ(p.pulses.size(), 1u) << "the Forget pulse is over at 0.45 s";
  EXPECT_FLOAT_EQ(p.pulses[0].radius, 700.0f);
  s.run(0.11f, 0.01f);
  EXPECT_TRUE(p.pulses.empty());
}

TEST(Abilities, TheRecallAndForgetPressesReachTheCreatureOnlyDuringAWave) {
  SceneTree tree;
  Rng general{5};
  Settings settings{SettingsDesc{.carry_over = false}};
  Profile profile{ProfileDesc{}};
  GameContext ctx;
  ctx.settings = &settings;
  ctx.profile = &profile;
  ctx.rng = &general;
  ctx.headless = true;
  auto* m = tree.root()->add<GameScreen>(ctx);
  ASSERT_EQ(m->run().state(), RunState::WAVE);
  // Takes the key from the action's first binding in the settings, so the test does not depend on
  // which key that is. dispatch_input marks e itself, which is how the caller learns whether
  // something handled the press.
  auto press = [&](std::string_view action) {
    const auto& events = settings.actions().events(action);
    InputEvent e;
    e.type = InputType::Key;
    e.pressed = true;
    e.key = events.at(0).physical_key;
    e.logical_key = events.at(0).logical_key;
    tree.dispatch_input(e);
    return e.handled;
  };
  EXPECT_TRUE(press("recall"));
  EXPECT_FLOAT_EQ(m->player->recall_cd, 12.0f);
  EXPECT_EQ(m->player->forget_cd, 0.0f);
  EXPECT_TRUE(press("forget"));
  EXPECT_FLOAT_EQ(m->player->forget_cd, 10.0f);

  m->run().end_wave();
  // The first press left recall_cd at 12, which alone would refuse another. With it cleared, a
  // press that got through would show as 12 again.
  m->player->recall_cd = 0.0f;
  m->player->active = true;  // only the state keeps the press out now
  press("recall");
  EXPECT_EQ(m->player->recall_cd, 0.0f) << "not in the shop";
}

// --- shield orbs ---------------------------------------------------------------------

TEST(ShieldOrbs, StrengthGivesTheCountRoundedUpAtMostSix) {
  // Zero and negative strengths give no orbs, and fractions round up, so 1.75 gives 2. Above 6
  // only the count stops growing; the orbs' damage does not, as a later test shows for 6.5.
  const std::pair<float, int> cases[] = {{0.0f, 0}, {-1.0f, 0}, {0.5f, 1}, {1.0f, 1}, {1.75f, 2},
                                         {2.5f, 3}, {6.0f, 6},  {6.5f, 6}, {9.0f, 6}};
  for (auto [strength, count] : cases) {
    Player p;
    p.stats.shield_orbs = strength;
    EXPECT_EQ(p.orb_count(), count) << strength;
    EXPECT_EQ(int(p.orb_positions().size()), count) << strength;
  }
}

TEST(ShieldOrbs, TwoOrbsSitOppositeAtTheirDistanceAndHitForAFullOrbEach) {
  Screen s;
  ready(s);
  Player& p = s.player();
  p.stats.shield_orbs = 2.0f;
  p.stats.damage_mult = 1.5f;
  // A fixed angle keeps the positions in at valid as targets for the hits below.
  p._orb_angle = 0.0f;
  auto at = p.orb_positions();
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0].distance_to(p.position), 74.0f, 1e-3f);
  EXPECT_NEAR(at[1].distance_to(p.position), 74.0f, 1e-3f);
  EXPECT_NEAR((at[0] + at[1]).x / 2, p.position.x, 1e-3f) << "opposite each other";
  EXPECT_NEAR((at[0] + at[1]).y / 2, p.position.y, 1e-3f);
  p.size_scale = 1.5f;
  EXPECT_NEAR(p.orb_positions()[0].distance_to(p.position), 111.0f, 1e-3f) << "scaled with the creature";
  // The positions in at were taken at scale 1, so the scale goes back before thoughts are hit
  // there.
  p.size_scale = 1.0f;

  Enemy* a = s.thought(at[0]);
  Enemy* b = s.thought(at[1]);
  // At 2.6 radians a second this frame turns the orbs by 0.026 radians, about 1.9 units at
  // distance 74, so they still touch the thoughts.
  s.frame(0.01f);
  EXPECT_NEAR(lost(a), 9.0f, 1e-4f) << "6 x damage_mult";
  EXPECT_NEAR(lost(b), 9.0f, 1e-4f);
  // Both orbs' hits are booked under one source: 9 + 9 = 18.
  EXPECT_NEAR(s.main->run().wave_stats().dealt.get("defense_mechanism"), 18.0, 1e-4);
}

TEST(ShieldOrbs, AFractionalStrengthMakesWeakerOrbs) {
  // Each orb hits for 6 x strength / count. Strength 1.75 makes 2 orbs of 6 x 1.75 / 2 = 5.25, 0.5
  // makes one of 3, and 6.5 makes 6 orbs of 6.5 each.
  for (auto [strength, per_orb] : {std::pair{6.5f, 6.5f}, std::pair{1.75f, 5.25f}, std::pair{0.5f, 3.0f}}) {
    Screen s;
    ready(s);
    Player& p = s.player();
    p.stats.shield_orbs = strength;
    Enemy* e = s.thought(p.orb_positions()[0]);
    s.frame(0.01f);
    EXPECT_NEAR(lost(e), per_orb, 1e-3f) << strength;
  }
}

TEST(ShieldOrbs, AThoughtHitByOneOrbIsLeftAloneByAllForTheGap) {
  Screen s;
  ready(s);
  Player& p = s.player();
  p.stats.shield_orbs = 6.0f;
  // Big enough to touch two neighbouring orbs at once.
  Vec2 between = (p.orb_positions()[0] + p.orb_positions()[1]) * 0.5f;
  Enemy* e = s.thought(between);
  // Six orbs stand 60 degrees apart at distance 74, so neighbours are 74 apart and the midpoint is
  // 37 from both; a radius of 60 covers that.
  e->radius = 60.0f;
  s.frame(0.01f);
  EXPECT_NEAR(lost(e), 6.0f, 1e-4f) << "one hit although two orbs touch it";
  // With the first frame this is 0.44 s after the hit, just short of the gap; the next run ends at
  // 0.48 s, just past it.
  s.run(0.43f, 0.01f);
  EXPECT_NEAR(lost(e), 6.0f, 1e-4f) << "no orb hits it again within 0.45 s";
  s.run(0.04f, 0.01f);
  EXPECT_NEAR(lost(e), 12.0f, 1e-4f) << "then it is fair game again";
}

TEST(ShieldOrbs, EatThoughtsShotsButNotTheCreaturesOwn) {
  Screen s(false, nullptr, 42, /*headless=*/false);
  ready(s);
  Player& p = s.player();
  p.stats.shield_orbs = 1.0f;
  Vec2 orb = p.orb_positions()[0];
  // An orb of radius 12 and a shot of radius 9 touch within 21 units: this one is 20 away and the
  // next 24.
  NodeRef<EnemyShot> shard(enemy_shot(s, orb + Vec2{0, 12 + 9 - 1.0f}));
  NodeRef<EnemyShot> missed(enemy_shot(s, orb + Vec2{0, 12 + 9 + 3.0f}));
  ShotDesc own;
  own.from = orb;
  // With no velocity the shot stays on the orb, so it survives because it is spared and not
  // because it flew clear.
  own.velocity = {};
  s.main->spawn_projectile(own);
  NodeRef<Projectile> mine(s.shots().back());
  // A frame this short moves the orb only about 0.2 units, too little to close the 3 unit gap to
  // the missed shot.
  s.frame(0.001f);
  EXPECT_FALSE(shard) << "eaten";
  EXPECT_TRUE(missed);
  EXPECT_TRUE(mine) << "the creature's own shot passes";
  auto rings = s.in_layer<FxRing>(s.main->fx_layer);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_FLOAT_EQ(rings[0]->radius, 24.0f);
  EXPECT_EQ(rings[0]->color, COL_SPEED_TRAIL);
  EXPECT_LT(rings[0]->position.distance_to(orb), 0.5f) << "at the orb, which turned a little this frame";
}

TEST(ShieldOrbs, StopTurningAndHittingWhileTheCreatureIsInactive) {
  Screen s;
  ready(s);
  Player& p = s.player();
  p.stats.shield_orbs = 1.0f;
  p._orb_angle = 1.0f;
  s.frame(0.1f);
  // 1.0 + 2.6 x 0.1 = 1.26.
  EXPECT_NEAR(p._orb_angle, 1.26f, 1e-4f) << "2.6 radians a second";
  p.active = false;
  Enemy* e = s.thought(p.orb_positions()[0]);
  NodeRef<EnemyShot> shot(enemy_shot(s, p.orb_positions()[0]));
  s.frame(0.1f);
  EXPECT_NEAR(p._orb_angle, 1.26f, 1e-4f);
  EXPECT_EQ(lost(e), 0.0f);
  EXPECT_TRUE(shot);
  // One step of 0.26 from here passes a full turn and should come out near 0.25.
  p._orb_angle = TAU - 0.01f;
  p.active = true;
  s.frame(0.1f);
  EXPECT_GE(p._orb_angle, 0.0f);
  EXPECT_LT(p._orb_angle, 1.0f) << "wrapped into 0 .. 2 pi";
}
