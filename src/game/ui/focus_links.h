// Explicit focus links for the game's menus: rows, columns and grids of
// controls whose direction keys move along them, and bottom buttons that
// remember which entry the player came from. Linking runs at the end of the
// frame, so controls made in the same frame are on screen by then; the
// `_link` and `_link_grid` steps run at once. Controls are held by checked
// references: ones freed before the end of the frame are dropped. Main thread only.
#pragma once

#include <vector>

#include "platform/ui/control.h"

namespace umbra::ui {

void link_row(std::vector<Control*> items, Control* up = nullptr, Control* down = nullptr, bool wrap = true);
void link_column(std::vector<Control*> items, Control* left = nullptr, Control* right = nullptr, bool wrap = true,
                 Control* past_end = nullptr);
void link_grid(std::vector<Control*> items, int columns, Control* up = nullptr, Control* down = nullptr);
// Up and down step along the items in order, whatever their places on screen
// (a row of buttons counts as a run of steps); the first item's up and the
// last one's down are left to the spatial search, so the chain sits among
// the controls around it, except that down from `above` enters the chain at
// its first item and up from `below` at its last, when they are given (and
// the chain's ends lead back to them). Left, right and Tab are untouched.
void link_chain(std::vector<Control*> items, Control* above = nullptr, Control* below = nullptr);
// From now on, an item gaining focus becomes each button's neighbour on `side`.
void remember_focus(std::vector<Control*> items, std::vector<Control*> buttons, Side side = Side::Top);

// The linking steps themselves. `row` links left/right along the items, else up/down.
void _link(std::vector<NodeRef<Control>> items, bool row, NodeRef<Control> side_a, NodeRef<Control> side_b, bool wrap,
           NodeRef<Control> past_end);
void _link_grid(const std::vector<NodeRef<Control>>& items, int columns, NodeRef<Control> up, NodeRef<Control> down);
void _link_chain(std::vector<NodeRef<Control>> items, NodeRef<Control> above, NodeRef<Control> below);
// In a tree and visible.
bool on_screen(const Control* c);

}  // namespace umbra::ui
