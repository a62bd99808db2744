#include "platform/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/batch_canvas.h"
#include "platform/soft_raster.h"

namespace umbra {
namespace {

void two_faint_discs(Canvas& c) {
  for (int i = 0; i < 2; ++i) c.circle({20, 20}, 12, Color{1, 0.5f, 0, 0.5f});
}

TEST(Picture, PaintsOnlyWhenTheKeyOrSizeChanges) {
  Picture picture;
  int calls = 0;
  auto paint = [&](Canvas& c) {
    ++calls;
    two_faint_discs(c);
  };
  const float a[] = {1, 2}, b[] = {1, 3};
  const Texture* first = picture.get(a, 40, 40, paint);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(picture.get(a, 40, 40, paint), first);
  EXPECT_EQ(calls, 1);
  picture.get(b, 40, 40, paint);
  picture.get(b, 48, 40, paint);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(picture.paints(), 3);
  EXPECT_EQ(picture.get(b, 0, 40, paint), nullptr);
}

TEST(Picture, TellsTheRendererWhatItMaySkip) {
  const float key[] = {0};
  Picture plain;
  const Texture* soft = plain.get(key, 40, 40, two_faint_discs);
  ASSERT_NE(soft, nullptr);
  EXPECT_FALSE(soft->opaque());
  EXPECT_FALSE(soft->unfiltered());
  // A background: blending and filtering would only cost.
  Picture background(PictureDesc{.opaque = true, .texel_for_texel = true});
  const Texture* ground = background.get(key, 40, 40, [](Canvas& c) { c.rect(Rect2{{0, 0}, {40, 40}}, Color{0.1f, 0.2f, 0.3f}); });
  ASSERT_NE(ground, nullptr);
  EXPECT_TRUE(ground->opaque());
  EXPECT_TRUE(ground->unfiltered());
  const float other[] = {1};
  EXPECT_TRUE(background.get(other, 30, 20, [](Canvas& c) { c.rect(Rect2{{0, 0}, {30, 20}}, Color::white()); })->opaque())
      << "kept through a repaint";
}

// Stacked translucent layers composite exactly, and the picture drawn over
// a ground gives what drawing the layers there directly would.
TEST(Picture, LayersCompositeExactlyOverAnyGround) {
  Picture picture;
  const float key[] = {0};
  const Texture* tex = picture.get(key, 40, 40, two_faint_discs);
  ASSERT_NE(tex, nullptr);
  ASSERT_NE(tex->image(), nullptr);
  const Color centre = tex->image()->get_pixel(20, 20);
  EXPECT_NEAR(centre.a, 0.75f, 1.0f / 255);
  EXPECT_NEAR(centre.r, 1.0f, 1.0f / 255);
  EXPECT_NEAR(centre.g, 0.5f, 1.0f / 255);
  EXPECT_EQ(tex->image()->get_pixel(1, 1).a, 0.0f);

  SoftRaster direct, shown;
  for (SoftRaster* r : {&direct, &shown}) {
    r->resize(40, 40);
    r->clear(Color{0, 0, 1});
  }
  BatchCanvas layers, quad;
  two_faint_discs(layers);
  quad.texture_rect(tex, Rect2{{0, 0}, {40, 40}});
  direct.draw(layers.vertices(), layers.indices(), layers.batches());
  shown.draw(quad.vertices(), quad.indices(), quad.batches());
  const Color d = direct.to_image().get_pixel(20, 20), s = shown.to_image().get_pixel(20, 20);
  EXPECT_NEAR(d.r, s.r, 2.5f / 255);
  EXPECT_NEAR(d.g, s.g, 2.5f / 255);
  EXPECT_NEAR(d.b, s.b, 2.5f / 255);
}


// A soft frame round a clear middle (a vignette) and a lone disc (a halo):
// the two shapes whose clear texels the pieces leave out.
void soft_frame(Canvas& c) {
  c.rect_outline(Rect2{{6, 5}, {108, 70}}, Color{0.9f, 0.1f, 0.2f, 0.6f}, 9);
  c.circle({100, 18}, 7, Color{0.2f, 0.8f, 1, 0.8f});
}
void lone_disc(Canvas& c) { c.circle({40, 40}, 30, Color{1, 0.5f, 0, 0.5f}); }

// A ground with detail everywhere, so any pixel the picture touches or
// misses shows.
void checker_ground(SoftRaster& r, int w, int h) {
  r.resize(w, h);
  r.clear(Color{0.1f, 0.3f, 0.2f});
  BatchCanvas ground;
  for (int y = 0; y < h; y += 4)
    for (int x = (y / 4) % 2 * 4; x < w; x += 8) ground.rect(Rect2{{float(x), float(y)}, {4, 4}}, Color{0.7f, 0.6f, 0.9f});
  r.draw(ground.vertices(), ground.indices(), ground.batches());
}

struct PieceCase {
  const char* name;
  void (*paint)(Canvas&);
  int width, height;
  int margin;
  float most_covered;  // share of the picture the pieces may cover at most
};

const PieceCase PIECE_CASES[] = {
    {"frame", soft_frame, 120, 80, 0, 0.6f},
    {"frame, filtered", soft_frame, 120, 80, 2, 0.7f},
    {"disc", lone_disc, 80, 80, 0, 0.9f},
    {"disc, filtered", lone_disc, 80, 80, 2, 0.95f},
};

// Every texel with alpha (or within the margin of one) lies in exactly one
// piece, and the pieces leave a good share of the clear texels out.
TEST(PicturePieces, CoverEveryTexelThatShowsOnce) {
  for (const PieceCase& k : PIECE_CASES) {
    SCOPED_TRACE(k.name);
    Picture picture;
    const float key[] = {0};
    const Texture* tex = picture.get(key, k.width, k.height, k.paint);
    ASSERT_NE(tex, nullptr);
    const Image& image = *tex->image();
    std::vector<Rect2> pieces;
    visible_pieces(image, k.margin, pieces);
    std::vector<int> cover(size_t(k.width * k.height), 0);
    float area = 0;
    for (const Rect2& p : pieces) {
      ASSERT_GE(p.position.x, 0);
      ASSERT_GE(p.position.y, 0);
      ASSERT_LE(p.end().x, float(k.width));
      ASSERT_LE(p.end().y, float(k.height));
      area += p.size.x * p.size.y;
      for (int y = int(p.position.y); y < int(p.end().y); ++y)
        for (int x = int(p.position.x); x < int(p.end().x); ++x) ++cover[size_t(y * k.width + x)];
    }
    int missed = 0, twice = 0;
    for (int y = 0; y < k.height; ++y)
      for (int x = 0; x < k.width; ++x) {
        twice += cover[size_t(y * k.width + x)] > 1;
        bool shows = false;
        for (int dy = -k.margin; dy <= k.margin; ++dy)
          for (int dx = -k.margin; dx <= k.margin; ++dx) {
            const int sx = x + dx, sy = y + dy;
            if (sx >= 0 && sy >= 0 && sx < k.width && sy < k.height && image.get_pixel(sx, sy).a > 0) shows = true;
          }
        missed += shows && cover[size_t(y * k.width + x)] == 0;
      }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_LE(area, k.most_covered * float(k.width * k.height));
    EXPECT_GT(area, 0);
  }
}

TEST(PicturePieces, ClearAndFullPictures) {
  std::vector<Rect2> pieces;
  visible_pieces(Image(30, 20), 2, pieces);
  EXPECT_TRUE(pieces.empty());
  // A picture that shows everywhere stays one quad, however tall.
  visible_pieces(Image(30, 200, Color{1, 1, 1, 0.5f}), 0, pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], Rect2(0, 0, 30, 200));
  // A frame round a clear middle: one piece above, two beside, one below.
  Image frame(300, 200, Color{1, 1, 1, 0.5f});
  for (int y = 40; y < 160; ++y)
    for (int x = 50; x < 250; ++x) frame.set_pixel(x, y, Color::transparent());
  visible_pieces(frame, 0, pieces);
  float area = 0;
  for (const Rect2& p : pieces) area += p.size.x * p.size.y;
  EXPECT_EQ(pieces.size(), 4u);
  EXPECT_EQ(area, 300.0f * 200.0f - 200.0f * 112.0f) << "the clear middle, to whole bands of 16 rows";
  // One texel in a corner: the margin reaches past it but not past the image.
  Image dot(30, 20);
  dot.set_pixel(29, 19, Color::white());
  visible_pieces(dot, 2, pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].position, Vec2(27, 17));
  EXPECT_EQ(pieces[0].size, Vec2(3, 3));
}

// Drawing the pieces leaves the same pixels as drawing the whole picture,
// texel for texel and filtered, also off whole pixels and slightly scaled.
TEST(PicturePieces, DrawLeavesTheSamePixelsAsTheWholeQuad) {
  struct DrawCase {
    const char* name;
    bool texel_for_texel;
    Rect2 dest;
  } cases[] = {
      {"texel for texel", true, Rect2{{10, 6}, {120, 80}}},
      {"filtered, own size", false, Rect2{{10, 6}, {120, 80}}},
      {"filtered, half-pixel offset", false, Rect2{{10.5f, 6.5f}, {120, 80}}},
      {"filtered, slightly grown", false, Rect2{{9.3f, 5.7f}, {121.4f, 80.9f}}},
  };
  for (const DrawCase& k : cases) {
    SCOPED_TRACE(k.name);
    Picture picture(PictureDesc{.texel_for_texel = k.texel_for_texel});
    const float key[] = {0};
    const Texture* tex = picture.get(key, 120, 80, soft_frame);
    ASSERT_NE(tex, nullptr);
    ASSERT_GT(picture.pieces().size(), 1u);
    // One rasteriser for both: it keeps the texture's pixels once it has them.
    SoftRaster raster;
    BatchCanvas a, b;
    a.texture_rect(tex, k.dest, TextureDraw{.tint = Color{1, 0.9f, 0.8f, 0.9f}});
    picture.draw(b, k.dest, Color{1, 0.9f, 0.8f, 0.9f});
    checker_ground(raster, 140, 96);
    raster.draw(a.vertices(), a.indices(), a.batches());
    const Image wi = raster.to_image();
    checker_ground(raster, 140, 96);
    raster.draw(b.vertices(), b.indices(), b.batches());
    const Image pi = raster.to_image();
    int differing = 0;
    float worst = 0;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 140; ++x) {
        const Color p = wi.get_pixel(x, y), q = pi.get_pixel(x, y);
        const float d = std::max({std::fabs(p.r - q.r), std::fabs(p.g - q.g), std::fabs(p.b - q.b)});
        worst = std::max(worst, d);
        differing += d > 1.5f / 255;
      }
    EXPECT_EQ(differing, 0) << "worst " << worst * 255 << " levels";
  }
}

}  // namespace
}  // namespace umbra
