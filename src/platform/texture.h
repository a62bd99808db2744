// Textures: an image the renderer can draw. A Texture is made from an Image
// and held by shared pointer (TextureRef); the GPU copy is made lazily by
// whichever renderer draws it first, so textures work in headless runs where
// nothing is ever uploaded. The renderer keys its GPU copies by texture id and
// frees them once the Texture is gone or the renderer itself goes.
//
// Pixels may be replaced (the font atlas grows and gains glyphs): version()
// changes and the renderer uploads again. A texture also knows which of its
// texels can show (alpha above 0), so quads drawn from it need not cover
// margins that shade nothing. Main thread only.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <optional>

#include "platform/image.h"
#include "platform/math.h"

namespace umbra {

class Texture;
class TextureAtlas;
using TextureRef = std::shared_ptr<Texture>;

struct TextureDesc {
  // Keep the CPU image after the first upload (texel reads, a second
  // renderer, re-upload after the window is rebuilt).
  bool keep_image = true;
  // Every texel is opaque: a GPU may draw it without blending.
  bool opaque = false;
  // Always drawn texel for texel (pictures on whole pixels): a GPU may
  // sample it without filtering, which is much cheaper on CPU rasterisers.
  bool unfiltered = false;
};

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  static TextureRef from_image(Image image, TextureDesc desc = {});

  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return {float(width_), float(height_)}; }
  // Unique for the life of the process, never reused.
  uint64_t id() const { return id_; }
  // Changes whenever the pixels change.
  uint64_t version() const { return version_; }
  bool keeps_image() const { return desc_.keep_image; }
  bool opaque() const { return desc_.opaque; }
  bool unfiltered() const { return desc_.unfiltered; }

  // The CPU pixels; null once dropped after upload.
  const Image* image() const { return has_image_ ? &image_ : nullptr; }
  // Replaces the pixels (and size); the next draw uploads again. A texture
  // placed in an atlas page leaves it (the page keeps the old pixels).
  void set_image(Image image);
  // Edits the CPU pixels in place; call mark_changed() afterwards, with the
  // region edited where it is known, so renderers copy only that again.
  Image* edit_image() { return has_image_ ? &image_ : nullptr; }
  void mark_changed();
  void mark_changed(PixelRect region);
  // The region whose pixels changed since `version` (empty if none did), so
  // a renderer holding that version updates only it; nullopt when the
  // whole texture must be taken again (its size changed, a change of
  // unknown extent, or a version older than the changes remembered).
  std::optional<PixelRect> changed_since(uint64_t version) const;

  // Bounding box of the texels with alpha above 0, in this texture's own
  // texels (also when it is drawn from an atlas page); empty when every
  // texel is clear. Measured once per version of the pixels, on first
  // asking; without CPU pixels to measure, the whole texture.
  PixelRect visible_bounds() const;
  // Every texel has alpha 255 (or the texture was declared opaque), so a
  // draw of it with opaque vertex colours needs no blending.
  bool all_opaque() const;

  // For renderers: called once the pixels are on the GPU (drops the CPU
  // copy when it is not kept; renderers hold textures as const).
  void uploaded() const;

  // Atlas placement (see texture_atlas.h): the same pixels also sit at
  // `rect` of `page`, so the batcher may draw this texture from the page and
  // sprites that share a page share a draw call. Null page: not placed.
  void place_in_page(TextureRef page, PixelRect rect);
  const Texture* page() const { return page_.get(); }
  PixelRect page_rect() const { return page_rect_; }
  // For a page: the atlas it belongs to, while that lives.
  void set_atlas(std::weak_ptr<TextureAtlas> atlas) { atlas_ = std::move(atlas); }
  std::shared_ptr<TextureAtlas> atlas() const { return atlas_.lock(); }

  explicit Texture(Image image, TextureDesc desc);

 private:
  mutable Image image_;
  mutable bool has_image_ = true;
  int width_ = 0;
  int height_ = 0;
  uint64_t id_ = 0;
  uint64_t version_ = 1;
  TextureDesc desc_;
  // The regions of the last few changes, oldest first: change i made
  // version version_ - change_count_ + 1 + i. A font atlas gains a glyph at
  // a time, and a renderer catches up a frame later at most.
  static constexpr size_t REMEMBERED_CHANGES = 16;
  std::array<PixelRect, REMEMBERED_CHANGES> changes_{};
  size_t change_count_ = 0;
  // What measure_texels() found, for the version it was taken at (0: never).
  void measure_texels() const;
  mutable PixelRect visible_;
  mutable bool all_opaque_ = false;
  mutable uint64_t measured_version_ = 0;
  TextureRef page_;
  PixelRect page_rect_;
  std::weak_ptr<TextureAtlas> atlas_;
};

}  // namespace umbra
