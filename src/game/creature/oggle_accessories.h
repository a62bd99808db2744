// oggle_accessories: how every held item shows on the creature's body. Each
// item has a sprite under "oggle/items/" and a drawn fallback, and shows its
// amount (the summed tier multipliers of every copy held) through size or
// count. Three layers are drawn at different points of the creature's draw
// pass: behind the tentacles, over the tentacles, and over the eye.
//
// Stateless: everything comes from the creature and the amounts; drawing is
// in the creature's body frame (radius unit R = 26, the body radius). Main
// thread only, like the canvas.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "game/art/art.h"
#include "game/data/data.h"
#include "platform/canvas.h"

namespace umbra {

class Player;

// Item id → summed tier multiplier (0.5 Lesser, 1.0 normal, 1.75 Greater per copy).
struct AccessoryAmounts {
  std::array<float, data::ITEM_COUNT> amount{};  // in the item table's order
  float get(std::string_view item_id) const;
};

namespace oggle_accessories {

inline constexpr float R = 26.0f;

// From the creature's item keys; unknown keys are skipped.
AccessoryAmounts amounts(std::span<const std::string> items);

// What the accessory drawing needs besides the creature.
struct AccessoryFrame {
  Vec2 body_center;  // the bobbing body centre, body frame
  Vec2 iris;         // the iris centre, body frame
  DrawOptions options;
};

void draw_back(Canvas& canvas, Art& art, const Player& creature, const AccessoryAmounts& amounts,
               const AccessoryFrame& frame);
void draw_tentacles(Canvas& canvas, Art& art, const Player& creature, const AccessoryAmounts& amounts,
                    const AccessoryFrame& frame);
void draw_front(Canvas& canvas, Art& art, const Player& creature, const AccessoryAmounts& amounts,
                const AccessoryFrame& frame);

// Radius of the fallback ink sac for an amount (grows up to amount 4).
float ink_sac_size(float amount);

}  // namespace oggle_accessories
}  // namespace umbra
