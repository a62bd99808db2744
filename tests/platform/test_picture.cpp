/*
 * Checks that a Picture paints into a texture once and returns that texture until its key or size
 * changes. Its opaque and unfiltered flags must reach the texture, and translucent layers must
 * blend in it as they would on the target. For the last point the same discs are drawn directly
 * and through the picture, and both results are rasterised in software and compared.
 */
#include "platform/picture.h"

#include <gtest/gtest.h>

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
  // The key is the same as in the call before and only the width differs, so this is the third
  // paint.
  picture.get(b, 48, 40, paint);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(picture.paints(), 3);
  // A size with a zero side yields no texture, so callers have to expect null.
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
  // Each disc has alpha 0.5, so together they let 0.5 * 0.5 = 0.25 through and cover 0.75. The red
  // stays at 1.0 instead of 0.75, so the pixel holds its colour without alpha multiplied in.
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
  // Over the blue ground both centres should be near (0.75, 0.375, 0.25): three quarters of the
  // orange plus one quarter of the blue.
  EXPECT_NEAR(d.r, s.r, 2.5f / 255);
  EXPECT_NEAR(d.g, s.g, 2.5f / 255);
  EXPECT_NEAR(d.b, s.b, 2.5f / 255);
}

}  // namespace
}  // namespace umbra
