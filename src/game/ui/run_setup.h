// Run setup: the sub-screen the title screen's Play orb opens. Two steps on
// one framed panel: the starting weapon (among those the profile has
// unlocked), then the difficulty level (among those opened by winning), with
// what each level adds and the player's record on it, the "Endless" switch
// for a level already won, and a warning before a
// new run would overwrite the saved run. It answers with `start`,
// `continue_run`, or `closed` when the player backs out.
//
// Lifetime: placed by its host under a scaled layer's root; it removes itself
// (at the end of the frame) when it closes, and otherwise lives until the
// host goes. It does not close itself after `start` or `continue_run`: the
// host switches screens. The services in the context outlive it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/game_context.h"
#include "platform/signal.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"

namespace umbra {

class ScrollContainer;

class ConfirmDialog;

class RunSetup : public Control {
 public:
  static constexpr int CARD_COLUMNS = 4;  // landscape; portrait has two

  explicit RunSetup(GameContext& context);

  std::string weapon;  // the chosen weapon id
  int level = 0;       // the chosen level
  bool endless = false;  // the switch as the player left it, remembered across runs

  // Endless is offered only for a level the player has won.
  bool level_won(int i) const;
  // What the run will be: the switch on and offered at the chosen level.
  bool endless_chosen() const { return endless && level_won(level); }

  Signal<const std::string&, int> start;
  Signal<> continue_run;
  Signal<> closed;

  void show_weapon_step();
  void show_level_step();
  void begin();
  // Raises `closed` and removes the screen.
  void close();
  bool in_level_step() const { return detail_.get() != nullptr; }
  bool is_closed() const { return closed_; }

  // What is on screen, for the host and tests.
  const std::vector<NodeRef<Button>>& cards() const { return cards_; }
  const std::vector<NodeRef<Button>>& level_buttons() const { return level_buttons_; }
  Button* back_button() const { return back_.get(); }
  Button* begin_button() const { return begin_.get(); }
  // The "Endless" switch of the level step (hidden at a level not won), or null.
  Switch* endless_switch() const { return endless_switch_.get(); }
  GridContainer* card_grid() const { return grid_.get(); }
  BoxContainer* level_row() const { return level_row_.get(); }
  // The detail pane's current content (texts of the shown level), or null.
  VBoxContainer* info_box() const { return info_.get(); }
  // The level whose info is shown.
  int shown_level() const { return shown_level_; }
  ConfirmDialog* confirmation() const { return confirm_.get(); }

  void ready() override;
  void unhandled_input(const InputEvent& event) override;

 private:
  // The step's title, on one line within the panel.
  void add_title(std::string text, float size);
  void fit_card_height(ScrollContainer& area);
  void clear_body();
  void watch_mouse(const InputEvent& event);
  void show_info(int i);
  void level_focused(int i);
  void choose_level(int i);
  void go();
  void refresh_endless_switch();
  bool portrait() const;

  GameContext& context_;
  VBoxContainer* body_ = nullptr;
  std::vector<NodeRef<Button>> cards_;
  std::vector<NodeRef<Button>> level_buttons_;
  std::unique_ptr<ButtonGroup> level_group_;
  NodeRef<Button> back_;
  NodeRef<Button> begin_;
  NodeRef<Switch> endless_switch_;
  NodeRef<GridContainer> grid_;
  NodeRef<BoxContainer> level_row_;
  NodeRef<PanelContainer> detail_;
  NodeRef<VBoxContainer> info_;
  NodeRef<ConfirmDialog> confirm_;
  // Width inside the panel, which the cards and rows fit themselves to.
  float room_ = 1080 - 48;
  int shown_level_ = -1;
  bool mouse_moved_ = false;
  bool closed_ = false;
};

}  // namespace umbra
