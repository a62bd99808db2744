// The darkness The Blackout casts: everything but a shrinking clear circle
// around the creature goes black for a while. It only hides; play is the same.
//
// Lifetime: one per game screen, made with it above the "FX" layer and living
// as long as it; started by the boss, cleared by the director at every wave's
// start and end and when a boss falls. The creature outlives it. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/node.h"

namespace umbra {

class Player;

class Darkness : public Node {
 public:
  static constexpr float RADIUS_START = 300.0f;
  static constexpr float RADIUS_END = 160.0f;
  static constexpr float FADE = 0.8f;
  static constexpr Color DARK{0.01f, 0.0f, 0.03f};
  static constexpr int SEGMENTS = 64;
  static constexpr float REACH = 3000.0f;  // how far past the clear circle it covers
  static constexpr float PEAK = 0.93f;
  static constexpr float EDGE_WIDTH = 24.0f;

  Darkness();

  Player* player = nullptr;
  float t = 0.0f;
  float duration = 0.0f;

  // Restarts from full light for `seconds` and shows.
  void start(float seconds);
  // Ends at once and hides.
  void clear();
  bool active() const { return duration > 0.0f; }

  float opacity() const;
  float clear_radius() const;

  void update(float delta) override;
  void draw(Canvas& canvas) override;

 private:
  // Reused every frame so a steady frame does not allocate.
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace umbra
