// The frame-rate counter and the version label in the lower-left corner, on
// a layer above everything else. Built once at start beside the services; it
// keeps running while the game is paused. The version label opens the
// version history, but lets the mouse through while a wave is being played.
// Main thread only.
#pragma once

#include <string>

#include "platform/node.h"

namespace umbra {

class Settings;
class Host;

class StatusOverlay : public CanvasLayer {
 public:
  static constexpr int LAYER = 120;

  StatusOverlay(Settings& settings, Host& host);

  void update(float delta) override;
  void input(const InputEvent& event) override;

  // What the two labels show now (tests read them).
  bool fps_shown() const { return fps_shown_; }
  const std::string& fps_text() const { return fps_text_; }
  std::string version_text() const;
  bool version_highlighted() const { return hovered_ && takes_mouse_; }
  bool version_takes_mouse() const { return takes_mouse_; }
  // The version label's box in view units.
  Rect2 version_rect() const;

 private:
  class Labels;
  Settings& settings_;
  Host& host_;
  bool fps_shown_ = false;
  std::string fps_text_;
  bool takes_mouse_ = true;
  bool hovered_ = false;
};

}  // namespace umbra
