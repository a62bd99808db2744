// Prepared, seeded scenes of the in-run screens for `--scene NAME`: "hud" (a
// wave in progress with health, purse, locks, countdown, ability buttons and
// a banner), "shop" (after wave 5: four cards, one locked, one sold, one out
// of reach), "shop-portrait" (the same laid out for a tall screen),
// "shop-empty", "end-won" (also "end-victory"), "end-died" (also
// "end-defeat"), "pause" (the pause menu over a wave), "howto", and the two
// boss fights mid-attack: "boss-blackout" (wave 10: moths out, the darkness
// closing in, a swoop's warning lane to come) and "boss-unforgettable" (wave
// 20: two rings of shards).
//
// Each is a game screen in driven mode, so nothing is read from or written
// to the profile; the scene sets the run up once and then lets it run. The
// context's services must outlive the scene. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "game/game_context.h"
#include "platform/node.h"

namespace umbra {

// The scene of that name, or null for a name this module does not know.
std::unique_ptr<Node> make_ui_scene(std::string_view name, GameContext& context);
std::span<const std::string_view> ui_scene_names();

}  // namespace umbra
