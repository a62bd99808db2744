// Tooltips: the small panel of text that opens near the pointer once it has
// rested on a control with a tooltip_text. The tree's UI state decides when
// (hover time, top layer) and holds the one open tooltip; this module builds
// and places it. Main thread only.
#pragma once

#include <string>

#include "platform/math.h"

namespace umbra {

class Control;
class Node;

// Seconds the pointer rests on a control before its tooltip opens.
inline constexpr float TOOLTIP_DELAY = 0.6f;

// Opens `text` in a pop-up layer added under `owner`, beside `pointer` (in
// window space) and kept inside the view. Freeing the returned layer closes it.
Node* open_tooltip(Control& owner, std::string text, Vec2 pointer);

}  // namespace umbra
