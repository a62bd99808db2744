/*
 * Builds a tooltip as a text panel in a pop-up layer of its own, sized to the text plus the
 * style's content margins. open_tooltip() adds the layer under the owner, flushes its layout, then
 * measures the panel and places it.
 */
#include "platform/ui/tooltip.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/ui/control.h"
#include "platform/ui/popup.h"

namespace umbra {
namespace {

// A small panel with one text, drawn in a pop-up layer near the pointer.
class TooltipPanel : public Control {
 public:
  TooltipPanel(std::string text) : Control("Tooltip"), text_(std::move(text)) {
    // Keeps the panel from taking the pointer from what lies under it.
    mouse_filter = MouseFilter::Ignore;
    set_theme_kind("TooltipPanel");
  }
  Vec2 get_minimum_size() const override {
    const Font& f = get_font();
    return f.measure(text_, get_font_size()) + style_.content_margin.size();
  }
  void theme_changed() override {
    style_ = get_style("panel");
    color_ = get_color("font_color", Color{0.95f, 0.95f, 0.95f});
  }
  void paint(Canvas& canvas) override {
    style_.draw(canvas, {{0, 0}, size()});
    TextStyle ts;
    ts.size = get_font_size();
    ts.color = color_;
    ts.font = &get_font();
    canvas.text({style_.content_margin.left, style_.content_margin.top}, text_, ts);
  }
  std::span<const std::string_view> theme_kinds() const override {
    static constexpr std::string_view k[] = {"TooltipPanel", "Label"};
    return k;
  }

 private:
  std::string text_;
  StyleBox style_;
  Color color_;
};

}  // namespace

Node* open_tooltip(Control& owner, std::string text, Vec2 pointer) {
  auto* layer = owner.add<PopupLayer>("TooltipLayer");
  auto* panel = layer->add<TooltipPanel>(std::move(text));
  ui_flush_layout(layer);
  Vec2 m = panel->combined_minimum_size();
  Rect2 view = layer->view_rect();
  // The pointer goes back through the layer's transform first, so the offset is in layer units and
  // grows with the layer's scale.
  Vec2 at = layer->layer_transform.affine_inverse().xform(pointer) + Vec2{12, 18};
  // In a view from 0 to 800, a panel 200 wide wanted at 712 moves to 600. The inner max is for a
  // panel wider than the view: std::clamp needs low <= high, and such a panel starts at the left
  // edge.
  at.x = std::clamp(at.x, view.position.x, std::max(view.position.x, view.end().x - m.x));
  at.y = std::clamp(at.y, view.position.y, std::max(view.position.y, view.end().y - m.y));
  panel->position = at;
  panel->set_size(m);
  return layer;
}

}  // namespace umbra
