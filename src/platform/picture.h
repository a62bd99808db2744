// Pictures: soft shapes that look the same from frame to frame (glows,
// halos, vignettes) drawn once on the CPU into a texture and then shown as
// one textured quad. Neither the software rasteriser nor a GPU then pays for
// their many translucent layers every frame. A picture is drawn again only
// when its key changes: the numbers the caller says it depends on (size,
// colours, glow), compared exactly.
//
// Most soft shapes leave much of their square clear (a halo's corners, a
// vignette's middle). The picture remembers which rectangles of texels can
// show anything, and draw() covers only those, so no renderer shades the
// clear texels. Nothing else changes: what is skipped would have added
// nothing.
//
// The texture keeps no CPU copy once the renderer has it; redrawing
// replaces its pixels. Main thread only; the texture lives with the Picture.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/texture.h"

namespace umbra {

struct PictureDesc {
  // The painting covers every pixel with opaque colour (a background).
  bool opaque = false;
  // The picture is only ever drawn on whole pixels at its own size.
  bool texel_for_texel = false;
};

// Rectangles (in texels) that together hold every texel of `image` whose
// alpha is not zero within `margin` texels of it, so that a filtered draw
// reading neighbouring texels still finds nothing outside them. They don't
// overlap. Rows are grouped in bands; a band is trimmed to what shows in it
// and split round a clear gap in its middle when that gap is wide enough.
void visible_pieces(const Image& image, int margin, std::vector<Rect2>& out);

class Picture {
 public:
  explicit Picture(PictureDesc desc = {}) : desc_(desc) {}

  // The texture for `key` at width x height pixels, painted by `paint` (in
  // pixels, origin at the top-left, on a transparent ground) when the key
  // or the size differs from the last call. Null for an empty size.
  const Texture* get(std::span<const float> key, int width, int height, const std::function<void(Canvas&)>& paint);
  // Draws the last texture get() returned over `dest` (scaled to it),
  // covering only the pieces that can show.
  void draw(Canvas& canvas, Rect2 dest, Color tint = Color::white()) const;
  // The part of draw() that falls on texels inside `texels` (a rectangle of
  // the picture, in texels): the same pixels as draw() there, none elsewhere.
  void draw_within(Canvas& canvas, Rect2 dest, Rect2 texels, Color tint = Color::white()) const;
  // Texel rectangles draw() covers (for tests and benchmarks).
  const std::vector<Rect2>& pieces() const { return pieces_; }
  // How many times the picture has been painted (for tests and benchmarks).
  int paints() const { return paints_; }

 private:
  PictureDesc desc_;
  std::vector<float> key_;
  int width_ = 0;
  int height_ = 0;
  int paints_ = 0;
  TextureRef texture_;
  std::vector<Rect2> pieces_;
};

}  // namespace umbra
