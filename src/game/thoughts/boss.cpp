/*
 * Runs a boss's fight as a small state machine inside the shared thought update. Enemy::update
 * calls steer once a frame and moves the boss by the velocity it returns, while steer runs down
 * attack_timer and hands the next name of attack_order to start_attack. Charges and shard rings
 * then take over through phase and phase_time until they fall back to Chase; summons, moths and
 * darkness happen at once and leave the pursuit running. setup has to come first, since it fills
 * in the stats, attack order and tempo. The drawing reads the same fields and changes none of
 * them.
 */
#include "game/thoughts/boss.h"

#include <algorithm>
#include <cmath>

#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/entities/enemy_projectile.h"
#include "game/world/world_host.h"
#include "platform/rng.h"

namespace umbra {

namespace {

constexpr int FIRST_VOLLEYS = 2;
constexpr int FIRST_VOLLEYS_ENRAGED = 3;
constexpr float SHARD_DAMAGE = 0.6f;
constexpr float SHARD_START = 0.8f;  // of the radius, from the centre
constexpr float MOTH_DAMAGE = 0.5f;
constexpr float MOTH_START = 0.7f;
constexpr float MOTH_RADIUS = 10.0f;
constexpr float MOTH_SPREAD = 0.3f;  // radians of random turn per moth
constexpr Color MOTH_COLOR{0.85f, 0.9f, 1.0f};
constexpr float SUMMON_SPREAD = 1.0f;

// Looks.
constexpr float GROW_IN = 0.6f;
constexpr Color LANE_COLOR{1.0f, 0.25f, 0.4f};
constexpr float LANE_HALF_WIDTH = 0.8f;
constexpr Color FLASH_TINT{2.5f, 2.5f, 2.5f};
constexpr Color FALLBACK_TINT{0.75f, 0.55f, 0.95f};
constexpr Color PUPIL{0.6f, 0.0f, 0.1f};
constexpr float HEX_TURN = 0.3f;  // radians per second

// Pitch factors in semitones.
float semitones(float n) { return std::pow(2.0f, n / 12.0f); }

}  // namespace

Boss::Boss() { set_name("Boss"); }

void Boss::setup(const data::EnemyDef& entry, int wave, Player* creature, WorldHost* host,
                 const data::LevelMods& mods, Rng& general) {
  // The shared set-up goes first: it fills in kind, which moth_source_ is built from below, and it
  // may change knockback_resist, which the next line then replaces.
  Enemy::setup(entry, wave, creature, host, mods, false, general);
  knockback_resist = KNOCKBACK_RESIST;
  // attack_order is a span, so it views the row's list without copying it; a row without attacks
  // keeps DEFAULT_ATTACKS.
  if (entry.attack_count > 0) attack_order = entry.attack_list();
  if (entry.has_aura) aura = entry.aura;
  tempo = float(mods.boss_tempo);
  moth_source_ = kind + " (moth)";
}

Vec2 Boss::steer(float delta) {
  // A forgotten boss stands where it is rather than drifting like a thought.
  if (forget_time > 0.0f) forget_time = tick_down(forget_time, delta);
  bool rage = enraged();

  // Windup, Charge and Volley return early, so attack_timer stands still during them and no new
  // attack can cut in.
  if (phase == Phase::Windup) {
    phase_time -= delta;
    // Keeps the boss turned along the fixed lane; update leaves facing alone here because the
    // returned velocity is zero.
    facing = charge_dir;
    if (phase_time <= 0.0f) {
      phase = Phase::Charge;
      phase_time = CHARGE_TIME;
      if (world) world->add_shake(CHARGE_SHAKE);
    }
    return {};
  }
  if (phase == Phase::Charge) {
    phase_time -= delta;
    // The line was fixed when the windup began: a creature that sidestepped is missed.
    Vec2 v = charge_dir * CHARGE_SPEED;
    // v was taken before the phase changes, so the last frame of the charge still moves at full
    // speed.
    if (phase_time <= 0.0f) phase = Phase::Chase;
    return v;
  }
  if (phase == Phase::Volley) {
    phase_time -= delta;
    if (phase_time <= 0.0f) {
      // Alternate rings turn by half a step so each covers the gaps of the one before.
      fire_ring(volleys_left % 2 == 0);
      // Counted down after the ring, whose offset depends on the old value: from 2 the rings go
      // shifted, plain; from 3 they go plain, shifted, plain.
      --volleys_left;
      phase_time = RING_GAP;
      if (volleys_left <= 0) phase = Phase::Chase;
    }
    return {};
  }

  bool creature_here = player && player->active;
  // Tempo and rage speed up the clock rather than shorten the gap: at tempo 1 the 3 s gap passes
  // in 2 s once the boss is enraged. The clock also runs while the boss is forgotten or the
  // creature is away.
  attack_timer -= delta * tempo * (rage ? ENRAGED_PACE : 1.0f);
  // A due attack waits for the creature to come back.
  if (attack_timer <= 0.0f && creature_here && !attack_order.empty()) {
    // Set afresh instead of added to, so time overdue while the creature was away does not pile up
    // into several attacks.
    attack_timer = ATTACK_GAP;
    std::string_view next = attack_order[size_t(attack_index) % attack_order.size()];
    ++attack_index;
    start_attack(next);
  }
  // start_attack may have just changed the phase: a windup or volley holds the boss still from its
  // first frame, while the other attacks let it walk on.
  if (phase == Phase::Windup || phase == Phase::Volley) return {};
  if (forget_time > 0.0f || !creature_here) return {};
  return (player->position - position).normalized() * speed;
}

void Boss::start_attack(std::string_view name) {
  bool rage = enraged();
  if (name == "charge" || name == "swoop") {
    phase = Phase::Windup;
    phase_time = WINDUP;
    // Aims at where the creature stands now. A zero direction, as when both share one spot, falls
    // back to the facing and then to the right, so the charge has a line to follow.
    Vec2 to = player ? (player->position - position).normalized() : Vec2{};
    charge_dir = to == Vec2{} ? facing.normalized() : to;
    if (charge_dir == Vec2{}) charge_dir = {1, 0};
  } else if (name == "shards") {
    phase = Phase::Volley;
    phase_time = FIRST_RING;
    volleys_left = rage ? FIRST_VOLLEYS_ENRAGED : FIRST_VOLLEYS;
  } else if (name == "summon") {
    summon();
  } else if (name == "moths") {
    release_moths();
  } else if (name == "darkness") {
    if (world) world->start_darkness(rage ? DARKNESS_TIME_ENRAGED : DARKNESS_TIME);
    if (world) world->play_sfx("forget", semitones(-12.0f));
  }
}

void Boss::fire_ring(bool offset) {
  if (!world) return;
  int n = enraged() ? RING_SHOTS_ENRAGED : RING_SHOTS;
  // A ring of 16 has 22.5 degrees between shards, so half a step turns it by 11.25; the enraged
  // ring of 24 has 15 and turns by 7.5.
  float half = offset ? 0.5f : 0.0f;
  for (int k = 0; k < n; ++k) {
    Vec2 dir = Vec2::from_angle(TAU * (float(k) + half) / float(n));
    EnemyShotDesc shot;  // the default look is the shard's
    shot.from = position + dir * (SHARD_START * radius);
    shot.velocity = dir * SHARD_SPEED;
    shot.damage = SHARD_DAMAGE * damage;
    world->fire_enemy_shot(shot);
  }
  world->play_sfx("shoot_ichor_spit", 0.5f);
}

void Boss::release_moths() {
  if (!world) return;
  int n = enraged() ? MOTHS_ENRAGED : MOTHS;
  Rng* rng = general_rng();
  for (int k = 0; k < n; ++k) {
    // Six moths leave 60 degrees apart, nine leave 40 apart. The random turn of at most 0.3
    // radians, about 17 degrees, is smaller than either step, so the swarm looks uneven but keeps
    // its order.
    float a = TAU * float(k) / float(n) + (rng ? rng->randf_range(0.0f, MOTH_SPREAD) : 0.0f);
    Vec2 dir = Vec2::from_angle(a);
    EnemyShotDesc moth;
    moth.from = position + dir * (MOTH_START * radius);
    moth.velocity = dir * MOTH_SPEED;
    moth.damage = MOTH_DAMAGE * damage;
    moth.radius = MOTH_RADIUS;
    moth.color = MOTH_COLOR;
    moth.sprite_id = "projectiles/static_moth";
    moth.source = moth_source_;
    moth.homing = MOTH_TURN;
    moth.home_time = MOTH_HOMING;
    world->fire_enemy_shot(moth);
  }
  world->play_sfx("shoot_dream_needle", 0.6f);
}

void Boss::summon() {
  if (!world) return;
  int n = enraged() ? SUMMONS_ENRAGED : SUMMONS;
  Rng* rng = general_rng();
  // Four places around the boss; an enraged summon's fifth and sixth come
  // out near the first two. The thought cap is not asked: a boss's call is
  // part of the fight.
  for (int k = 0; k < n; ++k) {
    float a = TAU * float(k) / float(SUMMONS) + (rng ? rng->randf_range(0.0f, SUMMON_SPREAD) : 0.0f);
    // Clamped after the offset, so a boss close to the wall still calls its thoughts inside the
    // arena.
    Vec2 at = arena.clamp_point(position + Vec2::from_angle(a) * (radius + SUMMON_GAP));
    world->spawn_thought("stray_thought", at);
  }
  world->play_sfx("forget", semitones(-5.0f));
}

void Boss::draw(Canvas& canvas) {
  if (!world || world->headless()) return;
  Art* art = world->art();
  draw_boss(canvas, *this, world->draw_options(), art ? art->white_silhouette(sprite) : nullptr);
}

void draw_boss(Canvas& canvas, const Boss& b, const DrawOptions& options, const Texture* flash_overlay) {
  // Grows from nothing to full size over the first 0.6 s. This is the drawn size alone; contact
  // and the starting points of shots use radius.
  float r = b.radius * std::min(b.age / GROW_IN, 1.0f);
  float fl = b.flash * (options.reduce_flashing ? 0.35f : 1.0f);

  if (b.phase == Phase::Windup) {
    // Runs from 0 to 1 as the windup passes, so the lane brightens from 0.12 to 0.32 opacity just
    // before the charge.
    float k = std::clamp(1.0f - b.phase_time / Boss::WINDUP, 0.0f, 1.0f);
    Vec2 side = b.charge_dir.orthogonal() * (LANE_HALF_WIDTH * r);
    // The lane is as long as the whole charge: 760 units per second for 0.7 s is 532 units. It is
    // built from the charge's own constants, so the warning follows when they change.
    Vec2 reach = b.charge_dir * (Boss::CHARGE_SPEED * Boss::CHARGE_TIME);
    const Vec2 lane[4] = {side, reach + side, reach - side, -side};
    canvas.polygon(lane, LANE_COLOR.faded(0.12f + 0.2f * k));
  }

  float pulse = 0.5f + 0.5f * std::sin(3.0f * b.age);
  canvas.circle({}, 1.35f * r, b.aura.faded(0.12f + 0.08f * pulse));
  canvas.arc({}, 1.2f * r, b.age, b.age + 0.8f * TAU, b.aura.lightened(0.3f).faded(0.5f), 3.0f);

  if (b.sprite) {
    float stretch = 1.0f + 0.04f * std::sin(5.0f * b.age);
    Color tint = Color::white().lerp(FLASH_TINT, fl);
    if (b.fallback_art) tint = tint * FALLBACK_TINT;
    canvas.push_transform(Transform2D::make({}, 0.0f, {1.0f, stretch}));
    Art::draw_fitted(canvas, b.sprite, {}, 2.8f * r, tint, b.facing.x < 0.0f);
    // Tints clamp at 1 in the backend: the flash's over-bright share is the
    // white silhouette laid on (a full flash, tint 2.5, is wholly white).
    float over = std::clamp((tint.r - 1.0f) / (FLASH_TINT.r - 1.0f), 0.0f, 1.0f);
    // Fallback art has already scaled the tint's red by 0.75, so its full flash reaches 1.875 and
    // lays the silhouette on at 0.875 / 1.5, about 0.58.
    if (flash_overlay && over > 0.0f)
      Art::draw_fitted(canvas, flash_overlay, {}, 2.8f * r, Color{1, 1, 1, over}, b.facing.x < 0.0f);
    canvas.pop_transform();
    return;
  }
  Vec2 hex[6];
  float turn = HEX_TURN * b.age;
  for (int i = 0; i < 6; ++i) hex[i] = Vec2::from_angle(turn + TAU * float(i) / 6.0f) * r;
  canvas.polygon(hex, b.color.lerp(Color::white(), fl));
  Vec2 look = b.facing.normalized();
  canvas.circle(look * (0.3f * r), 0.35f * r, Color::white());
  // The pupil sits further along the look than the white but stays within it: it ends at 0.59 r,
  // the white at 0.65 r.
  canvas.circle(look * (0.42f * r), 0.17f * r, PUPIL);
}

}  // namespace umbra
