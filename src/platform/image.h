// CPU images: straight-alpha RGBA8 pixels in rows, top row first. Loads PNG,
// JPEG and WebP (and SVG rasterised at a chosen size) through SDL_image,
// saves PNG, and offers the pixel work the art and text code needs: texel
// reads, trimming to the used area, cropping, padding, resizing (Lanczos or
// bilinear) and generated radial gradients.
//
// An Image is a plain value (copyable, movable). Load failures log one line
// and give an empty image. Any thread may use its own images.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math.h"

struct SDL_Surface;

namespace umbra {

// Integer rectangle in texels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelRect&) const = default;
};

enum class ResizeFilter { Lanczos, Bilinear };

class Image {
 public:
  Image() = default;
  // A w x h image filled with `fill`.
  Image(int width, int height, Color fill = Color::transparent());

  // PNG, JPEG, WebP or SVG (at the file's own size) by content.
  static Image load(const std::string& path);
  static Image load_from_memory(std::span<const uint8_t> bytes);
  // SVG rasterised to width x height texels (one of them 0 keeps the aspect).
  static Image load_svg(const std::string& path, int width, int height);
  static Image load_svg_from_memory(std::span<const uint8_t> bytes, int width, int height);
  // Any SDL surface format converted to RGBA8; the surface stays the caller's.
  static Image from_surface(SDL_Surface* surface);

  bool save_png(const std::string& path) const;

  bool empty() const { return width_ <= 0 || height_ <= 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return {float(width_), float(height_)}; }

  // Out-of-range reads give transparent; out-of-range writes are ignored.
  Color get_pixel(int x, int y) const;
  void set_pixel(int x, int y, Color c);
  uint8_t alpha_at(int x, int y) const;
  // Raw bytes, 4 per texel in R, G, B, A order, rows of width * 4 bytes.
  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }
  size_t byte_size() const { return pixels_.size(); }
  int pitch() const { return width_ * 4; }

  void fill(Color c);
  // Copies `src` with its top-left at (x, y), clipped to this image.
  void blit(const Image& src, int x, int y);

  // Bounding box of texels whose alpha is above `alpha_threshold` (0..255);
  // an empty rect when none is.
  PixelRect used_rect(int alpha_threshold = 0) const;
  Image cropped(PixelRect r) const;
  // A transparent border of `border` texels on every side.
  Image padded(int border) const;
  Image resized(int width, int height, ResizeFilter filter = ResizeFilter::Lanczos) const;
  // The colour-shift effect: every texel takes the hue `target_hue` (0..1)
  // and keeps its own lightness and shading, its saturation times
  // `saturation` and its value times `brightness` (each at most 1). Alpha is
  // kept, and texels without colour (white glints, greys) stay as they are.
  Image hue_shifted(float target_hue, float saturation = 1.0f, float brightness = 1.0f) const;
  // Every texel in colour `c` (its alpha times the texel's): the image's
  // shape as a flat silhouette.
  Image silhouette(Color c) const;
  // The image times `tint` (each channel clamped to 0..1) with the flat
  // colour `glaze` laid over its shape (the glaze's alpha times the texel's,
  // as silhouette(glaze) would be): the pixels those two layers leave when
  // drawn one over the other, as one image. Premultiplied "over" is
  // associative, so drawing this gives the same picture as the two draws.
  Image tinted(Color tint, Color glaze = Color::transparent()) const;
  // Straight to premultiplied alpha and back (in place).
  void premultiply();
  void unpremultiply();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

struct RadialGradientDesc {
  Color inner = Color::white();
  Color outer = Color::transparent();
  // Fraction of the radius that stays the inner colour before fading starts.
  float inner_stop = 0.0f;
  // Shapes the fade: 1 is linear, above 1 falls off faster near the centre.
  float falloff = 1.0f;
};

// A size x size image, inner colour at the centre fading to outer at the rim
// (and beyond, in the corners).
Image make_radial_gradient(int size, Color inner, Color outer, float inner_stop = 0.0f,
                           float falloff = 1.0f);
Image make_radial_gradient(int size, const RadialGradientDesc& desc);

}  // namespace umbra
