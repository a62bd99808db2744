/*
 * Moves a text upward while its age t sets the fade, the font size and the moment it is freed.
 */
#include "game/entities/floating_text.h"

#include <cmath>

namespace umbra {

FloatingText::FloatingText(std::string_view text_, Color color_, int size_)
    : Node("FloatingText"), text(text_), color(color_), size(size_) {}

float FloatingText::font_size() const {
  // Large text starts at 1.35 times its size and settles within POP_TIME: size 30 begins at 40.5
  // and is 35.25 after 0.06 s.
  float pop = size > 20 ? 1.0f + 0.35f * std::max(0.0f, 1.0f - t / POP_TIME) : 1.0f;
  return std::max(8.0f, std::round(float(size)) * pop);
}

void FloatingText::update(float delta) {
  t += delta;
  position.y -= RISE * delta;
  if (t >= life()) queue_free();
}

void FloatingText::draw(Canvas& canvas) {
  float a = opacity();
  TextStyle style;
  style.size = font_size();
  style.color = color.faded(a);
  style.outline = 5.0f;
  style.outline_color = Color::black().faded(a);
  style.align = HAlign::Center;
  style.valign = VAlign::Center;
  canvas.text({0, 0}, text, style);
}

}  // namespace umbra
