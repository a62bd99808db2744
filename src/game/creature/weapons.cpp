/*
 * Runs the creature's tentacle weapons for one frame. update_weapons gathers the thoughts once,
 * then takes each slot in turn: it runs the cooldown down, finds a target around that tentacle's
 * tip, sets the angle the tentacle should turn to, and hands over to fire or update_beam. Shots
 * leave through the host as projectiles, while a beam hits its target directly. Both paths also
 * turn the creature's gaze towards what they aim at.
 */
#include "game/creature/weapons.h"

#include <array>
#include <string>
#include <vector>

#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/entities/projectile.h"
#include "game/thoughts/enemy.h"

namespace umbra {

namespace {

bool lobbed(std::string_view kind) { return kind == "vortex" || kind == "bomb"; }

// A point exactly on the creature gives no direction, so the previous one stays, but the hold time
// restarts all the same.
void hold_look(Player& p, Vec2 at) {
  Vec2 d = (at - p.position).normalized();
  if (d != Vec2{}) p.fire_look_dir = d;
  p.fire_look_time = Player::FIRE_LOOK_HOLD;
}

void fire(Player& p, const WeaponSlot& slot, Vec2 from, Vec2 at, float reach) {
  const data::WeaponDef& def = *slot.def;
  Vec2 u = (at - from).normalized();
  if (u == Vec2{}) {
    // A target sitting on the tip: shoot outward rather than leave a shot
    // standing still forever.
    u = (from - p.position).normalized();
    if (u == Vec2{}) u = Vec2{1, 0};
  }
  float damage = static_cast<float>(def.damage) * p.stats.damage_mult;
  if (p.host) p.host->play_sfx(def.sfx, 1.0f);
  hold_look(p, at);
  // Lobbed shots stop at the aimed point, at most at the reach; the others fly on past it, so a
  // reach of 200 gives 220 of travel.
  float travel = lobbed(def.kind) ? std::min((at - from).length(), reach) : MANUAL_FIRE_REACH * reach;
  for (int k = 0; k < def.count; ++k) {
    ShotDesc shot;
    shot.from = from;
    shot.velocity = u.rotated(shot_angle_offset(k, def.count, static_cast<float>(def.spread))) *
                    static_cast<float>(def.speed);
    shot.damage = damage;
    shot.pierce = def.pierce;
    shot.max_dist = travel;
    shot.color = def.color;
    shot.size = static_cast<float>(def.size);
    shot.sprite_id = weapon_sprite_id(def.id);
    shot.kind = def.kind;
    shot.chain = def.chain;
    if (p.host) p.host->spawn_projectile(shot);
  }
}

void update_beam(Player& p, WeaponSlot& slot, Enemy* target, float delta) {
  // Runs down before the target check, so a beam that loses its target stays lit for up to
  // BEAM_LIT_TIME more.
  slot.beam_t = std::max(slot.beam_t - delta, 0.0f);
  if (!target) {
    slot.beam_target.reset();
    return;
  }
  slot.beam_target = NodeRef<Enemy>(target);
  slot.beam_t = BEAM_LIT_TIME;
  if (slot.cd > 0.0f) return;
  slot.cd = static_cast<float>(slot.def->cooldown);
  target->take_hit(static_cast<float>(slot.def->damage) * p.stats.damage_mult, Vec2{}, slot.id);
  hold_look(p, target->position);
  // The sound marks a change of target, not every tick.
  if (slot.beam_sfx_target.get() != target) {
    slot.beam_sfx_target = NodeRef<Enemy>(target);
    if (p.host) p.host->play_sfx(slot.def->sfx, BEAM_SFX_PITCH);
  }
}

}  // namespace

Enemy* nearest_thought(std::span<Enemy* const> thoughts, Vec2 point, float limit) {
  Enemy* best = nullptr;
  // Compared as squares, which spares a root per thought.
  float best_d = limit * limit;
  for (Enemy* e : thoughts) {
    if (e->dead) continue;
    float d = point.distance_squared_to(e->position);
    if (d < best_d) {
      best_d = d;
      best = e;
    }
  }
  return best;
}

// Three shots over a spread of 0.4 get -0.2, 0 and 0.2; a single shot goes straight, which also
// avoids dividing by zero.
float shot_angle_offset(int k, int count, float spread) {
  if (count <= 1) return 0.0f;
  return -spread / 2.0f + spread * static_cast<float>(k) / static_cast<float>(count - 1);
}

std::string_view weapon_sprite_id(std::string_view weapon_id) {
  // Built once and never changed afterwards, so the returned views stay valid. An unknown id gets
  // an empty view.
  static const auto ids = [] {
    std::array<std::string, data::WEAPON_COUNT> out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = "projectiles/" + std::string(data::WEAPONS[i].id);
    return out;
  }();
  for (size_t i = 0; i < ids.size(); ++i)
    if (data::WEAPONS[i].id == weapon_id) return ids[i];
  return {};
}

void update_weapons(Player& p, float delta) {
  if (p.weapons.empty()) return;
  // The set of this moment, copied once: hits may remove or add thoughts.
  static std::vector<Enemy*> thoughts;
  thoughts.clear();
  if (SceneTree* tree = p.tree())
    for (Node* n : tree->group("enemies")) thoughts.push_back(static_cast<Enemy*>(n));

  // Scales the time that passes, not the cooldown: in fog, at a multiplier of 1, a cooldown of 1.2
  // s takes 1.6 s.
  float a = p.stats.attack_speed_mult * (p.fog_time > 0.0f ? FOG_ATTACK : 1.0f);
  float r = p.stats.range_mult;
  bool manual = p.aim_dir != Vec2{};
  float body = p.body_rotation();

  for (WeaponSlot& slot : p.weapons) {
    if (!slot.def) continue;
    Vec2 tip = p.tentacle_tip_world(slot.tentacle);
    float reach = static_cast<float>(slot.def->range) * r;
    slot.cd -= delta * a;
    bool beam = slot.def->kind == "beam";

    if (manual) {
      p.tentacle_target[static_cast<size_t>(slot.tentacle)] = p.aim_dir.angle() - body;
      if (beam) {
        // The aim only turns the tentacle; the beam still burns the nearest thought, whatever its
        // direction.
        update_beam(p, slot, nearest_thought(thoughts, tip, reach), delta);
      } else if (slot.cd <= 0.0f && nearest_thought(thoughts, tip, MANUAL_FIRE_REACH * reach)) {
        slot.cd = static_cast<float>(slot.def->cooldown);
        fire(p, slot, tip, tip + p.aim_dir * reach, reach);
      }
      continue;
    }

    Enemy* target = nearest_thought(thoughts, tip, reach);
    // Tentacle angles are relative to the body, hence the subtraction; without a target the
    // tentacle returns to its base angle.
    p.tentacle_target[static_cast<size_t>(slot.tentacle)] =
        target ? p.position.angle_to_point(target->position) - body : Player::tentacle_base_angle(slot.tentacle);
    if (beam) {
      update_beam(p, slot, target, delta);
    } else if (slot.cd <= 0.0f && target) {
      // Assigned, not added: a slot that waited down to -3 restarts at its full cooldown, so idle
      // time never turns into a burst.
      slot.cd = static_cast<float>(slot.def->cooldown);
      fire(p, slot, tip, target->position, reach);
    }
  }
}

}  // namespace umbra
