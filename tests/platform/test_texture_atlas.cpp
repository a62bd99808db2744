#include "platform/texture_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/batch_canvas.h"
#include "platform/soft_raster.h"
#include "raster_compare.h"

namespace umbra {
namespace {

// A texture whose every texel differs from its neighbours (so a copy that is
// shifted, flipped or cut shows), with a transparent corner.
TextureRef patterned(int w, int h, int seed) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.data() + size_t(y) * size_t(img.pitch()) + size_t(x) * 4;
      p[0] = uint8_t(x * 37 + seed * 11);
      p[1] = uint8_t(y * 53 + seed * 7);
      p[2] = uint8_t((x + y) * 19 + seed);
      p[3] = (x == 0 && y == 0) ? 0 : uint8_t(128 + (x * 5 + y * 3) % 128);
    }
  return Texture::from_image(std::move(img));
}

const uint8_t* texel(const Image& img, int x, int y) {
  return img.data() + size_t(y) * size_t(img.pitch()) + size_t(x) * 4;
}

bool same_texel(const Image& a, int ax, int ay, const Image& b, int bx, int by) {
  return std::equal(texel(a, ax, ay), texel(a, ax, ay) + 4, texel(b, bx, by));
}

PixelRect grown(PixelRect r, int pad) { return {r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad}; }

bool overlap(PixelRect a, PixelRect b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(TextureAtlas, PacksCopiesWithRepeatedEdgesThatNeverOverlap) {
  const TextureAtlasDesc desc{.page_size = 256, .padding = 2};
  TextureAtlas atlas(desc);
  // Sizes a page cannot all hold, so a second page opens.
  const int sizes[][2] = {{64, 64}, {30, 12}, {1, 1}, {100, 40}, {64, 64}, {17, 90}, {120, 120},
                          {5, 200}, {64, 64}, {250, 8}, {33, 33}, {90, 17}, {64, 64}};
  std::vector<TextureRef> textures;
  for (const auto& s : sizes) {
    textures.push_back(patterned(s[0], s[1], int(textures.size())));
    ASSERT_TRUE(atlas.add(*textures.back())) << s[0] << "x" << s[1];
  }
  EXPECT_GE(atlas.pages().size(), 2u);
  const int pad = desc.padding;
  for (size_t i = 0; i < textures.size(); ++i) {
    const Texture& t = *textures[i];
    ASSERT_NE(t.page(), nullptr);
    const PixelRect r = t.page_rect();
    const Image& page = *t.page()->image();
    EXPECT_EQ(r.w, t.width());
    EXPECT_EQ(r.h, t.height());
    // Inside the page, padding included.
    const PixelRect g = grown(r, pad);
    EXPECT_GE(g.x, 0);
    EXPECT_GE(g.y, 0);
    EXPECT_LE(g.x + g.w, page.width());
    EXPECT_LE(g.y + g.h, page.height());
    // Padded slots never overlap.
    for (size_t j = 0; j < i; ++j) {
      if (textures[j]->page() != t.page()) continue;
      EXPECT_FALSE(overlap(g, grown(textures[j]->page_rect(), pad))) << i << " " << j;
    }
    // The copy is exact, and its border repeats the nearest edge texel.
    const Image& own = *t.image();
    for (int y = -pad; y < t.height() + pad; ++y)
      for (int x = -pad; x < t.width() + pad; ++x) {
        const int sx = std::clamp(x, 0, t.width() - 1), sy = std::clamp(y, 0, t.height() - 1);
        ASSERT_TRUE(same_texel(page, r.x + x, r.y + y, own, sx, sy)) << i << " at " << x << "," << y;
      }
  }
}

TEST(TextureAtlas, WhatCannotBePackedIsLeftOnItsOwn) {
  TextureAtlas atlas(TextureAtlasDesc{.page_size = 128, .padding = 2});
  // Too big once padded, even though the picture alone would just fit.
  TextureRef big = patterned(126, 20, 1);
  EXPECT_FALSE(atlas.add(*big));
  EXPECT_EQ(big->page(), nullptr);
  TextureRef no_pixels = Texture::from_image(Image());
  EXPECT_FALSE(atlas.add(*no_pixels));
  EXPECT_TRUE(atlas.pages().empty());
  // Small ones still pack, once each.
  TextureRef small = patterned(20, 20, 2);
  EXPECT_TRUE(atlas.add(*small));
  EXPECT_FALSE(atlas.add(*small));
  EXPECT_EQ(atlas.pages().size(), 1u);
  // New pixels leave the page: the old copy would be stale.
  small->set_image(Image(8, 8, Color::white()));
  EXPECT_EQ(small->page(), nullptr);
}

TEST(TextureAtlas, CopiesMadeFromAPackedTextureFindItsAtlas) {
  auto atlas = std::make_shared<TextureAtlas>();
  TextureRef source = patterned(16, 16, 3);
  ASSERT_TRUE(atlas->add(*source));
  EXPECT_EQ(TextureAtlas::of(*source), atlas);
  TextureRef loose = patterned(16, 16, 4);
  EXPECT_EQ(TextureAtlas::of(*loose), nullptr);
}

// The frame `draw` paints on a grey ground through the software rasteriser.
Image rasterised(int w, int h, const std::function<void(Canvas&)>& draw) {
  return testing::rasterised(w, h, Color{0.3f, 0.3f, 0.3f}, draw);
}

using testing::largest_difference;

// Sprite draws of every kind the game makes: shrunk, enlarged, mirrored,
// rotated, tinted, a source region, tiled.
void draw_sprites(Canvas& c, const Texture* sprite) {
  c.texture_rect(sprite, Rect2{{3.3f, 4.6f}, {17.5f, 13.1f}});
  c.texture_rect(sprite, Rect2{{30, 2}, {61.7f, 47.2f}}, TextureDraw{.tint = Color{1, 0.6f, 0.5f, 0.8f}, .flip_h = true});
  c.texture_rect(sprite, Rect2{{4, 60}, {40, 30}}, TextureDraw{.source = Rect2{{5, 3}, {11, 9}}});
  c.texture_rect(sprite, Rect2{{50, 55}, {45, 40}}, TextureDraw{.tile = true, .tile_size = {13, 11}});
  c.push_transform(Transform2D::make({80, 20}, 0.7f, {1.3f, 1.3f}));
  c.texture_rect(sprite, Rect2{{-12, -9}, {24, 18}}, TextureDraw{.flip_v = true});
  c.pop_transform();
}

TEST(TextureAtlas, ASpriteDrawnFromItsPageLooksAsItDidAlone) {
  TextureRef alone = patterned(24, 18, 5);
  TextureRef packed = patterned(24, 18, 5);
  // Neighbours of loud colours on every side, to bleed in if they could.
  TextureAtlas atlas(TextureAtlasDesc{.page_size = 64, .padding = 2});
  std::vector<TextureRef> neighbours;
  auto neighbour = [&](int w, int h) {
    neighbours.push_back(Texture::from_image(Image(w, h, Color{1, 0, 1, 1})));
    ASSERT_TRUE(atlas.add(*neighbours.back()));
  };
  neighbour(20, 18);
  ASSERT_TRUE(atlas.add(*packed));
  neighbour(10, 18);
  neighbour(60, 30);
  ASSERT_EQ(packed->page(), atlas.pages()[0].get());

  const Image before = rasterised(100, 100, [&](Canvas& c) { draw_sprites(c, alone.get()); });
  const Image after = rasterised(100, 100, [&](Canvas& c) { draw_sprites(c, packed.get()); });
  // Only the texture coordinates' rounding differs.
  EXPECT_LE(largest_difference(before, after), 2);

  // Without the repeated edges the neighbours do bleed in: the check above can fail.
  TextureAtlas tight(TextureAtlasDesc{.page_size = 64, .padding = 0});
  TextureRef wall = Texture::from_image(Image(20, 18, Color{1, 0, 1, 1}));
  TextureRef bare = patterned(24, 18, 5);
  ASSERT_TRUE(tight.add(*wall));
  ASSERT_TRUE(tight.add(*bare));
  const Image bled = rasterised(100, 100, [&](Canvas& c) { draw_sprites(c, bare.get()); });
  EXPECT_GT(largest_difference(before, bled), 16);
}

TEST(TextureAtlas, SpritesOfOnePageShareADrawCall) {
  TextureAtlas atlas;
  TextureRef a = patterned(16, 16, 6), b = patterned(20, 10, 7), loose = patterned(8, 8, 8);
  ASSERT_TRUE(atlas.add(*a));
  ASSERT_TRUE(atlas.add(*b));
  const Texture* page = atlas.pages()[0].get();
  auto scene = [&](Canvas& c) {
    c.circle({10, 10}, 6, Color{0, 1, 0, 1});
    c.texture_rect(a.get(), Rect2{{0, 0}, {16, 16}});
    c.rect(Rect2{{20.5f, 3.5f}, {9, 7}}, Color{1, 0, 0, 0.5f});
    c.texture_rect(b.get(), Rect2{{30, 0}, {20, 10}});
    c.texture_rect(a.get(), Rect2{{50, 0}, {16, 16}});
    c.line({0, 30}, {60, 34}, Color{0, 0, 1, 1}, 3.0f);
  };

  BatchCanvas plain;
  scene(plain);
  ASSERT_EQ(plain.batches().size(), 5u);
  EXPECT_EQ(plain.batches()[1].texture, page);
  EXPECT_EQ(plain.batches()[3].texture, page) << "a and b share their page's batch";
  // Texture coordinates moved into the sprite's rectangle of the page.
  const Batch& first_sprite = plain.batches()[1];
  const PixelRect r = a->page_rect();
  for (uint32_t i = 0; i < first_sprite.vertex_count; ++i) {
    const Vec2 uv = plain.vertices()[first_sprite.first_vertex + i].uv;
    EXPECT_GE(uv.x * float(page->width()), float(r.x) - 1e-3f);
    EXPECT_LE(uv.x * float(page->width()), float(r.x + r.w) + 1e-3f);
    EXPECT_GE(uv.y * float(page->height()), float(r.y) - 1e-3f);
    EXPECT_LE(uv.y * float(page->height()), float(r.y + r.h) + 1e-3f);
  }

  // A texture of no page, or a mesh reaching past the texture's edge, keeps its own texture.
  BatchCanvas other;
  other.texture_rect(loose.get(), Rect2{{0, 0}, {8, 8}});
  const Vertex wrap[3] = {{{0, 0}, Color::white(), {0, 0}}, {{10, 0}, Color::white(), {2, 0}}, {{0, 10}, Color::white(), {0, 1}}};
  other.mesh(a.get(), wrap, {});
  // One that stays inside it is drawn from the page.
  const Vertex inside[3] = {{{0, 0}, Color::white(), {0, 0}}, {{10, 0}, Color::white(), {1, 0}}, {{0, 10}, Color::white(), {0, 1}}};
  other.mesh(b.get(), inside, {});
  ASSERT_EQ(other.batches().size(), 3u);
  EXPECT_EQ(other.batches()[0].texture, loose.get());
  EXPECT_EQ(other.batches()[1].texture, a.get());
  EXPECT_EQ(other.vertices()[5].uv, Vec2(2, 0));
  EXPECT_EQ(other.batches()[2].texture, page);
  const PixelRect rb = b->page_rect();
  EXPECT_NEAR(other.vertices()[8].uv.x * float(page->width()), float(rb.x + rb.w), 1e-3f);
}

}  // namespace
}  // namespace umbra
