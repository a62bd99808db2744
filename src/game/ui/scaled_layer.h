// The drawing layer every screen lives in: a full-screen UI layer whose root
// ("Root", mouse passes) wears the kit's theme and is scaled by the
// Interface Size setting ("ui_scale", percent). The scale is applied on
// entering the screen, when the visible size changes and when the setting
// changes; the layer stops listening when it leaves. Main thread only.
#pragma once

#include "platform/ui/ui_layer.h"

namespace umbra {

class Settings;

class ScaledLayer : public UiLayer {
 public:
  // `settings` may be null (scale 1); it must outlive the layer.
  explicit ScaledLayer(Settings* settings, int layer = 1, std::string name = "ScaledLayer");
  void enter_tree() override;
  void exit_tree() override;
  // Re-reads the setting.
  void refresh_scale();

 private:
  Settings* settings_;
  ConnectionId conn_ = 0;
};

}  // namespace umbra
