// Small leaf controls: a colour rectangle, an image rectangle that fits its
// texture, and horizontal and vertical separators.
#pragma once

#include "platform/texture.h"
#include "platform/ui/control.h"

namespace umbra {

class ColorRect : public Control {
 public:
  explicit ColorRect(Color color = Color::white(), std::string name = "ColorRect");
  Color color;

 protected:
  void paint(Canvas& canvas) override { canvas.rect({{0, 0}, size()}, color); }
};

enum class StretchMode : uint8_t {
  Scale,               // fill the rectangle, aspect not kept
  KeepAspectCentered,  // largest fit with the aspect kept, centred
  KeepAspectCovered,   // cover the rectangle with the aspect kept (cropped by clipping)
  Keep,                // texture size at the top-left
  KeepCentered,        // texture size in the middle
  Tile,
};

class ImageRect : public Control {
 public:
  explicit ImageRect(TextureRef texture = {}, std::string name = "ImageRect");
  void set_texture(TextureRef t);
  const TextureRef& texture() const { return texture_; }
  StretchMode stretch = StretchMode::KeepAspectCentered;
  // When false the texture's size is the minimum size; true lets it shrink.
  bool ignore_texture_size = true;
  Color tint = Color::white();
  // The rectangle the texture is drawn into.
  Rect2 draw_rect() const;

 protected:
  Vec2 get_minimum_size() const override;
  void paint(Canvas& canvas) override;

 private:
  TextureRef texture_;
};

// A line across (horizontal) or down (vertical) the middle. Constants
// "separation" (the control's thickness) and "thickness", colour "color".
class Separator : public Control {
 public:
  explicit Separator(bool vertical, std::string name = "Separator");

 protected:
  Vec2 get_minimum_size() const override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  bool vertical_;
  float separation_ = 4, thickness_ = 1;
  Color color_;
};

class HSeparator : public Separator {
 public:
  explicit HSeparator(std::string name = "HSeparator") : Separator(false, std::move(name)) {}
};
class VSeparator : public Separator {
 public:
  explicit VSeparator(std::string name = "VSeparator") : Separator(true, std::move(name)) {}
};

}  // namespace umbra
