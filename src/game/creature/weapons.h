// The creature's tentacle weapons: each frame every weapon slot runs its
// cooldown down (never clamped, so a waiting weapon fires the moment a target
// comes into reach, once), picks the nearest live thought within reach of its
// tentacle tip (or follows the player's aim in manual mode), turns its
// tentacle, and fires its shots through the host or burns its beam.
//
// The slots live in the creature's `weapons` list; this module holds no state
// of its own besides a reused scratch list. Main thread only.
#pragma once

#include <span>
#include <string_view>

#include "platform/math.h"

namespace umbra {

class Player;
class Enemy;

inline constexpr float FOG_ATTACK = 0.75f;
inline constexpr float BEAM_LIT_TIME = 0.15f;
inline constexpr float BEAM_SFX_PITCH = 0.8f;
// Manual aim fires while something is this much beyond the reach.
inline constexpr float MANUAL_FIRE_REACH = 1.1f;

// The nearest thought to `point` that is not dead and strictly closer than
// `limit`; the first met wins a tie; nullptr when none.
Enemy* nearest_thought(std::span<Enemy* const> thoughts, Vec2 point, float limit);

// Offsets in radians of `count` shots fanned evenly over `spread`.
float shot_angle_offset(int k, int count, float spread);

// "projectiles/" followed by the weapon id, kept for the process.
std::string_view weapon_sprite_id(std::string_view weapon_id);

// One frame of every weapon slot of the creature (it must be active).
void update_weapons(Player& player, float delta);

}  // namespace umbra
