// What a screen gets from the game's owner: the long-lived services and the
// requests that replace the current screen. The owner (Game) fills it at
// start; tests fill it with services of their own. Pointers are never owned.
#pragma once

#include <functional>

#include "platform/math.h"
#include "platform/signal.h"

namespace umbra {

class Settings;
class Profile;
class Art;
class Sfx;
class Music;
class Input;
class InputMap;
class Rng;

// What the front-end screens remember while the game runs, whichever host
// opens them; never saved, so a new game starts on the first tabs.
struct ScreenMemory {
  int options_tab = 0;
  int codex_tab = 0;
};

struct GameContext {
  Settings* settings = nullptr;
  Profile* profile = nullptr;
  Art* art = nullptr;
  Sfx* sfx = nullptr;  // nullptr: no sound effects
  Music* music = nullptr;
  Input* input = nullptr;       // raw keys, mouse and pads
  InputMap* actions = nullptr;  // the named actions
  Rng* rng = nullptr;     // the general source of chance (not a screen's own)
  ScreenMemory* screens = nullptr;  // nullptr: sub-screens open on their first tab and remember nothing
  bool headless = false;  // nothing is drawn: no redraws, no HUD updates, no visual effects
  // Phone systems whose rules differ: neither lets a game open a folder for
  // the player, and Android asks before music may be read.
  bool android = false;
  bool ios = false;
  bool has_seed = false;  // a --seed was given: screens seed their own generators from it
  unsigned long long seed = 0;
  // Replace the current screen at the end of the frame.
  std::function<void()> show_title;  // a freshly built title screen
  std::function<void()> show_game;   // a freshly built game screen
  // Ends the application (the title screen's Quit, desktop only).
  std::function<void()> quit;
  // The colour the window is cleared to behind the screen.
  std::function<void(Color)> set_clear_color;
  // The window is about to close (the process ends after it); none in tests.
  Signal<>* close_requested = nullptr;
};

}  // namespace umbra
