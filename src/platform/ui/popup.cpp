/*
 * Matches a pop-up layer's transform to the nearest enclosing canvas layer and maps window
 * rectangles into the layer's space through the inverse.
 */
#include "platform/ui/popup.h"

#include "platform/ui/control.h"

namespace umbra {

PopupLayer::PopupLayer(std::string name) : CanvasLayer(LAYER, std::move(name)) {}

void PopupLayer::enter_tree() { follow_owner(); }
void PopupLayer::update(float) { follow_owner(); }

void PopupLayer::follow_owner() {
  // The search starts at the parent, since this layer is itself a canvas layer.
  for (Node* n = parent(); n; n = n->parent())
    if (n->is_canvas_layer()) {
      layer_transform = static_cast<CanvasLayer*>(n)->layer_transform;
      return;
    }
  layer_transform = Transform2D{};
}

Rect2 PopupLayer::owner_rect() const {
  auto* c = dynamic_cast<Control*>(parent());
  if (!c) return {};
  Transform2D inv = layer_transform.affine_inverse();
  Rect2 s = c->screen_rect();
  // At a plain scale of 2, window corners 200 and 300 become 100 and 150.
  Vec2 a = inv.xform(s.position), b = inv.xform(s.end());
  return {a, b - a};
}

Rect2 PopupLayer::view_rect() const {
  Vec2 view = tree() ? tree()->view_size() : Vec2{1280, 720};
  Transform2D inv = layer_transform.affine_inverse();
  Vec2 a = inv.xform({0, 0}), b = inv.xform(view);
  return {a, b - a};
}

}  // namespace umbra
