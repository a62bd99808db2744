// The screen-space half of a boss's defeat: a white flash over the whole HUD
// that fades out, and the "%s Defeated" title that pops in over-sized, eases
// to its size, holds and fades. Both let input through and both run on real
// time, so the outro's slow motion does not stretch them.
//
// Lifetime: the nodes are children of the HUD root they were shown on and
// remove themselves when their animation ends (or go with the HUD). Main
// thread only; the root must be in a tree.
#pragma once

#include <string>

#include "platform/ui/control.h"

namespace umbra {

class ColorRect;
class Label;

struct BossOutroDesc {
  std::string boss_name;
  bool reduce_flashing = false;
};

struct BossOutro {
  static constexpr float FLASH = 0.45f;
  static constexpr float FLASH_REDUCED = 0.135f;
  static constexpr float FLASH_FADE = 0.5f;
  static constexpr float TITLE_SIZE = 54.0f;
  static constexpr Color TITLE_COLOR{1.0f, 0.85f, 0.55f};
  static constexpr float TITLE_WIDTH = 1000.0f;
  static constexpr float TITLE_TOP = 170.0f;
  static constexpr float TITLE_BOTTOM = 240.0f;
  static constexpr float TITLE_START_SCALE = 1.4f;
  static constexpr float TITLE_FADE_IN = 0.25f;
  static constexpr float TITLE_SETTLE = 0.35f;
  static constexpr float TITLE_HOLD = 2.6f - 0.9f;  // the outro less the title's own motion
  static constexpr float TITLE_FADE_OUT = 0.5f;

  ColorRect* flash = nullptr;
  Control* title_band = nullptr;  // scaled about the band's centre
  Label* title = nullptr;
};

// Adds both over `hud_root`; the pointers are valid until they remove themselves.
BossOutro show_boss_outro(Control& hud_root, const BossOutroDesc& desc);

}  // namespace umbra
