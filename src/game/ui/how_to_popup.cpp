/*
 * Sets up the card in two steps: the constructor only sets flags and anchors, and the first entry
 * into a tree builds the children. Each row's label gets a callback into `row_text`, so its words
 * come from the settings' current device and bindings instead of being fixed at build time. The
 * button and the key handler both end in `close`, where `closed_` lets only the first call
 * through.
 */
#include "game/ui/how_to_popup.h"

#include "game/services/settings.h"
#include "game/ui/focus_links.h"
#include "game/ui/prompt_label.h"
#include "game/ui/ui.h"
#include "platform/input_map.h"
#include "platform/ui/containers.h"
#include "platform/ui/simple_controls.h"

namespace umbra {

namespace {

// Each caption is the visible heading, the text node's name and the key `row_text` compares
// against, so a caption changed only here gets an empty text.
constexpr std::string_view ROWS[] = {"Move", "Recall", "Forget", "Pause"};
constexpr const char* ABOUT =
    "Your tentacles attack on their own. Survive each wave, collect memories, spend them between waves.";

}  // namespace

HowToPopup::HowToPopup(Settings* settings) : Control("HowToPopup"), settings_(settings) {
  focus_layer = true;
  set_anchors_preset(LayoutPreset::FullRect);
  mouse_filter = MouseFilter::Pass;
  set_process_mode(ProcessMode::Always);
}

std::string HowToPopup::row_text(std::string_view caption) const {
  bool mobile = settings_ && settings_->is_mobile();
  auto all = [this](std::string_view action) { return settings_ ? settings_->prompt_all(action) : std::string(); };
  if (caption == "Move") return mobile ? "Drag on your side of the screen" : settings_ ? settings_->move_prompt() : "";
  if (caption == "Recall") return mobile ? "Pink button: pull in every memory" : all("recall") + ": pull in every memory";
  if (caption == "Forget")
    return mobile ? "Indigo button: enemies lose track of you" : all("forget") + ": enemies lose track of you";
  if (caption == "Pause") return mobile ? "Eye button, top right" : all("pause");
  return {};
}

void HowToPopup::enter_tree() {
  Control::enter_tree();
  // Entering a tree again keeps the existing children instead of adding a second set.
  if (!built_) build();
}

void HowToPopup::build() {
  built_ = true;
  auto* dim = add<ColorRect>(Color{0, 0, 0, 0.35f}, "Dim");
  dim->set_anchors_preset(LayoutPreset::FullRect);
  // Spans the whole card and stops the pointer, so a tap beside the panel does not reach the HUD
  // below.
  dim->mouse_filter = MouseFilter::Stop;
  auto* centre = add<CenterContainer>("Centre");
  centre->set_anchors_preset(LayoutPreset::FullRect);
  centre->mouse_filter = MouseFilter::Pass;
  auto* panel = centre->add<PanelContainer>("Panel");
  panel->set_custom_minimum_size({440, 0});
  auto* col = panel->add<VBoxContainer>("Column");
  col->set_separation(10);
  col->add_child(ui::title("How to Play", 28));
  auto* grid = col->add<GridContainer>(2, "Rows");
  grid->add_constant_override("h_separation", 18);
  grid->add_constant_override("v_separation", 6);
  for (std::string_view caption : ROWS) {
    grid->add_child(ui::label(std::string(caption), 17, ui::ACCENT));
    // `caption` is captured by value: it views a string literal, so it stays valid after the loop
    // ends.
    auto text = ui::prompt_label(settings_, [this, caption] { return row_text(caption); }, 17, ui::TEXT);
    text->set_name(std::string(caption));
    grid->add_child(std::move(text));
  }
  col->add_child(ui::wrapped(ABOUT, 15, ui::MUTED, 400));
  auto check = std::make_unique<CheckBox>("Show at the Start of Runs", "ShowTips");
  check->focus_mode = FocusMode::All;
  check->add_font_size_override("font_size", 15);
  // Set silently, so showing the stored choice does not write it back. Without settings the box
  // starts checked.
  check->set_pressed_no_signal(!settings_ || settings_->v(settings::SHOW_TIPS));
  check->toggled.connect(*this, [this](bool on) {
    if (settings_) settings_->set_value(settings::SHOW_TIPS, on);
  });
  show_check = col->add_child(std::move(check));
  got_it = col->add_child(ui::button("Got It", [this] { close(); }, 20, {160, 48}));
  got_it->h_size_flags = SIZE_SHRINK_CENTER;
  ui::link_column({show_check, got_it});
  tree()->call_deferred(*this, [this] {
    // The card may have been closed between the request and this call.
    if (!closed_) got_it->grab_focus();
  });
}

void HowToPopup::close() {
  if (closed_) return;
  // Set before `closed` is emitted, so a listener that calls `close` again returns at once.
  closed_ = true;
  hide();
  closed.emit();
  queue_free();
}

void HowToPopup::input(const InputEvent& event) {
  Control::input(event);
  if (closed_ || event.handled || event.is_pointer() || !event.is_press()) return;
  // Without settings only the cancel action closes the card.
  bool pause = settings_ && settings_->is_action_pressed_event(event, GameAction::Pause);
  if (pause || is_action(event, UiAction::Cancel)) {
    event.set_handled();
    close();
  }
}

}  // namespace umbra
