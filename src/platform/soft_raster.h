// A CPU rasteriser for the batching canvas's output, for machines where
// frames are drawn without a GPU. It fills the canvas's triangles into a
// 32-bit framebuffer (0xAARRGGBB words, the layout of the usual window
// surfaces) with per-vertex colours, bilinear texture sampling and straight
// alpha blending, sampling each pixel at its centre with the top-left rule,
// so triangles that share an edge never paint a pixel twice or leave a gap
// (corners are snapped to 1/256 pixel and edges walked in exact integers).
//
// It walks only the pixels inside each triangle, row by row, and fills an
// upright textured quad as one rectangle. The pixel loops work on packed
// channels in fixed point, four pixels at a time in 16-bit SSE2 lanes
// (eight in AVX2 lanes where the machine has AVX2), bit for bit alike
// (plain integer code otherwise, as in the browser);
// textures are filtered from copies padded by one texel, so no sample needs
// clamping, and runs that only reach transparent texels are skipped. SDL's
// own software renderer allocates, clears and blits a scratch surface the
// size of every blended triangle's bounding box, which is what made such
// frames slow. Discs (BatchCanvas::set_draws_discs) are filled row by row
// from their centre and radius, the feather's coverage taken from each
// pixel centre's distance, instead of as dozens of slivers; a run of
// translucent discs of one colour is blended in one pass.
//
// Textures are copied in premultiplied form on first use and kept until
// their Texture dies (keyed by id and version, as a GPU renderer keeps its
// copies). No SDL in here: tests drive it directly. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/batch_canvas.h"

namespace umbra {

class Image;
class Texture;

class SoftRaster {
 public:
  // Sizes the framebuffer (its content is undefined until the next clear).
  void resize(int width, int height);
  // Draws into memory the caller owns instead (a window's own surface, so a
  // frame needn't be copied there): rows of `stride` words, 0xAARRGGBB (or
  // the same with the alpha byte unused). Kept until the next resize(); the
  // memory must outlive the drawing and reading done in between.
  void set_target(uint32_t* pixels, int width, int height, int stride);
  int width() const { return width_; }
  int height() const { return height_; }
  void clear(Color c);
  // Starts a picture instead of a frame: transparent, and shapes keep their
  // coverage in the alpha channel (kept premultiplied, in floats, until
  // to_image(); pixels() then holds nothing of it).
  void clear_transparent();
  // Draws the batches in order; a batch whose texture has no pixels is skipped.
  void draw(std::span<const Vertex> vertices, std::span<const uint32_t> indices, std::span<const Batch> batches,
            std::span<const Disc> discs = {});
  void draw(const BatchCanvas& canvas) { draw(canvas.vertices(), canvas.indices(), canvas.batches(), canvas.discs()); }
  // Rows of stride() words, 0xAARRGGBB; the alpha byte is 0xFF unless transparent.
  const uint32_t* pixels() const { return target_; }
  int stride() const { return stride_; }
  // The framebuffer as a straight-alpha RGBA8 image (opaque unless transparent).
  Image to_image() const;
  // Forgets the copies of textures that have died.
  void sweep();
  // Lets the pixel loops use AVX2 where the machine has it (the default), or
  // holds them to SSE2: for tests and benchmarks that weigh both.
  static void allow_avx2(bool allowed);

 private:
  struct TextureCopy {
    std::weak_ptr<const Texture> owner;
    uint64_t version = 0;
    int width = 0, height = 0;
    // Premultiplied, 0xAARRGGBB, with a border of one texel all round that
    // repeats the edge: filtering next to an edge then needs no clamping.
    std::vector<uint32_t> texels;
    // Texel (0, y); x and y may run from -1 to width and height.
    const uint32_t* row(int y) const { return texels.data() + size_t(y + 1) * size_t(width + 2) + 1; }
    // The first and last texel of row y (-1 to height) that isn't fully
    // transparent (first > last when none is): sprites are mostly margin.
    struct Extent {
      int first, last;
    };
    std::vector<Extent> extents;
    Extent extent(int y) const { return extents[size_t(y + 1)]; }
  };
  struct ClipBox {
    int x0, y0, x1, y1;  // half-open pixel range
  };

  const TextureCopy* texture_copy(const Texture* t);
  static void take_texels(TextureCopy& copy, const Image& img, int x0, int y0, int x1, int y1);
  // Colours as rgba8 gives them, packed 0xAARRGGBB (see draw()).
  void fill_triangle(const Vertex& a, const Vertex& b, const Vertex& c, uint32_t ca, uint32_t cb, uint32_t cc,
                     ClipBox clip);
  // The triangles (q0 q1 q2) and (q0 q2 q3) as one rectangle, when they make
  // one along the axes in one colour whose alpha changes along one side at
  // most; false (nothing drawn) otherwise.
  bool fill_upright_rect(const Vertex* const q[4], const uint32_t colors[4], ClipBox clip);
  void fill_disc(const Disc& disc, ClipBox clip);
  // Discs of one colour, each translucent, blended in one pass.
  void fill_disc_layers(std::span<const Disc> group, ClipBox clip);
  void over_picture(int x, int y, float r, float g, float b, float a);
  // With `upright` (the far corner of an upright rectangle whose texture
  // runs along its sides: a is its top left, b its top right, c its bottom
  // left), fills the whole rectangle as its two triangles would.
  void texture_triangle(const Vertex& a, const Vertex& b, const Vertex& c, const TextureCopy& tex, ClipBox clip,
                        const Vec2* upright = nullptr);
  uint32_t* target_row(int y) { return target_ + size_t(y) * size_t(stride_); }

  int width_ = 0;
  int height_ = 0;
  bool transparent_ = false;
  std::vector<uint32_t> pixels_;  // the framebuffer unless a target was set
  uint32_t* target_ = nullptr;
  int stride_ = 0;
  std::vector<float> picture_;  // premultiplied RGBA while transparent
  std::vector<uint32_t> batch_colors_;  // an untextured batch's vertex colours, quantised once
  std::vector<uint16_t> keep_;   // what layered discs let through, per pixel of a band (65535: all)
  std::unordered_map<uint64_t, TextureCopy> textures_;
};

}  // namespace umbra
