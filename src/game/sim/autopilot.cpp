#include "game/sim/autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "game/data/data.h"

namespace umbra {
namespace {

// --- what a practised player knows about the thoughts (the codex, and dying) ---
constexpr float BURST_TRIGGER = 70.0f;  // a panic attack lights its fuse this near
constexpr float BURST_BLAST = 110.0f;
constexpr float BEAM_HALF_WIDTH = 8.0f;
constexpr float MIMIC_NOTICE = 150.0f;  // a false memory wakes this near
constexpr float CREATURE_EASE = 14.0f;  // how quickly the creature reaches the stick's speed

// --- how the autopilot looks ahead ---
constexpr int HORIZONS = 3;
constexpr std::array<float, HORIZONS> HORIZON{0.15f, 0.4f, 0.75f};
constexpr std::array<float, HORIZONS> HORIZON_WEIGHT{1.0f, 0.7f, 0.35f};
constexpr int CLOSE_THOUGHTS = 20;      // bodies weighed at every horizon
constexpr float CLOSE_RANGE = 520.0f;   // farther bodies only count toward the crowd
constexpr int CROWD_SAMPLE = 24;        // the crowd as the nearest this many

// --- what it fears and wants, in one currency ---
constexpr float CONTACT = 10.0f;     // touching a thought
constexpr float CONTACT_FALLOFF = 28.0f;
constexpr float BLAST = 14.0f;       // inside a lit fuse's blast
constexpr float BEAM = 14.0f;        // on a locked aim line
constexpr float AIMED = 5.0f;        // moving along a line that still follows
constexpr float LANE = 14.0f;        // in a charge lane
constexpr float SHOT = 9.0f;
constexpr float SHOT_FALLOFF = 10.0f;
constexpr float SAFETY = 14.0f;      // extra room kept from every danger edge
constexpr float WALL = 10.0f;
constexpr float WALL_ROOM = 300.0f;
constexpr float RING = 2.0f;         // off the kiting ring (in ring radii, squared)
constexpr float RING_AT = 0.55f;     // the ring's size, as a share of the room inside the walls
constexpr float KITE = 0.6f;         // going round the ring while the crowd presses
constexpr int PRESSED = 4;           // bodies within PRESS_REACH that make it kite
constexpr float PRESS_REACH = 400.0f;
constexpr float CROWD = 0.35f;
constexpr float CROWD_SCALE = 220.0f;
constexpr float FOG = 1.0f;
constexpr float WARNING = 1.5f;      // where a spawn marker is about to hatch
constexpr float WARNING_ROOM = 60.0f;
constexpr float IN_REACH = 3.0f;     // a boss out of weapon reach, per 100 units
constexpr float BOSS_KEEP = 0.7f;    // of the weapons' reach: how near a boss is kept
constexpr float BOSS_MEMORY = 4.0f;  // seconds a boss out of sight is remembered where it was
constexpr float IDLE = 0.25f;        // nothing in reach: closing in to fight
constexpr float GREED = 0.9f;
constexpr float GREED_SCALE = 160.0f;
constexpr float TURN = 0.12f;        // a change of mind costs a little
constexpr float SHAKE = 3.0f;        // too slow to shake a latched leech
constexpr float MIMIC = 4.0f;

// --- when it presses the abilities ---
constexpr float TIGHT = 7.0f;         // the safest way still looks this bad: Forget
constexpr int SWARMED = 5;            // this many bodies within FORGET_REACH: Forget
constexpr float FORGET_REACH = 240.0f;
constexpr float SWARM_REACH = 150.0f;
constexpr int RECALL_FLOOR = 25;      // memories in sight worth calling home
constexpr float RECALL_LATE = 4.0f;   // seconds before the wave ends: the floor pays anyway

bool harmful_body(const SeenThought& t) {
  if (t.dazed || t.tell == Tell::Latched) return false;
  return t.kind != "panic_attack";
}

// Shortest distance from p to the segment a → a + dir × len.
float to_segment(Vec2 p, Vec2 a, Vec2 dir, float len) {
  float along = std::clamp((p - a).dot(dir), 0.0f, len);
  return (a + dir * along).distance_to(p);
}

// Closest approach of two straight motions over one step.
float closest(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
  Vec2 r0 = a0 - b0;
  Vec2 dr = (a1 - a0) - (b1 - b0);
  float len2 = dr.length_squared();
  float s = len2 > 1e-6f ? std::clamp(-r0.dot(dr) / len2, 0.0f, 1.0f) : 0.0f;
  return (r0 + dr * s).length();
}

// 1 at touching, rising inside, falling to 0 at three falloffs out (cheap: no exp).
float contact_cost(float gap, float falloff) {
  if (gap < 0.0f) return 1.0f - gap / 12.0f;
  float k = 1.0f - gap / (3.0f * falloff);
  return k > 0.0f ? k * k : 0.0f;
}

// Along the kiting ring, the chosen way round, at a point of the arena.
Vec2 ring_along(Vec2 at, const Rect2& arena, float orbit) {
  Vec2 c = arena.center();
  Vec2 half = arena.size * 0.5f - Vec2{WALL_ROOM, WALL_ROOM};
  Vec2 radial = Vec2{(at.x - c.x) / half.x, (at.y - c.y) / half.y}.normalized();
  return Vec2{-radial.y, radial.x} * orbit;
}

}  // namespace

// One thought as the look-ahead weighs it: how its body moves and what its tell threatens.
Autopilot::Body Autopilot::body_of(const SeenThought& t, const Sight& s) {
  Body b;
  b.pos = t.pos;
  b.vel = t.vel;
  b.speed = std::max(t.speed, t.vel.length());
  b.reach = t.radius + s.hit_radius + SAFETY * 0.5f;
  b.weight = CONTACT * (t.boss ? 1.5f : 1.0f);
  if (t.kind == "panic_attack") b.reach += BURST_TRIGGER;
  b.gap0 = t.pos.distance_to(s.pos) - b.reach;
  switch (t.tell) {
    case Tell::Fuse:
      b.hazard = Hazard::Blast;
      b.half = BURST_BLAST + s.hit_radius + SAFETY;
      b.motion = Motion::None;
      return b;
    case Tell::AimLocked:
      b.hazard = Hazard::Beam;
      b.half = s.hit_radius + BEAM_HALF_WIDTH + SAFETY;
      break;
    case Tell::Aiming:
      b.hazard = Hazard::Aim;
      break;
    case Tell::Windup:
    case Tell::Charging:
    case Tell::Lunging:
      b.hazard = Hazard::Lane;
      b.half = (t.tell_width > 0.0f ? t.tell_width : t.radius) + s.hit_radius + SAFETY;
      b.length = t.tell_reach + t.radius;
      break;
    default:
      break;
  }
  b.dir = t.tell_dir;
  if (b.hazard == Hazard::Beam || b.hazard == Hazard::Aim) b.length = t.tell_reach;
  if (t.tell == Tell::Latched || t.dazed || t.tell == Tell::Charging) b.motion = Motion::None;
  else if (t.tell == Tell::Dashing || t.tell == Tell::Windup || t.tell == Tell::Volley || t.tell == Tell::Lunging ||
           t.tell == Tell::Aiming || t.tell == Tell::AimLocked)
    b.motion = Motion::Straight;
  else b.motion = Motion::Chase;
  return b;
}

// Everything one decision shares between its candidate directions.
struct Autopilot::Plan {
  const Sight* s = nullptr;
  std::array<float, HORIZONS> ease{};  // share of the stick's speed reached, per horizon
  std::span<const Body> bodies;
  float top = 0.0f;  // the fastest the creature may go within the look-ahead
  std::span<const Path> shots;
  std::span<const Vec2> crowd;  // harmful bodies in sight, nearest first when many
  bool boss_known = false;  // seen now, or lately: where it was last seen
  Vec2 boss_at;
  float boss_radius = 0.0f;
  int latched = 0;
  int greed = -1;           // the memory it goes for, if any
  Vec2 held;
  bool pressed = false;     // enough of a crowd to kite
  float orbit = 1.0f;       // which way round the ring
  // What the abilities go by.
  int swarm = 0;            // harmful bodies right on top of the creature
  int in_forget = 0;        // thoughts Forget would reach
  int thieves = 0;
  int floor_value = 0;      // memories lying in sight
  bool glint = false;       // a false memory in sight
};

bool Autopilot::wants_look(float delta) {
  clock_ -= delta;
  if (clock_ > 0.0f) return false;
  clock_ += DECISION_GAP;
  if (clock_ < 0.0f) clock_ = DECISION_GAP;
  return true;
}

float Autopilot::cost_of(const Plan& plan, Vec2 dir) const {
  const Sight& s = *plan.s;
  const Rect2 room = s.arena.grow(-s.hit_radius - 4.0f);
  std::array<Vec2, HORIZONS + 1> at{};
  at[0] = s.pos;
  Vec2 goal = dir * s.top_speed;
  for (int i = 0; i < HORIZONS; ++i) {
    // The creature eases toward the stick's speed: displacement of that easing.
    float t = HORIZON[size_t(i)];
    Vec2 moved = goal * t + (s.vel - goal) * plan.ease[size_t(i)];
    at[size_t(i) + 1] = room.clamp_point(s.pos + moved);
  }
  float cost = 0.0f;

  for (const Body& b : plan.bodies) {
    for (int i = 0; i < HORIZONS; ++i) {
      const float h = HORIZON[size_t(i)];
      const float w = HORIZON_WEIGHT[size_t(i)];
      const Vec2 p = at[size_t(i) + 1];
      switch (b.hazard) {
        case Hazard::Blast: {
          float d = p.distance_to(b.pos) - b.half;
          if (d < 0.0f) cost += w * BLAST * (1.0f - d / 40.0f);
          break;
        }
        case Hazard::Beam: {
          float d = to_segment(p, b.pos, b.dir, b.length) - b.half;
          if (d < 0.0f) cost += w * BEAM * (1.0f - d / 30.0f);
          break;
        }
        case Hazard::Aim:
          // The line follows until it locks: be moving across it by then, at full speed.
          if (i == 0) cost += AIMED * (dir.length_squared() < 0.01f ? 1.5f : std::fabs(dir.dot(b.dir)));
          break;
        case Hazard::Lane: {
          float d = to_segment(p, b.pos, b.dir, b.length) - b.half;
          if (d < 0.0f) cost += w * LANE * (1.0f - d / 40.0f);
          break;
        }
        case Hazard::None:
          break;
      }
      if (b.motion == Motion::None) continue;
      // Too far to touch by then, whichever way either goes.
      if (b.gap0 - (plan.top + b.speed) * h > 3.0f * CONTACT_FALLOFF) continue;
      float gap;
      if (b.motion == Motion::Straight) {
        gap = p.distance_to(b.pos + b.vel * h) - b.reach;
      } else {
        // A chaser closes in straight on wherever the creature will be.
        float len = p.distance_to(b.pos);
        gap = len - std::min(b.speed * h, std::max(len - b.reach * 0.5f, 0.0f)) - b.reach;
      }
      cost += w * b.weight * contact_cost(gap, CONTACT_FALLOFF);
    }
  }

  for (const Path& shot : plan.shots) {
    float prev = 0.0f;
    for (int i = 0; i < HORIZONS; ++i) {
      const float h = HORIZON[size_t(i)];
      Vec2 v = shot.vel;
      // A moth still homing bends toward wherever the creature goes.
      if (shot.homing) v = (at[size_t(i) + 1] - shot.pos).normalized() * shot.speed;
      float d = closest(at[size_t(i)], at[size_t(i) + 1], shot.pos + v * prev, shot.pos + v * h) - shot.reach;
      cost += HORIZON_WEIGHT[size_t(i)] * SHOT * contact_cost(d, SHOT_FALLOFF);
      prev = h;
    }
  }

  const Vec2 end = at[HORIZONS];
  const Vec2 mid = at[2];
  // Walls and corners: the crowd pins a creature there.
  auto wall_cost = [&](Vec2 p) {
    float c = 0.0f;
    float gaps[4] = {p.x - s.arena.position.x, s.arena.end().x - p.x, p.y - s.arena.position.y,
                     s.arena.end().y - p.y};
    for (float g : gaps)
      if (g < WALL_ROOM) {
        float k = 1.0f - g / WALL_ROOM;
        c += k * k;
      }
    return c;
  };
  cost += WALL * (wall_cost(end) + 0.5f * wall_cost(mid));

  // Kiting: circle the arena on a ring well clear of the walls, the crowd trailing.
  {
    Vec2 c = s.arena.center();
    Vec2 half = s.arena.size * 0.5f - Vec2{WALL_ROOM, WALL_ROOM};
    Vec2 e{(end.x - c.x) / half.x, (end.y - c.y) / half.y};
    float r = e.length();
    if (!plan.boss_known) cost += RING * (r - RING_AT) * (r - RING_AT);
    if (plan.pressed && !plan.boss_known && r > 0.05f) cost -= KITE * dir.dot(ring_along(s.pos, s.arena, plan.orbit));
  }

  // Open floor: the crowd's weight at the far end.
  float nearest = 1e9f;
  for (Vec2 t : plan.crowd) {
    float d2 = end.distance_squared_to(t);
    cost += CROWD / (1.0f + d2 / (CROWD_SCALE * CROWD_SCALE));
    nearest = std::min(nearest, d2);
  }
  // Keep the weapons fed: a boss in reach, or anything at all.
  if (plan.boss_known) {
    float d = end.distance_to(plan.boss_at) - plan.boss_radius;
    if (d > s.reach * BOSS_KEEP) cost += IN_REACH * (d - s.reach * BOSS_KEEP) / 100.0f;
  } else if (nearest < 1e8f && std::sqrt(nearest) > s.reach) {
    cost += IDLE * (std::sqrt(nearest) - s.reach) / 100.0f;
  }

  for (const SeenPatch& f : s.fog)
    if (end.distance_to(f.pos) < f.radius + s.hit_radius) cost += FOG;
  for (Vec2 w : s.warnings)
    cost += WARNING * contact_cost(mid.distance_to(w) - WARNING_ROOM - s.hit_radius, 20.0f);
  for (const SeenMemory& m : s.memories)
    if (m.glint) cost += MIMIC * contact_cost(end.distance_to(m.pos) - MIMIC_NOTICE - s.hit_radius, 30.0f);

  if (plan.greed >= 0) {
    const SeenMemory& m = s.memories[size_t(plan.greed)];
    cost -= GREED * std::exp(-end.distance_to(m.pos) / GREED_SCALE);
  }
  // A leech lets go only of a creature that keeps going fast.
  if (plan.latched > 0) {
    float made = (end - s.pos).length() / std::max(s.top_speed * HORIZON[HORIZONS - 1], 1.0f);
    cost += SHAKE * plan.latched * std::max(0.0f, 0.85f - made);
  }
  cost += TURN * (1.0f - dir.dot(plan.held));
  return cost;
}

Autopilot::Plan Autopilot::plan_for(const Sight& s) {
  Plan plan;
  plan.s = &s;
  plan.held = held_;
  plan.orbit = orbit_;
  plan.top = std::max(s.top_speed, s.vel.length());
  for (int i = 0; i < HORIZONS; ++i)
    plan.ease[size_t(i)] = (1.0f - std::exp(-CREATURE_EASE * HORIZON[size_t(i)])) / CREATURE_EASE;

  // The bodies that matter this second: the nearest ones, and every tell.
  near_.clear();
  crowd_.clear();
  int pressing = 0;
  for (int i = 0; i < int(s.thoughts.size()); ++i) {
    const SeenThought& t = s.thoughts[size_t(i)];
    if (t.boss) {
      boss_seen_ = BOSS_MEMORY + DECISION_GAP;
      boss_at_ = t.pos;
      boss_radius_ = t.radius;
    }
    if (t.tell == Tell::Latched) ++plan.latched;
    if (t.kind == "absent_mind") ++plan.thieves;
    float d = t.pos.distance_to(s.pos);
    if (!t.boss && d < FORGET_REACH) ++plan.in_forget;
    if (harmful_body(t)) {
      crowd_.push_back(t.pos);
      if (d - t.radius < SWARM_REACH) ++plan.swarm;
      if (d < PRESS_REACH) ++pressing;
    }
    // Bodies that can't come near within the look-ahead weigh nothing but crowd.
    float closing = (t.speed + s.top_speed) * HORIZON[HORIZONS - 1] + 3.0f * CONTACT_FALLOFF + SAFETY + BURST_TRIGGER;
    if (d - t.radius - s.hit_radius < std::min(closing, CLOSE_RANGE) || t.tell != Tell::None) near_.push_back(i);
  }
  if (int(near_.size()) > CLOSE_THOUGHTS) {
    auto by_gap = [&](int a, int b) {
      const SeenThought& x = s.thoughts[size_t(a)];
      const SeenThought& y = s.thoughts[size_t(b)];
      // Tells first, then the nearest edges.
      bool tx = x.tell != Tell::None, ty = y.tell != Tell::None;
      if (tx != ty) return tx;
      return x.pos.distance_to(s.pos) - x.radius < y.pos.distance_to(s.pos) - y.radius;
    };
    std::nth_element(near_.begin(), near_.begin() + CLOSE_THOUGHTS, near_.end(), by_gap);
    near_.resize(CLOSE_THOUGHTS);
  }
  bodies_.clear();
  for (int idx : near_) bodies_.push_back(body_of(s.thoughts[size_t(idx)], s));
  plan.bodies = bodies_;
  if (int(crowd_.size()) > CROWD_SAMPLE) {
    std::nth_element(crowd_.begin(), crowd_.begin() + CROWD_SAMPLE, crowd_.end(),
                     [&](Vec2 a, Vec2 b) { return a.distance_squared_to(s.pos) < b.distance_squared_to(s.pos); });
    crowd_.resize(CROWD_SAMPLE);
  }
  plan.crowd = crowd_;
  plan.pressed = pressing >= PRESSED;

  paths_.clear();
  for (const SeenShot& shot : s.shots) {
    float speed = shot.vel.length();
    float reach = shot.radius + s.hit_radius + SAFETY * 0.5f;
    float d = shot.pos.distance_to(s.pos) - reach;
    if (d > (speed + s.top_speed) * HORIZON[HORIZONS - 1] + 3.0f * SHOT_FALLOFF) continue;
    paths_.push_back({shot.pos, shot.vel, speed, reach, shot.homing});
  }
  plan.shots = paths_;

  // A memory worth fetching: the nearest one not already coming home.
  float best = 1e9f;
  for (int i = 0; i < int(s.memories.size()); ++i) {
    const SeenMemory& m = s.memories[size_t(i)];
    if (m.glint) {
      plan.glint = true;
      continue;
    }
    if (m.flying) continue;
    plan.floor_value += m.value;
    float d = m.pos.distance_to(s.pos);
    if (d < best) {
      best = d;
      plan.greed = i;
    }
  }

  // A boss out of sight is still where it was last seen, for a while.
  boss_seen_ = s.boss_wave ? boss_seen_ - DECISION_GAP : 0.0f;
  plan.boss_known = boss_seen_ > 0.0f;
  plan.boss_at = boss_at_;
  plan.boss_radius = boss_radius_;
  return plan;
}

Controls Autopilot::fight(const Sight& s) {
  const Plan plan = plan_for(s);
  Vec2 best_dir;
  float best_cost = cost_of(plan, Vec2{});
  for (int k = 0; k < DIRECTIONS; ++k) {
    Vec2 dir = Vec2::from_angle(float(k) * TAU / float(DIRECTIONS));
    float c = cost_of(plan, dir);
    if (c < best_cost) {
      best_cost = c;
      best_dir = dir;
    }
  }
  held_ = best_dir;
  // Blocked going round one way for a while: go round the other way.
  if (plan.pressed && !plan.boss_known) {
    blocked_ = best_dir.dot(ring_along(s.pos, s.arena, orbit_)) < -0.3f ? blocked_ + 1 : 0;
    if (blocked_ >= 3) {
      orbit_ = -orbit_;
      blocked_ = 0;
    }
  }

  Controls out;
  out.move = best_dir;
  if (s.forget_cd <= 0.0f && plan.in_forget > 0 &&
      (plan.latched > 0 || plan.swarm >= SWARMED || best_cost >= TIGHT))
    out.forget = true;
  if (s.recall_cd <= 0.0f && s.wave_time_left > RECALL_LATE &&
      (plan.glint || (plan.thieves > 0 && plan.floor_value > 0) || plan.floor_value >= RECALL_FLOOR))
    out.recall = true;
  return out;
}

// --- the shop -----------------------------------------------------------------------------

namespace {

// Damage per second of one copy of a weapon, as its card's numbers promise,
// weighed by how much of the floor it reaches.
float weapon_quality(const data::WeaponDef& w) {
  double per_shot = w.damage * w.count;
  if (w.kind == "beam") per_shot = w.damage;
  else if (w.kind == "boomerang") per_shot = w.damage * 2.0 * 2.0;
  else if (w.kind == "chain") per_shot = w.damage * (1.0 + 0.8 + 0.64 + 0.51);
  else if (w.kind == "vortex") per_shot = w.damage * data::VORTEX_TIME * 3.0;
  else if (w.kind == "bomb") per_shot = w.damage * 2.5;
  if (w.pierce > 0 && w.kind == "shot") per_shot *= 1.0 + 0.3 * std::min(w.pierce, 3);
  double dps = per_shot / std::max(w.cooldown, 0.05);
  // Short reach means standing near the crowd: worth less to a kiting player.
  double reach = std::min(1.0, w.range / 380.0);
  return float(dps * reach * reach / 9.4);
}

struct Build {
  double regen_factor = 1.0;  // the level's healing rule
  double damage = 0.0, attack_speed = 0.0, max_hp = 20.0, armor = 0.0, regen = 0.0, speed = 0.0, range = 0.0,
         orbs = 0.0;
};

Build build_of(const ShopSight& shop) {
  Build b;
  b.regen_factor = data::level(shop.level).regen_mult;
  b.max_hp += shop.wave;
  for (const std::string& key : shop.items)
    for (const data::StatAmount& st : data::item_stats(key)) {
      if (st.key == "damage_mult") b.damage += st.amount;
      else if (st.key == "attack_speed_mult") b.attack_speed += st.amount;
      else if (st.key == "max_hp") b.max_hp += st.amount;
      else if (st.key == "armor") b.armor += st.amount;
      else if (st.key == "hp_regen") b.regen += st.amount;
      else if (st.key == "speed_mult") b.speed += st.amount;
      else if (st.key == "range_mult") b.range += st.amount;
      else if (st.key == "shield_orbs") b.orbs += st.amount;
    }
  return b;
}

// Worth of a stat change in "percent of the run's strength".
double stat_worth(std::string_view key, double amount, const Build& b) {
  constexpr double SURVIVAL = 0.9;
  if (key == "damage_mult") return 100.0 * amount / (1.0 + b.damage);
  if (key == "attack_speed_mult") return 100.0 * amount / (1.0 + b.attack_speed);
  if (key == "max_hp") return SURVIVAL * 100.0 * amount / std::max(b.max_hp, 5.0);
  if (key == "armor") {
    auto taken = [](double a) { return 1.0 - a / (a + 15.0); };
    return SURVIVAL * 100.0 * (taken(b.armor) / taken(b.armor + amount) - 1.0);
  }
  if (key == "hp_regen")
    return SURVIVAL * 100.0 * amount * b.regen_factor * 20.0 / std::max(b.max_hp, 5.0) / (1.0 + b.regen);
  if (key == "speed_mult") return b.speed < 0.4 ? 60.0 * amount : 10.0 * amount;
  if (key == "range_mult") return b.range < 0.6 ? 40.0 * amount : 10.0 * amount;
  if (key == "shield_orbs") return b.orbs < 4.0 ? 9.0 * amount : 2.0 * amount;
  if (key == "pickup_range") return 0.03 * amount;
  return 0.0;
}

}  // namespace

float Autopilot::card_worth(const SeenCard& card, const ShopSight& shop) {
  double worth = 0.0;
  if (card.kind == "weapon") {
    const data::WeaponDef* w = data::weapon(card.id);
    int held = int(shop.weapons.size());
    if (!w || held >= shop.weapon_slots) return 0.0f;
    // One more tentacle firing: its share of what the others do already.
    worth = 100.0 * weapon_quality(*w) / std::max(held, 1);
    if (held < WEAPONS_WANTED) worth *= 3.0;
  } else {
    Build b = build_of(shop);
    for (const data::StatAmount& st : data::item_stats(card.id)) worth += stat_worth(st.key, st.amount, b);
  }
  return float(worth / std::max(card.cost, 1));
}

ShopAction Autopilot::shop(const ShopSight& s) {
  if (s.wave != shop_wave_) {
    shop_wave_ = s.wave;
    rerolls_ = 0;
  }
  auto worth_of = [&](int i) { return card_worth(s.cards[size_t(i)], s); };
  // The best card it can't pay yet: the one to lock.
  int wish = -1;
  float wish_worth = 0.0f;
  int pick = -1;
  float pick_worth = 0.0f;
  for (int i = 0; i < int(s.cards.size()); ++i) {
    const SeenCard& c = s.cards[size_t(i)];
    if (c.sold) continue;
    float w = worth_of(i);
    if (w <= 0.0f) continue;
    if (c.cost > s.purse) {
      if (!c.locked && w > wish_worth) {
        wish = i;
        wish_worth = w;
      }
      continue;
    }
    if (w > pick_worth) {
      pick = i;
      pick_worth = w;
    }
  }
  if (s.lock_picking) {
    if (wish >= 0) return {ShopPress::Card, wish};
    return {ShopPress::LockPick, -1};
  }
  if (pick >= 0) return {ShopPress::Card, pick};
  if (s.locks > 0 && wish >= 0) return {ShopPress::LockPick, -1};
  // Nothing fits: a fresh draw, while the purse can stand it.
  if (rerolls_ < MAX_REROLLS && s.purse >= 2 * s.reroll_cost + 4) {
    ++rerolls_;
    return {ShopPress::Reroll, -1};
  }
  return {ShopPress::StartWave, -1};
}

}  // namespace umbra
