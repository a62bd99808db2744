// Pictures: soft shapes that look the same from frame to frame (glows,
// halos, vignettes) drawn once on the CPU into a texture and then shown as
// one textured quad. Neither the software rasteriser nor a GPU then pays for
// their many translucent layers every frame. A picture is drawn again only
// when its key changes: the numbers the caller says it depends on (size,
// colours, glow), compared exactly.
//
// The texture keeps no CPU copy once the renderer has it; redrawing
// replaces its pixels. Main thread only; the texture lives with the Picture.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "platform/texture.h"

namespace umbra {

struct PictureDesc {
  // The painting covers every pixel with opaque colour (a background).
  bool opaque = false;
  // The picture is only ever drawn on whole pixels at its own size.
  bool texel_for_texel = false;
};

class Picture {
 public:
  explicit Picture(PictureDesc desc = {}) : desc_(desc) {}

  // The texture for `key` at width x height pixels, painted by `paint` (in
  // pixels, origin at the top-left, on a transparent ground) when the key
  // or the size differs from the last call. Null for an empty size.
  const Texture* get(std::span<const float> key, int width, int height, const std::function<void(Canvas&)>& paint);
  // How many times the picture has been painted (for tests and benchmarks).
  int paints() const { return paints_; }

 private:
  PictureDesc desc_;
  std::vector<float> key_;
  int width_ = 0;
  int height_ = 0;
  int paints_ = 0;
  TextureRef texture_;
};

}  // namespace umbra
