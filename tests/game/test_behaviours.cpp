#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/entities/floating_text.h"
#include "game/entities/projectile.h"
#include "game/thoughts/behaviours.h"
#include "run_fixture.h"

using namespace umbra;
using umbra::testing::RunFixture;

namespace {

// A wave in progress with no spawning of its own; the creature sits in the
// middle of the arena and cannot be hurt unless a test says so.
struct Arena : RunFixture {
  explicit Arena(int wave = 12, bool headless = true) : RunFixture(7, headless) {
    m->wave = wave - 1;
    m->_start_wave();
    m->spawn_timer = 1e9f;
    m->player->debug_invincible = true;
    m->player->weapons.clear();  // nothing shoots unless a test fires
  }
  Enemy* spawn(std::string_view kind, Vec2 pos, bool elite = false) { return m->_spawn_enemy(kind, pos, elite); }
  Player& creature() { return *m->player; }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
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
  for (int i = 0; i < 800; ++i) {
    a.tree.process(0.005f);
    nearest = std::min(nearest, e->position.distance_to(c));
  }
  EXPECT_LT(nearest, e->radius + a.creature().hit_radius);
}

// Angle swept about the creature, positive when it grows (clockwise on screen).
float swept(Arena& a, Enemy* e, float seconds) {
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
  e->phase_t = 0.005f;
  a.tree.process(0.01f);
  EXPECT_EQ(e->phase, "windup");
  EXPECT_NEAR(e->phase_t, 0.65f, 1e-4f);
  // Backing off slowly during the windup.
  Vec2 before = e->position;
  a.run(0.3f);
  EXPECT_LT(e->position.x, before.x);
  EXPECT_NEAR(before.x - e->position.x, 9.0f, 1.0f);
  a.run(0.36f);
  ASSERT_EQ(e->phase, "dash");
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
  a.run(0.26f);
  EXPECT_EQ(e->phase, "orbit");
  EXPECT_GE(e->phase_t, 1.4f - 0.02f);
  EXPECT_LE(e->phase_t, 2.4f);
}

TEST(Orbit, ItsTimersPauseWhileForgotten) {
  Arena a;
  Enemy* e = a.spawn("anxious_spiral", a.creature().position + Vec2{300, 0});
  e->phase_t = 0.5f;
  e->forget(1.0f);
  a.run(0.8f);
  EXPECT_EQ(e->phase, "orbit");
  EXPECT_FLOAT_EQ(e->phase_t, 0.5f);
}

TEST(Blink, JumpsOnceThenWaitsAndTheMirrorIsClamped) {
  Arena a;
  Player& p = a.creature();
  p.position = {100, 600};
  Enemy* e = a.spawn("deja_vu", {400, 600});
  e->hp = 100.0f;
  e->cooldown = 0.0f;
  e->take_hit(1.0f, {1, 0}, "gaze_bolt");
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
  a.run(0.35f);
  EXPECT_FLOAT_EQ(p.hp, p.max_hp());
  a.run(0.1f);
  EXPECT_LT(p.hp, p.max_hp());

  Enemy* f = a.spawn("deja_vu", p.position + Vec2{400, 0});
  f->cooldown = 1.0f;
  f->forget(2.0f);
  a.run(0.5f);
  EXPECT_NEAR(f->cooldown, 0.5f, 1e-3f);
}

TEST(Lurk, OpacityFollowsTheDistance) {
  struct Case {
    float dist, opacity;
  };
  const Case cases[] = {{200, 0.4f}, {400, 0.07f}, {255, 0.07f}, {110, 1.0f}, {30, 1.0f}, {185, 0.5f}};
  for (const Case& c : cases) {
    Arena a;
    Enemy* e = a.spawn("tip_of_the_tongue", a.creature().position + Vec2{c.dist, 0});
    e->speed = 0.0f;
    a.tree.process(0.01f);
    EXPECT_NEAR(e->modulate.a, c.opacity, 1e-3f) << c.dist;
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
  a.run(3.0f);
  Vec2 to = (a.creature().position - e->position).normalized();
  EXPECT_GT(e->facing.dot(to), 0.999f);
}

TEST(Shield, FiveFrontalBlocksThenDamageAndBeamsPass) {
  Arena a(12, /*headless=*/false);
  Enemy* e = a.spawn("denial", a.creature().position + Vec2{300, 0});
  e->facing = {-1, 0};
  float hp = e->hp;
  for (int i = 0; i < 6; ++i) e->take_hit(2.0f, {1, 0}, "gaze_bolt");
  const std::vector<std::string> expected = {"Blocked", "Blocked", "Blocked", "Blocked", "Cracked", "2"};
  EXPECT_EQ(a.texts(), expected);
  EXPECT_FLOAT_EQ(e->hp, hp - 2.0f);

  Enemy* f = a.spawn("denial", a.creature().position + Vec2{-300, 0});
  f->facing = {1, 0};
  float fhp = f->hp;
  f->take_hit(1.5f, {}, "tunnel_vision");
  EXPECT_FLOAT_EQ(f->hp, fhp - 1.5f);
  EXPECT_EQ(f->shield_left, 5);
}

TEST(Mimic, DisguisedIsNotHitByAShotThroughIt) {
  Arena a;
  Vec2 spot = a.creature().position + Vec2{0, 400};
  Enemy* e = a.spawn("false_memory", spot);
  float hp = e->hp;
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
  EXPECT_EQ(e->phase, "tell");
  a.run(0.6f);
  EXPECT_EQ(e->position, start);  // it waits out its warning
  a.run(0.06f);
  EXPECT_EQ(e->phase, "lunge");
  a.run(0.36f);
  EXPECT_EQ(e->phase, "");
  Vec2 moved = e->position - start;
  EXPECT_NEAR(moved.length(), 168.0f, 6.0f);
  EXPECT_GT(moved.normalized().dot(-dir), 0.999f);
  // From now on an ordinary chaser.
  a.creature().position = {200, 200};
  Vec2 from = e->position;
  a.run(0.5f);
  Vec2 step = e->position - from;
  EXPECT_NEAR(step.length(), e->speed * 0.5f, 3.0f);
  EXPECT_GT(step.normalized().dot((Vec2{200, 200} - from).normalized()), 0.98f);
}

}  // namespace
