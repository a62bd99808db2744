// The patch of fog a Brain Fog leaves behind: for six seconds the creature
// moves and attacks slower while it is inside.
//
// Lifetime: created by the run director's spawn_fog, owned by its "Hazards"
// layer; frees itself after LIFE, or goes with the other hazards when a wave
// ends. The creature outlives it. Main thread only.
#pragma once

#include "platform/node.h"

namespace umbra {

class Player;

class FogPatch : public Node {
 public:
  static constexpr float RADIUS = 95.0f;
  static constexpr float LIFE = 6.0f;
  static constexpr float FADE = 0.6f;
  // How long the slow-down lasts after the creature was last inside.
  static constexpr float HOLD = 0.15f;
  static constexpr int PUFFS = 5;
  static constexpr float PUFF_TURN = 0.15f;  // radians per second

  FogPatch();

  Player* player = nullptr;
  float t = 0.0f;
  float seed_angle = 0.0f;  // where the puffs start turning from; set by the maker

  bool covers_creature() const;
  float opacity() const;

  void update(float delta) override;
  void draw(Canvas& canvas) override;
};

}  // namespace umbra
