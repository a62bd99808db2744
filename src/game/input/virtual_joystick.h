// The touch stick that moves the creature on touch screens. It has no fixed
// place: a finger touching down on the stick's side of the screen becomes its
// centre, dragging gives a direction and strength, and a finger beyond the
// radius drags the centre along. The game screen owns it (laid over the whole
// screen), enables it while a wave runs and reads `vector` every frame.
// Touch events pass through to the controls beneath. Main thread only.
#pragma once

#include <string>

#include "platform/node.h"

namespace umbra {

class VirtualJoystick : public Node {
 public:
  static constexpr float BASE_RADIUS = 90.0f;
  static constexpr float KNOB_RADIUS = 36.0f;

  VirtualJoystick();

  std::string side = "left";  // "left" or "right": the half that starts a touch
  float radius_scale = 1.0f;  // the joystick size setting / 100
  bool enabled = false;
  // The visible width in the joystick's own units; the tree's view width when 0.
  float view_width = 0.0f;
  // Window pixels to the joystick's units (the layer's inverse scaling).
  Transform2D event_transform;

  float radius() const { return BASE_RADIUS * radius_scale; }
  // Offset of the finger from the centre over the radius; length at most 1.
  Vec2 vector() const { return vector_; }
  Vec2 origin() const { return origin_; }
  int touch_index() const { return touch_index_; }
  bool active() const { return touch_index_ >= 0; }

  // Forgets the finger.
  void reset();
  // Whether a touch at x may start the stick.
  bool in_zone(float x) const;

  void input(const InputEvent& event) override;
  void draw(Canvas& canvas) override;

 private:
  void follow(Vec2 p);
  float width() const;

  Vec2 vector_;
  Vec2 origin_;
  int touch_index_ = -1;
};

}  // namespace umbra
