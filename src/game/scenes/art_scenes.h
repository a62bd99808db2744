// Prepared, seeded scenes that show the game's drawing at 1280 × 720 for
// `--scene NAME`: "oggle" (the creature at rest and moving, no items),
// "oggle-items" (every item, six weapons and a lit beam), "thoughts" (every
// kind in a row, normal and elite, and every warning sign), "thoughts-colorblind"
// (the same with the colour-blind marks) and "crowd" (a busy late-wave arena).
//
// Each scene is a driven node tree: it moves its actors itself, never reads
// input and never runs the game's rules, so the same frame count always
// draws the same picture. Shots and memory pickups in "crowd" are simple
// stand-ins drawn by the scene. The context's services must outlive the
// scene. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "game/game_context.h"
#include "platform/node.h"

namespace umbra {

// The scene of that name, or null for a name this module does not know.
std::unique_ptr<Node> make_scene(std::string_view name, GameContext& context);

// The names make_scene knows, in a stable order.
std::span<const std::string_view> art_scene_names();

}  // namespace umbra
