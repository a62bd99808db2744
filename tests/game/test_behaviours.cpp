/*
 * Checks how each kind of thought moves, attacks and reacts, by stepping short stretches of game
 * time and comparing positions, phases, timers and damage with worked-out values. Most tests put
 * one or a few thoughts in an Arena, a real run with its own spawning held off, and overwrite
 * fields such as cooldown, phase_t or speed to bring on the moment they want. Heard listens to the
 * screen's sounds. The later tests use a RecordingWorld, which notes what a thought asks of its
 * host instead of playing a run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/entities/enemy_projectile.h"
#include "game/entities/floating_text.h"
#include "game/entities/fog_patch.h"
#include "game/entities/fx_ring.h"
#include "game/entities/pickup.h"
#include "game/entities/projectile.h"
#include "game/thoughts/behaviours.h"
#include "recording_world.h"
#include "run_fixture.h"

using namespace umbra;
using umbra::testing::RecordingWorld;
using umbra::testing::RunFixture;

namespace {

// A wave in progress with no spawning of its own; the creature sits in the
// middle of the arena and cannot be hurt unless a test says so.
struct Arena : RunFixture {
  explicit Arena(int wave = 12, bool headless = true) : RunFixture(7, headless) {
    // One less than the wave asked for, since start_wave moves the number on: 12 sets 11 and then
    // starts wave 12. The timer is written after the start so that the start cannot replace it.
    m->run().set_wave(wave - 1);
    m->run().start_wave();
    m->run().spawner().timer = 1e9f;
    m->player->debug_invincible = true;
    m->player->weapons.clear();  // nothing shoots unless a test fires
  }
  Enemy* spawn(std::string_view kind, Vec2 pos, bool elite = false) { return m->spawn_enemy(kind, pos, elite); }
  Player& creature() { return *m->player; }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    // Goes through the layer in child order, so the texts come out in the order they were added
    // and a test can compare the whole sequence.
    for (auto& c : m->fx_layer->children())
      if (auto* t = dynamic_cast<FloatingText*>(c.get())) out.push_back(t->text);
    return out;
  }
};

TEST(KeepDistance, HeadsInFleesOrStrafesByBand) {
  Arena a;
  Enemy* e = a.spawn("stray_thought", {100, 100});
  e->speed = 100.0f;
  struct Case {
    Vec2 to;
    int dir;
    Vec2 expected;
  };
  const Case cases[] = {
      {{400, 0}, 1, {100, 0}},    // beyond the band: straight in
      {{0, -100}, 1, {0, 100}},   // inside near: straight away
      {{300, 0}, 1, {0, -50}},    // in the band: (y, -x) of the unit direction
      {{300, 0}, -1, {0, 50}},
      {{0, 300}, 1, {50, 0}},
  };
  for (const Case& c : cases) {
    e->orbit_dir = c.dir;
    // Near is 200, far is 350 and the strafe share is 0.5 of the speed of 100. For {0, 300} with
    // side 1, the unit direction (0, 1) turns into (1, 0), and times 50 that gives the expected
    // (50, 0).
    Vec2 v = behaviours::keep_distance(*e, c.to, 200.0f, 350.0f, 0.5f);
    Vec2 want = c.expected;
    EXPECT_NEAR(v.x, want.x, 1e-3f) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(v.y, want.y, 1e-3f) << c.to.x << "," << c.to.y;
  }
}

TEST(Weave, SnakesInAtALittleLessThanItsSpeed) {
  Arena a;
  Vec2 c = a.creature().position;
  Enemy* e = a.spawn("earworm", c + Vec2{0, -550});
  e->wobble_seed = 0.0f;
  float d0 = e->position.distance_to(c);
  float widest = 0.0f;
  // TAU / 3 is about 2.09 s, or 418 steps of 0.005 s. The closing speed is averaged over this
  // whole stretch, since within a swing it rises and falls with the sideways motion.
  float swing = TAU / 3.0f;
  int frames = int(swing / 0.005f);
  for (int i = 0; i < frames; ++i) {
    a.tree.process(0.005f);
    widest = std::max(widest, std::fabs(e->position.x - c.x));
  }
  float closing = (d0 - e->position.distance_to(c)) / swing;
  EXPECT_LT(closing, e->speed * 0.98f);
  EXPECT_GT(closing, e->speed * 0.7f);
  EXPECT_GT(widest, 20.0f);  // a wavy path, not a straight line
  float nearest = 1e9f;
  // Another 4 s of flight. Coming closer than the two radii added together means the thought
  // touched the creature, so the weaving does not carry it past.
  for (int i = 0; i < 800; ++i) {
    a.tree.process(0.005f);
    nearest = std::min(nearest, e->position.distance_to(c));
  }
  EXPECT_LT(nearest, e->radius + a.creature().hit_radius);
}

// Angle swept about the creature, positive when it grows (clockwise on screen).
float swept(Arena& a, Enemy* e, float seconds) {
  // The centre is read once, so the creature must stand still during the sweep. Summing small
  // steps gets round the jump of the angle at half a turn: going from 3.1 to -3.1 adds about 0.08,
  // where the plain difference would be -6.2.
  Vec2 c = a.creature().position;
  float total = 0.0f;
  float last = (e->position - c).angle();
  for (int i = 0; i < int(seconds / 0.01f); ++i) {
    a.tree.process(0.01f);
    float now = (e->position - c).angle();
    total += angle_difference(last, now);
    last = now;
  }
  return total;
}

TEST(Orbit, CirclesInTheSenseOfItsSide) {
  for (int dir : {1, -1}) {
    Arena a;
    Enemy* e = a.spawn("anxious_spiral", a.creature().position + Vec2{210, 0});
    e->orbit_dir = dir;
    e->phase_t = 100.0f;  // keep circling
    a.run(4.0f);          // settle onto its circle
    float r0 = e->position.distance_to(a.creature().position);
    float s = swept(a, e, 2.0f);
    // Multiplying by the side makes the sweep positive for both senses, so one check covers them:
    // side -1 must sweep below -1 radian in the 2 s.
    EXPECT_GT(s * float(dir), 1.0f) << dir;
    // Chasing a spot ahead on the circle cuts inside it, at a steady distance.
    float r1 = e->position.distance_to(a.creature().position);
    EXPECT_NEAR(r1, r0, 5.0f) << dir;
    EXPECT_GT(r1, 120.0f) << dir;
    EXPECT_LT(r1, 215.0f) << dir;
  }
}

TEST(Orbit, WindsUpThenDashesInALockedDirection) {
  Arena a;
  Vec2 c = a.creature().position;
  Enemy* e = a.spawn("anxious_spiral", c + Vec2{-300, 0});
  // Less than the one step that follows, so the orbit runs out in that step and the windup starts
  // with its full 0.65 s.
  e->phase_t = 0.005f;
  a.tree.process(0.01f);
  EXPECT_EQ(e->phase, Phase::Windup);
  EXPECT_NEAR(e->phase_t, 0.65f, 1e-4f);
  // Backing off slowly during the windup.
  Vec2 before = e->position;
  a.run(0.3f);
  EXPECT_LT(e->position.x, before.x);
  // 9 units in 0.3 s is a retreat of 30 a second.
  EXPECT_NEAR(before.x - e->position.x, 9.0f, 1.0f);
  // 0.3 + 0.36 = 0.66 s, just past the 0.65 s windup, so the dash has only begun when its
  // direction is read.
  a.run(0.36f);
  ASSERT_EQ(e->phase, Phase::Dash);
  Vec2 dir = e->dash_dir;
  EXPECT_NEAR(dir.x, 1.0f, 1e-3f);
  // The creature sidesteps; the dash does not follow it.
  a.creature().position += Vec2{0, 200};
  Vec2 start = e->position;
  a.run(0.2f);
  EXPECT_EQ(e->dash_dir, dir);
  Vec2 moved = e->position - start;
  EXPECT_GT(moved.normalized().x, 0.999f);
  EXPECT_NEAR(moved.length(), e->speed * 3.2f * 0.2f, 2.0f);
  // 0.46 s after the first look at the dash it must be over. The new circling time lies between
  // 1.4 and 2.4 s, and the 0.02 allows for steps that have already run off it.
  a.run(0.26f);
  EXPECT_EQ(e->phase, Phase::Orbit);
  EXPECT_GE(e->phase_t, 1.4f - 0.02f);
  EXPECT_LE(e->phase_t, 2.4f);
}

TEST(Orbit, ItsTimersPauseWhileForgotten) {
  Arena a;
  Enemy* e = a.spawn("anxious_spiral", a.creature().position + Vec2{300, 0});
  e->phase_t = 0.5f;
  e->forget(1.0f);
  a.run(0.8f);
  EXPECT_EQ(e->phase, Phase::Orbit);
  EXPECT_FLOAT_EQ(e->phase_t, 0.5f);
}

TEST(Blink, JumpsOnceThenWaitsAndTheMirrorIsClamped) {
  Arena a;
  Player& p = a.creature();
  p.position = {100, 600};
  Enemy* e = a.spawn("deja_vu", {400, 600});
  // Enough health to outlive the hits of 1, so the test sees jumps and not a death.
  e->hp = 100.0f;
  e->cooldown = 0.0f;
  e->take_hit(1.0f, {1, 0}, "gaze_bolt");
  // The jump goes to the far side of the creature at the same distance: from x = 400 with the
  // creature at 100, that is 100 - 300 = -200, which the arena's edge turns into 0.
  EXPECT_EQ(e->position, (Vec2{0, 600}));  // -200 clamped to the edge
  a.run(1.0f);
  Vec2 at = e->position;
  e->take_hit(1.0f, {1, 0}, "gaze_bolt");  // well within 3.5 s
  EXPECT_EQ(e->position, at);
}

TEST(Blink, HarmlessRightAfterAJumpAndItsCooldownRunsWhileForgotten) {
  Arena a;
  Player& p = a.creature();
  p.debug_invincible = false;
  Enemy* e = a.spawn("deja_vu", p.position + Vec2{200, 0});
  e->speed = 0.0f;
  e->hp = 100.0f;
  e->cooldown = 0.0f;
  e->take_hit(1.0f, {1, 0}, "gaze_bolt");
  e->position = p.position;  // standing on the creature just after the jump
  // Contact must do nothing at 0.35 s after the jump and must hurt by 0.45 s, so the harmless
  // spell ends between the two. Speed 0 keeps the thought in place for both checks.
  a.run(0.35f);
  EXPECT_FLOAT_EQ(p.hp, p.max_hp());
  a.run(0.1f);
  EXPECT_LT(p.hp, p.max_hp());

  Enemy* f = a.spawn("deja_vu", p.position + Vec2{400, 0});
  // Unlike the orbit's phase_t, which stands still while forgotten, this cooldown goes on: 1.0
  // less 0.5 s leaves 0.5 although the thought is forgotten for 2 s.
  f->cooldown = 1.0f;
  f->forget(2.0f);
  a.run(0.5f);
  EXPECT_NEAR(f->cooldown, 0.5f, 1e-3f);
}

TEST(Lurk, OpacityFollowsTheDistance) {
  struct Case {
    float dist, opacity;
  };
  // The values fit (260 - dist) / 150 held between 0.07 and 1. At 185 that is 75 / 150 = 0.5; at
  // 255 it is 0.03, raised to 0.07; at 30 it is 1.53, cut to 1.
  const Case cases[] = {{200, 0.4f}, {400, 0.07f}, {255, 0.07f}, {110, 1.0f}, {30, 1.0f}, {185, 0.5f}};
  for (const Case& c : cases) {
    Arena a;
    Enemy* e = a.spawn("tip_of_the_tongue", a.creature().position + Vec2{c.dist, 0});
    e->speed = 0.0f;
    a.tree.process(0.01f);
    EXPECT_NEAR(e->modulate.a, c.opacity, 1e-3f) << c.dist;
    // Fading changes only how it is drawn: even at 0.07 it stays in the group that holds the
    // enemies.
    EXPECT_TRUE(e->is_in_group("enemies"));
  }
  // Any other thought stays fully drawn however far it is.
  Arena a;
  Enemy* e = a.spawn("stray_thought", a.creature().position + Vec2{500, 0});
  a.tree.process(0.01f);
  EXPECT_FLOAT_EQ(e->modulate.a, 1.0f);
}

TEST(Shield, TurnsSlowlyTowardTheCreature) {
  Arena a;
  Enemy* e = a.spawn("denial", a.creature().position + Vec2{400, 0});
  e->facing = {1, 0};  // its back to the creature
  a.run(0.5f);
  // Half a second at 1.3 radians per second, not the quick turn of the others.
  float turned = std::fabs(angle_difference(0.0f, e->facing.angle()));
  EXPECT_NEAR(turned, 0.65f, 0.02f);
  // It has to turn half a circle, 3.14 radians. The 3.5 s in all allow 3.5 * 1.3 = 4.55, so by now
  // it must face the creature.
  a.run(3.0f);
  Vec2 to = (a.creature().position - e->position).normalized();
  EXPECT_GT(e->facing.dot(to), 0.999f);
}

TEST(Shield, FiveFrontalBlocksThenDamageAndBeamsPass) {
  Arena a(12, /*headless=*/false);
  Enemy* e = a.spawn("denial", a.creature().position + Vec2{300, 0});
  e->facing = {-1, 0};
  float hp = e->hp;
  // The shots travel right and the thought faces left, so each one meets the front. Four are
  // blocked, the fifth is blocked too but cracks the shield, and the sixth takes its 2 from the
  // health.
  for (int i = 0; i < 6; ++i) e->take_hit(2.0f, {1, 0}, "gaze_bolt");
  const std::vector<std::string> expected = {"Blocked", "Blocked", "Blocked", "Blocked", "Cracked", "2"};
  EXPECT_EQ(a.texts(), expected);
  EXPECT_FLOAT_EQ(e->hp, hp - 2.0f);

  Enemy* f = a.spawn("denial", a.creature().position + Vec2{-300, 0});
  f->facing = {1, 0};
  float fhp = f->hp;
  // A hit with no direction goes straight through and uses up no block, which is why shield_left
  // is still 5 afterwards.
  f->take_hit(1.5f, {}, "tunnel_vision");
  EXPECT_FLOAT_EQ(f->hp, fhp - 1.5f);
  EXPECT_EQ(f->shield_left, 5);
}

TEST(Mimic, DisguisedIsNotHitByAShotThroughIt) {
  Arena a;
  Vec2 spot = a.creature().position + Vec2{0, 400};
  Enemy* e = a.spawn("false_memory", spot);
  float hp = e->hp;
  // At 900 a second the shot passes the thought, 200 away, after about 0.22 s and has gone 450 by
  // the end of the run, so it did cross the spot. At 400 from the creature the disguise holds; the
  // next test reveals one at 160.
  ShotDesc shot{.from = spot - Vec2{200, 0}, .velocity = {900, 0}, .damage = 5.0f, .max_dist = 600.0f};
  a.m->spawn_projectile(shot);
  a.run(0.5f);
  EXPECT_TRUE(e->disguised);
  EXPECT_FLOAT_EQ(e->hp, hp);
  EXPECT_EQ(e->position, spot);
}

TEST(Mimic, RevealedStandsStillThenLungesThenChases) {
  Arena a;
  Vec2 c = a.creature().position;
  Vec2 dir = Vec2{3, 4}.normalized();
  Enemy* e = a.spawn("false_memory", c + dir * 160.0f);
  Vec2 start = e->position;
  a.tree.process(0.01f);
  ASSERT_FALSE(e->disguised);
  EXPECT_EQ(e->phase, Phase::Tell);
  // 0.61 s into its warning it has not moved, and by 0.67 s it must be lunging, so the warning
  // ends between the two. Another 0.36 s sees the lunge finished.
  a.run(0.6f);
  EXPECT_EQ(e->position, start);  // it waits out its warning
  a.run(0.06f);
  EXPECT_EQ(e->phase, Phase::Lunge);
  a.run(0.36f);
  EXPECT_EQ(e->phase, Phase::None);
  Vec2 moved = e->position - start;
  EXPECT_NEAR(moved.length(), 168.0f, 6.0f);
  // dir points from the creature to the thought, so a lunge straight at the creature runs along
  // -dir.
  EXPECT_GT(moved.normalized().dot(-dir), 0.999f);
  // From now on an ordinary chaser.
  a.creature().position = {200, 200};
  Vec2 from = e->position;
  a.run(0.5f);
  Vec2 step = e->position - from;
  EXPECT_NEAR(step.length(), e->speed * 0.5f, 3.0f);
  EXPECT_GT(step.normalized().dot((Vec2{200, 200} - from).normalized()), 0.98f);
}

// --- attacks and tricks --------------------------------------------------------------

struct Heard {
  std::vector<std::pair<std::string, float>> sounds;
  explicit Heard(GameScreen& m) {
    // The lambda keeps a pointer to this object, so a Heard must stay where it was built while the
    // screen plays sounds.
    m.sfx_played.connect([this](std::string_view id, float pitch) { sounds.emplace_back(std::string(id), pitch); });
  }
  int count(std::string_view id) const {
    int n = 0;
    for (auto& [s, p] : sounds) n += s == id;
    return n;
  }
  // Gives the pitch of the first time the sound was played, or -1 if it was not heard, which no
  // expected pitch in these tests equals.
  float pitch(std::string_view id) const {
    for (auto& [s, p] : sounds)
      if (s == id) return p;
    return -1.0f;
  }
};

// Returns plain pointers into the layer, to be read before another step can free a shot.
std::vector<EnemyProjectile*> thought_shots(const GameScreen& m) {
  std::vector<EnemyProjectile*> out;
  for (auto& c : m.projectiles_layer->children())
    if (auto* s = dynamic_cast<EnemyProjectile*>(c.get())) out.push_back(s);
  return out;
}

TEST(Spitter, SpitsOnlyWithinReachAndAtOnceWhenItComesBack) {
  Arena a;
  Heard heard(*a.m);
  Vec2 c = a.creature().position;
  Enemy* e = a.spawn("nagging_doubt", c + Vec2{500, 0});
  e->speed = 0.0f;  // hold the distance the test sets
  // The cooldown runs out at 500, where the creature is beyond reach, and goes on below zero
  // without a shot. Moved to 470, the thought must spit on the very next step, not after a new
  // wait.
  e->cooldown = 0.2f;
  a.run(1.0f);
  EXPECT_TRUE(thought_shots(*a.m).empty());
  EXPECT_LT(e->cooldown, 0.0f);
  e->position = c + Vec2{470, 0};
  a.tree.process(0.01f);
  auto shots = thought_shots(*a.m);
  ASSERT_EQ(shots.size(), 1u);
  EnemyProjectile* glob = shots[0];
  // The glob starts at the thought's edge, not at its centre, and has already flown one step of
  // 170 * 0.01 = 1.7 toward the creature.
  EXPECT_NEAR(glob->position.x, c.x + 470.0f - e->radius - 170.0f * 0.01f, 0.5f);
  EXPECT_NEAR(glob->velocity.x, -170.0f, 1e-3f);
  EXPECT_FLOAT_EQ(glob->damage, e->damage);
  EXPECT_FLOAT_EQ(glob->radius, 8.0f);
  EXPECT_TRUE(glob->spiky);
  EXPECT_EQ(glob->source, "nagging_doubt (glob)");
  EXPECT_EQ(glob->sprite_id, "projectiles/doubt_glob");
  EXPECT_EQ(glob->color, (Color{1.0f, 0.28f, 0.35f}));
  EXPECT_FLOAT_EQ(heard.pitch("shoot_ichor_spit"), 1.3f);
  // A new wait is 3.2 s give or take 15 percent, so 2.72 to 3.68; the 0.02 covers a step already
  // taken off it.
  EXPECT_GE(e->cooldown, 3.2f * 0.85f - 0.02f);
  EXPECT_LE(e->cooldown, 3.2f * 1.15f);
}

TEST(Spitter, HoldsItsBandAndStrafes) {
  struct Case {
    float dist;
    float closing;  // share of its speed toward the creature
  };
  const Case cases[] = {{600, 1.0f}, {300, 0.0f}, {150, -1.0f}};
  for (const Case& c : cases) {
    Arena a;
    Vec2 at = a.creature().position + Vec2{c.dist, 0};
    Enemy* e = a.spawn("nagging_doubt", at);
    e->cooldown = 100.0f;
    a.tree.process(0.01f);
    // Speed worked out from one step of 0.01 s. The thought stands to the right of the creature,
    // so moving in is negative x and the check below turns the sign.
    Vec2 step = (e->position - at) / 0.01f;
    EXPECT_NEAR(-step.x, c.closing * e->speed, 1.0f) << c.dist;
    if (c.closing == 0.0f) {
      EXPECT_NEAR(std::fabs(step.y), 0.6f * e->speed, 1.0f) << c.dist;
    }
  }
}

TEST(Sniper, TracksThenLocksAndTheBeamHitsOnlyOnTheLine) {
  for (bool sidestep : {false, true}) {
    Arena a;
    Player& p = a.creature();
    p.debug_invincible = false;
    Vec2 c = p.position;
    Enemy* e = a.spawn("hindsight", c + Vec2{-550, 0});
    e->cooldown = 0.0f;
    // This step starts the aim. The waits below bring it to 0.51, 0.81, 1.01 and 1.12 s: still
    // tracking at the first, locked from the second, fired by the last.
    a.tree.process(0.01f);
    ASSERT_EQ(e->phase, Phase::Aim);
    EXPECT_TRUE(e->danger_line().active);
    EXPECT_FLOAT_EQ(e->danger_line().length, 1100.0f);
    // Tracking: the aim follows the creature up the screen.
    p.position = c + Vec2{0, -100};
    a.run(0.5f);
    EXPECT_EQ(e->position, (c + Vec2{-550, 0}));  // stands still while it aims
    Vec2 tracked = e->aim_dir;
    EXPECT_LT(tracked.y, -0.1f);
    a.run(0.3f);  // into the locked part
    Vec2 locked = e->aim_dir;
    // Along the line, much further out: still on it. Or off to the side.
    p.position = sidestep ? p.position + Vec2{0, 60} : e->position + locked * 1000.0f;
    a.run(0.2f);
    EXPECT_EQ(e->aim_dir, locked);
    a.run(0.11f);
    EXPECT_EQ(e->phase, Phase::None);
    EXPECT_FALSE(e->danger_line().active);
    EXPECT_GT(e->beam_t, 0.0f);
    if (sidestep) {
      EXPECT_FLOAT_EQ(p.hp, p.max_hp());
    } else {
      // Exactly one helping of damage: the beam stays visible while beam_t runs but does not hurt
      // a second time here.
      EXPECT_FLOAT_EQ(p.hp, p.max_hp() - e->damage);
      EXPECT_DOUBLE_EQ(a.m->run().wave_stats().hurt_by.get("hindsight (beam)"), e->damage);
    }
  }
}

TEST(Sniper, ForgetCancelsTheAimAndAnEliteBeamSaysSo) {
  Arena a;
  Player& p = a.creature();
  p.debug_invincible = false;
  Enemy* e = a.spawn("hindsight", p.position + Vec2{-400, 0});
  e->cooldown = 0.0f;
  a.tree.process(0.01f);
  ASSERT_EQ(e->phase, Phase::Aim);
  e->forget(0.5f);
  EXPECT_EQ(e->phase, Phase::None);
  EXPECT_FALSE(e->danger_line().active);

  Enemy* elite = a.spawn("hindsight", p.position + Vec2{0, -400}, true);
  elite->cooldown = 0.0f;
  a.run(1.2f);
  // The elite's damage is booked under a name of its own, so nothing from the first sniper could
  // add to this figure.
  EXPECT_DOUBLE_EQ(a.m->run().wave_stats().hurt_by.get("hindsight (beam) (elite)"), elite->damage);
}

TEST(Burst, FuseThenBlastHurtsThoughtsThreefoldSparesBossesAndVanishes) {
  Arena a(10, /*headless=*/false);
  Heard heard(*a.m);
  Player& p = a.creature();
  p.debug_invincible = false;
  p.iframes = 10.0f;  // invulnerable through the blast
  Vec2 c = p.position;
  Enemy* e = a.spawn("panic_attack", c + Vec2{60, 0});
  // The blast reaches 110, the radius of the ring checked below. This one is 100 from it, the far
  // one 300, the weak one 100 and the boss only 40, so distance cannot be what spares the boss.
  Enemy* near = a.spawn("nightmare", c + Vec2{60, 100});
  Enemy* far = a.spawn("nightmare", c + Vec2{60, 300});
  Enemy* weak = a.spawn("stray_thought", c + Vec2{160, 0});
  // Both are freed at the end of the frame they go in, so they are watched
  // through checked references and the blast's damage is read beforehand.
  NodeRef<Enemy> e_ref(e), weak_ref(weak);
  const float blast = e->damage;
  a.m->run().bosses().kind = "the_blackout";
  Enemy* boss = a.m->spawn_boss("the_blackout");
  boss->position = c + Vec2{100, 0};
  near->speed = far->speed = weak->speed = boss->speed = 0.0f;
  float near_hp = near->hp, far_hp = far->hp, boss_hp = boss->hp;
  a.tree.process(0.01f);
  ASSERT_EQ(e->phase, Phase::Fuse);
  EXPECT_FLOAT_EQ(heard.pitch("ui_denied"), 1.4f);
  Vec2 lit = e->position;
  // At 0.71 s the fuse still burns and the thought has not moved; by 0.77 s it has gone off. The
  // kill count is read in between, so only the blast can change it.
  a.run(0.7f);
  EXPECT_EQ(e->position, lit);
  EXPECT_FALSE(e->dead);
  int kills = a.m->run().totals().kills;
  a.run(0.06f);
  EXPECT_FALSE(e_ref);  // the panic attack is gone with its blast
  EXPECT_FLOAT_EQ(p.hp, p.max_hp());
  EXPECT_NEAR(near_hp - near->hp, 3.0f * blast, 1e-3f);
  EXPECT_GT(near->knockback.y, 0.0f);  // pushed away from the blast
  EXPECT_FLOAT_EQ(far->hp, far_hp);
  EXPECT_FLOAT_EQ(boss->hp, boss_hp);
  EXPECT_FALSE(weak_ref);                   // a kill by the blast counts ...
  EXPECT_EQ(a.m->run().totals().kills, kills + 1);     // ... the panic attack itself does not
  EXPECT_GT(a.m->run().wave_stats().dealt.get("enemy_burst"), 0.0);
  int rings = 0;
  for (auto& n : a.m->fx_layer->children())
    if (auto* r = dynamic_cast<FxRing*>(n.get()); r && r->radius == 110.0f && r->position == lit) {
      EXPECT_EQ(r->color, (Color{1.0f, 0.55f, 0.25f}));
      ++rings;
    }
  EXPECT_EQ(rings, 1);
  EXPECT_GE(a.m->shake, 5.0f);
  EXPECT_FLOAT_EQ(heard.pitch("enemy_death"), 1.0f);  // the weak thought's death came first
  EXPECT_EQ(heard.sounds.back(), (std::pair<std::string, float>{"enemy_death", 0.7f}));
}

TEST(Burst, BlastHurtsACreatureThatCanBeHurtAndForgetDousesTheFuse) {
  Arena a;
  Player& p = a.creature();
  p.debug_invincible = false;
  Enemy* e = a.spawn("panic_attack", p.position + Vec2{60, 0});
  NodeRef<Enemy> e_ref(e);  // freed once it has gone off
  const float blast = e->damage;
  a.run(0.8f);
  EXPECT_FALSE(e_ref);
  EXPECT_FLOAT_EQ(p.hp, p.max_hp() - blast);

  Enemy* f = a.spawn("panic_attack", p.position + Vec2{0, 60});
  a.tree.process(0.01f);
  ASSERT_EQ(f->phase, Phase::Fuse);
  f->forget(0.3f);
  EXPECT_EQ(f->phase, Phase::None);
  a.run(0.5f);
  EXPECT_FALSE(f->dead);
}

TEST(Leech, LatchesDrainsThroughInvulnerabilityAndIsShakenOffByRunning) {
  Arena a;
  Player& p = a.creature();
  p.debug_invincible = false;
  p.position = {400, 600};
  p.iframes = 100.0f;
  Enemy* e = a.spawn("guilt", p.position + Vec2{0, 30});
  a.tree.process(0.01f);
  ASSERT_EQ(e->phase, Phase::Latched);
  // It holds on with an overlap of 6: its distance is the two radii added together, less 6.
  float grip = e->radius + p.hit_radius - 6.0f;
  EXPECT_NEAR(e->latch_offset.length(), grip, 1e-3f);
  float hp = p.hp;
  a.run(1.0f);  // standing still: no shaking off
  EXPECT_EQ(e->phase, Phase::Latched);
  // The drain is 0.6 of its damage each second, and it arrives although iframes was set to 100, so
  // being invulnerable does not stop it.
  EXPECT_NEAR(hp - p.hp, 0.6f * e->damage * 1.0f, 0.02f);
  EXPECT_NEAR(e->position.distance_to(p.position), grip, 1e-3f);

  // Running at full speed: gone after 1.1 s of it.
  float t = 0.0f;
  while (e->phase == Phase::Latched && t < 3.0f) {
    // Written again before every step, since nothing here works the controls and the player's own
    // step may change it. The limit of 3 s lets a leech that holds on fail the test instead of
    // hanging it.
    p.velocity = {280, 0};
    a.tree.process(0.01f);
    t += 0.01f;
  }
  EXPECT_EQ(e->phase, Phase::Stunned);
  EXPECT_NEAR(t, 1.1f, 0.03f);
  // Flung at 700 along its grip, already eased for the frame it let go in.
  EXPECT_NEAR(e->knockback.length(), 700.0f * (1.0f - 10.0f * 0.01f), 1.0f);
  EXPECT_GT(e->knockback.y, 0.0f);
  a.run(1.2f);
  // Still stunned at 1.2 s and free by 1.35 s.
  EXPECT_EQ(e->phase, Phase::Stunned);
  a.run(0.15f);
  EXPECT_EQ(e->phase, Phase::None);
}

TEST(Leech, RunningInBurstsTakesLongerAndForgetLetsGo) {
  Arena a;
  Player& p = a.creature();
  p.position = {300, 600};
  Enemy* e = a.spawn("guilt", p.position + Vec2{30, 0});
  a.tree.process(0.01f);
  ASSERT_EQ(e->phase, Phase::Latched);
  float t = 0.0f;
  while (e->phase == Phase::Latched && t < 6.0f) {
    // Half a second of running, half a second of rest. The count goes 0.5, 0.25, 0.75, 0.5, 1.0,
    // 0.75 and reaches 1.1 at about 3.35 s, well inside the loop's limit of 6.
    bool running = std::fmod(t, 1.0f) < 0.5f;
    p.velocity = running ? Vec2{280, 0} : Vec2{};
    a.tree.process(0.01f);
    t += 0.01f;
  }
  // 0.5 s on, 0.5 s off loses 0.25 s each pause: free a good while later than 1.1 s.
  EXPECT_GT(t, 1.8f);
  EXPECT_EQ(e->phase, Phase::Stunned);

  Enemy* g = a.spawn("guilt", p.position + Vec2{0, -30});
  p.velocity = {};
  a.tree.process(0.01f);
  ASSERT_EQ(g->phase, Phase::Latched);
  g->forget(1.0f);
  EXPECT_EQ(g->phase, Phase::Stunned);
  // The full 700, since no step has run after forget to ease it.
  EXPECT_NEAR(g->knockback.length(), 700.0f, 1e-2f);
}

// Puts a memory on the floor without going through the run's own drops. Added straight to the
// layer, it gets its world and player here, and they must be set before the tree is stepped.
Pickup* lay_gem(GameScreen& m, Vec2 at, int value) {
  auto* g = m.pickups_layer->add<Pickup>();
  g->world = &m;
  g->player = m.player;
  g->position = at;
  g->value = value;
  return g;
}

TEST(Thief, TakesTheNearestGemThenFleesAndKeepsItsLoot) {
  Arena a;
  Heard heard(*a.m);
  Vec2 c = a.creature().position;
  Enemy* e = a.spawn("absent_mind", c + Vec2{500, 0});
  e->cooldown = 0.0f;
  // Checked references, because a stolen gem is freed and the loop below waits for exactly that.
  // This gem is 200 away and the other 420, so the choice of target shows that the nearest wins.
  NodeRef<Pickup> near(lay_gem(*a.m, c + Vec2{500, 200}, 3));
  NodeRef<Pickup> other(lay_gem(*a.m, c + Vec2{500, 420}, 5));
  a.tree.process(0.01f);
  EXPECT_EQ(e->target_gem.get(), near.get());
  float t = 0.0f;
  while (near && t < 5.0f) {
    a.tree.process(0.01f);
    t += 0.01f;
  }
  ASSERT_FALSE(near);  // taken off the floor
  EXPECT_EQ(e->stolen, 3);
  EXPECT_EQ(e->stolen_gems, 1);
  EXPECT_FLOAT_EQ(heard.pitch("pickup"), 0.7f);
  // Its search pause still runs, so it flees at once despite the other gem.
  a.tree.process(0.01f);
  EXPECT_EQ(e->phase, Phase::Flee);
  Vec2 from = e->position;
  a.run(1.0f);
  EXPECT_GT(e->position.distance_to(a.creature().position), from.distance_to(a.creature().position));
  // About 4 s of flight in all, after which it is done fleeing. The count of gems starts again
  // from 0 for the next outing, while the value of 3 stays with the thief.
  a.run(3.05f);
  EXPECT_EQ(e->phase, Phase::None);
  EXPECT_EQ(e->stolen_gems, 0);
  EXPECT_EQ(e->stolen, 3);
  EXPECT_EQ(a.m->run().purse(), 0);  // nothing stolen was paid in
}

TEST(Thief, RecalledGemsAreSafeAndWithoutGemsItDrifts) {
  Arena a;
  Vec2 c = a.creature().position;
  Enemy* e = a.spawn("absent_mind", c + Vec2{400, 0});
  e->cooldown = 0.0f;
  Pickup* g = lay_gem(*a.m, c + Vec2{420, 0}, 2);
  g->recalled = true;
  lay_gem(*a.m, c + Vec2{400 + 710, 0}, 2);  // out of its sight
  Vec2 start = e->position;
  a.run(0.5f);
  EXPECT_FALSE(e->target_gem);
  EXPECT_EQ(e->stolen, 0);
  Vec2 moved = e->position - start;
  // With nothing to steal it moves at half speed: 0.5 of its speed for 0.5 s. The gem only 20 away
  // is passed over because it is being recalled.
  EXPECT_NEAR(moved.length(), 0.5f * e->speed * 0.5f, 1.5f);
  EXPECT_LT(moved.x, 0.0f);  // toward the creature
}

TEST(Thief, WithLongFramesItCarriesUpToFourBeforeFleeing) {
  Arena a;
  Vec2 c = a.creature().position;
  Enemy* e = a.spawn("absent_mind", c + Vec2{400, 0});
  e->cooldown = 0.0f;
  e->speed = 0.0f;
  for (int i = 0; i < 5; ++i) lay_gem(*a.m, e->position + Vec2{float(i), 0}, 1);
  // Each step of 0.31 s is long enough for the search pause to end, so the thief takes one gem a
  // step and does not flee after the first. Four steps take four of the five gems, worth 1 each,
  // and the fourth sends it off.
  for (int i = 0; i < 4; ++i) a.tree.process(0.31f);
  EXPECT_EQ(e->stolen, 4);
  EXPECT_EQ(e->phase, Phase::Flee);
}

// The tests below drive one thought against a recording world host: no run.

TEST(Fog, AsksForAPatchWhereItIsAtItsPace) {
  RecordingWorld w;
  Enemy* e = w.thought("brain_fog", w.player->position + Vec2{600, 0});
  e->speed = 0.0f;
  e->cooldown = 0.05f;
  w.run(0.1f);
  ASSERT_EQ(w.fog.size(), 1u);
  EXPECT_EQ(w.fog[0], e->position);
  // The wait is 2.4 s give or take 15 percent, 2.04 to 2.76, and up to 0.06 of it has run. With
  // the first patch at 0.05 s, the second comes between 2.09 and 2.81 s: not yet at 2.0 s, but
  // there at 3.0 s.
  EXPECT_GE(e->cooldown, 2.4f * 0.85f - 0.06f);
  EXPECT_LE(e->cooldown, 2.4f * 1.15f);
  w.run(1.9f);
  EXPECT_EQ(w.fog.size(), 1u);
  w.run(1.0f);
  EXPECT_EQ(w.fog.size(), 2u);
}

TEST(Summoner, CallsTwoStraysAndFlashesOnlyWhenBothCame) {
  struct Case {
    int room;
    int summoned;
    bool flashed;
  };
  const Case cases[] = {{140, 2, true}, {1, 1, false}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    RecordingWorld w;
    // Room for how many more thoughts the host will take. With room for 1 a single stray comes,
    // but without the flash and the sound that go with a full pair.
    w.room = c.room;
    Enemy* e = w.thought("rumination", w.player->position + Vec2{500, 0});
    e->cooldown = 0.0f;
    w.tree.process(0.01f);
    EXPECT_EQ(int(w.spawned.size()), c.summoned);
    EXPECT_EQ(e->flash > 0.5f, c.flashed);
    EXPECT_EQ(w.sound_count("forget"), c.flashed ? 1 : 0);
    if (c.flashed) {
      EXPECT_NEAR(w.sounds.back().second, 1.4983f, 1e-3f);
    }
    // Starts at 1 because child 0 is the summoner itself. The strays appear 30 beyond its edge,
    // and the slack of 3 allows for what they or it may have moved in that step.
    for (size_t i = 1; i < w.thoughts->child_count(); ++i) {
      auto* s = static_cast<Enemy*>(w.thoughts->child(i));
      EXPECT_EQ(s->kind, "stray_thought");
      EXPECT_NEAR(s->position.distance_to(e->position), e->radius + 30.0f, 3.0f);
    }
  }
}

// What a thought's damage and death hand to the world: the credited damage
// (never overkill), the kill with its value, a thief's loot and a splitter's
// fragments.
TEST(ThoughtReports, DamageKillLootAndFragmentsGoToTheHost) {
  RecordingWorld w;
  Enemy* e = w.thought("absent_mind", {300, 300});
  e->hp = e->max_hp = 5.0f;
  e->stolen = 7;
  e->take_hit(2.0f, {1, 0}, "gaze_bolt");
  // 3 of the 5 health are left after the first hit, so this hit of 10 is credited with 3, though
  // the floating text still shows 10.
  e->take_hit(10.0f, {1, 0}, "gaze_bolt");
  ASSERT_EQ(w.damage.size(), 2u);
  EXPECT_FLOAT_EQ(w.damage[0].second, 2.0f);
  EXPECT_FLOAT_EQ(w.damage[1].second, 3.0f) << "only what was left counts";
  EXPECT_EQ(w.damage[1].first, "gaze_bolt");
  ASSERT_EQ(w.kills.size(), 1u);
  EXPECT_EQ(w.kills[0].kind, "absent_mind");
  // Nothing steps the tree in this test, so the dead thought has not been freed and its value can
  // still be read.
  EXPECT_EQ(w.kills[0].value, e->value);
  ASSERT_EQ(w.drops.size(), 1u);
  EXPECT_EQ(w.drops[0].total, 7);
  EXPECT_EQ(w.drops[0].kind, "absent_mind");
  EXPECT_EQ(w.sound_count("enemy_death"), 1);
  EXPECT_EQ(w.texts, (std::vector<std::string>{"2", "10"}));

  // Replaces the host's answer with a counter, so the test sees that a splitter asks for its
  // fragments once when it dies, without making them.
  struct Fragments : RecordingWorld {
    int asked = 0;
    void spawn_fragments(Enemy&) override { ++asked; }
  } f;
  Enemy* split = f.thought("fragmented_thought", {300, 300});
  split->take_hit(1e6f, {1, 0}, "gaze_bolt");
  EXPECT_EQ(f.asked, 1);
}

TEST(Summoner, ClosesToItsRangeThenCirclesWithoutBackingAway) {
  Arena a;
  Vec2 c = a.creature().position;
  Enemy* e = a.spawn("rumination", c + Vec2{100, 0});
  e->cooldown = 100.0f;
  Vec2 at = e->position;
  a.tree.process(0.01f);
  Vec2 v = (e->position - at) / 0.01f;
  // At 100 it is closer than its range, yet it has no speed outward, only 0.3 of its speed
  // sideways. Put back to 400, it comes straight in at full speed.
  EXPECT_NEAR(v.x, 0.0f, 0.5f);
  EXPECT_NEAR(std::fabs(v.y), 0.3f * e->speed, 0.5f);
  e->position = c + Vec2{400, 0};
  at = e->position;
  a.tree.process(0.01f);
  EXPECT_NEAR((at.x - e->position.x) / 0.01f, e->speed, 0.5f);
}

}  // namespace
