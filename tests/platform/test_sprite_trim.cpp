// Sprites are drawn as quads trimmed to the texels that can show, and an
// opaque fill over the whole view becomes the frame's clear colour. Neither
// may change what reaches the screen: every case here is rendered through
// the software rasteriser and compared with the same thing drawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/batch_canvas.h"
#include "platform/image.h"
#include "platform/offscreen.h"
#include "platform/soft_raster.h"
#include "platform/texture.h"
#include "platform/texture_atlas.h"
#include "raster_compare.h"

namespace umbra {
namespace {

// --- sprites ------------------------------------------------------------------

// A soft, off-centre blob of changing colour in a 40 x 30 texture: margins
// of different widths on every side, as the game's sprites have.
Image blob_image() {
  // Alpha reaches zero on the ellipse round (21, 13) with radii 11 and 8, so the visible texels
  // span x 10 to 31 and y 5 to 20. That leaves margins of 10 on the left, 8 on the right, 5 above
  // and 9 below, which a trim that mixed up its sides would get wrong.
  Image img(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const float dx = (float(x) + 0.5f - 21.0f) / 11.0f, dy = (float(y) + 0.5f - 13.0f) / 8.0f;
      // The factor 1.4 makes a solid core, since alpha stays clamped at 1 until the squared
      // distance passes about 0.29. The rest is a ramp down to 0, so the outermost visible texels
      // are faint and easy to cut by mistake.
      const float a = std::clamp(1.4f - 1.4f * (dx * dx + dy * dy), 0.0f, 1.0f);
      if (a > 0) img.set_pixel(x, y, Color{float(x) / 39.0f, 1.0f - float(y) / 29.0f, 0.5f, a});
    }
  return img;
}

// One opaque texel against the texture's top-right edge.
Image corner_dot_image() {
  // The visible box is the single texel (15, 0), which touches two edges. Growing it by a texel
  // for filtering would leave the texture above and to the right.
  Image img(16, 16);
  img.set_pixel(15, 0, Color{1, 0.2f, 0.1f, 1});
  return img;
}

// A hard-edged opaque block inside a clear margin.
Image block_image() {
  // The block fills x 6 to 13 and y 4 to 8, a box of 8 x 5 at (6, 4). Other tests below state that
  // box literally, so the two must change together.
  Image img(20, 20);
  for (int y = 4; y < 9; ++y)
    for (int x = 6; x < 14; ++x) img.set_pixel(x, y, Color{0.9f, 0.9f, 0.2f, 1});
  return img;
}

// What `paint` leaves on a blue ground.
Image render(int w, int h, const std::function<void(Canvas&)>& paint) {
  return testing::rasterised(w, h, Color{0.2f, 0.45f, 0.7f, 1}, paint);
}

using testing::largest_difference;

// A local rectangle and the texture coordinates at its top-left and
// bottom-right corners.
struct Quad {
  Rect2 r;
  Vec2 a, b;
};

// The quads texture_rect draws before any trimming, by its own rules.
std::vector<Quad> whole_quads(const Texture& t, Rect2 dest, const TextureDraw& how) {
  // A source of zero width stands for the whole texture. Dividing by the texture's size then turns
  // texels into 0 to 1 coordinates.
  Rect2 src = how.source.size.x > 0 ? how.source : Rect2{{0, 0}, t.size()};
  Vec2 a{src.position.x / t.size().x, src.position.y / t.size().y};
  Vec2 b{src.end().x / t.size().x, src.end().y / t.size().y};
  // A flip swaps texture coordinates and leaves the rectangle alone, so the quad stays in place
  // and later steps must cope with b lying before a.
  if (how.flip_h) std::swap(a.x, b.x);
  if (how.flip_v) std::swap(a.y, b.y);
  if (!how.tile) {
    if (how.keep_aspect) {
      // The smaller ratio fits the source inside dest, and the rest is split evenly on both sides.
      // A 40 x 30 source in 90 x 40 gives k = min(2.25, 1.33), a quad of 53.3 x 40 and a gap of
      // 18.3 at the left and right.
      const float k = std::min(dest.size.x / src.size.x, dest.size.y / src.size.y);
      dest = Rect2{dest.position + (dest.size - src.size * k) * 0.5f, src.size * k};
    }
    return {Quad{dest, a, b}};
  }
  // Tiling ignores keep_aspect, and a tile size of zero width means one tile per source size.
  const Vec2 tile = how.tile_size.x > 0 ? how.tile_size : src.size;
  std::vector<Quad> out;
  for (float y = 0; y < dest.size.y; y += tile.y)
    for (float x = 0; x < dest.size.x; x += tile.x) {
      // The last column and row are cut to what is left: 60 x 45 in tiles of 17 x 13 gives 4 x 4
      // quads, the last column 9 wide and the last row 6 high.
      const Vec2 size{std::min(tile.x, dest.size.x - x), std::min(tile.y, dest.size.y - y)};
      // The texture is cut by the same fraction as the tile, 9/17 across in that last column, so a
      // cut tile shows part of the picture instead of a squeezed whole. Working from b - a keeps
      // this right when a flip makes the difference negative.
      const Vec2 end{a.x + (b.x - a.x) * size.x / tile.x, a.y + (b.y - a.y) * size.y / tile.y};
      out.push_back(Quad{Rect2{dest.position + Vec2{x, y}, size}, a, end});
    }
  return out;
}

// Raw meshes are never trimmed: the reference.
void draw_whole(Canvas& c, const Texture* t, const std::vector<Quad>& quads, Color tint) {
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  for (const Quad& q : quads) {
    // Indices count from this quad's first vertex in the shared list. The corners go top-left,
    // top-right, bottom-right, bottom-left, and both triangles share the diagonal from top-left to
    // bottom-right.
    const uint32_t base = uint32_t(v.size());
    v.push_back({q.r.position, tint, q.a});
    v.push_back({{q.r.end().x, q.r.position.y}, tint, {q.b.x, q.a.y}});
    v.push_back({q.r.end(), tint, q.b});
    v.push_back({{q.r.position.x, q.r.end().y}, tint, {q.a.x, q.b.y}});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
  }
  c.mesh(t, v, idx);
}

// Pixels the canvas's triangles span, overlaps counted twice.
float shaded_area(const BatchCanvas& c) {
  float area = 0;
  const auto v = c.vertices();
  const auto idx = c.indices();
  for (const Batch& b : c.batches())
    for (uint32_t i = 0; i + 2 < b.index_count; i += 3) {
      // Index values are relative to the batch's first_vertex, while the index list is addressed
      // from the batch's first_index. Leaving out either offset would measure another batch's
      // triangles.
      const Vec2 p0 = v[b.first_vertex + idx[b.first_index + i]].position;
      const Vec2 p1 = v[b.first_vertex + idx[b.first_index + i + 1]].position;
      const Vec2 p2 = v[b.first_vertex + idx[b.first_index + i + 2]].position;
      // Half the cross product is the triangle's area. The absolute value keeps triangles wound
      // the other way from cancelling the rest.
      area += std::fabs((p1 - p0).cross(p2 - p0)) * 0.5f;
    }
  return area;
}

// Places a sprite in the 140 x 128 test picture. The draws are laid out round the local origin, so
// a turn or a mirror happens about the sprite's middle and not about a corner of the picture.
struct SpriteTransform {
  const char* name;
  Transform2D t;
};

struct SpriteDraw {
  const char* name;
  Rect2 dest;
  TextureDraw how;
};

// The cases vary how texels fall on pixels, which decides how far filtering reaches past a visible
// texel. The negative scale in the last one also reverses the winding of the triangles.
const SpriteTransform TRANSFORMS[] = {
    {"on whole pixels", Transform2D::translation({70, 60})},
    {"shrunk off the pixel grid", Transform2D::make({63.3f, 57.6f}, 0.0f, {0.6f, 0.6f})},
    {"magnified", Transform2D::make({70.25f, 60.5f}, 0.0f, {2.3f, 2.3f})},
    {"turned and grown", Transform2D::make({72, 64}, 0.7f, {1.7f, 1.7f})},
    {"stretched", Transform2D::make({70, 62}, 0.0f, {1.5f, 0.8f})},
    {"mirrored and turned", Transform2D::make({70, 62}, -0.4f, {-1.2f, 1.2f})},
};

// The 60 x 45 rectangle shows the 40 x 30 blob at 1.5 pixels a texel. The source region ends at
// (30, 23), inside the blob but past the edge of the 16 x 16 and 20 x 20 textures, so coordinates
// above 1 are covered as well.
const SpriteDraw DRAWS[] = {
    {"plain", {{-30, -22}, {60, 45}}, {}},
    {"flipped across", {{-30, -22}, {60, 45}}, {.flip_h = true}},
    {"flipped both ways, tinted", {{-30, -22}, {60, 45}}, {.tint = Color{1.4f, 0.8f, 1.0f, 0.7f}, .flip_h = true, .flip_v = true}},
    {"a source region", {{-30, -22}, {60, 45}}, {.source = Rect2{5, 3, 25, 20}}},
    {"fitted keeping its aspect", {{-45, -20}, {90, 40}}, {.keep_aspect = true}},
    {"tiled, tiles cut at the edges", {{-30, -22}, {60, 45}}, {.tile = true, .tile_size = {17, 13}}},
};

TEST(SpriteTrim, TrimmedSpritesLookAsTheyDidWhole) {
  const TextureRef blob = Texture::from_image(blob_image());
  const TextureRef paged = Texture::from_image(blob_image());
  TextureAtlas atlas(TextureAtlasDesc{.page_size = 128, .padding = 2});
  TextureRef wall = Texture::from_image(Image(30, 30, Color{1, 0, 1, 1}));  // a loud neighbour on the page
  // These must succeed, or the atlas case would only repeat the plain blob. With magenta packed on
  // the same page, a quad that samples outside its own region shows up as a large difference.
  ASSERT_TRUE(atlas.add(*wall));
  ASSERT_TRUE(atlas.add(*paged));
  const TextureRef dot = Texture::from_image(corner_dot_image());
  const TextureRef block = Texture::from_image(block_image());
  const struct {
    const char* name;
    const Texture* texture;
  } textures[] = {{"blob", blob.get()}, {"blob from its atlas page", paged.get()}, {"corner dot", dot.get()},
                  {"block", block.get()}};

  for (const auto& tex : textures)
    for (const SpriteTransform& tf : TRANSFORMS)
      for (const SpriteDraw& d : DRAWS) {
        SCOPED_TRACE(std::string(tex.name) + ", " + tf.name + ", " + d.name);
        const Image trimmed = render(140, 128, [&](Canvas& c) {
          c.push_transform(tf.t);
          c.texture_rect(tex.texture, d.dest, d.how);
        });
        const Image whole = render(140, 128, [&](Canvas& c) {
          c.push_transform(tf.t);
          draw_whole(c, tex.texture, whole_quads(*tex.texture, d.dest, d.how), d.how.tint);
        });
        // The two quads interpolate from different corners, so a difference of 2 is allowed for
        // rounding. A cut that loses visible pixels is far larger: the last SpriteTrim test
        // expects more than 16.
        ASSERT_LE(largest_difference(trimmed, whole), 2);
      }

  // Parallelograms (here skewed) are trimmed by textured_quad too.
  const Vec2 corners[4] = {{-30, -20}, {25, -25}, {35, 20}, {-20, 25}};
  // Opposite corners add up to the same sums, (5, 0) for the positions and (1.05, 0.95) for these
  // coordinates. One linear mapping therefore holds across both triangles, which is what makes the
  // quad fit to trim.
  const Vec2 uvs[4] = {{0.1f, 0.05f}, {0.95f, 0.05f}, {0.95f, 0.9f}, {0.1f, 0.9f}};
  const Color tint[4] = {Color::white(), Color::white(), Color::white(), Color::white()};
  for (const SpriteTransform& tf : TRANSFORMS) {
    SCOPED_TRACE(std::string("skewed quad, ") + tf.name);
    const Image trimmed = render(140, 128, [&](Canvas& c) {
      c.push_transform(tf.t);
      c.textured_quad(blob.get(), corners, uvs, tint);
    });
    const Image whole = render(140, 128, [&](Canvas& c) {
      c.push_transform(tf.t);
      const Vertex v[4] = {{corners[0], tint[0], uvs[0]}, {corners[1], tint[1], uvs[1]},
                           {corners[2], tint[2], uvs[2]}, {corners[3], tint[3], uvs[3]}};
      const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
      c.mesh(blob.get(), v, idx);
    });
    ASSERT_LE(largest_difference(trimmed, whole), 2);
  }
}

TEST(SpriteTrim, QuadsShrinkToTheVisibleTexels) {
  const TextureRef blob = Texture::from_image(blob_image());
  const PixelRect box = blob->visible_bounds();
  // Without a margin on both axes the area checks below would prove nothing.
  ASSERT_LT(box.w, 40);
  ASSERT_LT(box.h, 30);
  BatchCanvas c;
  c.texture_rect(blob.get(), Rect2{{0, 0}, {80, 60}});
  // The visible box grown by a texel each way, at two pixels a texel.
  const float want = float(box.w + 2) * 2 * float(box.h + 2) * 2;
  // The blob's box is 22 x 16 texels, so the quad should be 24 x 18 texels, or 48 x 36 = 1728
  // pixels of the 4800 asked for.
  EXPECT_NEAR(shaded_area(c), want, 1.0f);
  EXPECT_LT(shaded_area(c), 0.8f * 80 * 60);

  // A wholly clear texture draws nothing at all.
  const TextureRef clear = Texture::from_image(Image(8, 8));
  // Starts from an empty canvas; otherwise the blob's vertices would still be there and the
  // emptiness check would fail.
  c.begin_frame();
  c.texture_rect(clear.get(), Rect2{{0, 0}, {80, 60}});
  EXPECT_TRUE(c.vertices().empty());

  // A quad whose mapping bends across its two triangles stays whole.
  c.begin_frame();
  // Here opposite corners sum to (60, 40) and (100, 40), while the texture coordinates agree at
  // (1, 1). The two triangles map the texture differently, so moving the corners inwards would
  // bend the picture.
  const Vec2 trapezoid[4] = {{0, 0}, {80, 0}, {60, 40}, {20, 40}};
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Color white[4] = {Color::white(), Color::white(), Color::white(), Color::white()};
  c.textured_quad(blob.get(), trapezoid, uvs, white);
  ASSERT_EQ(c.vertices().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.vertices()[size_t(i)].position, trapezoid[i]);
}

// The comparison above notices a trim that cuts what filtering still
// reaches: the block's quad cut to its visible texels alone loses the soft
// half texel round the block.
TEST(SpriteTrim, ACutTooTightWouldShow) {
  const TextureRef block = Texture::from_image(block_image());
  const PixelRect box = block->visible_bounds();
  // Pins the box, so that the tight quad built from it is known to have no spare texel round the
  // block.
  ASSERT_EQ(box, (PixelRect{6, 4, 8, 5}));
  // At this scale a texel is about 6.9 pixels wide and 5.2 high, so the soft half texel lost by
  // the tight cut is several pixels across and cannot pass for rounding.
  const Transform2D t = Transform2D::make({70.25f, 60.5f}, 0.0f, {2.3f, 2.3f});
  const Rect2 dest{{-30, -22}, {60, 45}};
  auto whole = render(140, 128, [&](Canvas& c) {
    c.push_transform(t);
    draw_whole(c, block.get(), whole_quads(*block, dest, {}), Color::white());
  });
  auto tight = render(140, 128, [&](Canvas& c) {
    c.push_transform(t);
    // Pixels per texel before the transform, 3 across and 2.25 down. The tight quad is thus 24 x
    // 11.25 at (-12, -13), with coordinates from (0.3, 0.2) to (0.7, 0.45), and the block itself
    // stays where the whole quad draws it.
    const Vec2 k{dest.size.x / 20, dest.size.y / 20};
    const Rect2 r{dest.position + Vec2{box.x * k.x, box.y * k.y}, Vec2{box.w * k.x, box.h * k.y}};
    draw_whole(c, block.get(), {Quad{r, {box.x / 20.0f, box.y / 20.0f}, {(box.x + box.w) / 20.0f, (box.y + box.h) / 20.0f}}},
               Color::white());
  });
  EXPECT_GT(largest_difference(whole, tight), 16);
}

TEST(TextureTexels, VisibleBoundsFollowThePixels) {
  const struct {
    const char* name;
    Image image;
    // A texture declared opaque reports full bounds and all_opaque even though its image is wholly
    // clear: the declaration outranks the pixels.
    TextureDesc desc;
    PixelRect bounds;
    bool opaque;
  } cases[] = {
      {"blob", blob_image(), {}, {10, 5, 22, 16}, false},
      {"a dot on the edge", corner_dot_image(), {}, {15, 0, 1, 1}, false},
      {"all clear", Image(8, 6), {}, {}, false},
      {"all opaque", Image(8, 6, Color{0.1f, 0.2f, 0.3f, 1}), {}, {0, 0, 8, 6}, true},
      {"nearly opaque", Image(8, 6, Color{0.1f, 0.2f, 0.3f, 0.99f}), {}, {0, 0, 8, 6}, false},
      {"declared opaque", Image(8, 6), {.opaque = true}, {0, 0, 8, 6}, true},
  };
  for (const auto& c : cases) {
    const TextureRef t = Texture::from_image(c.image, c.desc);
    EXPECT_EQ(t->visible_bounds(), c.bounds) << c.name;
    EXPECT_EQ(t->all_opaque(), c.opaque) << c.name;
  }

  const TextureRef t = Texture::from_image(corner_dot_image());
  // Reading the bounds before the edit matters, since a value remembered from here would be stale
  // after it.
  ASSERT_EQ(t->visible_bounds(), (PixelRect{15, 0, 1, 1}));
  // Even an alpha of 0.1 counts as visible. Together with the dot at (15, 0), the box has to span
  // x 2 to 15 and y 0 to 9, hence 14 x 10.
  t->edit_image()->set_pixel(2, 9, Color{0, 0, 1, 0.1f});
  t->mark_changed();
  EXPECT_EQ(t->visible_bounds(), (PixelRect{2, 0, 14, 10})) << "edited in place";
  // Unlike an edit in place, replacing the image needs no mark_changed, and here it also changes
  // the size from 16 x 16 to 20 x 20.
  t->set_image(block_image());
  EXPECT_EQ(t->visible_bounds(), (PixelRect{6, 4, 8, 5})) << "replaced";

  // Measured before a texture that keeps no pixels drops them.
  const TextureRef dropped = Texture::from_image(block_image(), TextureDesc{.keep_image = false});
  dropped->uploaded();
  // Shows that the pixels are really gone, so the bounds checked next can only come from an
  // earlier measurement.
  ASSERT_EQ(dropped->image(), nullptr);
  EXPECT_EQ(dropped->visible_bounds(), (PixelRect{6, 4, 8, 5}));
}

// --- opaque batches ----------------------------------------------------------

TEST(OpaqueBatches, LargeOpaqueShapesGetUnblendedBatchesOfTheirOwn) {
  const TextureRef solid = Texture::from_image(Image(32, 32, Color{0.4f, 0.3f, 0.2f, 1}));
  const TextureRef blob = Texture::from_image(blob_image());
  BatchCanvas c;
  c.rect(Rect2{{0, 0}, {200, 100}}, Color{0.1f, 0.1f, 0.2f, 1});  // 0: a crisp opaque floor
  c.rect(Rect2{{10, 10}, {100, 50}}, Color{0.3f, 0.1f, 0.2f, 1});  //    joins it
  c.circle({50, 50}, 20, Color{1, 0, 0, 1});                       // 1: feathered, blended
  c.rect(Rect2{{0, 0}, {8, 8}}, Color{0, 1, 0, 1});                //    small: joins the blended batch
  c.rect(Rect2{{0, 0}, {90, 90}}, Color{0, 0, 1, 1});              // 2: large: its own
  c.rect(Rect2{{0, 0}, {90, 90}}, Color{0, 0, 1, 0.5f});           // 3: translucent
  c.texture_rect(solid.get(), Rect2{{0, 0}, {100, 100}});          // 4: opaque texels, opaque tint
  c.texture_rect(solid.get(), Rect2{{0, 0}, {100, 100}}, TextureDraw{.tint = Color{1, 1, 1, 0.5f}});  // 5
  c.texture_rect(blob.get(), Rect2{{0, 0}, {100, 100}});           // 6: clear texels: blended
  // Drawing order limits what can join: the large blue rect is opaque and untextured like the
  // floor, yet it gets a batch of its own because the blended circle lies between them.
  const bool want[] = {true, false, true, false, true, false, false};
  ASSERT_EQ(c.batches().size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(c.batches()[i].opaque, want[i]) << "batch " << i;
  // Two crisp quads of six indices each, so both opening rects share the first batch and neither
  // has a feathered edge.
  EXPECT_EQ(c.batches()[0].index_count, 12u);
}

// SDL's renderers draw opaque batches without blending; the picture is the
// one blending them gives (an alpha a hair under 1 still rounds to 255 but
// keeps every batch blended).
TEST(OpaqueBatches, UnblendedBatchesDrawWhatBlendingWould) {
  const TextureRef solid = Texture::from_image(Image(32, 32, Color{0.4f, 0.3f, 0.2f, 1}));
  auto scene = [&](float alpha) {
    // The returned painter runs after scene has returned, so alpha has to be copied. The texture
    // may be held by reference because it belongs to the test and outlives the painter.
    return [&, alpha](Canvas& c) {
      c.push_opacity(alpha);
      c.rect(Rect2{{8, 4}, {100, 70}}, Color{0.1f, 0.3f, 0.2f, 1});
      c.circle({40, 40}, 18, Color{1, 0.5f, 0, 1});
      c.texture_rect(solid.get(), Rect2{{50, 20}, {64, 64}});
      c.rect(Rect2{{20, 30}, {80, 20}}, Color{0, 0, 1, 0.4f});
    };
  };
  BatchCanvas probe;
  scene(1.0f)(probe);
  // The floor and the textured rect must really be opaque at full opacity, or the comparison would
  // set one blended picture against another.
  ASSERT_TRUE(probe.batches()[0].opaque);
  ASSERT_TRUE(probe.batches()[2].opaque);
  const Image unblended = draw_offscreen(120, 90, Color{0.6f, 0.6f, 0.6f, 1}, scene(1.0f));
  const Image blended = draw_offscreen(120, 90, Color{0.6f, 0.6f, 0.6f, 1}, scene(0.9999f));
  ASSERT_FALSE(unblended.empty());
  ASSERT_EQ(unblended.width(), blended.width());
  EXPECT_LE(largest_difference(unblended, blended), 1);

  // A texture declared opaque still fades under a translucent tint.
  const TextureRef backdrop =
      Texture::from_image(Image(32, 32, Color{0, 0, 1, 1}), TextureDesc{.opaque = true});
  const Image faded = draw_offscreen(120, 90, Color{1, 0, 0, 1}, [&](Canvas& c) {
    c.texture_rect(backdrop.get(), Rect2{{0, 0}, {120, 90}}, TextureDraw{.tint = Color{1, 1, 1, 0.5f}});
  });
  ASSERT_FALSE(faded.empty());
  const Color mid = faded.get_pixel(60, 45);
  // Half blue over red leaves 0.5 of both. If the declared opacity switched blending off, red
  // would be 0 and blue 1.
  EXPECT_NEAR(mid.r, 0.5f, 0.02f);
  EXPECT_NEAR(mid.b, 0.5f, 0.02f);
}

// --- fills that cover the view ---------------------------------------------

constexpr Rect2 VIEW{{0, 0}, {64, 48}};
const Color CLEAR{0.05f, 0.1f, 0.15f, 1};

// A fill and what the canvas should make of it. The same fill is run with circles as triangles and
// as discs, and the defaults describe the usual frame, with a viewport and a clear colour both
// given.
struct CoverCase {
  const char* name;
  std::function<void(Canvas&)> fill;
  // True if the fill should replace the clear colour and drop what was drawn before it. The colour
  // below is compared only in that case.
  bool covers;
  Color clear = CLEAR;  // the clear colour it leaves
  bool viewport = true;
  bool asks_clear = true;
};

// Holds all of the view with room to spare: over the view's top corners its edge is still at about
// y = -24, and under the bottom ones at about y = 73.
const std::vector<Vec2> HEXAGON = {{32, -40}, {110, 0}, {110, 48}, {32, 90}, {-46, 48}, {-46, 0}};
// All four corners of the view lie inside, but the notch rises to (32, 30) and leaves about x 27
// to 37 bare on the bottom edge. Testing the corners alone would wrongly accept it.
const std::vector<Vec2> NOTCHED = {{-10, -10}, {74, -10}, {74, 58}, {40, 58}, {32, 30}, {24, 58}, {-10, 58}};

const Color BROWN{0.3f, 0.2f, 0.1f, 1};

const CoverCase COVER_CASES[] = {
    {"a rect that is the view", [](Canvas& c) { c.rect(VIEW, BROWN); }, true, BROWN},
    {"a larger rect, turned",
     [](Canvas& c) {
       // The rect reaches 60 from its centre on each side and the view's corners are only 40 away,
       // so it covers the view at any angle.
       c.push_transform(Transform2D::make({32, 24}, 0.5f, {1, 1}));
       c.rect(Rect2{{-60, -60}, {120, 120}}, BROWN);
     },
     true, BROWN},
    {"a feathered rect off the pixel grid", [](Canvas& c) { c.rect(Rect2{{-0.5f, -0.5f}, {65, 49}}, BROWN); }, true,
     BROWN},
    {"a convex polygon", [](Canvas& c) { c.polygon(HEXAGON, BROWN); }, true, BROWN},
    {"tinted by the modulate colour",
     [](Canvas& c) {
       c.push_modulate(Color{0.5f, 1, 1, 1});
       c.rect(VIEW, Color{1, 0.4f, 0.2f, 1});
     },
     true, Color{0.5f, 0.4f, 0.2f, 1}},
    {"over-bright", [](Canvas& c) { c.rect(VIEW, Color{1.5f, 0.5f, 2.0f, 1}); }, true, Color{1.5f, 0.5f, 2.0f, 1}},
    {"faded by the opacity",
     [](Canvas& c) {
       c.push_opacity(0.99f);
       c.rect(VIEW, BROWN);
     },
     false},
    {"a translucent colour", [](Canvas& c) { c.rect(VIEW, BROWN.with_alpha(0.98f)); }, false},
    {"under a clip",
     [](Canvas& c) {
       // The clip is the whole view and hides nothing, yet the fill is expected to stay an
       // ordinary draw: having a clip is enough to rule it out.
       c.push_clip(VIEW);
       c.rect(VIEW, BROWN);
     },
     false},
    {"a pixel short", [](Canvas& c) { c.rect(Rect2{{0, 0}, {63, 48}}, BROWN); }, false},
    {"turned a little, missing the corners",
     [](Canvas& c) {
       // Measured along the turned rect's own axes, a view corner lies at 32 cos 0.02 + 24 sin
       // 0.02, about 32.5, which is just past the half width of 32.
       c.push_transform(Transform2D::make({32, 24}, 0.02f, {1, 1}));
       c.rect(Rect2{{-32, -24}, {64, 48}}, BROWN);
     },
     false},
    {"concave, with a notch into the view", [](Canvas& c) { c.polygon(NOTCHED, BROWN); }, false},
    {"without a viewport", [](Canvas& c) { c.rect(VIEW, BROWN); }, false, CLEAR, false},
    {"when the renderer does not clear", [](Canvas& c) { c.rect(VIEW, BROWN); }, false, CLEAR, true, false},
};

TEST(CoverFill, AnOpaqueFillOverTheViewBecomesTheClearColour) {
  const TextureRef blob = Texture::from_image(blob_image());
  // The circle under the fill comes as triangles, or as a disc for a
  // renderer that draws discs: hidden either way.
  for (const bool discs : {false, true})
  for (const CoverCase& k : COVER_CASES) {
    SCOPED_TRACE(::testing::Message() << k.name << (discs ? ", circles as discs" : ""));
    // Draws one frame with or without offering a clear colour. The viewport and colour come
    // straight after begin_frame and before any shape, because the canvas has to know them when
    // the fill arrives.
    auto frame = [&](BatchCanvas& c, bool asks_clear) {
      c.begin_frame();
      c.set_draws_discs(discs);
      if (k.viewport) c.set_viewport(VIEW);
      if (asks_clear) c.set_clear_color(CLEAR);
      c.circle({20, 20}, 9, Color{0, 1, 0, 1});
      c.texture_rect(blob.get(), Rect2{{30, 10}, {30, 22}});
      k.fill(c);
      // Drops the transform, modulate, opacity or clip a case has pushed, so the closing rect is
      // the same in every case.
      c.reset_state();
      c.rect(Rect2{{40, 30}, {10, 8}}, Color{1, 1, 1, 0.5f});  // after the fill: always kept
    };
    BatchCanvas c;
    frame(c, k.asks_clear);
    if (k.covers) {
      EXPECT_EQ(c.clear_color(), k.clear);
      // The circle and the sprite lay under the fill and are gone along with it; the closing
      // rect's single quad is what remains.
      ASSERT_EQ(c.batches().size(), 1u) << "only what came after the fill is left";
      EXPECT_EQ(c.vertices().size(), 4u);
      EXPECT_TRUE(c.discs().empty());
    } else {
      if (k.asks_clear) {
        EXPECT_EQ(c.clear_color(), CLEAR);
      }
      // The circle, the sprite and the fill need at least a batch each, so a lower count would
      // mean something was dropped.
      EXPECT_GE(c.batches().size(), 3u);
    }

    // Either way the picture is the one drawn in full over the clear colour.
    BatchCanvas full;
    // With no clear colour offered nothing is replaced, as the last case in the table states, so
    // this canvas holds the full drawing to compare with.
    frame(full, false);
    SoftRaster with_cover, drawn;
    with_cover.resize(64, 48);
    // The colour is read after the frame has been drawn, since the fill may have changed it.
    with_cover.clear(k.asks_clear ? c.clear_color() : CLEAR);
    with_cover.draw(c);
    drawn.resize(64, 48);
    drawn.clear(CLEAR);
    drawn.draw(full);
    EXPECT_EQ(largest_difference(with_cover.to_image(), drawn.to_image()), 0);
  }

  // The next frame starts without a clear colour until the renderer gives one.
  BatchCanvas c;
  c.set_viewport(VIEW);
  c.set_clear_color(CLEAR);
  // If the colour given before this call survived it, the rect below would be absorbed into it and
  // no batch would be left.
  c.begin_frame();
  c.set_viewport(VIEW);
  c.rect(VIEW, BROWN);
  EXPECT_EQ(c.batches().size(), 1u);
}

// A crisp opaque rect drawn first over most of the view (a floor between
// two bars) clears the view to its colour; only the bars are filled.
TEST(CoverFill, AFirstRectOverMostOfTheViewClearsUnderIt) {
  const struct {
    const char* name;
    std::function<void(Canvas&)> paint;
    bool clears;
    // How many bars of the old clear colour must be painted round the rect: one for each side of
    // the view it fails to reach.
    size_t strips = 0;
  } cases[] = {
      {"a floor between two bars", [](Canvas& c) { c.rect(Rect2{{8, 0}, {48, 48}}, BROWN); }, true, 2},
      {"a floor reaching past the view on three sides", [](Canvas& c) { c.rect(Rect2{{-20, 6}, {100, 90}}, BROWN); },
       true, 1},
      {"mirrored, in the middle",
       [](Canvas& c) {
         // Mirroring sends x 6 to 56 onto 8 to 58, still on whole pixels. The rect stops short of
         // all four sides and covers 2000 of the view's 3072 pixels, more than half.
         c.push_transform(Transform2D::make({64, 0}, 0.0f, {-1, 1}));
         c.rect(Rect2{{6, 5}, {50, 40}}, BROWN);
       },
       true, 4},
      {"less than half the view", [](Canvas& c) { c.rect(Rect2{{8, 0}, {24, 48}}, BROWN); }, false},
      {"off the pixel grid (feathered)", [](Canvas& c) { c.rect(Rect2{{8.5f, 0}, {48, 48}}, BROWN); }, false},
      {"translucent", [](Canvas& c) { c.rect(Rect2{{8, 0}, {48, 48}}, BROWN.with_alpha(0.9f)); }, false},
      {"under a clip",
       [](Canvas& c) {
         c.push_clip(VIEW);
         c.rect(Rect2{{8, 0}, {48, 48}}, BROWN);
       },
       false},
      {"after another shape",
       [](Canvas& c) {
         // This dot lies in the left bar, x 2 to 8. Painting that bar afterwards in the old clear
         // colour would wipe it out, so the rect must not be turned into a clear.
         c.circle({5, 5}, 3, Color{0, 1, 0, 1});
         c.rect(Rect2{{8, 0}, {48, 48}}, BROWN);
       },
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto frame = [&](BatchCanvas& c, bool asks_clear) {
      c.begin_frame();
      c.set_viewport(VIEW);
      if (asks_clear) c.set_clear_color(CLEAR);
      k.paint(c);
      c.reset_state();
      c.circle({12, 40}, 9, Color{0, 1, 0, 0.8f});  // across the floor's edge
      c.rect(Rect2{{40, 30}, {20, 8}}, Color{1, 1, 1, 0.5f});
    };
    BatchCanvas c;
    frame(c, true);
    EXPECT_EQ(c.clear_color(), k.clears ? BROWN : CLEAR);
    if (k.clears) {
      // Nothing else in these frames uses the clear colour, so counting vertices by colour finds
      // just the bars. Feathered bars would add vertices and break the count of four each.
      const size_t strip_vertices =
          size_t(std::count_if(c.vertices().begin(), c.vertices().end(), [](const Vertex& v) { return v.color == CLEAR; }));
      EXPECT_EQ(strip_vertices, 4 * k.strips) << "one crisp quad per strip";
    }
    BatchCanvas full;
    frame(full, false);
    SoftRaster with_clear, drawn;
    with_clear.resize(64, 48);
    with_clear.clear(c.clear_color());
    with_clear.draw(c.vertices(), c.indices(), c.batches());
    drawn.resize(64, 48);
    drawn.clear(CLEAR);
    drawn.draw(full.vertices(), full.indices(), full.batches());
    // No tolerance here: clearing to the floor's colour and painting the bars has to give the very
    // pixels that drawing the floor gives, also under the translucent circle across its edge.
    EXPECT_EQ(largest_difference(with_clear.to_image(), drawn.to_image()), 0);
  }
}

}  // namespace
}  // namespace umbra
