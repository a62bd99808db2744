// The codex ("Collection"): what the profile has discovered, one tab each for
// weapons, items and thoughts (a grid of entries and a detail pane, the
// undiscovered ones dark and named "???"), then the run history and the
// lifetime records with a table by difficulty level. It only reads the
// profile.
//
// The title screen adds one under its scaled layer's root (or any control it
// should fill); it builds itself on entering the tree and, when the player
// leaves, raises `closed` and frees itself at the end of the frame. The tab
// last shown is remembered in the context's screen memory. The context's
// services must outlive the screen. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_context.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/tab_container.h"

namespace umbra {

class CodexScreen : public Control {
 public:
  static constexpr int TAB_COUNT = 5;
  static constexpr int GRID_COLUMNS = 4;

  // Reads context.profile (required), settings, art and input (each may be null).
  explicit CodexScreen(const GameContext& context);

  Signal<> closed;

  TabContainer* tabs = nullptr;
  Button* back_btn = nullptr;

  // An entries tab: its category and the controls focus links need.
  struct EntriesTab {
    std::string_view category;    // "weapons", "items" or "enemies"
    VBoxContainer* detail = nullptr;  // the column inside the detail pane
    std::vector<Button*> entries;     // in table order
  };
  std::array<EntriesTab, 3> entry_tabs;

  // Fills the detail pane of an entries tab (0 weapons, 1 items, 2 thoughts).
  void show_detail(int tab, std::string_view id);
  // Raises `closed` and frees the screen (once).
  void close();

  void enter_tree() override;
  void unhandled_input(const InputEvent& event) override;

 private:
  void build();
  void build_entries_tab(int index, std::string_view caption, std::vector<std::string_view> ids);
  void build_history();
  void build_records();
  void tab_shown(int i);
  bool portrait_layout() const;

  GameContext ctx_;
  void fit_to(Vec2 panel);
  bool built_ = false;
  // Fitted to the panel at build: grid columns, entry and detail sizes.
  int columns_ = GRID_COLUMNS;
  float entry_ = 130;
  float detail_width_ = 400;
  float detail_height_ = 330;
  float text_width_ = 360;
  float room_ = 1000;
  bool closing_ = false;
};

// A codex for a host screen that only wants a control and a notice: `on_closed`
// (may be empty) runs once when the player leaves, after `closed`.
std::unique_ptr<Control> make_codex_screen(GameContext& context, std::function<void()> on_closed);

// Seconds as the codex shows times: "1h 02m" from an hour on, else "59:59".
std::string codex_time_text(double seconds);

}  // namespace umbra
