// A 2D camera: the world is drawn centred on its smoothed position, zoomed,
// shifted by an offset (screen shake) and kept inside its limits.
#pragma once

#include <limits>

#include "platform/node.h"

namespace umbra {

class Camera2D : public Node {
 public:
  Camera2D() : Node("Camera2D") {}

  // Makes this the tree's current camera (also done on entering a tree when enabled).
  void make_current();
  void enter_tree() override;
  void exit_tree() override;
  void update(float delta) override;

  // Jumps the smoothed position to the target (no glide).
  void reset_smoothing();
  // Centre of the view in world units, after smoothing, offset and limits.
  Vec2 screen_center(Vec2 view_size) const;
  // World-to-window transform for a window of `view_size` pixels.
  Transform2D view_transform(Vec2 view_size) const;

  Vec2 zoom{1, 1};
  Vec2 offset;
  bool smoothing_enabled = false;
  float smoothing_speed = 5.0f;
  bool enabled = true;
  float limit_left = -std::numeric_limits<float>::infinity();
  float limit_top = -std::numeric_limits<float>::infinity();
  float limit_right = std::numeric_limits<float>::infinity();
  float limit_bottom = std::numeric_limits<float>::infinity();

  Vec2 smoothed_position() const { return smoothed_; }

 private:
  Vec2 smoothed_;
  bool has_smoothed_ = false;
};

}  // namespace umbra
