// The in-run debug panel of developer builds: spawns thoughts and bosses,
// kills everything, ends the wave, edits the purse, heals, gives locks,
// weapons and items, shows hitboxes and changes the game speed.
//
// Lifetime: made by the HUD on the run's debug_panel_toggled, given the run's
// view and the game screen's DevTools, and added to the pause layer, so it
// keeps working while the game is paused; it never outlives the game screen
// that holds the layer. Main thread only.
#pragma once

#include <string_view>

#include "platform/ui/control.h"

namespace umbra {

class ArenaView;
class DevTools;
class RunView;
class OptionButton;
class CheckBox;
class NumberBox;
class HSlider;
class Label;

class DebugPanel : public Control {
 public:
  static constexpr float SPAWN_NEAR = 220.0f;
  static constexpr float SPAWN_FAR = 380.0f;

  DebugPanel(const RunView& run, ArenaView& arena);

  // What the buttons do, public for tests.
  void spawn(int n);
  void spawn_boss(std::string_view kind);
  void kill_all();
  void end_wave();
  // The purse takes the value (not below 0); the shop is rebuilt when it changed.
  void set_purse(int value);
  void give_lock();
  void give_weapon();
  void give_item();
  void set_game_speed(float scale);

  // The controls, in panel order.
  OptionButton* thought_picker = nullptr;
  CheckBox* elite_box = nullptr;
  NumberBox* purse_box = nullptr;
  CheckBox* invincible_box = nullptr;
  CheckBox* hitbox_box = nullptr;
  OptionButton* weapon_picker = nullptr;
  OptionButton* item_picker = nullptr;
  OptionButton* tier_picker = nullptr;
  Label* speed_label = nullptr;
  HSlider* speed_slider = nullptr;

  void update(float delta) override;

 private:
  void build();
  const RunView& run_;
  ArenaView& arena_;
  DevTools& dev_;
};

}  // namespace umbra
