/*
 * Carries out Recall and Forget and runs the shield orbs each frame. The two use_ functions check
 * activity and cooldown, then start the cooldown and glow, affect the world and add a pulse.
 * update_abilities ages the pulses and moves the orbs, which eat shots first and then hit
 * thoughts. Orb positions are computed from one shared angle on the Player, so collision and
 * orb_positions agree.
 */
#include "game/creature/abilities.h"

#include <algorithm>
#include <cmath>

#include "game/creature/player.h"
#include "game/creature/player_draw.h"
#include "game/entities/area_reach.h"
#include "game/entities/enemy_shot.h"
#include "game/entities/pickup.h"
#include "game/thoughts/enemy.h"

namespace umbra {

namespace {

constexpr std::string_view ORB_SOURCE = "defense_mechanism";

// The orbs share one gap per thought, so a hit by one orb holds off the others as well.
bool gap_running(const Player& p, const Enemy* e) {
  for (const Player::OrbGap& g : p._orb_gaps)
    if (g.thought.get() == e) return true;
  return false;
}

// Drops a gap when its time runs out or its thought no longer exists, so the list does not fill
// with dead references.
void age_gaps(Player& p, float delta) {
  auto& gaps = p._orb_gaps;
  gaps.erase(std::remove_if(gaps.begin(), gaps.end(),
                            [delta](Player::OrbGap& g) {
                              g.left -= delta;
                              return g.left <= 0.0f || !g.thought;
                            }),
             gaps.end());
}

void eat_shots(Player& p, int n) {
  if (!p.shots_layer) return;
  for (const auto& child : p.shots_layer->children()) {
    // The creature's own shots share the layer; only thoughts' shots are eaten.
    auto* shot = dynamic_cast<EnemyShot*>(child.get());
    // A shot already queued for deletion is still among the children and must not be eaten again.
    if (!shot || shot->is_queued_for_deletion()) continue;
    for (int k = 0; k < n; ++k) {
      Vec2 at = orb_position(p, k, n);
      // Circles that just touch do not count; the distance must be below the sum of the radii.
      if (at.distance_to(shot->position) >= ORB_RADIUS + shot->radius) continue;
      shot->queue_free();
      if (p.host) p.host->spawn_ring(at, ORB_EAT_RING, COL_SPEED_TRAIL);
      // One orb is enough, so a shot touched by two orbs makes a single ring.
      break;
    }
  }
}

void hit_thoughts(Player& p, int n, float per_orb) {
  for (Enemy* e : live_thoughts(p.tree())) {
    if (e->dead || gap_running(p, e)) continue;
    for (int k = 0; k < n; ++k) {
      if (orb_position(p, k, n).distance_to(e->position) >= ORB_RADIUS + e->radius) continue;
      // One hit however many orbs touch it; the gap keeps the others off.
      p._orb_gaps.push_back({NodeRef<Enemy>(e), ORB_HIT_GAP});
      // The gap is recorded before the hit lands. The direction points from the creature to the
      // thought.
      e->take_hit(per_orb, (e->position - p.position).normalized(), ORB_SOURCE);
      break;
    }
  }
}

// Gaps age before the hit test, so a gap that runs out in this frame allows a hit in the same
// frame. The total strength is shared among the orbs: with damage_mult 1 and shield_orbs 2.5 over
// 3 orbs, each deals 6 * 2.5 / 3 = 5.
void update_orbs(Player& p, float delta) {
  int n = p.orb_count();
  if (!p.active || n <= 0) return;
  p._orb_angle = std::fmod(p._orb_angle + ORB_SPEED * delta, TAU);
  // fmod keeps the sign of its input, so a negative angle is brought back into the range from 0 to
  // TAU.
  if (p._orb_angle < 0.0f) p._orb_angle += TAU;
  age_gaps(p, delta);
  // A fractional strength makes weaker orbs rather than a partial one.
  float per_orb = ORB_DAMAGE * p.stats.damage_mult * p.stats.shield_orbs / float(n);
  eat_shots(p, n);
  hit_thoughts(p, n, per_orb);
}

}  // namespace

// Returns true once the ability has started, even when there are no layers or host for it to act
// on.
bool use_recall(Player& p) {
  if (!p.active || p.recall_cd > 0.0f) return false;
  p.recall_cd = RECALL_COOLDOWN;
  p.recall_glow = GLOW_DURATION;
  if (p.host) {
    p.host->on_ability_used("recall");
    p.host->play_sfx("recall", 1.0f);
  }
  // Pickups are only flagged here; nothing in this function moves them.
  if (p.pickups_layer) {
    for (const auto& child : p.pickups_layer->children())
      if (auto* pickup = dynamic_cast<Pickup*>(child.get())) pickup->recalled = true;
  }
  // Walks the layer, not the set: disguised thoughts are not in the set.
  if (p.thoughts_layer) {
    for (const auto& child : p.thoughts_layer->children()) {
      auto* e = dynamic_cast<Enemy*>(child.get());
      if (e && e->disguised && !e->dead) e->reveal();
    }
  }
  p.pulses.push_back({.t = 0.0f, .dur = RECALL_PULSE_TIME, .radius = RECALL_REACH, .color = COL_MEMETIC});
  if (p.host) p.host->spawn_ability_glow(p.position, RECALL_REACH, COL_MEMETIC, false);
  return true;
}

// Works like use_recall, but takes its thoughts from live_thoughts instead of walking the layer,
// and its pulse has the same radius as the real effect.
bool use_forget(Player& p) {
  if (!p.active || p.forget_cd > 0.0f) return false;
  p.forget_cd = FORGET_COOLDOWN;
  p.forget_glow = GLOW_DURATION;
  if (p.host) {
    p.host->on_ability_used("forget");
    p.host->play_sfx("forget", 1.0f);
  }
  // Centre to centre: a big thought's edge inside the reach is not enough.
  for (Enemy* e : live_thoughts(p.tree()))
    if (e->position.distance_to(p.position) < FORGET_RADIUS) e->forget(FORGET_DURATION);
  p.pulses.push_back({.t = 0.0f, .dur = FORGET_PULSE_TIME, .radius = FORGET_RADIUS, .color = COL_ANTIMEMETIC});
  if (p.host) p.host->spawn_ability_glow(p.position, FORGET_RADIUS, COL_ANTIMEMETIC, true);
  return true;
}

void update_abilities(Player& p, float delta) {
  // Pulses age even while the creature is inactive; update_orbs makes its own check. A pulse is
  // removed in the frame its age reaches its duration, so those left have t below dur.
  auto& pulses = p.pulses;
  pulses.erase(std::remove_if(pulses.begin(), pulses.end(),
                              [delta](Player::Pulse& pulse) {
                                pulse.t += delta;
                                return pulse.t >= pulse.dur;
                              }),
               pulses.end());
  update_orbs(p, delta);
}

Vec2 orb_position(const Player& p, int k, int n) {
  // Orbs are spaced evenly: with n = 4, orb 1 sits a quarter turn from orb 0. The max avoids
  // dividing by zero when n is 0.
  float ang = p._orb_angle + TAU * float(k) / float(std::max(n, 1));
  return p.position + Vec2::from_angle(ang) * (ORB_DISTANCE * p.size_scale);
}

std::vector<Vec2> orb_positions(const Player& p) {
  int n = p.orb_count();
  std::vector<Vec2> out;
  out.reserve(size_t(n));
  for (int k = 0; k < n; ++k) out.push_back(orb_position(p, k, n));
  return out;
}

}  // namespace umbra
