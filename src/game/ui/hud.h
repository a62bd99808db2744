// The game screen's screen-space UI: the HUD of a wave (health, purse, locks,
// wave and level, countdown, boss bar, ability buttons, hurt vignette), the
// banner line with its thought pictures, the pause button, and the overlay
// frame that holds the shop or the end screen. It also owns the two scaled
// layers: the HUD layer, and the pause layer (20) that keeps running during
// the game-wide pause for the pause menu and the how-to popup.
//
// Built once by the game screen (never in headless runs) as its child and
// lives as long as it. It reads the run through RunView and the screen
// through ArenaView (game/run/run_view.h), follows the run's signals
// (state_changed, banner_shown, shop_changed, boss_fell, pause_changed,
// how_to_shown, debug_panel_toggled) and lays itself out again when the
// device turns; the director never calls it. `update_hud` runs every frame
// but only touches widgets whose shown value changed, so an unchanged HUD
// never lays out again and a steady frame allocates nothing. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/node.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/simple_controls.h"

namespace umbra {

class DebugPanel;
class HowToPopup;
class ArenaView;
class RunView;
class PauseMenu;
class ScaledLayer;
class PauseButton;
struct Banner;

// A button with its icon centred at the top and the text below; never takes
// focus. Without icon art it draws the ability's glyph in the icon's place,
// so the two buttons tell themselves apart by more than a key name.
class AbilityButton : public Button {
 public:
  enum class Glyph : uint8_t { None, Recall, Forget };
  AbilityButton(std::string text, Color color, bool mobile);
  float icon_max = 30;
  Glyph glyph = Glyph::None;

 protected:
  Vec2 get_minimum_size() const override;
  void paint(Canvas& canvas) override;

 private:
  // Room at the top for the icon or the glyph; 0 for neither.
  float picture_height() const;
  void paint_glyph(Canvas& canvas, Vec2 centre, float size) const;
};

class Hud : public Node {
 public:
  static constexpr Color HP_FILL{0.85f, 0.2f, 0.35f};
  static constexpr Color PURSE_COLOR{1.0f, 0.7f, 0.9f};
  static constexpr Color LOCK_COLOR{1.0f, 0.85f, 0.55f};
  static constexpr Color BOSS_NAME_COLOR{0.85f, 0.55f, 1.0f};
  static constexpr Color COUNTDOWN_RED{1.0f, 0.4f, 0.4f};
  static constexpr Color RECALL_COLOR{1.0f, 0.42f, 0.72f};
  static constexpr Color FORGET_COLOR{0.33f, 0.25f, 0.85f};
  static constexpr float BANNER_FADE_IN = 0.4f;
  static constexpr float BANNER_FADE_OUT = 0.8f;
  // Half the narrowest banner line that still reads well.
  static constexpr float MIN_BANNER_HALF = 200.0f;
  static constexpr float SHOP_TOP_MARGIN = 96.0f;
  // Below the shop: the banner line runs from 60 to 28 above the bottom edge.
  static constexpr float SHOP_BOTTOM_MARGIN = 64.0f;
  // The overlay panel's inner margin with and without a top margin.
  static constexpr float SHOP_PANEL_MARGIN = 20.0f;
  static constexpr float END_PANEL_MARGIN = 28.0f;
  static constexpr const char* LOCK_TOOLTIP = "Lock: in the shop, keeps one card for the next wave";

  Hud(RunView& run, ArenaView& arena);
  ~Hud() override;

  // --- widgets -------------------------------------------------------------------
  ScaledLayer* hud_layer = nullptr;
  ScaledLayer* pause_layer = nullptr;
  Control* hud = nullptr;
  ProgressBar* hp_bar = nullptr;
  Label* hp_label = nullptr;
  Label* shard_label = nullptr;
  HBoxContainer* lock_hud = nullptr;
  Label* lock_hud_count = nullptr;
  VBoxContainer* top_mid = nullptr;
  Label* wave_label = nullptr;
  Label* timer_label = nullptr;
  Label* boss_name = nullptr;
  ProgressBar* boss_bar = nullptr;
  ImageRect* hurt_vignette = nullptr;
  HBoxContainer* abil_box = nullptr;
  AbilityButton* recall_btn = nullptr;
  AbilityButton* forget_btn = nullptr;
  Label* hint_label = nullptr;
  HBoxContainer* banner_art = nullptr;
  PauseButton* pause_btn = nullptr;
  Control* overlay = nullptr;
  std::vector<Button*> card_buttons;
  // The shop's bottom row, for focus and tests (null when not shown).
  Button* lock_btn = nullptr;
  Button* reroll_btn = nullptr;
  Button* start_btn = nullptr;
  CheckBox* afford_check = nullptr;
  Button* try_again_btn = nullptr;
  Button* main_menu_btn = nullptr;
  // The popups over the paused game, in the pause layer (null when closed).
  NodeRef<PauseMenu> pause_menu;
  NodeRef<HowToPopup> how_to;
  NodeRef<DebugPanel> debug_panel;  // the developer's panel, while open

  // Seconds left on each ability's cooldown as the buttons last showed it
  // (read from the creature at every refresh). A press calls the creature's
  // ability and is announced.
  float recall_cd = 0.0f;
  float forget_cd = 0.0f;
  Signal<> recall_pressed;
  Signal<> forget_pressed;

  // --- operations ----------------------------------------------------------------
  // Brings the widgets up to the run as it stands (every frame does it).
  void update_hud();
  void show_banner(std::string text, Color col, float hold = 3.5f, const std::vector<std::string_view>& enemies = {});
  // Takes the banner away at once, as if its time were over.
  void dismiss_banner();
  // Builds the shop screen anew (the run's shop_changed asks for it).
  void show_shop();
  void show_end(bool won, bool level_unlocked);
  // The room the shop screen has: the HUD layer's size once laid out.
  Vec2 shop_screen_size() const;
  // A wave began: the HUD shows, the pause button shows its glyph.
  void on_wave_started();
  // Runs the deferred shop focus now (the end of the frame does it otherwise).
  void apply_refocus();

  // Banner fade state, in game seconds since it was shown (negative: none).
  float banner_age() const { return banner_age_; }
  float banner_hold() const { return banner_hold_; }
  // How far the banner stands above its usual place (narrow screens).
  float banner_lift() const { return banner_lift_; }
  // Layout passes under the HUD, summed (tests and profiling).
  int hud_layout_passes() const;

  void update(float delta) override;

 private:
  void build_ui();
  void apply_control_layout();
  void apply_orientation_layout();
  void show_overlay(std::unique_ptr<Control> content, float top_margin = 0.0f);
  void clear_overlay();
  void place_banner();
  void show_pause_menu(bool open);
  void show_how_to();
  void toggle_debug_panel();
  void set_label(Label* l, const char* text);

  RunView& run_;
  ArenaView& arena_;
  NodeRef<Control> focus_before_pause_;  // given back when the shop's pause menu closes
  bool refocus_pending_ = false;
  float banner_lift_ = 0.0f;
  float laid_out_width_ = -1.0f;  // the root's width the top row was placed for
  // What the overlay shows and the root size it was built for.
  enum class OverlayKind : uint8_t { None, Shop, End };
  OverlayKind overlay_kind_ = OverlayKind::None;
  Vec2 overlay_size_;
  bool end_won_ = false;
  bool end_unlocked_ = false;
  bool refit_pending_ = false;
  float banner_width_ = -1.0f;
  float banner_age_ = -1.0f;
  float banner_hold_ = 0.0f;
  // What the HUD last showed; a widget is touched only when these change.
  struct Shown {
    int hp = -1, max_hp = -1, shards = -1, locks = -1, wave = -1, level = -1, seconds = -1;
    int red = -1;
    bool boss = false;
    float boss_max = -1, boss_hp = -1;
    float hp_value = -1, hp_max = -1;
    int recall_tenths = -2, forget_tenths = -2;
    uint64_t prompt_stamp = ~0ull;
  } shown_;
  uint64_t prompt_stamp_ = 0;  // bumped when the prompts may have changed
  char buf_[128] = {};
};

// Colours of an offer card: accent, and tier colour.
Color offer_accent(std::string_view kind);
Color offer_tier_color(std::string_view kind, int tier);

}  // namespace umbra
