/*
 * Keeps the drawing state as stacks of transforms, modulate colours and clips, where the last
 * entry is the current one. Entries hold finished, combined values, so a pop restores the earlier
 * state without computing anything. reset_state() gives the transform and modulate stacks one base
 * entry, which their getters read unchecked, and empties the clips.
 */
#include "platform/canvas.h"

#include <algorithm>

#include <cassert>

namespace umbra {

Canvas::Canvas() { reset_state(); }

bool Canvas::may_show(Vec2 local_centre, float local_radius) const {
  if (view_.size.x <= 0.0f || view_.size.y <= 0.0f) return true;
  const Transform2D& t = transform();
  Vec2 c = t.xform(local_centre);
  float r = local_radius * std::max(t.x.length(), t.y.length());
  return c.x + r >= view_.position.x && c.x - r <= view_.end().x && c.y + r >= view_.position.y &&
         c.y - r <= view_.end().y;
}

void Canvas::disc_layers(Vec2 center, std::span<const float> radii, std::span<const Color> colors, int segments) {
  const size_t count = std::min(radii.size(), colors.size());
  for (size_t i = 0; i < count; ++i) circle(center, radii[i], colors[i], segments);
}

void Canvas::reset_state() {
  transforms_.assign(1, Transform2D{});
  modulates_.assign(1, Color::white());
  clips_.clear();
  target_clips_.clear();
}

void Canvas::push_transform(const Transform2D& local) { transforms_.push_back(transforms_.back() * local); }

void Canvas::push_absolute_transform(const Transform2D& t) { transforms_.push_back(t); }

void Canvas::pop_transform() {
  // The base entry must stay, since transform() and push_transform() read back().
  assert(transforms_.size() > 1 && "pop_transform without a matching push");
  transforms_.pop_back();
}

void Canvas::push_modulate(Color c) { modulates_.push_back(modulates_.back() * c); }

void Canvas::pop_modulate() {
  assert(modulates_.size() > 1 && "pop_modulate without a matching push");
  modulates_.pop_back();
}

void Canvas::push_clip(Rect2 local_rect) {
  const Transform2D& t = transform();
  Vec2 a = t.xform(local_rect.position), b = t.xform(local_rect.end());
  // A mirrored axis swaps the corners; x values 50 and 20 still give position 20 and width 30.
  Rect2 target{Vec2{std::min(a.x, b.x), std::min(a.y, b.y)}, Vec2{std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
  // Keeps a nested clip inside the one around it.
  if (!target_clips_.empty()) target = target.intersection(target_clips_.back());
  clips_.push_back(local_rect);
  target_clips_.push_back(target);
}

void Canvas::push_target_clip(Rect2 target_rect) {
  // The rectangle is taken as it is, without cutting it to the clip below. Both stacks grow
  // together because pop_clip() shrinks both.
  clips_.push_back(target_rect);
  target_clips_.push_back(target_rect);
}

void Canvas::pop_clip() {
  assert(!clips_.empty() && "pop_clip without a matching push");
  clips_.pop_back();
  target_clips_.pop_back();
}

}  // namespace umbra
