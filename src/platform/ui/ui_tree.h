// A snapshot of the UI a player sees: every visible control of interest
// (buttons and the other interactive kinds, labels, panels, images, tab bars
// and their tabs, scroll areas) with its rectangle, focus and whether it
// belongs to the top-most open layer. For scripted checks (`--ui-tree`) and
// for tests that walk every screen. Reading it changes nothing; main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/json_file.h"
#include "platform/math.h"

namespace umbra {

class Control;
class SceneTree;

struct UiTreeEntry {
  std::string kind;  // "button", "check_box", "switch", "option_button", "slider", "number_box",
                     // "progress_bar", "label", "tab_container", "tab", "scroll_container",
                     // "panel", "image", or "control" for other focusable controls
  std::string text;
  Rect2 rect;        // in view units, the part not clipped away by a scroll area
  bool focused = false;
  bool focusable = false;   // takes keyboard and pad focus now
  bool disabled = false;
  bool interactive = false; // reacts to the pointer (buttons, sliders, tab bars, number boxes)
  bool top = true;          // in the top-most open layer (see Control::focus_layer)
  const Control* control = nullptr;  // null for tabs, which are parts of their bar
};

// Visible entries in tree order. Transparent controls and ones scrolled
// wholly out of view are left out.
std::vector<UiTreeEntry> ui_tree_entries(SceneTree& tree);
// {"window": [w, h], "controls": [{"kind", "text", "rect": [x, y, w, h], "focused",
// "focusable", "disabled", "top"}, ...]} with sizes in window pixels.
ordered_json ui_tree_json(SceneTree& tree);

// The rectangles (view units, clipped by their scroll areas) of the visible
// controls a player can press or focus, in the top-most open layer (the one
// that takes input; controls under an open screen are left out) and in
// canvas layers drawn below `below_layer`: what an overlay there must not hide. `out` is cleared and
// its room reused, so a caller keeping it allocates nothing once it is large
// enough.
void ui_control_rects(SceneTree& tree, int below_layer, std::vector<Rect2>& out);
// Appends to `out` the rectangles (view units, clipped by their scroll
// areas) of the visible panels in canvas layers drawn above `above_layer`,
// in any of them, input or not: where an overlay drawn there would show
// under another screen's frame. Panels inside a listed panel add nothing.
void ui_cover_rects(SceneTree& tree, int above_layer, std::vector<Rect2>& out);

}  // namespace umbra
