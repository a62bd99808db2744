/*
 * Follows the node's global position, gliding when smoothing is on, and turns it into a
 * world-to-window transform. update() moves smoothed_, screen_center() fits it into the limits for
 * the given zoom, and view_transform() builds on that centre. The tree holds the current camera:
 * enter_tree() claims the place only while it is free, and exit_tree() gives it up only if this
 * camera has it.
 */
#include "platform/camera.h"

namespace umbra {

void Camera2D::make_current() {
  if (tree()) tree()->set_current_camera(this);
}

void Camera2D::enter_tree() {
  if (enabled && tree() && !tree()->current_camera()) make_current();
  reset_smoothing();
}

void Camera2D::exit_tree() {
  if (tree() && tree()->current_camera() == this) tree()->set_current_camera(nullptr);
}

void Camera2D::reset_smoothing() {
  smoothed_ = global_position();
  has_smoothed_ = true;
}

void Camera2D::update(float delta) {
  Vec2 target = global_position();
  if (!has_smoothed_ || !smoothing_enabled) {
    smoothed_ = target;
    has_smoothed_ = true;
    return;
  }
  smoothed_ = approach(smoothed_, target, smoothing_speed, delta);
}

Vec2 Camera2D::screen_center(Vec2 view_size) const {
  Vec2 center = (has_smoothed_ ? smoothed_ : global_position());
  Vec2 half{view_size.x * 0.5f / zoom.x, view_size.y * 0.5f / zoom.y};
  // Limits keep the view's edges inside; a view larger than the limits centres.
  auto fit = [](float c, float half_extent, float lo, float hi) {
    if (hi - lo < half_extent * 2) return (lo + hi) * 0.5f;
    return std::clamp(c, lo + half_extent, hi - half_extent);
  };
  center.x = fit(center.x, half.x, limit_left, limit_right);
  center.y = fit(center.y, half.y, limit_top, limit_bottom);
  // Added after the limits, so a shake near an edge can show a little beyond them.
  return center + offset;
}

Transform2D Camera2D::view_transform(Vec2 view_size) const {
  Vec2 center = screen_center(view_size);
  Transform2D t{Vec2{zoom.x, 0}, Vec2{0, zoom.y}, Vec2{}};
  // Puts the centre mid-window: width 800, zoom 2 and centre 100 give 400 - 200 = 200.
  t.origin = view_size * 0.5f - Vec2{center.x * zoom.x, center.y * zoom.y};
  return t;
}

}  // namespace umbra
