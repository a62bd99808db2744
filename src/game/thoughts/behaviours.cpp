#include "game/thoughts/behaviours.h"

#include <algorithm>
#include <cmath>

#include "game/creature/player.h"
#include "game/thoughts/enemy.h"
#include "platform/rng.h"

namespace umbra::behaviours {

namespace {

constexpr float ORBIT_TURN = 0.8f;  // how far ahead on the circle the orbit aims
constexpr float ORBIT_PULL = 3.0f;
constexpr float ORBIT_TOP_SPEED = 1.4f;
constexpr float ORBIT_TIME_MIN = 1.4f;
constexpr float ORBIT_TIME_MAX = 2.4f;
constexpr float WINDUP_TIME = 0.65f;
constexpr float WINDUP_BACKOFF = 30.0f;
constexpr float DASH_TIME = 0.45f;
constexpr float MIMIC_LUNGE_TIME = 0.35f;
constexpr float LEECH_STUN = 1.3f;
constexpr float LEECH_FLING = 700.0f;

struct Aim {
  Vec2 to;      // from the thought to the creature
  Vec2 d;       // unit direction of `to`
  float dist;
};

Aim aim_at_creature(const Enemy& e) {
  Vec2 to = e.player->position - e.position;
  return Aim{to, to.normalized(), to.length()};
}

Vec2 orbit(Enemy& e, const Aim& a, float delta) {
  e.phase_t -= delta;
  if (e.phase == "windup") {
    if (e.phase_t <= 0.0f) {
      e.dash_dir = a.d;
      e.phase = "dash";
      e.phase_t = DASH_TIME;
    }
    return -a.d * WINDUP_BACKOFF;
  }
  if (e.phase == "dash") {
    Vec2 v = e.dash_dir * (e.speed * DASH_SPEED_MULT);
    if (e.phase_t <= 0.0f) {
      e.phase = "orbit";
      Rng* rng = e.general_rng();
      e.phase_t = rng ? rng->randf_range(ORBIT_TIME_MIN, ORBIT_TIME_MAX) : ORBIT_TIME_MIN;
    }
    return v;
  }
  // Orbiting (also any phase left over from elsewhere).
  if (e.phase_t <= 0.0f) {
    e.phase = "windup";
    e.phase_t = WINDUP_TIME;
  }
  // The spot runs ahead of the thought on the circle, so chasing it circles.
  Vec2 spot = e.player->position - a.d.rotated(ORBIT_TURN * float(e.orbit_dir)) * ORBIT_RADIUS;
  return ((spot - e.position) * ORBIT_PULL).limit_length(ORBIT_TOP_SPEED * e.speed);
}

Vec2 mimic(Enemy& e, const Aim& a, float delta) {
  if (e.phase == "tell") {
    e.phase_t -= delta;
    if (e.phase_t <= 0.0f) {
      e.dash_dir = a.d;
      e.phase = "lunge";
      e.phase_t = MIMIC_LUNGE_TIME;
    }
    return {};
  }
  if (e.phase == "lunge") {
    Vec2 v = e.dash_dir * MIMIC_LUNGE;
    e.phase_t -= delta;
    if (e.phase_t <= 0.0f) e.phase = "";
    return v;
  }
  return a.d * e.speed;
}

}  // namespace

Vec2 keep_distance(const Enemy& e, Vec2 to_creature, float near, float far, float strafe) {
  float dist = to_creature.length();
  Vec2 d = to_creature.normalized();
  if (dist > far) return d * e.speed;
  if (dist < near) return -d * e.speed;
  return d.orthogonal() * (float(e.orbit_dir) * e.speed * strafe);
}

float lurk_opacity(float dist) {
  return std::clamp((LURK_SEEN_FAR - dist) / (LURK_SEEN_FAR - LURK_SEEN_NEAR), 0.07f, 1.0f);
}

void let_go(Enemy& e) {
  e.phase = "stunned";
  e.phase_t = LEECH_STUN;
  e.knockback = e.latch_offset.normalized() * LEECH_FLING;
}

Vec2 steer(Enemy& e, float delta) {
  Aim a = aim_at_creature(e);
  switch (e.behavior_kind) {
    case Behavior::Weave: {
      Vec2 side = a.d.orthogonal() * (std::sin(3.0f * e.age + e.wobble_seed) * WEAVE_SWAY);
      return (a.d + side).normalized() * e.speed;
    }
    case Behavior::Orbit:
      return orbit(e, a, delta);
    case Behavior::Mimic:
      return mimic(e, a, delta);
    // Blink, lurk, split and shield move as chasers; their tricks live in
    // the core's hit, death, turning and drawing rules.
    default:
      return a.d * e.speed;
  }
}

}  // namespace umbra::behaviours
