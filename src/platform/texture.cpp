#include "platform/texture.h"

#include <algorithm>
#include <atomic>

namespace umbra {
namespace {
std::atomic<uint64_t> next_texture_id{1};
}

Texture::Texture(Image image, TextureDesc desc)
    : image_(std::move(image)), width_(image_.width()), height_(image_.height()), id_(next_texture_id++), desc_(desc) {}

TextureRef Texture::from_image(Image image, TextureDesc desc) {
  return std::make_shared<Texture>(std::move(image), desc);
}

void Texture::set_image(Image image) {
  image_ = std::move(image);
  has_image_ = true;
  width_ = image_.width();
  height_ = image_.height();
  ++version_;
  page_.reset();
  page_rect_ = {};
}

void Texture::place_in_page(TextureRef page, PixelRect rect) {
  page_ = std::move(page);
  page_rect_ = page_ ? rect : PixelRect{};
}

PixelRect Texture::visible_bounds() const {
  if (measured_version_ != version_) measure_texels();
  return visible_;
}

bool Texture::all_opaque() const {
  if (measured_version_ != version_) measure_texels();
  return all_opaque_;
}

void Texture::measure_texels() const {
  measured_version_ = version_;
  const PixelRect whole{0, 0, width_, height_};
  if (desc_.opaque || !has_image_ || image_.width() != width_ || image_.height() != height_) {
    // Nothing to look at (or nothing to look for): everything may show.
    visible_ = whole;
    all_opaque_ = desc_.opaque;
    return;
  }
  int x0 = width_, x1 = -1, y0 = height_, y1 = -1;
  bool opaque = width_ > 0 && height_ > 0;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* alpha = image_.data() + size_t(y) * size_t(image_.pitch()) + 3;
    int first = -1, last = -1;
    for (int x = 0; x < width_; ++x) {
      const uint8_t a = alpha[size_t(x) * 4];
      opaque &= a == 255;
      if (a == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    if (y0 > y) y0 = y;
    y1 = y;
  }
  visible_ = x1 < 0 ? PixelRect{} : PixelRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  all_opaque_ = opaque;
}

void Texture::uploaded() const {
  if (!desc_.keep_image && has_image_) {
    // Measured while the pixels are still here; afterwards there is nothing to measure.
    if (measured_version_ != version_) measure_texels();
    image_ = Image();
    has_image_ = false;
  }
}

}  // namespace umbra
