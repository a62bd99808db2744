// Pop-up layers: a drawing layer far above everything else that follows the
// transform of the layer its owner lives in, so drop-down lists and tooltips
// draw over every screen yet line up with their owner. The owner adds the
// PopupLayer as its own child; it ends with the owner. Main thread only.
#pragma once

#include "platform/node.h"

namespace umbra {

class Control;

class PopupLayer : public CanvasLayer {
 public:
  static constexpr int LAYER = 1000;
  explicit PopupLayer(std::string name = "PopupLayer");
  // Copies the owner's layer transform each frame (the owner may be scaled).
  void update(float delta) override;
  void enter_tree() override;
  // The owner control's rectangle in this layer's space.
  Rect2 owner_rect() const;
  // The visible area in this layer's space.
  Rect2 view_rect() const;

 private:
  void follow_owner();
};

}  // namespace umbra
