/*
 * Turns one finger's touch and drag events into a direction and strength, and draws the stick
 * while that finger is down. The first press in the zone claims the stick; until that finger lifts
 * or reset() is called, other fingers have no effect on it.
 */
#include "game/input/virtual_joystick.h"

namespace umbra {

VirtualJoystick::VirtualJoystick() : Node("VirtualJoystick") {}

void VirtualJoystick::reset() {
  touch_index_ = -1;
  vector_ = {};
}

float VirtualJoystick::width() const {
  if (view_width > 0.0f) return view_width;
  return tree() ? tree()->view_size().x : 1280.0f;
}

bool VirtualJoystick::in_zone(float x) const {
  float w = width();
  // The two zones overlap in the middle fifth. At a width of 1280, left takes x below 768 and
  // right takes x above 512.
  return side == "right" ? x > 0.4f * w : x < 0.6f * w;
}

void VirtualJoystick::follow(Vec2 p) {
  float r = radius();
  Vec2 offset = p - origin_;
  if (offset.length() > r) {
    // The centre trails the finger so the stick never runs out of room.
    origin_ = p - offset.normalized() * r;
    // With a radius of 90 and the finger 120 to the right, the centre moves 30 to the right and
    // the vector becomes (1, 0).
    offset = p - origin_;
  }
  vector_ = r > 0.0f ? (offset / r).limit_length(1.0f) : Vec2{};
}

void VirtualJoystick::input(const InputEvent& event) {
  // Events are never marked handled: the controls beneath still get them.
  if (!enabled) return;
  Vec2 p = event_transform.xform(event.position);
  if (event.type == InputType::Touch) {
    if (event.pressed) {
      if (touch_index_ >= 0 || !in_zone(p.x)) return;
      touch_index_ = event.device;
      origin_ = p;
      follow(p);
    } else if (event.device == touch_index_) {
      reset();
    }
  } else if (event.type == InputType::Drag && event.device == touch_index_ && touch_index_ >= 0) {
    follow(p);
  }
}

void VirtualJoystick::draw(Canvas& canvas) {
  if (touch_index_ < 0) return;
  float r = radius();
  canvas.circle(origin_, r, Color(1, 1, 1, 0.08f));
  canvas.ring(origin_, r, Color(1, 1, 1, 0.3f), 3.0f, 48);
  canvas.circle(origin_ + vector_ * r, KNOB_RADIUS * radius_scale, Color(1, 1, 1, 0.35f));
}

}  // namespace umbra
