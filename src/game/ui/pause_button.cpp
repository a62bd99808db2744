/*
 * Styles the pause button for its states and paints its face. set_show_text switches between the
 * word and the glyph, and paint follows that flag: the base button draws first, then the glyph
 * goes on top, from the sprite if there is one and otherwise as line art.
 */
#include "game/ui/pause_button.h"

#include <array>
#include <cmath>

#include "game/art/art.h"
#include "game/ui/ui.h"

namespace umbra {

namespace {

// Seventeen points make 16 segments and put one point, k = 8, exactly at the middle of the curve.
constexpr int LID_POINTS = 17;
constexpr float LID_WIDTH = 3.0f;
constexpr float LASH_WIDTH = 2.5f;
constexpr std::array<float, 4> LASHES{-1.0f, -0.4f, 0.4f, 1.0f};
constexpr float SPRITE_SHARE = 0.7f;

}  // namespace

PauseButton::PauseButton(Art* art) : Button({}, "PauseButton"), art_(art) {
  focus_mode = FocusMode::None;
  tooltip_text = "Pause";
  add_font_size_override("font_size", 22);
  add_style_override("normal", ui::box({0.1f, 0.06f, 0.16f, 0.8f}, ui::BORDER.darkened(0.2f), 14, 6));
  add_style_override("hover", ui::box({0.2f, 0.1f, 0.28f, 0.9f}, ui::PINK.darkened(0.1f), 14, 6));
  StyleBox down = ui::box({0.3f, 0.12f, 0.36f}, ui::PINK, 14, 6);
  add_style_override("pressed", down);
  add_style_override("hover_pressed", down);
  set_custom_minimum_size(GLYPH_SIZE);
}

void PauseButton::set_show_text(bool on) {
  show_text_ = on;
  set_text(on ? "Menu" : "");
  set_custom_minimum_size(on ? TEXT_SIZE : GLYPH_SIZE);
}

void PauseButton::pressed_hook() { play_ui_sound(*this, "ui_click"); }

void draw_closed_eye(Canvas& canvas, Vec2 c) {
  std::array<Vec2, LID_POINTS> lid;
  // About c, x runs from -20 to 20, and y goes from -4 at both ends to 3 in the middle.
  for (int k = 0; k < LID_POINTS; ++k) {
    float t = float(k) / float(LID_POINTS - 1);
    lid[size_t(k)] = c + Vec2{-20.0f + 40.0f * t, 7.0f * std::sin(PI * t) - 4.0f};
  }
  canvas.polyline(lid, ui::TEXT, LID_WIDTH);
  for (float k : LASHES) {
    Vec2 b = c + Vec2{14.0f * k, 7.0f * std::sin((0.5f * k + 0.5f) * PI) - 3.0f};
    canvas.line(b, b + Vec2{4.0f * k, 7.0f}, ui::TEXT, LASH_WIDTH);
  }
}

void PauseButton::paint(Canvas& canvas) {
  Button::paint(canvas);
  if (show_text_) return;
  Vec2 c = size() * 0.5f;
  const Texture* sprite = art_ ? art_->tex("icons/pause") : nullptr;
  if (sprite) {
    // At the 72 by 64 glyph size this passes 0.7 * 64 = 44.8.
    Art::draw_fitted(canvas, sprite, c, SPRITE_SHARE * std::min(size().x, size().y));
    return;
  }
  draw_closed_eye(canvas, c);
}

}  // namespace umbra
