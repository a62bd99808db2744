/*
 * Runs the creature frame by frame: health and damage, item stats, movement inside the arena, the
 * gaze, the turning body and the pose of the tentacles. An update ticks the timers, then moves,
 * fires and regenerates while active, then settles gaze, turning and size, and last bends the
 * tentacles and runs the abilities. Motion is mostly a goal plus a value easing toward it, so
 * callers set goals and the pose follows over later frames. Hits and drains share two ends: death,
 * or a counted refill when sim_immortal is set. Tentacle points are computed on demand in the
 * body's frame, so they follow the current pose.
 */
#include "game/creature/player.h"

#include <cmath>
#include <cstdio>

#include "game/creature/abilities.h"
#include "game/creature/player_draw.h"
#include "game/creature/weapons.h"
#include "game/data/data.h"
#include "game/input/bindings.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "platform/input.h"
#include "platform/input_map.h"

namespace umbra {

namespace {

constexpr float LOOK_RANGE = 600.0f;
constexpr float STICK_DEAD_ZONE = 0.2f;
constexpr float MOVE_LOOK_MIN = 0.15f;
constexpr float TRAIL_MIN_SPEED = 0.35f;  // share of BASE_SPEED

// Turns `from` toward `to` the shortest way by at most `max_step`.
float rotate_toward(float from, float to, float max_step) {
  // The step goes by the signed difference, so the result may leave the usual angle range: from
  // 3.1 toward -3.1 the short way is about +0.083, giving 3.183. update_turning wraps it
  // afterwards.
  float d = angle_difference(from, to);
  if (std::fabs(d) <= max_step) return from + d;
  return from + (d > 0 ? max_step : -max_step);
}

}  // namespace

// Hands out a pointer into this object, valid as long as the stats themselves. A new stat needs
// its line here, or apply_item silently passes over changes to it.
float* PlayerStats::field(std::string_view key) {
  if (key == "max_hp") return &max_hp;
  if (key == "hp_regen") return &hp_regen;
  if (key == "armor") return &armor;
  if (key == "damage_mult") return &damage_mult;
  if (key == "attack_speed_mult") return &attack_speed_mult;
  if (key == "range_mult") return &range_mult;
  if (key == "speed_mult") return &speed_mult;
  if (key == "pickup_range") return &pickup_range;
  if (key == "turn_speed") return &turn_speed;
  if (key == "shield_orbs") return &shield_orbs;
  return nullptr;
}

float PlayerStats::get(std::string_view key) const {
  // The cast lets the const reader share field's key list; the pointer is only read through here.
  float* f = const_cast<PlayerStats*>(this)->field(key);
  return f ? *f : 0.0f;
}

// Defined here because painter_ holds a type the header only declares, and destroying it needs the
// full definition.
Player::~Player() = default;

Player::Player() : Node("Player") {
  // Values and goals start equal, so the rig begins at rest instead of unfolding in the first
  // frames.
  for (int i = 0; i < TENTACLE_COUNT; ++i) {
    tentacle_angle[i] = tentacle_base_angle(i);
    tentacle_target[i] = tentacle_base_angle(i);
    tentacle_extend[i] = 1.0f;
    tentacle_extend_goal[i] = 1.0f;
    tentacle_free[i] = false;
  }
  // A trail point per frame for 0.32 s even at high frame rates.
  speed_trail.reserve(256);
  pulses.reserve(4);
  _orb_gaps.reserve(64);
}

void Player::ready() {
  hp = max_hp();
  read_looks();
  if (settings)
    settings->changed.connect(*this, [this](SettingId key) {
      // Only these two settings feed looks_, so other changes are ignored.
      if (key == settings::REDUCE_FLASHING || key == settings::COLORBLIND) read_looks();
    });
}

void Player::read_looks() {
  // Reset first, so a creature without settings falls back to the default looks.
  looks_ = {};
  if (settings)
    looks_ = {.reduce_flashing = settings->v(settings::REDUCE_FLASHING),
              .colorblind = settings->v(settings::COLORBLIND)};
}

// --- numbers -----------------------------------------------------------------

void Player::apply_item(std::string_view key) {
  // Every copy gets its own entry, duplicates included, because the accessory amounts are summed
  // over this list.
  items.emplace_back(key);
  data::ItemStats changes = data::item_stats(key);
  // With 3 of 20 health, a max_hp change of -5 gives -2 of 15, which the clamp below lifts to 1. A
  // change of +10 at 20 of 20 gives 30 of 30.
  for (const data::StatAmount& change : changes) {
    float* f = stats.field(change.key);
    if (!f) continue;
    *f += float(change.amount);
    // Buying health heals by as much; a negative change wounds.
    if (change.key == "max_hp") hp += float(change.amount);
  }
  // An item never kills.
  hp = std::clamp(hp, 1.0f, max_hp());
}

void Player::take_damage(float amount, std::string_view source) {
  // While iframes run, a hit is refused whole: no damage, no report, no fresh timer.
  if (!active || iframes > 0.0f || debug_invincible) return;
  float a = stats.armor;
  // Positive armor has diminishing returns: 15 blocks half, 45 blocks three quarters, and it never
  // reaches all. Negative armor adds 5% damage per point, so -4 turns a hit of 10 into 12.
  float r = a > 0.0f ? a / (a + 15.0f) : a * 0.05f;
  // However strong the armor, a hit that lands costs at least 1 health.
  float d = std::max(1.0f, amount * (1.0f - r));
  hp -= d;
  iframes = IFRAME_TIME;
  hurt_flash = 1.0f;
  if (host) {
    // Reported before the death check, so the host hears of the fatal hit before the death sound
    // and the died signal.
    host->on_player_hurt(d, source, true);
    char text[24];
    std::snprintf(text, sizeof text, "-%d", int(std::lround(d)));
    host->spawn_text(position + Vec2{0, -56}, text, Color{1.0f, 0.25f, 0.3f}, 30);
  }
  // Must come before the real death, since die would deactivate the creature and end the simulated
  // run.
  if (hp <= 0.0f && sim_immortal) {
    count_sim_death(source);
    return;
  }
  if (hp <= 0.0f) {
    die();
    return;
  }
  if (host) host->play_sfx("player_hurt", 1.0f);
}

// Steady loss that bypasses armor, the one-point minimum and the invulnerability time, and starts
// none of its own. Small per-frame amounts therefore add up exactly as given.
void Player::drain(float amount, std::string_view source) {
  if (!active || debug_invincible || amount <= 0.0f) return;
  hp -= amount;
  if (host) host->on_player_hurt(amount, source, false);
  if (hp > 0.0f) return;
  if (sim_immortal) {
    count_sim_death(source);
    return;
  }
  die();
}

void Player::die() {
  hp = 0.0f;
  // From here take_damage and drain return early, so neither can bring about a second death while
  // inactive.
  active = false;
  // A dead creature's weapons stop updating, so a lit beam would stay drawn.
  for (WeaponSlot& slot : weapons) {
    slot.beam_t = 0.0f;
    slot.beam_target.reset();
  }
  if (host) host->play_sfx("player_death", 1.0f);
  // Emitted last, so listeners find health at 0, the creature inactive and the beams out.
  died.emit();
}

// Takes the place of die for an immortal simulation: the death is tallied under its source and
// health refills, while the creature stays active where it is.
void Player::count_sim_death(std::string_view source) {
  ++sim_deaths;
  bool found = false;
  for (auto& [text, count] : sim_death_sources) {
    if (text == source) {
      ++count;
      found = true;
      break;
    }
  }
  if (!found) sim_death_sources.emplace_back(std::string(source), 1);
  hp = max_hp();
}

int Player::sim_deaths_by(std::string_view source) const {
  for (const auto& [text, count] : sim_death_sources)
    if (text == source) return count;
  return 0;
}

// A table estimate that takes every shot as a hit: damage 5, count 2 and cooldown 0.5 make 20,
// then the damage and attack speed multipliers apply to the sum. Armor, range and misses play no
// part.
float Player::estimated_dps() const {
  float sum = 0.0f;
  for (const WeaponSlot& slot : weapons) {
    if (!slot.def) continue;
    double per_hit = slot.def->damage * slot.def->count;
    // A boomerang hits on the way out and back; a vortex deals its damage per second for its life.
    if (slot.def->kind == "boomerang") per_hit *= 2.0;
    if (slot.def->kind == "vortex") per_hit *= data::VORTEX_TIME;
    // The floor of 0.05 avoids dividing by zero and caps the estimate at 20 firings a second.
    sum += float(per_hit / std::max(slot.def->cooldown, 0.05));
  }
  return sum * stats.damage_mult * stats.attack_speed_mult;
}

// The namespace prefix is needed: inside the class the plain name would find this member instead
// of the free function.
bool Player::use_recall() { return umbra::use_recall(*this); }
bool Player::use_forget() { return umbra::use_forget(*this); }
std::vector<Vec2> Player::orb_positions() const { return umbra::orb_positions(*this); }

bool Player::add_weapon(std::string_view id) {
  // This check also keeps the WEAPON_TENTACLES lookup below in bounds.
  if (int(weapons.size()) >= MAX_WEAPONS) return false;
  const data::WeaponDef* def = data::weapon(id);
  if (!def) return false;
  WeaponSlot slot;
  slot.id = std::string(id);
  slot.def = def;
  slot.cd = 0.3f;
  // Read before the push, so the size is the new slot's index: the first weapon gets tentacle 7,
  // the second 5. The two special tentacles, 0 and 4, are not in the list.
  slot.tentacle = WEAPON_TENTACLES[weapons.size()];
  weapons.push_back(std::move(slot));
  return true;
}

// --- motion ------------------------------------------------------------------

Vec2 Player::combine_movement(Vec2 keys, Vec2 stick, Vec2 touch) {
  Vec2 v = keys;
  // The dead zone is judged on the stick's length, not per axis, and what passes is added
  // unscaled. Touch has no dead zone.
  if (stick.length() > STICK_DEAD_ZONE) v += stick;
  v += touch;
  // A keyboard diagonal moves at full speed, not 1.41 times it.
  return v.limit_length(1.0f);
}

// Scale, then turn, then move. to_body in the painter undoes these steps in reverse, so the two
// must change together.
Vec2 Player::to_world_offset(Vec2 body_point) const {
  return position + (body_point * size_scale).rotated(body_rotation());
}

// Sets goals only; update_tentacles eases toward them. The free flag lifts the bend limit from
// AIM_BEND_LIMIT to a half turn, and lasts until release_reach.
void Player::reach_toward(int index, float angle, float length_factor) {
  if (index < 0 || index >= TENTACLE_COUNT) return;
  tentacle_free[index] = true;
  tentacle_target[index] = angle;
  tentacle_extend_goal[index] = length_factor;
}

void Player::release_reach(int index) {
  if (index < 0 || index >= TENTACLE_COUNT) return;
  tentacle_free[index] = false;
  tentacle_target[index] = tentacle_base_angle(index);
  tentacle_extend_goal[index] = 1.0f;
}

float Player::tentacle_length(int i) const {
  float len = TENTACLE_LENGTH * length_scale * tentacle_extend[i];
  if (i == ANTIMEMETIC_TENTACLE || i == MEMETIC_TENTACLE) len *= SPECIAL_LENGTH_MULT;
  return len;
}

Vec2 Player::body_bob() const { return {0.0f, 4.0f * std::sin(2.2f * time)}; }

Vec2 Player::tentacle_point(int i, float s) const {
  float len = tentacle_length(i);
  Vec2 u = Vec2::from_angle(tentacle_angle[i]);
  Vec2 u_perp = u.orthogonal();
  // Guards against a tentacle of zero length; s may run past the tip, giving a t above 1.
  float t = len > 0.0f ? s / len : 0.0f;
  // Sway is zero at the root and full from the tip on. The -4t term sends the wave outward, and
  // the 1.3 per index keeps neighbours out of step.
  float sway = std::sin(3.2f * time - 4.0f * t + 1.3f * float(i)) * 8.0f * length_scale * std::min(t, 1.0f);
  // The trail follows the world velocity, so it is turned into the body's frame before bending
  // anything.
  Vec2 trail_body = _trail.rotated(-body_rotation());
  // Clamping at 0 keeps the fractional power from a negative base. The exponent leaves the root
  // stiff and puts the bend near the tip.
  float bend = std::pow(std::clamp(t, 0.0f, 1.2f), 1.5f);
  Vec2 drag = -trail_body / BASE_SPEED * TRAIL_AMOUNT * length_scale * bend;
  return body_bob() + u * (tentacle_root_offset() + s) + u_perp * sway + drag;
}

void Player::tentacle_polyline(int i, std::array<Vec2, TENTACLE_POINTS>& out) const {
  float len = tentacle_length(i);
  for (int k = 0; k < TENTACLE_POINTS; ++k) out[k] = tentacle_point(i, len * float(k) / float(TENTACLE_POINTS - 1));
}

Vec2 Player::movement_input() const {
  Vec2 keys;
  if (actions) {
    if (actions != move_ids_for_) {
      // Looked up once per map, not every frame.
      move_ids_for_ = actions;
      // Slots are later indexed by the GameAction value, so the four movement actions must hold
      // the values 0 to 3 and lead ACTIONS in that order.
      for (size_t i = 0; i < move_ids_.size(); ++i) move_ids_[i] = actions->find_id(ACTIONS[i].action);
    }
    auto strength = [&](GameAction a) { return actions->action_strength(move_ids_[size_t(a)]); };
    keys = {strength(GameAction::MoveRight) - strength(GameAction::MoveLeft),
            strength(GameAction::MoveDown) - strength(GameAction::MoveUp)};
  }
  Vec2 stick;
  if (input && input->pad_count() > 0) stick = {input->pad_axis(0, 0), input->pad_axis(0, 1)};
  return combine_movement(keys, stick, touch_vector);
}

float Player::blink_opacity() const {
  if (iframes <= 0.0f) return 1.0f;
  // Parity of twentieths of a second: 0.05 s dim, 0.05 s full, ten blinks a second.
  bool dim = (int(std::floor(time * 20.0f)) % 2) == 0;
  if (!dim) return 1.0f;
  return looks_.reduce_flashing ? 0.75f : 0.45f;
}

void Player::update(float delta) {
  time += delta;
  hurt_flash = std::max(hurt_flash - 4.0f * delta, 0.0f);
  iframes = tick_down(iframes, delta);
  fog_time = tick_down(fog_time, delta);
  recall_cd = tick_down(recall_cd, delta);
  forget_cd = tick_down(forget_cd, delta);
  recall_glow = tick_down(recall_glow, delta);
  forget_glow = tick_down(forget_glow, delta);

  Vec2 input = movement_input();
  if (active) {
    update_movement(delta, input);
    update_weapons(*this, delta);
    hp = std::min(hp + stats.hp_regen * regen_mult * delta, max_hp());
  }
  // Runs after movement, so the gaze uses this frame's position and velocity.
  update_look(delta, input);
  update_turning(delta);

  size_scale = approach(size_scale, size_scale_goal, 2.0f, delta);
  hit_radius = BASE_HIT_RADIUS * size_scale;
  rotation = body_rotation();
  scale = {size_scale, size_scale};

  update_tentacles(delta);
  update_abilities(*this, delta);
  modulate.a = blink_opacity();
}

void Player::update_movement(float delta, Vec2 input) {
  float s = BASE_SPEED * stats.speed_mult * (fog_time > 0.0f ? FOG_MOVE : 1.0f);
  velocity = approach(velocity, input * s, 14.0f, delta);
  position += velocity * delta;
  float m = BODY_RADIUS * size_scale;
  // Only the position is held: at size 1 in a 1800 wide arena x stays within 26 to 1774, while
  // velocity still presses on the wall. The arena must be at least two body radii wide and high.
  position.x = std::clamp(position.x, arena.position.x + m, arena.end().x - m);
  position.y = std::clamp(position.y, arena.position.y + m, arena.end().y - m);
}

void Player::update_look(float delta, Vec2 input) {
  fire_look_time = tick_down(fire_look_time, delta);
  Vec2 goal;
  float rate;
  const Enemy* nearest = nullptr;
  // A zero vector means no override. The order of these branches is the priority: override, recent
  // shot, own movement, nearest thought, idle drift.
  if (look_override != Vec2{}) {
    goal = look_override;
    rate = 12.0f;
  } else if (fire_look_time > 0.0f) {
    goal = fire_look_dir;
    rate = 18.0f;
  } else if (active && input.length() > MOVE_LOOK_MIN) {
    goal = velocity.normalized();
    rate = 10.0f;
  } else {
    if (tree()) {
      float best = LOOK_RANGE * LOOK_RANGE;
      for (Node* n : tree()->group("enemies")) {
        // The cast is unchecked, so the group may hold nothing but Enemy nodes.
        auto* e = static_cast<const Enemy*>(n);
        if (e->dead) continue;
        float d2 = position.distance_squared_to(e->position);
        // Strictly nearer replaces, so the first of equals keeps the gaze.
        if (d2 <= best && (!nearest || d2 < best)) {
          best = d2;
          nearest = e;
        }
      }
    }
    if (nearest) {
      goal = (nearest->position - position).normalized();
      rate = 10.0f;
    } else {
      goal = Vec2{std::sin(0.7f * time), 0.6f * std::sin(0.43f * time)} * 0.5f;
      rate = 3.0f;
    }
  }
  look_dir = approach(look_dir, goal, rate, delta);
}

void Player::update_turning(float delta) {
  float speed = velocity.length();
  float bank_goal = 0.0f;
  if (active && speed > 25.0f) {
    float h = velocity.angle();
    // Wrapping keeps a heading that crosses the half-turn seam from reading as almost a full spin;
    // the minimum delta avoids dividing by zero.
    float turn = wrap_angle(h - _last_heading) / std::max(delta, 0.001f);
    _last_heading = h;
    _turn_rate = approach(_turn_rate, turn, 10.0f, delta);
    bank_goal = std::clamp(_turn_rate * BANK_PER_TURN, -MAX_LEAN, MAX_LEAN);
    // The quarter turn makes facing 0 mean up the screen, where y grows downward. At turn_speed 1
    // a half turn takes TURN_TIME.
    facing = rotate_toward(facing, h + PI / 2.0f, (PI / TURN_TIME) * stats.turn_speed * delta);
    facing = wrap_angle(facing);
  } else {
    _turn_rate = approach(_turn_rate, 0.0f, 10.0f, delta);
    // Follow the heading while drifting so resuming does not measure a jump.
    if (speed > 1.0f) _last_heading = velocity.angle();
  }
  lean = approach(lean, std::clamp(bank_goal, -MAX_LEAN, MAX_LEAN), LEAN_SMOOTH, delta);
  _trail = approach(_trail, active ? velocity : Vec2{}, TRAIL_LAG, delta);
  update_speed_trail(delta);
}

void Player::update_speed_trail(float delta) {
  size_t drop = 0;
  for (TrailPoint& p : speed_trail) {
    p.t += delta;
    // Points are stored oldest first, so the expired ones form a prefix; drop counts it and one
    // erase removes it.
    if (p.t > SPEED_TRAIL_TIME && drop == size_t(&p - speed_trail.data())) ++drop;
  }
  if (drop > 0) speed_trail.erase(speed_trail.begin(), speed_trail.begin() + long(drop));
  if (!headless && stats.speed_mult > 1.001f && active &&
      velocity.length() >= TRAIL_MIN_SPEED * BASE_SPEED) {
    speed_trail.push_back({position, 0.0f});
  }
}

void Player::update_tentacles(float delta) {
  for (int i = 0; i < TENTACLE_COUNT; ++i) {
    float base = tentacle_base_angle(i);
    float limit = tentacle_free[i] ? PI : AIM_BEND_LIMIT;
    float d = std::clamp(wrap_angle(tentacle_target[i] - base), -limit, limit);
    float goal = base + d;
    // The cap at 1 keeps a long frame from overshooting the goal.
    tentacle_angle[i] += angle_difference(tentacle_angle[i], goal) * std::min(10.0f * delta, 1.0f);
    tentacle_extend[i] = approach(tentacle_extend[i], tentacle_extend_goal[i], 9.0f, delta);
  }
  // A range_mult of 1.5 gives 1 + 0.5 * 0.6 = 1.3 times the length.
  float goal = std::clamp(1.0f + (stats.range_mult - 1.0f) * RANGE_TO_LENGTH, MIN_LENGTH_SCALE, MAX_LENGTH_SCALE);
  length_scale = approach(length_scale, goal, 3.0f, delta);
}

void Player::drawn_shapes(std::vector<Capsule>& out) {
  out.clear();
  if (headless || !art || art->headless()) return;
  if (!painter_) painter_ = std::make_unique<PlayerPainter>();
  // Drawing cancels the canvas rotation for the shadow, so where it falls in the parent's space
  // depends on the parent's turn.
  const float parent_rotation = parent() ? parent()->global_transform().rotation() : 0.0f;
  painter_->shapes(*art, *this, looks_, parent_rotation, out);
}

void Player::draw(Canvas& canvas) {
  if (headless || !art || art->headless()) return;
  // The node's transform carries rotation and scale, so the painter draws in body units.
  if (!painter_) painter_ = std::make_unique<PlayerPainter>();
  painter_->draw(canvas, *art, *this, looks_);
}

}  // namespace umbra
