// Prepared codex scenes for `--scene NAME`: the codex over a seeded profile of
// its own (some weapons, items and thoughts discovered, a run history and
// records over three levels), opened on one tab: "codex" (weapons),
// "codex-items", "codex-enemies", "codex-history" and "codex-records".
//
// The scene owns its profile, so the player's real one is never read or
// touched. The context's other services must outlive it. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "game/game_context.h"
#include "platform/node.h"

namespace umbra {

class Profile;

std::span<const std::string_view> codex_scene_names();
// The scene of that name, or null for a name this module does not know.
std::unique_ptr<Node> make_codex_scene(std::string_view name, GameContext& context);

// Fills `profile` with the scene's discoveries, unlocks, history and records.
void seed_codex_profile(Profile& profile);

}  // namespace umbra
