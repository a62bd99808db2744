// The shop screen between two waves: the head row, the note, the coming
// line, the offer cards in every state, the loadout line and the bottom row
// (lock, reroll, start, the affordable-offers check box). Built from scratch
// from the run's view after every change in the shop; the
// HUD places it in its overlay, links it for navigation and sets the focus.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"

namespace umbra {

class ArenaView;
class RunView;
class Art;

struct ShopScreenParts {
  std::unique_ptr<Control> root;     // the column
  std::vector<Button*> card_buttons;  // in card order
  Button* lock_btn = nullptr;         // only while a lock is held or picking
  Button* reroll_btn = nullptr;
  Button* start_btn = nullptr;
  CheckBox* afford_check = nullptr;
  Control* cards = nullptr;  // the row or grid of cards, or the empty-shop panel
};

inline constexpr const char* LOCK_PICK_NOTE = "Choose a card to lock: it stays here through rerolls and the next wave";
inline constexpr const char* AFFORD_TEXT = "Only Offer Cards I Can Afford";
inline constexpr const char* AFFORD_TOOLTIP = "From the next reroll or shop. Off while you hold a Lock.";

// The shop of the run as it stands, for a screen of `screen` size.
ShopScreenParts build_shop_screen(RunView& run, const ArenaView& arena, Vec2 screen);
// The text of card i's button in the shop's current state.
std::string card_button_text(const RunView& run, int i);
bool card_button_disabled(const RunView& run, int i);

// Shared by the screens: the sprite's texture as a reference, or none.
TextureRef sprite_ref(Art* art, std::string_view id);
// "icons/lock" at `size`, or the word "Lock" at half that size.
std::unique_ptr<Control> lock_icon(Art* art, float size);

}  // namespace umbra
