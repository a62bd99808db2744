// How an ordinary thought is drawn (bosses draw themselves): its sprite or a
// simple shape per kind with an eye, and the signs of what it is about to do
// (blink ghost, mimic tell, orbit windup, burst fuse, sniper aim and beam,
// leech tether), elite marks, the forgotten state and the memory disguise.
// Every sign is drawn from the thought's own fields, so it shows as soon as a
// behaviour sets them.
//
// Drawing is in the thought's local frame, unrotated (the thought turns only
// through `facing`). Stateless; allocates nothing. Main thread only.
#pragma once

#include "game/art/art.h"
#include "platform/canvas.h"

namespace umbra {

class Enemy;

// The warm, over-bright tint of an elite that wears its kind's sprite; a calm
// one is drawn from the sprite baked in it (Art::baked_tint).
inline constexpr Color ELITE_TINT{1.15f, 0.9f, 0.8f};

// `to_creature` is the creature's position relative to the thought (zero when
// there is none); the windup and the tether point at it.
void draw_thought(Canvas& canvas, Art& art, const Enemy& thought, const DrawOptions& options,
                  Vec2 to_creature);

// The pips of a memory pickup with "colorblind": `count` pips centred at `at`.
void draw_pips(Canvas& canvas, Vec2 at, int count);

}  // namespace umbra
