// The picture of a thought kind in the interface (the Collection, the HUD's
// "New:" banner, the shop's warning of what the next wave brings): its sprite
// when the art has one, otherwise the kind drawn as in the arena, its shape
// and eye fitted into the square. Undiscovered kinds show as a near-black
// silhouette.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/control.h"

namespace umbra {

class Art;

// Null only for an id that names no thought.
std::unique_ptr<Control> thought_picture(Art* art, std::string_view kind, float size, bool silhouette = false);

}  // namespace umbra
