// The options sub-screen: a framed panel with one tab per group of settings,
// rows that write their setting the moment they change (the settings store
// applies and saves each change, so there is no apply step), a Restore
// Defaults button per tab, the key and controller binding grid with its
// capture, the soundtrack list at the end of the Audio tab, the Data tab's
// resets and erasures behind their confirmations, the developer builds' Debug
// tab, and a status line that flashes what just happened.
//
// Opened over the title screen or the pause menu: the host adds it under a
// control in a ScaledLayer (it fills its parent) and listens to `closed`. It
// builds itself on entering the tree, keeps running during the game-wide
// pause, and frees itself at the end of the frame it closes in. The tab last
// shown is remembered in the context's screen memory, whichever host opens it.
// The context's services must outlive the screen. Main thread only.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_map.h"
#include "platform/signal.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/tab_container.h"

namespace umbra {

struct GameContext;
struct ScreenMemory;
class Settings;

struct OptionsTab {
  std::string_view id;
  std::string_view caption;
};
// The regular tabs; developer builds add DEBUG_TAB after them.
inline constexpr std::array<OptionsTab, 6> TAB_ORDER{{
    {"audio", "Audio"},
    {"display", "Display"},
    {"controls", "Controls"},
    {"gameplay", "Gameplay"},
    {"accessibility", "Accessibility"},
    {"data", "Data"},
}};
inline constexpr OptionsTab DEBUG_TAB{"debug", "Debug"};

inline constexpr float CAPTURE_TIMEOUT = 6.0f;
// The status line holds its message this long, then fades out.
inline constexpr float STATUS_HOLD = 2.5f;
inline constexpr float STATUS_FADE = 0.6f;

enum class OptionsHost : uint8_t { Title, Pause };

// Which of an action's two bindings a button shows and a capture changes.
enum class BindingKind : uint8_t { Key, Pad };

class OptionsScreen : public Control {
 public:
  OptionsScreen(GameContext& context, OptionsHost host);
  ~OptionsScreen() override;

  // Raised once, when the player leaves; the screen then frees itself.
  Signal<> closed;
  void close();

  OptionsHost host() const { return host_; }
  TabContainer* tabs() const { return tabs_; }
  // The tab ids in the order shown (Debug last in developer builds).
  const std::vector<OptionsTab>& tab_list() const { return tab_list_; }
  int tab_index(std::string_view id) const;
  // A tab's page (its column); null for an unknown id.
  VBoxContainer* page(std::string_view id) const;
  // The column of rows inside a tab's scroll area; null before it is built.
  VBoxContainer* rows(std::string_view id) const;
  // Null when the grid is not shown (mobile).
  Button* binding_button(BindingKind kind, std::string_view action) const;
  Label* status_label() const { return status_; }
  Button* back_button() const { return back_; }

  // --- building -------------------------------------------------------------
  // Empties a tab's page and builds its rows again from the settings.
  void build_tab(std::string_view id);
  // Shows `text` in the status line at full opacity; it fades later.
  void flash(std::string text, Color color);
  void flash(std::string text);

  // --- capture ------------------------------------------------------------
  bool capturing() const { return capturing_; }
  // What the running capture binds; meaningless when not capturing.
  BindingKind capture_kind() const { return capture_kind_; }
  const std::string& capture_action() const { return capture_action_; }
  float capture_left() const { return capture_left_; }
  void start_capture(BindingKind kind, std::string_view action);
  // Every binding button shows its current binding.
  void refresh_bindings();
  // A confirmation over the screen is waiting for an answer.
  bool confirming() const;
  // The Data tab's actions, run after the last yes (reset all settings,
  // erase history and records, erase all progress, in that order).
  void run_data_action(int action);

  void enter_tree() override;
  void update(float delta) override;
  void input(const InputEvent& event) override;

 private:
  friend class CaptureGate;
  void build();
  void fit_panel();
  void place_prompt(bool narrow);
  void fit_tab_font(float panel_width);
  void build_rows(std::string_view id, VBoxContainer* col);
  void add_bindings(VBoxContainer* col);
  void add_data(VBoxContainer* col);
  // Seen before any control while a capture runs; true when it took the event.
  bool capture_input(const InputEvent& event);
  void end_capture(std::string message, Color color);
  void restore_defaults(std::string_view id);
  void move_tab(int step);

  struct BindingButton {
    BindingKind kind;
    std::string action;
    NodeRef<Button> button;
  };
  struct TabPage {
    std::string_view id;
    NodeRef<VBoxContainer> page;
    NodeRef<VBoxContainer> rows;
  };

  GameContext& ctx_;
  Settings& settings_;
  ScreenMemory* memory_;  // the game's, or none
  OptionsHost host_;
  bool built_ = false;
  bool closing_ = false;
  std::vector<OptionsTab> tab_list_;
  std::vector<TabPage> pages_;
  std::vector<BindingButton> bindings_;
  PanelContainer* panel_ = nullptr;
  TabContainer* tabs_ = nullptr;
  Label* status_ = nullptr;
  HBoxContainer* bottom_ = nullptr;
  NodeRef<Label> prompt_;
  bool narrow_bottom_ = false;
  Button* back_ = nullptr;
  float caption_min_ = 250;
  float room_ = 600;  // width of a tab's rows
  float status_age_ = -1;  // seconds since the last flash; < 0 when nothing shows
  bool capturing_ = false;
  BindingKind capture_kind_ = BindingKind::Key;
  std::string capture_action_;
  float capture_left_ = 0;
  ActionId cancel_;  // the menu's cancel action, which ends a capture
};

// The options screen as a sub-screen of the title: `on_closed` runs once when
// the player leaves (the screen frees itself).
std::unique_ptr<Control> make_options_screen(GameContext& context, std::function<void()> on_closed);

}  // namespace umbra
