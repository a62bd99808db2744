#include "platform/picture.h"

#include <algorithm>

#include "platform/batch_canvas.h"
#include "platform/soft_raster.h"

namespace umbra {

const Texture* Picture::get(std::span<const float> key, int width, int height,
                            const std::function<void(Canvas&)>& paint) {
  if (width <= 0 || height <= 0) return nullptr;
  const bool same = texture_ && width == width_ && height == height_ && key.size() == key_.size() &&
                    std::equal(key.begin(), key.end(), key_.begin());
  if (same) return texture_.get();
  // Painting allocates; it happens once per change, never in a steady frame.
  BatchCanvas canvas;
  paint(canvas);
  SoftRaster raster;
  raster.resize(width, height);
  raster.clear_transparent();
  raster.draw(canvas.vertices(), canvas.indices(), canvas.batches());
  if (texture_) texture_->set_image(raster.to_image());
  else
    texture_ = Texture::from_image(raster.to_image(), TextureDesc{.keep_image = false, .opaque = desc_.opaque,
                                                                  .unfiltered = desc_.texel_for_texel});
  key_.assign(key.begin(), key.end());
  width_ = width;
  height_ = height;
  ++paints_;
  return texture_.get();
}

}  // namespace umbra
