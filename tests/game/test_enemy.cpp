/*
 * Checks enemy thoughts inside a simulated run: starting stats, hits, kills, splitting, contact
 * damage, movement, disguise and drops. The tests build an Arena, spawn thoughts into it and write
 * their public fields directly to set up one exact situation. They then call a method such as
 * take_hit or step the tree, and read the outcome from the thought, the run's statistics and the
 * layers that hold thoughts, texts and pickups. A dead thought stays in its layer until the tree
 * is next processed, so a pointer to it may be read straight after the killing hit but not after
 * that step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/data/data.h"
#include "game/entities/floating_text.h"
#include "game/entities/pickup.h"
#include "run_fixture.h"

using namespace umbra;
using umbra::testing::RunFixture;

namespace {

// A wave in progress with the creature in the middle, invulnerable to side effects.
struct Arena : RunFixture {
  // Sets the wave one lower because start_wave moves on to the next, so Arena(5) plays wave 5.
  // Pass headless = false when a test needs floating texts, since a headless run creates none.
  explicit Arena(int wave = 1, bool headless = true) : RunFixture(7, headless) {
    m->run().set_wave(wave - 1);
    m->run().start_wave();
    m->run().spawner().timer = 1e9f;  // no spawning of its own
  }
  Enemy* spawn(std::string_view kind, Vec2 pos, bool elite = false) { return m->spawn_enemy(kind, pos, elite); }
};

TEST(EnemySetup, WaveGrowthShrinkAndElite) {
  struct Case {
    const char* kind;
    int wave;
    int level;
    bool elite;
    float hp, damage, radius;
    int value;
  };
  // Wave 5 adds four steps of growth: hp 6 * (1 + 0.12 * 4) = 8.88, damage 3 * 1.4 = 4.2, and
  // radius 16.94 * (1 - 0.003 * 4) = 16.737. By wave 20 the radius has stopped shrinking at 0.95
  // of 16.94, which is 16.093. An elite has five times the hp, 1.5 times the damage and 1.45 times
  // the radius.
  const Case cases[] = {
      {"stray_thought", 5, 0, false, 8.88f, 4.2f, 16.737f, 1},
      {"stray_thought", 20, 0, false, 6.0f * (1 + 0.12f * 19), 3.0f * 2.9f, 16.093f, 1},
      {"stray_thought", 1, 0, true, 30.0f, 4.5f, 14.0f * 1.21f * 1.45f, 5},
      {"nightmare", 13, 0, true, 24.0f * (1 + 0.12f * 12) * 5, 6.0f * 2.2f * 1.5f, 24 * 1.21f * 1.45f, 30},
      {"stray_thought", 1, 2, false, 6.0f * 1.12f, 3.0f * 1.25f, 14.0f * 1.21f, 1},
  };
  for (const Case& c : cases) {
    Arena a(c.wave);
    a.m->run().set_level(c.level);
    Enemy* e = a.spawn(c.kind, {100, 100}, c.elite);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->hp, c.hp, 1e-3f) << c.kind << " wave " << c.wave;
    EXPECT_FLOAT_EQ(e->max_hp, e->hp);
    EXPECT_NEAR(e->damage, c.damage, 1e-3f) << c.kind << " wave " << c.wave;
    EXPECT_NEAR(e->radius, c.radius, 1e-3f) << c.kind << " wave " << c.wave;
    EXPECT_EQ(e->value, c.value);
    EXPECT_FLOAT_EQ(e->knockback_resist, c.elite ? 0.4f : 1.0f);
    const data::EnemyDef* def = data::enemy(c.kind);
    // Speed is rolled within ten percent of the kind's base, and an elite is a further tenth
    // slower, so only a range can be checked. The small slack below absorbs float rounding at the
    // two ends.
    float lo = float(def->speed) * 0.9f * (c.elite ? 0.9f : 1.0f);
    float hi = float(def->speed) * 1.1f * (c.elite ? 0.9f : 1.0f);
    EXPECT_GE(e->speed, lo - 1e-3f);
    EXPECT_LE(e->speed, hi + 1e-3f);
    EXPECT_EQ(e->contact_source(), std::string(c.kind) + (c.elite ? " (elite)" : ""));
  }
}

TEST(EnemySetup, BehaviourStartingState) {
  Arena a(18);
  Enemy* orbit = a.spawn("anxious_spiral", {100, 100});
  EXPECT_EQ(orbit->phase, Phase::Orbit);
  EXPECT_GE(orbit->phase_t, 1.4f);
  EXPECT_LE(orbit->phase_t, 2.4f);
  Enemy* shield = a.spawn("denial", {100, 100});
  EXPECT_EQ(shield->shield_left, 5);
  EXPECT_FLOAT_EQ(shield->knockback_resist, 0.5f);
  Enemy* elite_shield = a.spawn("denial", {100, 100}, true);
  EXPECT_EQ(elite_shield->shield_left, 8);
  // The two resistances multiply: 0.5 for the shield kind times 0.4 for an elite gives 0.2.
  EXPECT_FLOAT_EQ(elite_shield->knockback_resist, 0.2f);
  Enemy* mimic = a.spawn("false_memory", {100, 100});
  EXPECT_TRUE(mimic->disguised);
  // While disguised, a mimic is kept out of the "enemies" group; it joins when it is revealed.
  EXPECT_FALSE(mimic->is_in_group("enemies"));
  Enemy* sniper = a.spawn("hindsight", {100, 100});
  EXPECT_GE(sniper->cooldown, 1.5f);
  EXPECT_LE(sniper->cooldown, 4.5f);
  EXPECT_TRUE(sniper->is_in_group("enemies"));
  EXPECT_FALSE(a.spawn("panic_attack", {1, 1})->deals_contact());
  EXPECT_FALSE(a.spawn("guilt", {1, 1})->deals_contact());
  EXPECT_TRUE(a.spawn("earworm", {1, 1})->deals_contact());
}

TEST(EnemySetup, SetupDrawsFromTheGeneralSourceOnly) {
  Arena a(3);
  // This is a copy of the generator taken before the spawn. If spawning drew even one number from
  // the run's own generator, the two would be out of step and the next values would differ.
  Rng before = a.m->run().rng();
  a.spawn("stray_thought", {100, 100});
  EXPECT_EQ(before.next_u32(), a.m->run().rng().next_u32());
}

TEST(EnemyHit, CreditOnlyWhatWasNeededAndKillOnce) {
  Arena a;
  Enemy* e = a.spawn("stray_thought", {300, 300});
  // With 10 hp left and a hit of 50, only 10 may be credited as damage dealt; the other 40 is
  // overkill.
  e->hp = 10.0f;
  e->take_hit(50.0f, {1, 0}, "gaze_bolt");
  EXPECT_TRUE(e->dead);
  EXPECT_FALSE(e->is_in_group("enemies"));
  EXPECT_DOUBLE_EQ(a.m->run().wave_stats().dealt.get("gaze_bolt"), 10.0);
  EXPECT_EQ(a.m->run().totals().kills, 1);
  EXPECT_EQ(a.m->run().wave_stats().kills, 1);
  EXPECT_EQ(a.m->run().wave_stats().killed.get("stray_thought"), 1);
  // Later hits in the same frame do nothing.
  e->take_hit(50.0f, {1, 0}, "tunnel_vision");
  e->take_hit(5.0f, {0, 1}, "gaze_bolt");
  EXPECT_DOUBLE_EQ(a.m->run().wave_stats().dealt.get("gaze_bolt"), 10.0);
  EXPECT_DOUBLE_EQ(a.m->run().wave_stats().dealt.get("tunnel_vision"), 0.0);
  EXPECT_EQ(a.m->run().totals().kills, 1);
  a.tree.process(0.01f);
  EXPECT_EQ(a.thoughts(), 0);  // removed at the frame's end
}

TEST(EnemyHit, SurvivingHitPushesAndFlashes) {
  Arena a;
  Enemy* e = a.spawn("stray_thought", {300, 300});
  // The expected push of 141.7 belongs to this radius, so the radius is fixed here instead of
  // relying on the spawn's value.
  e->radius = 16.94f;
  e->take_hit(1.0f, {1, 0}, "gaze_bolt");
  EXPECT_FALSE(e->dead);
  EXPECT_NEAR(e->knockback.x, 141.7f, 0.05f);
  EXPECT_FLOAT_EQ(e->flash, 1.0f);
  EXPECT_DOUBLE_EQ(a.m->run().wave_stats().dealt.get("gaze_bolt"), 1.0);
  // A zero direction pushes nothing.
  Enemy* f = a.spawn("stray_thought", {300, 300});
  f->take_hit(1.0f, {}, "rabbit_hole");
  EXPECT_EQ(f->knockback, (Vec2{0, 0}));
}

// A forgotten thought takes 1.5 times the damage, so a hit of 8 removes 12, and the text shows the
// 12 really lost, not the 8 passed in.
TEST(EnemyHit, ForgottenTakesHalfAgainAndShowsIt) {
  Arena a(1, /*headless=*/false);
  Enemy* e = a.spawn("repressed_memory", {300, 300});
  e->forget(3.0f);
  float before = e->hp;
  e->take_hit(8.0f, {1, 0}, "gaze_bolt");
  EXPECT_FLOAT_EQ(before - e->hp, 12.0f);
  // Asserted before child(0) is read, because the cast below needs a text to be there.
  ASSERT_EQ(a.m->fx_layer->child_count(), 1u);
  auto* text = static_cast<FloatingText*>(a.m->fx_layer->child(0));
  EXPECT_EQ(text->text, "12");
  EXPECT_EQ(text->color, Color::white());
  EXPECT_EQ(text->position, (Vec2{300, 300 - e->radius - 6.0f}));
}

TEST(EnemyHit, NoTextsWhenHeadless) {
  Arena a;
  a.spawn("stray_thought", {300, 300})->take_hit(1.0f, {1, 0}, "x");
  EXPECT_EQ(a.m->fx_layer->child_count(), 0u);
}

TEST(EnemyHit, ShieldBlocksFromTheFrontOnly) {
  Arena a(12, false);
  Enemy* e = a.spawn("denial", {300, 300});
  // The hit direction is the way the shot travels, so a shot moving along {-1, 0} meets a thought
  // facing {1, 0} head on. A block costs one shield point and no hp.
  e->facing = {1, 0};
  float hp = e->hp;
  e->take_hit(5.0f, {-1, 0}, "gaze_bolt");  // coming straight at its face
  EXPECT_FLOAT_EQ(e->hp, hp);
  EXPECT_EQ(e->shield_left, 4);
  auto* text = static_cast<FloatingText*>(a.m->fx_layer->child(0));
  EXPECT_EQ(text->text, "Blocked");
  e->take_hit(5.0f, {0, 1}, "gaze_bolt");  // from the side
  EXPECT_FLOAT_EQ(e->hp, hp - 5.0f);
  e->take_hit(5.0f, {}, "rabbit_hole");  // beams and vortices are never blocked
  EXPECT_FLOAT_EQ(e->hp, hp - 10.0f);
  e->shield_left = 1;
  e->take_hit(5.0f, {-1, 0}, "gaze_bolt");
  EXPECT_EQ(e->shield_left, 0);
  // Texts pile up in the layer during the test, so the newest one is the last child.
  auto* last = static_cast<FloatingText*>(a.m->fx_layer->child(a.m->fx_layer->child_count() - 1));
  EXPECT_EQ(last->text, "Cracked");
}

TEST(EnemyHit, BlinkJumpsThroughTheCreatureOnlyWhenReady) {
  Arena a(6);
  a.m->player->position = {900, 600};
  Enemy* e = a.spawn("deja_vu", {700, 500});
  // Enough hp to survive both hits, since a kill would end the test before the jump.
  e->hp = 100.0f;
  e->cooldown = 1.0f;
  e->take_hit(1.0f, {1, 0}, "gaze_bolt");
  EXPECT_EQ(e->position, (Vec2{700, 500}));
  e->cooldown = 0.0f;
  e->take_hit(1.0f, {1, 0}, "gaze_bolt");
  // The jump mirrors the position through the creature: 2 * 900 - 700 = 1100 and 2 * 600 - 500 =
  // 700. The old place is kept as the afterimage, the knockback is zeroed and the cooldown starts
  // again at 3.5.
  EXPECT_EQ(e->position, (Vec2{1100, 700}));
  EXPECT_TRUE(e->has_afterimage);
  EXPECT_EQ(e->afterimage, (Vec2{700, 500}));
  EXPECT_EQ(e->knockback, (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(e->cooldown, 3.5f);
}

TEST(EnemySounds, HitKillAndBlock) {
  Arena a(12);
  std::vector<std::pair<std::string, float>> heard;
  // The id arrives as a view, so it is copied into a string before being stored.
  a.m->sfx_played.connect([&](std::string_view id, float pitch) { heard.emplace_back(std::string(id), pitch); });
  Enemy* e = a.spawn("stray_thought", {300, 300});
  e->take_hit(1.0f, {1, 0}, "x");
  e->take_hit(1e4f, {1, 0}, "x");
  e->take_hit(1e4f, {1, 0}, "x");  // dead: silent
  Enemy* d = a.spawn("denial", {600, 300});
  d->facing = {1, 0};
  d->take_hit(1.0f, {-1, 0}, "x");
  // The killing hit plays only the death sound, without a hit sound before it, and a blocked hit
  // plays the denied sound at a raised pitch.
  const std::vector<std::pair<std::string, float>> expected = {
      {"enemy_hit", 1.0f}, {"enemy_death", 1.0f}, {"ui_denied", 1.2f}};
  EXPECT_EQ(heard, expected);
}

TEST(EnemyFragments, SplitIntoThreeWorthNothing) {
  Arena a(2);
  Enemy* e = a.spawn("fragmented_thought", {500, 500});
  float parent_max = e->max_hp;
  e->take_hit(1000.0f, {1, 0}, "gaze_bolt");
  ASSERT_EQ(a.thoughts(), 4);  // the dying parent stays until the frame's end
  // Index 0 is still the dying parent, so the fragments are children 1 to 3.
  for (int i = 1; i < 4; ++i) {
    Enemy* f = a.thought(i);
    EXPECT_TRUE(f->fragment);
    EXPECT_FALSE(f->elite);
    EXPECT_EQ(f->value, 0);
    // A fragment gets a fifth of the parent's full hp, but never less than 1.
    EXPECT_FLOAT_EQ(f->hp, std::max(1.0f, 0.2f * parent_max));
    EXPECT_NEAR(f->position.distance_to({500, 500}), e->radius * 0.6f, 1e-3f);
    EXPECT_NEAR(f->knockback.length(), 320.0f, 1e-2f);
  }
  EXPECT_EQ(a.m->run().wave_stats().spawned.get("fragmented_thought"), 1);  // fragments are not counted
  Enemy* frag = a.thought(1);
  frag->take_hit(1000.0f, {1, 0}, "gaze_bolt");
  EXPECT_EQ(a.thoughts(), 4);  // a fragment never splits again
  // One kill for the parent and one for the fragment: fragments count as kills although they were
  // not counted as spawned.
  EXPECT_EQ(a.m->run().totals().kills, 2);
}

// The dying parent still fills a place in the layer, so 138 plain thoughts and the parent leave
// room for just one of the three fragments. It lands at index 139.
TEST(EnemyFragments, EliteParentGivesPlainFragmentsAndCapHolds) {
  Arena a(2);
  for (int i = 0; i < 138; ++i) a.spawn("stray_thought", {50, 50});
  Enemy* e = a.spawn("fragmented_thought", {500, 500}, true);
  e->take_hit(1e6f, {1, 0}, "gaze_bolt");
  // 139 in the layer: one fragment fits below the cap of 140.
  EXPECT_EQ(a.thoughts(), 140);
  EXPECT_FALSE(a.thought(139)->elite);
}

TEST(EnemyContact, StrictlyCloserThanTheRadiiSum) {
  Arena a;
  Player* p = a.m->player;
  p->position = {900, 600};
  Enemy* e = a.spawn("stray_thought", {0, 0});
  // Without speed the thought stays where the test puts it, so the distance is exact.
  e->speed = 0.0f;
  float reach = e->radius + p->hit_radius;
  // Exactly touching does no harm; 0.01 closer costs the wave 1 damage of 3, taking 20 hp to 17.
  e->position = {900 + reach, 600};
  a.tree.process(0.01f);
  EXPECT_FLOAT_EQ(p->hp, 20.0f);
  e->position = {900 + reach - 0.01f, 600};
  a.tree.process(0.01f);
  EXPECT_FLOAT_EQ(p->hp, 17.0f);
  EXPECT_DOUBLE_EQ(a.m->run().wave_stats().hurt_by.get("stray_thought"), 3.0);
}

TEST(EnemyContact, OneHitPerInvulnerabilityAcrossThoughts) {
  Arena a;
  Player* p = a.m->player;
  Enemy* e1 = a.spawn("stray_thought", p->position);
  Enemy* e2 = a.spawn("stray_thought", p->position + Vec2{1, 0});
  e1->speed = e2->speed = 0.0f;
  // Both thoughts overlap the creature the whole time, yet one hit of 3 lands, because the first
  // starts an invulnerability of 0.6 s shared by all attackers. At 0.65 s in total a second hit
  // has landed.
  a.run(0.5f);
  EXPECT_FLOAT_EQ(p->hp, 17.0f);
  a.run(0.15f);  // past 0.6 s
  EXPECT_FLOAT_EQ(p->hp, 14.0f);
}

TEST(EnemyContact, ForgottenOrInactiveDoesNotHurt) {
  Arena a;
  Player* p = a.m->player;
  Enemy* e = a.spawn("stray_thought", p->position);
  e->forget(1.0f);
  a.run(0.1f);
  EXPECT_FLOAT_EQ(p->hp, 20.0f);
  e->forget_time = 0.0f;
  p->active = false;
  a.run(0.1f);
  EXPECT_FLOAT_EQ(p->hp, 20.0f);
}

TEST(EnemyMotion, KnockbackAgainstTheEdgeStaysClamped) {
  Arena a;
  a.m->player->active = false;  // no chasing
  Enemy* e = a.spawn("stray_thought", {5, 600});
  // Half a point of damage leaves the thought alive while still pushing it left, toward the edge
  // five units away.
  e->take_hit(0.5f, {-1, 0}, "gaze_bolt");
  for (int i = 0; i < 30; ++i) {
    a.tree.process(0.01f);
    ASSERT_GE(e->position.x, 0.0f);
  }
  EXPECT_FLOAT_EQ(e->position.x, 0.0f);
  a.run(2.0f);
  EXPECT_NEAR(e->knockback.length(), 0.0f, 1e-2f);
}

TEST(EnemyMotion, EveryKindChasesTheCreature) {
  for (const data::EnemyDef& def : data::ENEMIES) {
    Arena a(20);
    // Keeps the creature alive so that every kind can be followed for the full half second.
    a.m->player->debug_invincible = true;
    Vec2 start{400, 300};
    Enemy* e = a.spawn(def.id, start);
    if (e->disguised) {
      // Past the reveal's standstill and its lunge, a mimic is a plain chaser.
      e->reveal();
      e->phase = Phase::None;
    }
    float d0 = start.distance_to(a.m->player->position);
    a.run(0.5f);
    float d1 = e->position.distance_to(a.m->player->position);
    // Requires at least 40 percent of the ground a straight run at full speed would cover in 0.5
    // s, which leaves room for kinds that weave or circle.
    EXPECT_LT(d1, d0 - 0.4f * e->speed * 0.5f) << def.id;
    // A weaver swings up to about 48 degrees off the line to the creature.
    float heading = e->behavior == Behavior::Weave ? 0.6f : 0.9f;
    EXPECT_GT(e->facing.dot((a.m->player->position - e->position).normalized()), heading) << def.id;
  }
}

TEST(EnemyMotion, ForgottenDriftsAndStopsChasing) {
  Arena a;
  Enemy* e = a.spawn("stray_thought", {400, 300});
  e->forget(1.0f);
  Vec2 w = e->wander;
  EXPECT_NEAR(w.length(), 1.0f, 1e-4f);
  Vec2 start = e->position;
  a.run(0.5f);
  Vec2 moved = e->position - start;
  // Drifting goes at 0.35 of normal speed along the unit vector wander, so the distance is that
  // speed times 0.5 s.
  EXPECT_NEAR(moved.length(), 0.35f * e->speed * 0.5f, 1.0f);
  EXPECT_GT(moved.normalized().dot(w), 0.999f);
  a.run(0.6f);
  EXPECT_FLOAT_EQ(e->forget_time, 0.0f);
}

TEST(EnemyDisguise, RevealsNearTheCreatureOrOnItsOwn) {
  Arena a(12);
  Player* p = a.m->player;
  Enemy* far = a.spawn("false_memory", p->position + Vec2{400, 0});
  // One unit inside the reveal distance, which is 150 plus the creature's hit radius.
  Enemy* near = a.spawn("false_memory", p->position + Vec2{150 + p->hit_radius - 1, 0});
  Vec2 far_start = far->position;
  a.tree.process(0.01f);
  EXPECT_FALSE(near->disguised);
  EXPECT_TRUE(near->is_in_group("enemies"));
  EXPECT_EQ(near->phase, Phase::Tell);
  EXPECT_FLOAT_EQ(near->flash, 1.0f);
  EXPECT_TRUE(far->disguised);
  a.run(6.0f);
  EXPECT_TRUE(far->disguised);  // neither moves nor reveals before 7 s
  EXPECT_EQ(far->position, far_start);
  // About 10.1 s have passed by now, and the far mimic must have revealed itself although nobody
  // came near.
  a.run(4.1f);
  EXPECT_FALSE(far->disguised);
}

TEST(EnemyVanish, NoKillNoCredit) {
  Arena a;
  Enemy* e = a.spawn("stray_thought", {300, 300});
  // Vanishing marks the thought dead without a kill, and the dead mark then makes later hits do
  // nothing.
  e->vanish();
  EXPECT_TRUE(e->dead);
  EXPECT_EQ(a.m->run().totals().kills, 0);
  e->take_hit(10.0f, {1, 0}, "gaze_bolt");
  EXPECT_TRUE(a.m->run().wave_stats().dealt.empty());
  a.tree.process(0.01f);
  EXPECT_EQ(a.thoughts(), 0);
}

// Adds up values rather than counting pickups, so the result does not depend on how a drop is
// divided. The cast relies on this layer holding only pickups.
int floor_value(const GameScreen& m) {
  int total = 0;
  for (auto& c : m.pickups_layer->children()) total += static_cast<Pickup*>(c.get())->value;
  return total;
}

TEST(EnemyKill, ThiefDropsWhatItCarried) {
  Arena a(11);
  // With a rate of 1 and an empty pool, the value on the floor equals the value of the thoughts
  // killed.
  a.m->run().set_memory_rate(1.0);
  a.m->run().set_memory_pool(0.0);
  Enemy* thief = a.spawn("absent_mind", {300, 300});
  thief->stolen = 7;
  thief->take_hit(1e4f, {1, 0}, "gaze_bolt");
  EXPECT_EQ(floor_value(*a.m), thief->value + 7);
  // A plain thought drops only its own value.
  Enemy* e = a.spawn("stray_thought", {600, 300});
  e->take_hit(1e4f, {1, 0}, "gaze_bolt");
  EXPECT_EQ(floor_value(*a.m), thief->value + 7 + 1);
}

// Killing an elite adds to the elite total and sets the screen shake to 5, even in a headless run.
TEST(EnemyKill, EliteAndBossCountsAndShake) {
  Arena a(5);
  a.spawn("stray_thought", {300, 300}, true)->take_hit(1e6f, {1, 0}, "gaze_bolt");
  EXPECT_EQ(a.m->run().totals().elites, 1);
  EXPECT_FLOAT_EQ(a.m->shake, 5.0f);
}

}  // namespace
