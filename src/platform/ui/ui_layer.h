// A full-screen UI layer: a canvas layer with one root control ("Root",
// mouse passes) that always covers the visible area, drawn at a scale. With
// scale s the root is the view size divided by s and everything inside is
// drawn s times larger, so screens lay out in a space of 1/s of the window.
// The layer follows the tree's view size by itself each frame.
#pragma once

#include "platform/node.h"
#include "platform/ui/control.h"

namespace umbra {

class UiLayer : public CanvasLayer {
 public:
  explicit UiLayer(int layer = 1, std::string name = "UiLayer");
  Control* root() const { return root_; }
  void set_ui_scale(float s);
  float ui_scale() const { return scale_; }
  // Applies the scale and view size now (also done each frame).
  void apply();
  void enter_tree() override;
  void update(float delta) override;
  void draw(Canvas& canvas) override;

 private:
  Control* root_;
  float scale_ = 1.0f;
  Vec2 applied_view_{-1, -1};
  float applied_scale_ = -1;
};

}  // namespace umbra
