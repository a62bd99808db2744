#include "platform/soft_raster.h"

#include <gtest/gtest.h>

#include "platform/image.h"
#include "platform/texture.h"

namespace umbra {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb at(const SoftRaster& r, int x, int y) {
  uint32_t p = r.pixels()[size_t(y) * size_t(r.width()) + size_t(x)];
  return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

void draw(SoftRaster& raster, BatchCanvas& canvas) {
  raster.draw(canvas.vertices(), canvas.indices(), canvas.batches());
}

TEST(SoftRaster, DiscBodyHasItsColourAndNothingLeaksOutside) {
  SoftRaster raster;
  raster.resize(200, 200);
  raster.clear(Color::white());
  BatchCanvas canvas;
  canvas.circle({100, 100}, 50, Color{0, 0, 0, 0.9f});
  draw(raster, canvas);
  for (int radius : {0, 20, 45, 48}) {
    Rgb p = at(raster, 100 + radius, 100);
    EXPECT_NEAR(p.r, 25, 1) << "radius " << radius;
  }
  EXPECT_EQ(at(raster, 100, 153).r, 255);
  EXPECT_EQ(at(raster, 10, 10).r, 255);
}

// Neighbouring triangles share their edges exactly: a translucent shape cut
// into many triangles blends every pixel once, with no seams or gaps.
TEST(SoftRaster, SharedEdgesArePaintedOnce) {
  SoftRaster raster;
  raster.resize(120, 120);
  raster.clear(Color::black());
  BatchCanvas canvas;
  canvas.rect({{10, 10}, {100, 100}}, Color{1, 1, 1, 0.5f});  // pixel aligned: two triangles, no feather
  std::vector<Vec2> fan;
  for (int i = 0; i < 40; ++i) fan.push_back(Vec2{60, 60} + Vec2::from_angle(i * TAU / 40) * 30.0f);
  canvas.polygon(fan, Color{1, 0, 0, 0.5f});
  draw(raster, canvas);
  const int half = at(raster, 15, 15).g;
  EXPECT_NEAR(half, 127, 1);
  for (int y = 10; y < 110; ++y)
    for (int x = 10; x < 110; ++x) {
      const Rgb p = at(raster, x, y);
      const float d = Vec2{x + 0.5f, y + 0.5f}.distance_to({60, 60});
      if (d > 29.0f && d < 31.5f) continue;  // the disc's antialiased rim
      const bool in_disc = d <= 29.0f;
      ASSERT_EQ(p.g, in_disc ? at(raster, 60, 60).g : half) << x << "," << y;
    }
  EXPECT_EQ(at(raster, 9, 50).g, 0);
  EXPECT_EQ(at(raster, 110, 50).g, 0);
}

TEST(SoftRaster, TexturesMapTexelForTexelAndTakeTheTint) {
  Image img(4, 2);
  for (int x = 0; x < 4; ++x) {
    img.set_pixel(x, 0, Color{x / 3.0f, 0, 1, 1});
    img.set_pixel(x, 1, Color{0, 1, 0, 0});
  }
  TextureRef tex = Texture::from_image(img);
  SoftRaster raster;
  raster.resize(20, 20);
  raster.clear(Color::black());
  BatchCanvas canvas;
  canvas.texture_rect(tex.get(), {{2, 3}, {4, 2}}, TextureDraw{.tint = Color{1, 1, 0.5f, 1}});
  draw(raster, canvas);
  for (int x = 0; x < 4; ++x) {
    const Rgb p = at(raster, 2 + x, 3);
    EXPECT_NEAR(p.r, int(std::lround(x / 3.0f * 255)), 1) << x;
    EXPECT_NEAR(p.b, 128, 1) << x;
    EXPECT_EQ(at(raster, 2 + x, 4).g, 0) << "transparent row";
  }
  EXPECT_EQ(at(raster, 6, 3).b, 0);
  EXPECT_EQ(at(raster, 1, 3).b, 0);
}

TEST(SoftRaster, ClipRectsAndOverBrightColoursAreHonoured) {
  SoftRaster raster;
  raster.resize(50, 50);
  raster.clear(Color::black());
  BatchCanvas canvas;
  canvas.push_clip({{10, 10}, {10, 10}});
  canvas.rect({{0, 0}, {50, 50}}, Color{2.0f, 0.5f, 0, 1});
  canvas.pop_clip();
  draw(raster, canvas);
  EXPECT_EQ(at(raster, 10, 10).r, 255);
  EXPECT_EQ(at(raster, 19, 19).g, 128);
  EXPECT_EQ(at(raster, 20, 15).r, 0);
  EXPECT_EQ(at(raster, 9, 15).r, 0);
}

TEST(SoftRaster, KeepsTextureCopiesOnlyWhileTheTextureLives) {
  SoftRaster raster;
  raster.resize(8, 8);
  raster.clear(Color::black());
  BatchCanvas canvas;
  std::weak_ptr<Texture> seen;
  {
    TextureRef tex = Texture::from_image(Image(2, 2, Color::white()), TextureDesc{.keep_image = false});
    seen = tex;
    canvas.texture_rect(tex.get(), {{0, 0}, {2, 2}});
    draw(raster, canvas);
    EXPECT_EQ(tex->image(), nullptr) << "the copy is taken, the CPU image dropped as after an upload";
    // Drawn again from the kept copy.
    raster.clear(Color::black());
    draw(raster, canvas);
    EXPECT_EQ(at(raster, 1, 1).r, 255);
  }
  EXPECT_TRUE(seen.expired());
  raster.sweep();
  raster.clear(Color::black());
  canvas.begin_frame();
  draw(raster, canvas);
  EXPECT_EQ(at(raster, 1, 1).r, 0);
}

}  // namespace
}  // namespace umbra
