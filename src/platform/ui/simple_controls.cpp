/*
 * Leaf controls that paint a single thing: a flat colour, a fitted texture or a dividing line. The
 * image works out its target rectangle from the stretch mode at each paint, while the separator
 * takes its sizes and colour from the theme and paints from those cached values.
 */
#include "platform/ui/simple_controls.h"

namespace umbra {

ColorRect::ColorRect(Color c, std::string name) : Control(std::move(name)), color(c) {}

ImageRect::ImageRect(TextureRef texture, std::string name) : Control(std::move(name)), texture_(std::move(texture)) {
  mouse_filter = MouseFilter::Pass;
}

void ImageRect::set_texture(TextureRef t) {
  texture_ = std::move(t);
  update_minimum_size();
}

Vec2 ImageRect::get_minimum_size() const {
  // An empty size leaves the layout free to make the image smaller than its texture.
  if (!texture_ || ignore_texture_size) return {};
  return texture_->size();
}

Rect2 ImageRect::draw_rect() const {
  if (!texture_) return {};
  Vec2 ts = texture_->size(), s = size();
  switch (stretch) {
    case StretchMode::Scale:
    case StretchMode::Tile: return {{0, 0}, s};
    case StretchMode::Keep: return {{0, 0}, ts};
    // A texture larger than the control gets a negative offset and overhangs equally on opposite
    // sides.
    case StretchMode::KeepCentered: return {(s - ts) * 0.5f, ts};
    case StretchMode::KeepAspectCentered:
    case StretchMode::KeepAspectCovered: {
      if (ts.x <= 0 || ts.y <= 0) return {};
      // The smaller ratio fits inside, the larger one covers. A 100x50 texture in a 200x200
      // control has ratios 2 and 4: centred gives 200x100 at (0, 50), covered gives 400x200 at
      // (-100, 0).
      float k = stretch == StretchMode::KeepAspectCentered ? std::min(s.x / ts.x, s.y / ts.y)
                                                           : std::max(s.x / ts.x, s.y / ts.y);
      Vec2 d = ts * k;
      return {(s - d) * 0.5f, d};
    }
  }
  return {};
}

void ImageRect::paint(Canvas& canvas) {
  if (!texture_) return;
  TextureDraw how;
  how.tint = tint;
  how.tile = stretch == StretchMode::Tile;
  canvas.texture_rect(texture_.get(), draw_rect(), how);
}

Separator::Separator(bool vertical, std::string name) : Control(std::move(name)), vertical_(vertical) {
  mouse_filter = MouseFilter::Ignore;
}

std::span<const std::string_view> Separator::theme_kinds() const {
  static constexpr std::string_view h[] = {"HSeparator", "Separator"};
  static constexpr std::string_view v[] = {"VSeparator", "Separator"};
  return vertical_ ? std::span<const std::string_view>(v) : std::span<const std::string_view>(h);
}

void Separator::theme_changed() {
  thickness_ = get_constant("thickness", 1);
  // The control is never thinner than its line, whatever the theme sets.
  separation_ = std::max(thickness_, get_constant("separation", 4));
  color_ = get_color("color", Color{0.4f, 0.4f, 0.4f});
}

Vec2 Separator::get_minimum_size() const { return vertical_ ? Vec2{separation_, 0} : Vec2{0, separation_}; }

void Separator::paint(Canvas& canvas) {
  if (vertical_) {
    // Rounding down puts the line at a whole local coordinate: a width of 4 with a thickness of 1
    // gives 1, not 1.5.
    float x = std::floor((size().x - thickness_) * 0.5f);
    canvas.rect({{x, 0}, {thickness_, size().y}}, color_);
  } else {
    float y = std::floor((size().y - thickness_) * 0.5f);
    canvas.rect({{0, y}, {size().x, thickness_}}, color_);
  }
}

}  // namespace umbra
