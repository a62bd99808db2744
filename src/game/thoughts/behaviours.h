// What each kind of thought does beyond plain chasing: the steering branches
// of every behaviour (weave, orbit, blink, lurk, split, shield, mimic, and the
// attacks and tricks: spitter, sniper, burst, leech, thief, fog, summoner),
// the keep-distance steering they share, and the leech's letting go.
//
// Stateless: all state lives in the thought's own fields (phase, phase_t,
// cooldown and the behaviour fields), which the thought drawing reads. The
// steering runs only for a thought that is not forgotten while the creature
// is active; the thought core decides that. Main thread only.
#pragma once

#include "platform/math.h"

namespace umbra {

class Enemy;

namespace behaviours {

constexpr float WEAVE_SWAY = 1.1f;
constexpr float ORBIT_RADIUS = 210.0f;
constexpr float DASH_SPEED_MULT = 3.2f;
constexpr float LURK_SEEN_FAR = 260.0f;
constexpr float LURK_SEEN_NEAR = 110.0f;
constexpr float MIMIC_TELL = 0.65f;
constexpr float MIMIC_LUNGE = 480.0f;
constexpr float BEAM_LENGTH = 1100.0f;  // how far a sniper's beam reaches

// The behaviour's desired velocity for this frame. May end the thought (a
// panic attack's blast vanishes it); callers check `dead` afterwards.
Vec2 steer(Enemy& e, float delta);

// Heads in beyond `far`, flees inside `near`, and strafes along the
// perpendicular of the direction to the creature in between.
Vec2 keep_distance(const Enemy& e, Vec2 to_creature, float near, float far, float strafe);

// A lurking thought's opacity at a distance from the creature.
float lurk_opacity(float dist);

// A latched leech lets go: stunned and flung away from the creature.
void let_go(Enemy& e);

}  // namespace behaviours
}  // namespace umbra
