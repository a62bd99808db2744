/*
 * Gives each thought its velocity for the frame and carries out its special attack along the way.
 * steer measures the line to the creature once and passes it to the rule for the thought's
 * behavior. The rules keep their state on the Enemy itself: phase says what it is doing, phase_t
 * counts that phase down, and cooldown counts down to the next attack, so the same fields mean
 * different things under different behaviors. Timers fall by delta, so steer has to run once per
 * frame, and the player pointer must be set; the world and the generator may be null.
 */
#include "game/thoughts/behaviours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/creature/player.h"
#include "game/entities/enemy_projectile.h"
#include "game/entities/pickup.h"
#include "game/thoughts/enemy.h"
#include "game/world/world_host.h"
#include "platform/rng.h"

namespace umbra::behaviours {

namespace {

// An angle in radians, about 46 degrees.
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

constexpr float SPIT_NEAR = 250.0f, SPIT_FAR = 360.0f;
// Shots start from up to 360 + 120 = 480 away, so it can spit while still closing in.
constexpr float SPIT_REACH = 120.0f;  // beyond the band's far edge
constexpr float SPIT_EVERY = 3.2f;
constexpr float SPIT_SPEED = 170.0f;
constexpr float SPIT_STRAFE = 0.6f;
constexpr Color SPIT_COLOR{1.0f, 0.28f, 0.35f};

constexpr float SNIPE_NEAR = 260.0f, SNIPE_FAR = 400.0f;
constexpr float SNIPE_REACH = 200.0f;
constexpr float SNIPE_EVERY = 4.5f;
constexpr float SNIPE_STRAFE = 0.5f;
constexpr float AIM_TIME = 1.1f;
constexpr float AIM_LOCK = 0.35f;
constexpr float BEAM_SHOWN = 0.25f;
constexpr float BEAM_WIDTH = 8.0f;  // added to the creature's hit radius

constexpr float BURST_TRIGGER = 70.0f;
constexpr float BURST_FUSE = 0.75f;
constexpr float BURST_RADIUS = 110.0f;
// A multiple of the thought's own damage: one that deals 4 to the creature deals 12 to its
// neighbours.
constexpr float BURST_ENEMY_DAMAGE = 3.0f;
constexpr float BURST_SHAKE = 5.0f;
constexpr Color BURST_RING{1.0f, 0.55f, 0.25f};

constexpr float LEECH_DRAIN = 0.6f;
constexpr float LEECH_SHAKE = 1.1f;
constexpr float LEECH_FAST = 0.75f;  // share of the creature's top speed that counts as shaking
constexpr float LEECH_SETTLE = 0.5f;
constexpr float LEECH_GRIP = 6.0f;   // how far inside touching it clings

constexpr int THIEF_CARRY = 4;
constexpr float THIEF_FLEE = 4.0f;
constexpr float THIEF_FLEE_SPEED = 1.1f;
constexpr float THIEF_DRIFT = 0.5f;
constexpr float THIEF_SEARCH = 0.3f;
constexpr float THIEF_SIGHT = 700.0f;
constexpr float THIEF_GRAB = 10.0f;

constexpr float FOG_EVERY = 2.4f;

constexpr float SUMMON_EVERY = 4.5f;
constexpr float SUMMON_FAR = 240.0f;
constexpr float SUMMON_STRAFE = 0.3f;
constexpr float SUMMON_GAP = 30.0f;
constexpr float SUMMON_FLASH = 0.6f;

struct Aim {
  Vec2 to;      // from the thought to the creature
  Vec2 d;       // unit direction of `to`
  float dist;
};

Aim aim_at_creature(const Enemy& e) {
  Vec2 to = e.player->position - e.position;
  return Aim{to, to.normalized(), to.length()};
}

// Cycles from orbiting to a short back-off, then a dash, then orbiting for a random 1.4 to 2.4 s.
// The dash direction is fixed when the back-off ends and does not follow the creature afterwards.
// A phase change takes effect in the next frame; the current one still returns the old phase's
// movement.
Vec2 orbit(Enemy& e, const Aim& a, float delta) {
  e.phase_t -= delta;
  if (e.phase == Phase::Windup) {
    if (e.phase_t <= 0.0f) {
      e.dash_dir = a.d;
      e.phase = Phase::Dash;
      e.phase_t = DASH_TIME;
    }
    return -a.d * WINDUP_BACKOFF;
  }
  if (e.phase == Phase::Dash) {
    Vec2 v = e.dash_dir * (e.speed * DASH_SPEED_MULT);
    if (e.phase_t <= 0.0f) {
      e.phase = Phase::Orbit;
      Rng* rng = e.general_rng();
      e.phase_t = rng ? rng->randf_range(ORBIT_TIME_MIN, ORBIT_TIME_MAX) : ORBIT_TIME_MIN;
    }
    return v;
  }
  // Orbiting (also any phase left over from elsewhere).
  if (e.phase_t <= 0.0f) {
    e.phase = Phase::Windup;
    e.phase_t = WINDUP_TIME;
  }
  // The spot runs ahead of the thought on the circle, so chasing it circles.
  Vec2 spot = e.player->position - a.d.rotated(ORBIT_TURN * float(e.orbit_dir)) * ORBIT_RADIUS;
  // The pull grows with the distance to the spot until the cap. At speed 100 the cap is 140,
  // reached once the spot is about 47 away.
  return ((spot - e.position) * ORBIT_PULL).limit_length(ORBIT_TOP_SPEED * e.speed);
}

// A repeat interval: the constant give or take 15 %.
float repeat_interval(const Enemy& e, float base) {
  // A base of 3.2 s gives 2.72 to 3.68 s, which keeps thoughts that arrive together from attacking
  // in step. Without a generator the base is used as it is.
  Rng* rng = e.general_rng();
  return base * (rng ? rng->randf_range(0.85f, 1.15f) : 1.0f);
}

// Damage-source text of a thought's attack: kind, what, and " (elite)".
// Written into a fixed buffer so an attack allocates nothing.
std::string_view attack_source(const Enemy& e, const char* what, char (&buffer)[96]) {
  // Longer text is cut to fit, still terminated. The returned view points into the caller's
  // buffer, so it is good only while that buffer lives.
  std::snprintf(buffer, sizeof buffer, "%s (%s)%s", e.kind.c_str(), what, e.elite ? " (elite)" : "");
  return buffer;
}

Vec2 spitter(Enemy& e, const Aim& a, float delta) {
  // Out of reach the cooldown keeps falling below zero, so it spits the
  // moment the creature comes back within reach.
  e.cooldown -= delta;
  if (e.cooldown <= 0.0f && a.dist < SPIT_FAR + SPIT_REACH) {
    e.cooldown = repeat_interval(e, SPIT_EVERY);
    if (e.world) {
      // The shot starts at the thought's edge and flies toward where the creature is now, without
      // leading it.
      e.world->fire_enemy_shot(EnemyShotDesc{.from = e.position + a.d * e.radius,
                                             .velocity = a.d * SPIT_SPEED,
                                             .damage = e.damage,
                                             .radius = 8.0f,
                                             .color = SPIT_COLOR,
                                             .spiky = true,
                                             .sprite_id = "projectiles/doubt_glob",
                                             .source = "nagging_doubt (glob)"});
      e.world->play_sfx("shoot_ichor_spit", 1.3f);
    }
  }
  return keep_distance(e, a.to, SPIT_NEAR, SPIT_FAR, SPIT_STRAFE);
}

// dir must have unit length. Clamping keeps the nearest point on the segment: from (0,0) along
// (1,0) with length 100, the point (130,40) projects to 130, is held at 100, and is 50 away.
float segment_distance(Vec2 from, Vec2 dir, float length, Vec2 p) {
  float along = std::clamp((p - from).dot(dir), 0.0f, length);
  return p.distance_to(from + dir * along);
}

// The hit is settled at once, in this single frame; beam_t is set whether or not it lands. aim_dir
// is used and not the current direction, so a creature that moved after the lock can be missed.
void fire_beam(Enemy& e) {
  e.beam_t = BEAM_SHOWN;
  Player& p = *e.player;
  Vec2 dir = e.aim_dir.normalized();
  if (p.active && segment_distance(e.position, dir, BEAM_LENGTH, p.position) <= p.hit_radius + BEAM_WIDTH) {
    char buffer[96];
    p.take_damage(e.damage, attack_source(e, "beam", buffer));
  }
  if (e.world) e.world->play_sfx("shoot_gaze_bolt", 0.6f);
}

// It stands still while aiming: of the 1.1 s it tracks for 0.75 and is locked for 0.35. The
// cooldown does not run during the aim, so two beams are at least 3.825 + 1.1 s apart.
Vec2 sniper(Enemy& e, const Aim& a, float delta) {
  if (e.phase == Phase::Aim) {
    e.phase_t -= delta;
    // It tracks the creature, then holds still for the last part of the aim.
    if (e.phase_t > AIM_LOCK) e.aim_dir = a.d;
    if (e.phase_t <= 0.0f) {
      fire_beam(e);
      e.phase = Phase::None;
    }
    return {};
  }
  e.cooldown -= delta;
  if (e.cooldown <= 0.0f && a.dist < SNIPE_FAR + SNIPE_REACH) {
    e.cooldown = repeat_interval(e, SNIPE_EVERY);
    e.phase = Phase::Aim;
    e.phase_t = AIM_TIME;
    e.aim_dir = a.d;
    return {};
  }
  return keep_distance(e, a.to, SNIPE_NEAR, SNIPE_FAR, SNIPE_STRAFE);
}

// The set is read whole before anyone is hit: a hit can kill (leaving the
// set) or split (joining it). Reused, so a blast allocates nothing once warm.
std::vector<Enemy*>& blast_buffer() {
  // One buffer serves every blast and is cleared on each call, so a blast must not start while
  // another is still walking its list.
  static std::vector<Enemy*> buffer;
  buffer.clear();
  return buffer;
}

// The creature is hit first, then the neighbours, and the thought vanishes last because its
// position and damage are needed until then.
void blast(Enemy& e, const Aim& a) {
  Player& p = *e.player;
  if (p.active && a.dist < BURST_RADIUS + p.hit_radius) p.take_damage(e.damage, e.contact_source());
  if (SceneTree* tree = e.tree()) {
    std::vector<Enemy*>& caught = blast_buffer();
    for (Node* n : tree->group("enemies")) {
      // The cast is unchecked: the "enemies" group must hold nothing but Enemy nodes.
      auto* other = static_cast<Enemy*>(n);
      if (other == &e || other->dead || other->is_boss) continue;
      // Measured to the other's edge and compared squared, which saves a root: radius 20 gives a
      // reach of 130, compared as 16900.
      float reach = BURST_RADIUS + other->radius;
      if (other->position.distance_squared_to(e.position) <= reach * reach) caught.push_back(other);
    }
    for (Enemy* other : caught)
      other->take_hit(BURST_ENEMY_DAMAGE * e.damage, (other->position - e.position).normalized(), "enemy_burst");
  }
  if (e.world) {
    e.world->spawn_ring(e.position, BURST_RADIUS, BURST_RING);
    e.world->add_shake(BURST_SHAKE);
    e.world->play_sfx("enemy_death", 0.7f);
  }
  e.vanish();
}

// Once lit, the fuse runs out even if the creature leaves. A thought of radius 15 lights within 85
// plus the creature's hit radius and hurts within 110 plus the same, so the creature has 0.75 s to
// gain up to 25 more distance.
Vec2 burst(Enemy& e, const Aim& a, float delta) {
  if (e.phase == Phase::Fuse) {
    e.phase_t -= delta;
    if (e.phase_t <= 0.0f) blast(e, a);
    return {};
  }
  if (a.dist < e.radius + e.player->hit_radius + BURST_TRIGGER) {
    e.phase = Phase::Fuse;
    e.phase_t = BURST_FUSE;
    if (e.world) e.world->play_sfx("ui_denied", 1.4f);
    return {};
  }
  return a.d * e.speed;
}

// Chases until it touches, clings until shaken off, then lies stunned before chasing again. While
// latched or stunned it returns no velocity of its own.
Vec2 leech(Enemy& e, const Aim& a, float delta) {
  Player& p = *e.player;
  if (e.phase == Phase::Latched) {
    // Scaled by delta, so it is a rate: damage 10 drains 6 per second.
    p.drain(e.damage * LEECH_DRAIN * delta, e.contact_source());
    // The bar scales with speed_mult, so a faster creature must also move faster to count as
    // shaking. Slow time takes back half of what was gained: 0.8 s fast and then 0.4 s slow leaves
    // 0.6 of the 1.1 needed.
    if (p.velocity.length() > LEECH_FAST * Player::BASE_SPEED * p.stats.speed_mult)
      e.shake_off += delta;
    else
      e.shake_off = std::max(e.shake_off - LEECH_SETTLE * delta, 0.0f);
    if (e.shake_off >= LEECH_SHAKE || !p.active) let_go(e);
    return {};
  }
  if (e.phase == Phase::Stunned) {
    e.phase_t -= delta;
    if (e.phase_t <= 0.0f) e.phase = Phase::None;
    return {};
  }
  float touch = e.radius + p.hit_radius;
  if (a.dist < touch) {
    e.phase = Phase::Latched;
    e.shake_off = 0.0f;
    // Points from the creature to the leech, slightly inside touching distance; let_go later
    // flings it along this same direction.
    e.latch_offset = (e.position - p.position).normalized() * (touch - LEECH_GRIP);
    if (e.world) e.world->play_sfx("player_hurt", 0.8f);
    return {};
  }
  return a.d * e.speed;
}

// Checked again every frame for a gem already chosen, since it can be collected or recalled while
// the thief is on its way. Null is allowed and means no.
bool can_steal(const Pickup* gem) {
  return gem && !gem->is_queued_for_deletion() && !gem->recalled && !gem->collected;
}

Pickup* nearest_gem(const Enemy& e) {
  Node* floor = e.world ? e.world->pickups() : nullptr;
  if (!floor) return nullptr;
  Pickup* best = nullptr;
  // Starting at the squared sight range leaves out gems farther than 700. Other nodes on the floor
  // fail the dynamic_cast and are skipped as null.
  float best_d = THIEF_SIGHT * THIEF_SIGHT;
  for (const auto& c : floor->children()) {
    auto* gem = dynamic_cast<Pickup*>(c.get());
    if (!can_steal(gem)) continue;
    float d = gem->position.distance_squared_to(e.position);
    if (d <= best_d) {
      best_d = d;
      best = gem;
    }
  }
  return best;
}

void start_flight(Enemy& e) {
  e.phase = Phase::Flee;
  e.phase_t = THIEF_FLEE;
}

// Fleeing comes before everything else; then a gem in view, then flight with whatever it carries,
// and only an empty-handed thief drifts toward the creature. stolen sums the gems' values and is
// not cleared here, while stolen_gems starts again after each flight.
Vec2 thief(Enemy& e, const Aim& a, float delta) {
  if (e.phase == Phase::Flee) {
    e.phase_t -= delta;
    if (e.phase_t <= 0.0f) {
      e.phase = Phase::None;
      e.stolen_gems = 0;  // what it carries stays with it
    }
    return -a.d * (THIEF_FLEE_SPEED * e.speed);
  }
  Pickup* gem = e.target_gem.get();
  if (!can_steal(gem)) {
    e.target_gem.reset();
    gem = nullptr;
    // The search pause runs only while it has nothing in view.
    e.cooldown -= delta;
    // Searching walks every child of the floor, so it is done at intervals and not each frame.
    if (e.cooldown <= 0.0f) {
      e.cooldown = THIEF_SEARCH;
      gem = nearest_gem(e);
      e.target_gem = gem;
    }
  }
  if (gem) {
    if (gem->position.distance_to(e.position) < e.radius + THIEF_GRAB) {
      e.stolen += gem->value;
      ++e.stolen_gems;
      // Taken off the floor: never paid into the purse.
      gem->collected = true;
      // The deletion is only queued; the collected flag set above is what stops another thief from
      // taking the same gem in the meantime.
      gem->queue_free();
      e.target_gem.reset();
      if (e.world) e.world->play_sfx("pickup", 0.7f);
      if (e.stolen_gems >= THIEF_CARRY) start_flight(e);
      return {};
    }
    return (gem->position - e.position).normalized() * e.speed;
  }
  if (e.stolen_gems > 0) {
    start_flight(e);
    return -a.d * (THIEF_FLEE_SPEED * e.speed);
  }
  return a.d * (THIEF_DRIFT * e.speed);
}

// Chases without pause and leaves fog every 2.04 to 2.76 s.
Vec2 fog(Enemy& e, const Aim& a, float delta) {
  e.cooldown -= delta;
  if (e.cooldown <= 0.0f) {
    e.cooldown = repeat_interval(e, FOG_EVERY);
    if (e.world) e.world->spawn_fog(e.position);
  }
  return a.d * e.speed;
}

// The interval restarts even when the crowd is full, so a blocked call is lost and not saved up.
Vec2 summoner(Enemy& e, const Aim& a, float delta) {
  e.cooldown -= delta;
  if (e.cooldown <= 0.0f) {
    e.cooldown = repeat_interval(e, SUMMON_EVERY);
    int called = 0;
    Rng* rng = e.general_rng();
    for (int i = 0; i < 2 && e.world; ++i) {
      // Asked before each of the two, because the first one may have taken the last place.
      if (e.world->crowd_room() <= 0) break;
      Vec2 dir = Vec2::from_angle(rng ? rng->randf_range(0.0f, TAU) : 0.0f);
      Vec2 at = e.arena.clamp_point(e.position + dir * (e.radius + SUMMON_GAP));
      if (e.world->spawn_thought("stray_thought", at)) ++called;
    }
    // Only a full pair gets the flash and sound. Two successful calls also prove that e.world is
    // set, so it needs no test here. The pitch factor is about 1.498, seven semitones up.
    if (called == 2) {
      e.flash = SUMMON_FLASH;
      e.world->play_sfx("forget", std::pow(2.0f, 7.0f / 12.0f));
    }
  }
  return keep_distance(e, a.to, 0.0f, SUMMON_FAR, SUMMON_STRAFE);
}

// Chasing never starts the tell from here; whoever sets Phase::Tell must set phase_t with it. The
// lunge direction is taken when the tell ends, and its speed is MIMIC_LUNGE whatever the thought's
// own speed.
Vec2 mimic(Enemy& e, const Aim& a, float delta) {
  if (e.phase == Phase::Tell) {
    e.phase_t -= delta;
    if (e.phase_t <= 0.0f) {
      e.dash_dir = a.d;
      e.phase = Phase::Lunge;
      e.phase_t = MIMIC_LUNGE_TIME;
    }
    return {};
  }
  if (e.phase == Phase::Lunge) {
    Vec2 v = e.dash_dir * MIMIC_LUNGE;
    e.phase_t -= delta;
    if (e.phase_t <= 0.0f) e.phase = Phase::None;
    return v;
  }
  return a.d * e.speed;
}

}  // namespace

// With a band of 250 to 360 it approaches from 400, backs off from 200, and at 300 circles
// sideways at the strafe share of its speed. orbit_dir picks the side. A near of 0 means it never
// backs off.
Vec2 keep_distance(const Enemy& e, Vec2 to_creature, float near, float far, float strafe) {
  float dist = to_creature.length();
  Vec2 d = to_creature.normalized();
  if (dist > far) return d * e.speed;
  if (dist < near) return -d * e.speed;
  return d.orthogonal() * (float(e.orbit_dir) * e.speed * strafe);
}

// Fully visible at LURK_SEEN_NEAR or closer, half visible midway to LURK_SEEN_FAR, and never
// fainter than 0.07.
float lurk_opacity(float dist) {
  return std::clamp((LURK_SEEN_FAR - dist) / (LURK_SEEN_FAR - LURK_SEEN_NEAR), 0.07f, 1.0f);
}

// Relies on latch_offset from the moment of latching for the direction of the fling.
void let_go(Enemy& e) {
  e.phase = Phase::Stunned;
  e.phase_t = LEECH_STUN;
  e.knockback = e.latch_offset.normalized() * LEECH_FLING;
}

Vec2 steer(Enemy& e, float delta) {
  Aim a = aim_at_creature(e);
  switch (e.behavior) {
    // The sway swings once in about 2.1 s, and wobble_seed shifts it per thought. Normalizing the
    // sum keeps the speed constant, so only the heading wavers.
    case Behavior::Weave: {
      Vec2 side = a.d.orthogonal() * (std::sin(3.0f * e.age + e.wobble_seed) * WEAVE_SWAY);
      return (a.d + side).normalized() * e.speed;
    }
    case Behavior::Orbit:
      return orbit(e, a, delta);
    case Behavior::Mimic:
      return mimic(e, a, delta);
    case Behavior::Spitter:
      return spitter(e, a, delta);
    case Behavior::Sniper:
      return sniper(e, a, delta);
    case Behavior::Burst:
      return burst(e, a, delta);
    case Behavior::Leech:
      return leech(e, a, delta);
    case Behavior::Thief:
      return thief(e, a, delta);
    case Behavior::Fog:
      return fog(e, a, delta);
    case Behavior::Summoner:
      return summoner(e, a, delta);
    // Blink, lurk, split and shield move as chasers; their tricks live in
    // the core's hit, death, turning and drawing rules.
    default:
      return a.d * e.speed;
  }
}

}  // namespace umbra::behaviours

namespace umbra {

// Uses the same origin, direction and length as fire_beam, so the warning lies where the beam will
// strike; it still turns with the creature until the aim locks.
DangerLine Enemy::danger_line() const {
  if (behavior != Behavior::Sniper || phase != Phase::Aim) return {};
  return DangerLine{.active = true, .from = position, .dir = aim_dir, .length = behaviours::BEAM_LENGTH};
}

}  // namespace umbra
