// The HUD's pause button: an eye glyph during waves, the word "Menu" in the
// shop. It never takes keyboard or pad focus, so menu navigation never lands
// on it; every press clicks before the action its owner connected to
// `pressed`. Lives with the HUD for the whole run. Main thread only.
#pragma once

#include "platform/ui/buttons.h"

namespace umbra {

class Art;

class PauseButton : public Button {
 public:
  static constexpr Vec2 TEXT_SIZE{120, 64};
  static constexpr Vec2 GLYPH_SIZE{72, 64};

  // `art` (may be null) supplies the "icons/pause" sprite.
  explicit PauseButton(Art* art = nullptr);
  bool show_text() const { return show_text_; }
  void set_show_text(bool on);

 protected:
  void paint(Canvas& canvas) override;
  void pressed_hook() override;

 private:
  Art* art_;
  bool show_text_ = false;
};

// The closed eye drawn when no pause sprite exists, about `center`.
void draw_closed_eye(Canvas& canvas, Vec2 center);

}  // namespace umbra
