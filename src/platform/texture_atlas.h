// Texture atlas: many small textures (sprites) copied into a few big page
// textures, each at its own rectangle, so that drawing one sprite after
// another stays in one draw call. Every texture keeps its own pixels and
// size; the atlas only tells it where its copy sits (Texture::place_in_page)
// and the batching canvas draws it from the page whenever the draw stays
// inside the texture (no wrapping beyond its edges).
//
// Each copy is surrounded by `padding` texels repeating its edge texels, so
// bilinear filtering at the copy's border reads what clamping at the
// texture's own edge would have read, never a neighbour. Pages are square,
// made when the previous one is full, and packed in shelves (rows of copies
// the height of their tallest). A texture too big for a page is left on its
// own.
//
// Adding changes a page's pixels, so renderers upload it again on its next
// draw; adding happens when art loads, not in a steady frame. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/texture.h"

namespace umbra {

struct TextureAtlasDesc {
  int page_size = 1024;  // texels on each side of a page
  int padding = 2;       // repeated edge texels around each copy
};

class TextureAtlas : public std::enable_shared_from_this<TextureAtlas> {
 public:
  explicit TextureAtlas(TextureAtlasDesc desc = {});

  // The atlas `texture` was placed by, so copies made from it (recoloured
  // sprites) can join it; null when it is not placed or the atlas is gone
  // (or was not held by a shared pointer).
  static std::shared_ptr<TextureAtlas> of(const Texture& texture);

  // Copies the texture's pixels into a page and places the texture there.
  // False (the texture left as it was) when it has no CPU pixels, is too big
  // for a page, or is already placed.
  bool add(Texture& texture);

  const std::vector<TextureRef>& pages() const { return pages_; }
  const TextureAtlasDesc& desc() const { return desc_; }

 private:
  struct Shelf {
    int y = 0;       // top of the shelf's slots
    int height = 0;  // slot height (copy plus padding on both sides)
    int used = 0;    // width taken from the left
  };
  struct Page {
    std::vector<Shelf> shelves;
    int bottom = 0;  // first row below the last shelf
  };

  // A free slot of w x h texels (padding included): page index and corner.
  bool find_slot(int w, int h, size_t& page, int& x, int& y);
  bool place_on(Page& page, int w, int h, int& x, int& y);
  void open_page();

  TextureAtlasDesc desc_;
  std::vector<TextureRef> pages_;
  std::vector<Page> layout_;
};

}  // namespace umbra
