#include "platform/ui/ui_layer.h"

namespace umbra {

UiLayer::UiLayer(int layer, std::string name) : CanvasLayer(layer, std::move(name)) {
  root_ = add<Control>("Root");
  root_->mouse_filter = MouseFilter::Pass;
}

void UiLayer::set_ui_scale(float s) {
  scale_ = s > 0.05f ? s : 0.05f;
  apply();
}

void UiLayer::apply() {
  Vec2 view = tree() ? tree()->view_size() : Vec2{1280, 720};
  if (view == applied_view_ && scale_ == applied_scale_) return;
  applied_view_ = view;
  applied_scale_ = scale_;
  layer_transform = Transform2D::make({0, 0}, 0, {scale_, scale_});
  root_->position = {0, 0};
  root_->set_size(view / scale_);
}

void UiLayer::enter_tree() { apply(); }
// Applied from draw as well: the update of a paused layer does not run.
void UiLayer::update(float) { apply(); }
void UiLayer::draw(Canvas&) { apply(); }

}  // namespace umbra
