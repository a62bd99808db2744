/*
 * Carries a thought through its life: setup fixes its stats, update moves it and deals contact
 * damage, and take_hit wears it down until it dies. In a normal frame update asks steer for a
 * velocity, adds the knockback, clamps to the arena and then checks contact; steer is virtual, so
 * a boss swaps in its own. The dead flag, set by take_hit or vanish, stops further updates and
 * hits until the node is removed. forget_time and phase are shared with the behaviours and the
 * drawing, so changing them here changes what both do.
 */
#include "game/thoughts/enemy.h"

#include <cmath>
#include <cstdio>

#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/thoughts/behaviours.h"
#include "game/thoughts/enemy_draw.h"
#include "game/world/world_host.h"
#include "platform/rng.h"

namespace umbra {

namespace {

struct BehaviorName {
  std::string_view text;
  Behavior kind;
};

// A new Behavior needs a row here: text that matches no row becomes Chase without any warning.
constexpr BehaviorName BEHAVIORS[] = {
    {"chase", Behavior::Chase},     {"weave", Behavior::Weave},       {"blink", Behavior::Blink},
    {"spitter", Behavior::Spitter}, {"mimic", Behavior::Mimic},       {"orbit", Behavior::Orbit},
    {"split", Behavior::Split},     {"burst", Behavior::Burst},       {"thief", Behavior::Thief},
    {"shield", Behavior::Shield},   {"fog", Behavior::Fog},           {"leech", Behavior::Leech},
    {"sniper", Behavior::Sniper},   {"summoner", Behavior::Summoner}, {"lurk", Behavior::Lurk},
};

constexpr int SHIELD_BLOCKS = 5;
constexpr float SHIELD_ELITE_BLOCKS = 1.75f;
constexpr float SHIELD_TURN = 1.3f;        // radians per second
constexpr float SHIELD_FRONT_DOT = -0.7f;  // a hit within about 45.6 degrees of straight ahead
// Divided by the radius, so bigger thoughts move less: at radius 12 and knockback_resist 1 a hit
// adds 200 units per second, a blocked one 50. knockback_resist is a multiplier, so a smaller
// value means a heavier thought.
constexpr float HIT_PUSH = 2400.0f;
constexpr float BLOCK_PUSH = 600.0f;
constexpr float FORGOTTEN_HIT = 1.5f;
constexpr float FORGOTTEN_DRIFT = 0.35f;
constexpr float BOSS_FORGET = 0.3f;
// The drawing fades the ghost over its own 0.4 s, so the two values have to change together.
constexpr float BLINK_AFTERIMAGE = 0.4f;
constexpr float BLINK_COOLDOWN = 3.5f;
// The drawing measures the tell against its own copy of this time; the ring and shake go out of
// step if only one changes.
constexpr float TELL_TIME = 0.65f;

Vec2 random_unit(Rng& rng) { return Vec2::from_angle(rng.randf_range(0.0f, TAU)); }

}  // namespace

Behavior behavior_from_text(std::string_view text) {
  for (const BehaviorName& b : BEHAVIORS)
    if (b.text == text) return b.kind;
  return Behavior::Chase;
}

Enemy::Enemy() : Node("Enemy") {}

void Enemy::setup(const data::EnemyDef& entry, int wave, Player* creature, WorldHost* host,
                  const data::LevelMods& mods, bool elite_flag, Rng& general) {
  def = &entry;
  player = creature;
  world = host;
  general_ = &general;
  // A kind given before setup is kept; otherwise the row's id is used.
  if (kind.empty()) kind = std::string(entry.id);

  hp = float(data::thought_health(entry, wave, mods));
  damage = float(data::thought_damage(entry, wave, mods));
  speed = float(data::thought_speed(entry, general));
  radius = float(data::thought_radius(entry, wave));
  value = entry.value;
  color = entry.color;
  shape = entry.shape;
  is_boss = entry.boss;
  if (is_boss) {
    // Bosses keep their table size and health; the boss flow sizes them further.
    radius = float(entry.radius);
    hp = float(entry.hp * mods.boss_hp);
  }
  if (elite_flag) {
    elite = true;
    hp *= float(data::ELITE.hp);
    damage *= float(data::ELITE.damage);
    radius *= float(data::ELITE.size);
    value *= data::ELITE.value;
    speed *= float(data::ELITE.speed);
    knockback_resist = ELITE_KNOCKBACK_RESIST;
  }
  // Taken after the boss and elite changes, because enraged() and make_fragment work out their
  // shares from it.
  max_hp = hp;
  // The order of the draws from general matters: adding or moving one gives a seeded run different
  // thoughts from there on.
  wobble_seed = general.randf_range(0.0f, TAU);
  behavior = behavior_from_text(entry.behavior);
  orbit_dir = general.randf() < 0.5f ? 1 : -1;
  cooldown = general.randf_range(0.5f, 3.2f);

  switch (behavior) {
    case Behavior::Orbit:
      phase = Phase::Orbit;
      phase_t = general.randf_range(1.4f, 2.4f);
      break;
    case Behavior::Shield:
      // An elite gets int(5 * 1.75) = 8 blocks, the fraction being dropped.
      shield_left = elite ? int(SHIELD_BLOCKS * SHIELD_ELITE_BLOCKS) : SHIELD_BLOCKS;
      // Multiplies what the elite step left, so it must come after it: an elite shield ends at 0.4
      // * 0.5 = 0.2.
      knockback_resist *= 0.5f;
      break;
    case Behavior::Sniper:
    case Behavior::Summoner:
      cooldown = general.randf_range(1.5f, 4.5f);
      break;
    case Behavior::Fog:
      cooldown = general.randf_range(0.5f, 2.4f);
      break;
    case Behavior::Mimic:
      disguised = true;
      reveal_time = general.randf_range(7.0f, 10.0f);
      break;
    default:
      break;
  }
  // Has to follow the switch, which is where a mimic becomes disguised; it joins the group in
  // reveal instead.
  if (!disguised) add_to_group("enemies");
  contact_source_ = kind;
  if (elite) contact_source_ += " (elite)";
}

// Shrinks a thought that has already been set up; setup run afterwards would overwrite these
// stats. With max_hp 40 a fragment gets 8 health, and with 3 it gets the floor of 1 instead of
// 0.6.
void Enemy::make_fragment() {
  fragment = true;
  behavior = Behavior::Chase;
  hp = std::max(1.0f, 0.2f * max_hp);
  max_hp = hp;
  radius *= 0.55f;
  speed *= 1.7f;
  damage *= 0.6f;
  value = 0;
}

bool Enemy::deals_contact() const {
  return behavior != Behavior::Burst && behavior != Behavior::Leech;
}

void Enemy::spawn_text_here(std::string_view text, Color col) {
  if (world) world->spawn_text(position + Vec2{0, -(radius + 6.0f)}, text, col, 20);
}

void Enemy::take_hit(float amount, Vec2 direction, std::string_view source) {
  // A dead thought stays until the end of the frame, so a second hit in that frame must not pay
  // out the kill again.
  if (dead) return;
  // direction is the way the hit travels, so a shot straight into the face gives a dot product of
  // -1. The limit assumes a unit direction; a hit with no direction cannot be blocked.
  if (behavior == Behavior::Shield && shield_left > 0 && direction != Vec2{} &&
      direction.dot(facing) < SHIELD_FRONT_DOT) {
    --shield_left;
    knockback += direction * (BLOCK_PUSH / radius * knockback_resist);
    if (shield_left == 0) {
      spawn_text_here("Cracked", Color{1.0f, 0.75f, 0.45f});
      if (world) world->play_sfx("enemy_death", 1.5f);
    } else {
      spawn_text_here("Blocked", Color{0.75f, 0.7f, 0.65f});
      if (world) world->play_sfx("ui_denied", 1.2f);
    }
    return;
  }
  if (forget_time > 0.0f) amount *= FORGOTTEN_HIT;
  // Only the damage still needed counts, never overkill.
  if (world) world->on_enemy_damaged(source, std::min(amount, std::max(hp, 0.0f)));
  hp -= amount;
  flash = 1.0f;
  knockback += direction * (HIT_PUSH / radius * knockback_resist);
  char text[24];
  std::snprintf(text, sizeof text, "%d", int(std::lround(amount)));
  spawn_text_here(text, Color::white());

  if (hp > 0.0f) {
    // A hit it survives makes the thought jump to the mirrored spot across the creature: from x
    // 140 with the creature at 100 it lands at 60. The knockback is cleared because a push away
    // from the creature would now point toward it.
    if (behavior == Behavior::Blink && cooldown <= 0.0f && forget_time <= 0.0f && player) {
      has_afterimage = true;
      afterimage = position;
      afterimage_t = BLINK_AFTERIMAGE;
      position = arena.clamp_point(player->position * 2.0f - position);
      knockback = {};
      cooldown = BLINK_COOLDOWN;
    }
    if (world) world->play_sfx("enemy_hit", 1.0f);
    return;
  }
  if (world) world->play_sfx("enemy_death", 1.0f);
  // Set before the hand-off to the world, so a hit that comes back during those calls returns at
  // once.
  dead = true;
  remove_from_group("enemies");
  if (world) {
    world->on_enemy_killed(position, value, this);
    // What a thief carried falls at its face value, beside its own reward.
    if (stolen > 0) world->drop_memories(position, stolen, "absent_mind");
    if (behavior == Behavior::Split && !fragment) world->spawn_fragments(*this);
  }
  queue_free();
}

void Enemy::forget(float duration) {
  // Replaces the time left rather than adding to it, so a shorter Forget can cut a longer one. A
  // boss keeps 30 percent: 5 s becomes 1.5 s.
  forget_time = is_boss ? BOSS_FORGET * duration : duration;
  if (general_) wander = random_unit(*general_);
  // A sniper's aim and a panic attack's fuse do not survive being forgotten.
  if (behavior == Behavior::Sniper || behavior == Behavior::Burst) phase = Phase::None;
  if (phase == Phase::Latched) behaviours::let_go(*this);
}

void Enemy::reveal() {
  if (!disguised) return;
  disguised = false;
  add_to_group("enemies");
  flash = 1.0f;
  phase = Phase::Tell;
  phase_t = TELL_TIME;
  if (world) world->play_sfx("shoot_barbed_lash", 0.8f);
}

void Enemy::vanish() {
  if (dead) return;
  dead = true;
  remove_from_group("enemies");
  queue_free();
}

Vec2 Enemy::steer(float delta) {
  // Checked before anything else, so a forgotten thought drifts at 35 percent of its speed and its
  // behaviour does not run.
  if (forget_time > 0.0f) {
    forget_time = tick_down(forget_time, delta);
    return wander * (FORGOTTEN_DRIFT * speed);
  }
  if (!player || !player->active) {
    // Nothing left to cling to.
    if (phase == Phase::Latched) behaviours::let_go(*this);
    return {};
  }
  return behaviours::steer(*this, delta);
}

void Enemy::update(float delta) {
  if (dead) return;
  age += delta;
  // A full flash fades out in a sixth of a second.
  flash = std::max(flash - 6.0f * delta, 0.0f);
  afterimage_t = tick_down(afterimage_t, delta);
  if (afterimage_t <= 0.0f) has_afterimage = false;
  beam_t = tick_down(beam_t, delta);
  if (behavior == Behavior::Blink) cooldown = tick_down(cooldown, delta);

  // A disguised thought neither moves nor hurts. The return also covers the frame of the reveal,
  // so the tell begins on the next update.
  if (disguised) {
    reveal_time -= delta;
    bool close = player && player->active &&
                 position.distance_to(player->position) < REVEAL_DISTANCE + player->hit_radius;
    if (reveal_time <= 0.0f || close) reveal();
    return;
  }

  Vec2 v = steer(delta);
  // steer can end the thought, as a panic attack's blast does, and it must not move or hurt after
  // that.
  if (dead) return;

  // A latched leech is placed from the creature's position after steering, which skips knockback
  // and the arena clamp.
  if (phase == Phase::Latched && player) {
    position = player->position + latch_offset;
  } else {
    // Below 1 unit per second the facing is kept, so a thought that stands still does not turn.
    if (v.length_squared() > 1.0f) {
      if (behavior == Behavior::Shield && player) {
        float current = facing.angle();
        float goal = (player->position - position).angle();
        float d = angle_difference(current, goal);
        // The shield turns at a fixed rate, the short way round: a half turn takes about 2.4 s,
        // which leaves time to get behind it.
        float step = SHIELD_TURN * delta;
        facing = Vec2::from_angle(current + std::clamp(d, -step, step));
      } else {
        facing = approach(facing, v.normalized(), 8.0f, delta).normalized();
      }
    }
    position += (v + knockback) * delta;
    knockback = approach(knockback, Vec2{}, 10.0f, delta);
    position = arena.clamp_point(position);
  }

  if (behavior == Behavior::Lurk && player)
    modulate.a = behaviours::lurk_opacity(position.distance_to(player->position));

  // A blinking thought cannot hurt while its ghost lasts, so landing on the creature after a jump
  // gives 0.4 s of grace.
  if (deals_contact() && forget_time <= 0.0f && player && player->active &&
      !(behavior == Behavior::Blink && has_afterimage)) {
    float reach = radius + player->hit_radius;
    // Strictly closer: touching at exactly the sum does not hurt.
    if (position.distance_squared_to(player->position) < reach * reach)
      player->take_damage(damage, contact_source_);
  }
}

void Enemy::draw(Canvas& canvas) {
  if (!world || world->headless()) return;
  Art* art = world->art();
  if (!art) return;
  // Without a creature this stays zero, which draw_thought takes as no direction to point in.
  Vec2 to_creature = player ? player->global_position() - global_position() : Vec2{};
  draw_thought(canvas, *art, *this, world->draw_options(), to_creature);
}

}  // namespace umbra
