/*
 * Remakes the label's text through the supplied function on entering a tree, and again on each
 * device signal and each key or pad binding signal until it leaves. enter_tree() stores the two
 * connection ids that exit_tree() needs to disconnect.
 */
#include "game/ui/prompt_label.h"

#include "game/services/settings.h"
#include "game/ui/ui.h"

namespace umbra {

PromptLabel::PromptLabel(Settings* settings, std::function<std::string()> make)
    : Label({}, "PromptLabel"), settings_(settings), make_(std::move(make)) {}

void PromptLabel::refresh() {
  if (make_) set_text(make_());
}

void PromptLabel::enter_tree() {
  Label::enter_tree();
  if (settings_) {
    device_conn_ = settings_->device_changed.connect(*this, [this](bool) { refresh(); });
    changed_conn_ = settings_->changed.connect(*this, [this](SettingId key) {
      if (key == settings::KEYS || key == settings::PADS) refresh();
    });
  }
  // Made afresh on entry, since signals raised while the label was outside a tree never reached
  // it.
  refresh();
}

void PromptLabel::exit_tree() {
  Label::exit_tree();
  if (settings_) {
    settings_->device_changed.disconnect(device_conn_);
    settings_->changed.disconnect(changed_conn_);
  }
  device_conn_ = changed_conn_ = 0;
}

namespace ui {
std::unique_ptr<PromptLabel> prompt_label(Settings* settings, std::function<std::string()> make, float size,
                                          Color color, HAlign align) {
  auto l = std::make_unique<PromptLabel>(settings, std::move(make));
  l->add_font_size_override("font_size", size);
  l->add_color_override("font_color", color);
  l->horizontal_alignment = align;
  return l;
}
}  // namespace ui

}  // namespace umbra
