// An expanding ring that flashes where something happened (an orb eating a
// shot, a boss's moves). Pure look: the director never makes one when
// nothing is drawn.
//
// Lifetime: owned by the director's "FX" layer; frees itself after LIFE.
// Main thread only.
#pragma once

#include "platform/node.h"

namespace umbra {

class FxRing : public Node {
 public:
  static constexpr float LIFE = 0.35f;

  FxRing();

  float radius = 100.0f;
  Color color{1.0f, 0.55f, 0.25f};
  float t = 0.0f;
  bool reduce_flashing = false;

  void update(float delta) override;
  void draw(Canvas& canvas) override;
};

}  // namespace umbra
