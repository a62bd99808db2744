// The UI kit gallery (`--scene ui-kit`): every control of the kit in the
// shared theme, in navigation look with the focus ring on a button, over a
// confirmation dialog's dimmed backdrop. For visual checks of the theme;
// deterministic and touches no profile or settings.
#pragma once

#include <memory>

#include "platform/node.h"

namespace umbra {

std::unique_ptr<Node> make_ui_gallery_scene();

}  // namespace umbra
