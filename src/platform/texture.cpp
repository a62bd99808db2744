#include "platform/texture.h"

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

void Texture::uploaded() const {
  if (!desc_.keep_image && has_image_) {
    image_ = Image();
    has_image_ = false;
  }
}

}  // namespace umbra
