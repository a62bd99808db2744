/*
 * Packs padded copies of textures into square pages and tells each texture where its copy lies.
 * add() claims a slot on the first page with room, or on a new page, writes the pixels there, then
 * records the changed region and the placement. pages_ and layout_ share their indices, one
 * holding the pixels and the other the shelves, so they must grow together. Slots are not given
 * back.
 */
#include "platform/texture_atlas.h"

#include <algorithm>
#include <cstring>

namespace umbra {
namespace {

// Copies `src` into `page` with its top-left at (x, y) and repeats its
// outermost texels `pad` texels outward on every side (corners included).
void copy_extruded(Image& page, const Image& src, int x, int y, int pad) {
  // The source must not be empty, or the row clamp has no valid range, and the page needs `pad`
  // texels free around the copy; add() sees to both.
  const int w = src.width(), h = src.height();
  const size_t texel = 4;
  for (int row = -pad; row < h + pad; ++row) {
    const int from_row = std::clamp(row, 0, h - 1);
    const uint8_t* from = src.data() + size_t(from_row) * size_t(src.pitch());
    uint8_t* to = page.data() + size_t(y + row) * size_t(page.pitch()) + size_t(x) * texel;
    std::memcpy(to, from, size_t(w) * texel);
    for (int k = 1; k <= pad; ++k) {
      std::memcpy(to - size_t(k) * texel, from, texel);
      std::memcpy(to + size_t(w - 1 + k) * texel, from + size_t(w - 1) * texel, texel);
    }
  }
}

}  // namespace

TextureAtlas::TextureAtlas(TextureAtlasDesc desc) : desc_(desc) {
  desc_.padding = std::max(desc_.padding, 0);
  desc_.page_size = std::max(desc_.page_size, 2 * desc_.padding + 1);
}

std::shared_ptr<TextureAtlas> TextureAtlas::of(const Texture& texture) {
  return texture.page() ? texture.page()->atlas() : nullptr;
}

bool TextureAtlas::add(Texture& texture) {
  const Image* image = texture.image();
  if (!image || image->empty() || texture.page()) return false;
  const int pad = desc_.padding;
  // With padding 2 a 16 x 16 sprite claims a 20 x 20 slot: at corner (0, 0) its own pixels start
  // at (2, 2), and the next slot on that shelf starts at x 20.
  const int w = image->width() + 2 * pad, h = image->height() + 2 * pad;
  if (w > desc_.page_size || h > desc_.page_size) return false;
  size_t page = 0;
  int x = 0, y = 0;
  if (!find_slot(w, h, page, x, y)) {
    open_page();
    page = pages_.size() - 1;
    if (!place_on(layout_[page], w, h, x, y)) return false;
  }
  Texture& target = *pages_[page];
  copy_extruded(*target.edit_image(), *image, x + pad, y + pad, pad);
  target.mark_changed(PixelRect{x, y, w, h});
  texture.place_in_page(pages_[page], PixelRect{x + pad, y + pad, image->width(), image->height()});
  return true;
}

bool TextureAtlas::find_slot(int w, int h, size_t& page, int& x, int& y) {
  for (size_t i = 0; i < layout_.size(); ++i) {
    if (place_on(layout_[i], w, h, x, y)) {
      page = i;
      return true;
    }
  }
  return false;
}

// Claims the slot as well as finding it, so a caller that gets true must use it.
bool TextureAtlas::place_on(Page& page, int w, int h, int& x, int& y) {
  const int side = desc_.page_size;
  // The lowest shelf that takes the slot wastes the least height.
  Shelf* best = nullptr;
  for (Shelf& s : page.shelves)
    if (s.height >= h && side - s.used >= w && (!best || s.height < best->height)) best = &s;
  if (!best) {
    if (page.bottom + h > side) return false;
    page.shelves.push_back(Shelf{page.bottom, h, 0});
    page.bottom += h;
    best = &page.shelves.back();
  }
  x = best->used;
  y = best->y;
  best->used += w;
  return true;
}

void TextureAtlas::open_page() {
  const int side = desc_.page_size;
  // Pages keep their CPU pixels: later sprites are written into them.
  TextureRef page = Texture::from_image(Image(side, side), TextureDesc{.keep_image = true});
  layout_.emplace_back();
  // Empty when no shared pointer holds the atlas, in which case of() gives null for textures on
  // this page.
  page->set_atlas(weak_from_this());
  pages_.push_back(std::move(page));
}

}  // namespace umbra
