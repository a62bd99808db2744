// The end screen of a run: won or died, the level and how far the run got,
// kills, memories and time, a level unlock and new starting weapons, and the
// "Try Again" and "Main Menu" buttons. Built once when the run ends; the HUD
// places it in its overlay. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/buttons.h"

namespace umbra {

class RunView;

struct EndScreenParts {
  std::unique_ptr<Control> root;
  Button* try_again = nullptr;
  Button* main_menu = nullptr;
};

// Lines wrap to the screen `width`.
EndScreenParts build_end_screen(RunView& run, bool won, bool level_unlocked, float width);
// "%d:%02d" of whole seconds; minutes are not capped at 60.
std::string clock_text(float seconds);

}  // namespace umbra
