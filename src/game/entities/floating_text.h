// A short-lived number or word that rises from where something was hit and
// fades: damage numbers, "Blocked", "Cracked". Pure look: the director never
// creates one when nothing is drawn.
//
// Lifetime: owned by the director's "FX" layer; frees itself when its time is
// over. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/node.h"

namespace umbra {

class FloatingText : public Node {
 public:
  static constexpr float LIFE = 0.6f;
  static constexpr float LIFE_LARGE = 0.9f;  // sizes above 20
  static constexpr float RISE = 45.0f;
  static constexpr float POP_TIME = 0.12f;
  static constexpr float BOX_WIDTH = 120.0f;

  FloatingText(std::string_view text, Color color, int size);

  std::string text;
  Color color;
  int size = 20;
  float t = 0.0f;

  float life() const { return size > 20 ? LIFE_LARGE : LIFE; }
  float opacity() const { return std::max(0.0f, 1.0f - t / life()); }
  // Font size this frame, with the pop-in of the large kind.
  float font_size() const;

  void update(float delta) override;
  void draw(Canvas& canvas) override;
};

}  // namespace umbra
