// Explicit focus links for the game's menus: rows, columns and grids of
// controls whose direction keys move along them, and bottom buttons that
// remember which entry the player came from. Linking runs at the end of the
// frame, so controls made in the same frame are on screen by then. Controls
// are held by checked references: ones freed before the end of the frame are
// dropped. Main thread only.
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

// In a tree and visible.
bool on_screen(const Control* c);

}  // namespace umbra::ui
