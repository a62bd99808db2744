/*
 * Gathers the recipes of all families in a fixed order and runs each on a fresh canvas in its own
 * design units; the pixel size enters only when the finished drawing becomes a document, so the
 * drawing code doesn't see it.
 */
#include "sprite_gen.h"

#include <algorithm>
#include <cmath>

namespace sprite_gen {

std::vector<SpriteRecipe> all_recipes() {
  std::vector<SpriteRecipe> out;
  add_weapon_sprites(out);
  add_item_sprites(out);
  add_creature_sprites(out);
  add_thought_sprites(out);
  return out;
}

std::pair<int, int> pixel_size(float view_w, float view_h, int target) {
  // The floor of 1 keeps the division defined for an empty view. A 36 by 50 view with target 100
  // gets k = 2, so 72 by 100.
  float longer = std::max({view_w, view_h, 1.0f});
  float k = static_cast<float>(target) / longer;
  return {std::max(1, static_cast<int>(std::lround(view_w * k))), std::max(1, static_cast<int>(std::lround(view_h * k)))};
}

std::vector<GeneratedSprite> generate_sprites(const umbra::SpriteSizes& sizes) {
  std::vector<GeneratedSprite> out;
  for (const SpriteRecipe& r : all_recipes()) {
    Svg svg(r.view_w, r.view_h);
    r.draw(svg);
    auto [w, h] = pixel_size(r.view_w, r.view_h, sizes.target_size(r.id));
    out.push_back({r.id, svg.document(w, h)});
  }
  return out;
}

}  // namespace sprite_gen
