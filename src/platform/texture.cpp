/*
 * Keeps an image's pixels together with a version number, a short log of changed regions and
 * cached facts about its alpha. Edits and replacements raise the version, and a reader holding an
 * older one asks changed_since() which texels to take again. The alpha facts are measured on first
 * asking and tied to the version they were taken at. uploaded() takes them before it drops the
 * pixels, since they could not be measured afterwards.
 */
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
  // Regions of the old image mean nothing in the new one, so the log is emptied and every older
  // version gets nullopt from changed_since().
  change_count_ = 0;
  page_.reset();
  page_rect_ = {};
}

void Texture::mark_changed() {
  ++version_;
  change_count_ = 0;
}

void Texture::mark_changed(PixelRect region) {
  // Clipped to the texture: what lies outside changed nothing.
  const int x0 = std::max(region.x, 0), y0 = std::max(region.y, 0);
  const int x1 = std::min(region.x + region.w, width_), y1 = std::min(region.y + region.h, height_);
  ++version_;
  if (change_count_ == REMEMBERED_CHANGES) {
    std::move(changes_.begin() + 1, changes_.end(), changes_.begin());
    --change_count_;
  }
  // An edit wholly outside the texture still stores an empty rectangle: the version has gone up,
  // and the log needs one entry per version step.
  changes_[change_count_++] = x0 < x1 && y0 < y1 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
}

std::optional<PixelRect> Texture::changed_since(uint64_t version) const {
  if (version > version_) return std::nullopt;
  const uint64_t behind = version_ - version;
  if (behind > change_count_) return std::nullopt;
  int x0 = width_, y0 = height_, x1 = 0, y1 = 0;
  // At version 5 with two remembered changes, entry 0 made version 4 and entry 1 made version 5. A
  // caller holding 4 is one behind, so it reads from index 1.
  for (size_t i = change_count_ - size_t(behind); i < change_count_; ++i) {
    const PixelRect& r = changes_[i];
    if (r.empty()) continue;
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w);
    y1 = std::max(y1, r.y + r.h);
  }
  return x0 < x1 && y0 < y1 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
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
  // x1 is still -1 when no texel had alpha above 0. Both ends are inclusive, hence the + 1:
  // columns 3 to 5 are 3 wide.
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
