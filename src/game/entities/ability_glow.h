// The glow that spreads from the creature when it uses Recall or Forget:
// Forget lights the area it reached (a faint disc with a bright rim), Recall
// a soft bloom that widens as it fades. Pure look: the director never makes
// one when nothing is drawn.
//
// Lifetime: owned by the director's "Hazards" layer (drawn below everything);
// frees itself after LIFE. The two gradient images are made on first use and
// shared by every glow for the rest of the process. Main thread only.
#pragma once

#include <span>

#include "platform/node.h"

namespace umbra {

class Image;
class Texture;

// One opacity stop of a radial gradient: `at` 0 is the centre, 1 the edge.
struct GradientStop {
  float at = 0.0f;
  float alpha = 0.0f;
};

// A size × size white image whose opacity follows the stops from the centre
// outward, straight between stops, 0 beyond the last stop's edge.
Image make_stop_gradient(int size, std::span<const GradientStop> stops);

class AbilityGlow : public Node {
 public:
  static constexpr float LIFE = 0.45f;
  static constexpr int IMAGE_SIZE = 256;

  AbilityGlow();

  float radius = 260.0f;
  Color color = Color::white();
  bool area = true;
  float t = 0.0f;
  bool reduce_flashing = false;

  // The shared images, made on the first call.
  static const Texture* area_image();
  static const Texture* soft_image();

  float opacity() const;
  // Half the side of the drawn square this frame.
  float draw_radius() const;

  void update(float delta) override;
  void draw(Canvas& canvas) override;
};

}  // namespace umbra
