// The vortex a lobbed Rabbit Hole orb opens where it lands: for two seconds it
// pulls nearby thoughts toward its centre and hurts them in ticks.
//
// Lifetime: created by the run director's spawn_vortex, owned by its "Hazards"
// layer; frees itself after VORTEX_TIME, or goes with the other hazards when
// a wave ends. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "game/data/data.h"
#include "platform/node.h"

namespace umbra {

class Texture;

class Vortex : public Node {
 public:
  static constexpr float TICK = 0.5f;
  static constexpr float VORTEX_TIME = float(data::VORTEX_TIME);
  static constexpr float VORTEX_RADIUS = float(data::VORTEX_RADIUS);
  static constexpr float VORTEX_PULL = float(data::VORTEX_PULL);
  // Closer than this a thought is left where it is (it would only jitter).
  static constexpr float STILL_DISTANCE = 4.0f;
  static constexpr float SPIN = -5.0f;  // radians per second of the drawn swirl

  Vortex();

  float dps = 3.0f;
  std::string source = "rabbit_hole";
  float t = 0.0f;
  float tick = 0.0f;  // time to the next damage tick; the first comes at once
  const Texture* sprite = nullptr;  // "projectiles/rabbit_hole_vortex"

  float fade() const;
  float draw_radius() const;

  void update(float delta) override;
  void draw(Canvas& canvas) override;
};

}  // namespace umbra
