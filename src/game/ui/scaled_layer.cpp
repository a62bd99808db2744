/*
 * Keeps the layer's scale in step with the interface-size setting, listening for changes only
 * between enter_tree and exit_tree.
 */
#include "game/ui/scaled_layer.h"

#include "game/services/settings.h"
#include "game/ui/ui.h"

namespace umbra {

ScaledLayer::ScaledLayer(Settings* settings, int layer, std::string name)
    : UiLayer(layer, std::move(name)), settings_(settings) {
  root()->set_theme(&ui::theme());
}

void ScaledLayer::refresh_scale() {
  int percent = settings_ ? settings_->v(settings::UI_SCALE) : 100;
  // A setting of 125 gives 1.25; zero or a negative percent counts as 100.
  set_ui_scale(float(percent > 0 ? percent : 100) / 100.0f);
}

void ScaledLayer::enter_tree() {
  // A nonzero conn_ stops a second connection; exit_tree zeroes it so re-entry connects again.
  if (settings_ && !conn_)
    conn_ = settings_->changed.connect(*this, [this](SettingId key) {
      if (key == settings::UI_SCALE) refresh_scale();
    });
  refresh_scale();
  UiLayer::enter_tree();
}

void ScaledLayer::exit_tree() {
  if (settings_ && conn_) settings_->changed.disconnect(conn_);
  conn_ = 0;
}

}  // namespace umbra
