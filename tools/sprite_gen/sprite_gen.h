// The game's own sprites, drawn in code: every id the game looks up that reads
// better as a picture than as its drawn fallback. Each sprite is an SVG whose
// pixel size follows the preparation settings (tools/sprite_sizes.json), so
// the game loads it as a prepared sprite at the size it is drawn at.
//
// Deterministic: the same settings always give the same bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/art/art.h"
#include "svg.h"

namespace sprite_gen {

struct GeneratedSprite {
  std::string id;   // "icons/weapon_gaze_bolt"
  std::string svg;  // the whole document
};

// One drawing: its id, its design space and the code that draws it there.
struct SpriteRecipe {
  std::string id;
  float view_w = 64.0f, view_h = 64.0f;
  std::function<void(Svg&)> draw;
};

// The recipes of each family, in a fixed order.
void add_weapon_sprites(std::vector<SpriteRecipe>& out);
void add_item_sprites(std::vector<SpriteRecipe>& out);
void add_creature_sprites(std::vector<SpriteRecipe>& out);
void add_thought_sprites(std::vector<SpriteRecipe>& out);

std::vector<SpriteRecipe> all_recipes();
// Pixel size of a design space under a target longest side (each side at least 1).
std::pair<int, int> pixel_size(float view_w, float view_h, int target);
std::vector<GeneratedSprite> generate_sprites(const umbra::SpriteSizes& sizes);

}  // namespace sprite_gen
