// What a screen gets from the game's owner: the long-lived services and the
// requests that replace the current screen. The owner (Game) fills it at
// start; tests fill it with services of their own. Pointers are never owned.
#pragma once

#include <functional>

#include "platform/math.h"

namespace umbra {

class Settings;
class Profile;
class Art;
class Music;
class Input;
class InputMap;
class Rng;

struct GameContext {
  Settings* settings = nullptr;
  Profile* profile = nullptr;
  Art* art = nullptr;
  Music* music = nullptr;
  Input* input = nullptr;       // raw keys, mouse and pads
  InputMap* actions = nullptr;  // the named actions
  Rng* rng = nullptr;     // the general source of chance (not a screen's own)
  bool headless = false;  // nothing is drawn: no redraws, no HUD updates, no visual effects
  bool has_seed = false;  // a --seed was given: screens seed their own generators from it
  unsigned long long seed = 0;
  // Replace the current screen at the end of the frame.
  std::function<void()> show_title;  // a freshly built title screen
  std::function<void()> show_game;   // a freshly built game screen
  // The colour the window is cleared to behind the screen.
  std::function<void(Color)> set_clear_color;
};

}  // namespace umbra
