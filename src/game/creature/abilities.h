// The creature's two abilities and its passive defence: Recall (every memory
// on the floor flies home, disguised thoughts are unmasked), Forget (nearby
// thoughts lose track of the creature) and the shield orbs of the item
// "defense_mechanism", which circle it, hurt thoughts and eat thoughts' shots.
// The state lives on the Player (cooldowns, glows, pulses, orb angle and hit
// gaps); this module owns the rules.
//
// The colours are the creature's own (COL_MEMETIC, COL_ANTIMEMETIC and the
// speed trail's for an eaten shot, player_draw.h). The creature reaches the pickups, the thoughts and the shots through the
// layers its screen wires in; a creature without them (the title screen's)
// still cools down, glows and pulses. Main thread only.
#pragma once

#include <vector>

#include "platform/math.h"

namespace umbra {

class Player;

inline constexpr float RECALL_COOLDOWN = 12.0f;
inline constexpr float FORGET_COOLDOWN = 10.0f;
inline constexpr float FORGET_RADIUS = 260.0f;
inline constexpr float FORGET_DURATION = 3.0f;
inline constexpr float GLOW_DURATION = 0.9f;
inline constexpr int ORB_MAX = 6;
inline constexpr float ORB_DISTANCE = 74.0f;
inline constexpr float ORB_RADIUS = 12.0f;
inline constexpr float ORB_SPEED = 2.6f;
inline constexpr float ORB_DAMAGE = 6.0f;
inline constexpr float ORB_HIT_GAP = 0.45f;
inline constexpr float RECALL_PULSE_TIME = 0.6f;
inline constexpr float RECALL_REACH = 700.0f;  // the pulse and glow only; Recall reaches everywhere
inline constexpr float FORGET_PULSE_TIME = 0.45f;
inline constexpr float ORB_EAT_RING = 24.0f;

// False (changing nothing) while the creature is inactive or the ability cools down.
bool use_recall(Player& p);
bool use_forget(Player& p);

// The per-frame part: pulses age, and the orbs turn and hit while the creature is active.
void update_abilities(Player& p, float delta);

// Orb k of n at the creature's position plus the unit vector at the orb angle
// + 2π k / n times the orb distance (scaled with the creature).
Vec2 orb_position(const Player& p, int k, int n);
std::vector<Vec2> orb_positions(const Player& p);

}  // namespace umbra
