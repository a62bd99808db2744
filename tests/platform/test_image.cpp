/*
 * Checks Image through its pixels: access, cropping, resizing, alpha handling, colour effects,
 * gradients, and loading from PNG files and SVG text. Most tests paint a small picture whose
 * result can be worked out by hand and compare it within a tolerance, because channels are stored
 * as 8-bit values and one step is 1/255. The file tests share a fixture with a temporary folder,
 * and failed loads are observed through the log sink.
 */
#include "platform/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/temp_folder.h"

namespace umbra {
namespace {

// Paints a checkerboard of opaque red and half-clear blue inside a transparent border. The border
// gives trimming something to remove, and the mixed alpha shows up any loss of transparency.
Image checker_with_border(int inner, int border) {
  Image img(inner + border * 2, inner + border * 2);
  for (int y = 0; y < inner; ++y)
    for (int x = 0; x < inner; ++x) img.set_pixel(border + x, border + y, (x + y) % 2 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 0.5f});
  return img;
}

TEST(Image, PixelsRoundTripAndOutOfRangeIsSafe) {
  Image img(3, 2, Color{0, 0, 0, 0});
  img.set_pixel(2, 1, Color{1, 0.5f, 0, 1});
  Color c = img.get_pixel(2, 1);
  EXPECT_NEAR(c.r, 1.0f, 1e-3f);
  EXPECT_NEAR(c.g, 0.5f, 1.0f / 255);
  EXPECT_NEAR(c.a, 1.0f, 1e-3f);
  // Four bytes per pixel, row after row: pixel (2, 1) in a width of 3 is number 1 * 3 + 2 = 5, so
  // it starts at byte 20.
  const uint8_t* raw = img.data() + (1 * 3 + 2) * 4;
  EXPECT_EQ(raw[0], 255);
  EXPECT_EQ(raw[2], 0);
  // x = 3 is one past the end of row 0. Without a range check it would land on the first pixel of
  // row 1, and used_rect below would grow.
  img.set_pixel(-1, 0, Color::white());
  img.set_pixel(3, 0, Color::white());
  EXPECT_EQ(img.get_pixel(5, 5), Color::transparent());
  EXPECT_EQ(img.used_rect(), (PixelRect{2, 1, 1, 1}));
}

TEST(Image, TrimCropAndPad) {
  Image img = checker_with_border(6, 5);
  ASSERT_EQ(img.width(), 16);
  EXPECT_EQ(img.used_rect(), (PixelRect{5, 5, 6, 6}));
  // Above the half-transparent texels' alpha only the opaque ones count.
  Image corner(8, 8);
  corner.set_pixel(1, 1, Color{1, 1, 1, 0.3f});
  corner.set_pixel(5, 6, Color::white());
  // The box spans both pixels inclusively: columns 1 to 5 and rows 1 to 6, hence 5 by 6.
  EXPECT_EQ(corner.used_rect(), (PixelRect{1, 1, 5, 6}));
  // An alpha of 0.3 is stored as about 77, below the threshold of 128, so only the white pixel is
  // left.
  EXPECT_EQ(corner.used_rect(128), (PixelRect{5, 6, 1, 1}));
  Image trimmed = img.cropped(img.used_rect());
  EXPECT_EQ(trimmed.width(), 6);
  EXPECT_EQ(trimmed.height(), 6);
  EXPECT_EQ(trimmed.used_rect(), (PixelRect{0, 0, 6, 6}));
  Image padded = trimmed.padded(3);
  EXPECT_EQ(padded.width(), 12);
  EXPECT_EQ(padded.used_rect(), (PixelRect{3, 3, 6, 6}));
  EXPECT_EQ(padded.get_pixel(3, 3), trimmed.get_pixel(0, 0));
  EXPECT_TRUE(Image(4, 4).used_rect().empty());
  // A crop reaching past the edges is clipped, one fully outside is empty.
  EXPECT_EQ(img.cropped({12, 12, 10, 10}).width(), 4);
  EXPECT_TRUE(img.cropped({40, 40, 5, 5}).empty());
}

TEST(Image, ResizeKeepsConstantImagesConstantAndHitsTheSize) {
  struct Case {
    int sw, sh, dw, dh;
    ResizeFilter filter;
  };
  const Case cases[] = {
      {1024, 512, 256, 128, ResizeFilter::Lanczos}, {37, 23, 100, 61, ResizeFilter::Lanczos},
      {64, 64, 7, 9, ResizeFilter::Bilinear},       {10, 10, 33, 33, ResizeFilter::Bilinear},
  };
  const Color fill{0.2f, 0.6f, 0.8f, 1.0f};
  for (const Case& c : cases) {
    Image src(c.sw, c.sh, fill);
    Image out = src.resized(c.dw, c.dh, c.filter);
    ASSERT_EQ(out.width(), c.dw);
    ASSERT_EQ(out.height(), c.dh);
    for (int y = 0; y < out.height(); y += 3)
      for (int x = 0; x < out.width(); x += 3) {
        Color p = out.get_pixel(x, y);
        // One and a half steps allow a channel to be off by one level from rounding, but not by
        // two. Filter weights that did not add up to one would shift the whole image beyond that.
        ASSERT_NEAR(p.r, fill.r, 1.5f / 255) << c.sw << "->" << c.dw << " at " << x << "," << y;
        ASSERT_NEAR(p.g, fill.g, 1.5f / 255);
        ASSERT_NEAR(p.b, fill.b, 1.5f / 255);
        ASSERT_NEAR(p.a, 1.0f, 1.5f / 255);
      }
  }
}

TEST(Image, ResizeAveragesDetailAndKeepsTransparentColourOut) {
  // Fine black-and-white stripes shrink to mid grey.
  Image stripes(64, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) stripes.set_pixel(x, y, x % 2 ? Color::white() : Color::black());
  // Each output pixel covers eight columns, four black and four white. Merely picking one source
  // pixel would give pure black or white.
  Color mid = stripes.resized(8, 1).get_pixel(4, 0);
  EXPECT_NEAR(mid.r, 0.5f, 0.03f);
  // A red shape on transparent black: no dark fringe creeps into its colour.
  Image shape(16, 16);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) shape.set_pixel(x, y, Color{1, 0, 0, 1});
  // Transparent pixels here are black underneath. Averaging colour without weighting it by alpha
  // would darken the red along the edge.
  Image big = shape.resized(40, 40, ResizeFilter::Bilinear);
  for (int x = 0; x < 40; ++x) {
    // Row 20 of 40 corresponds to row 8 of 16, the middle of the shape, so the scan crosses both
    // of its edges.
    Color p = big.get_pixel(x, 20);
    // Nearly clear pixels are skipped, since their colour cannot be seen and is poorly defined.
    if (p.a > 0.05f) {
      EXPECT_GT(p.r, 0.95f) << x;
    }
  }
  EXPECT_TRUE(shape.resized(0, 10).empty());
}

TEST(Image, PremultiplyRoundTrip) {
  Image img(1, 1, Color{1, 0.5f, 0.2f, 0.5f});
  img.premultiply();
  EXPECT_NEAR(img.get_pixel(0, 0).r, 0.5f, 1.0f / 255);
  img.unpremultiply();
  // Halving and doubling again also doubles the rounding error of the stored value, so the
  // tolerance is two steps.
  EXPECT_NEAR(img.get_pixel(0, 0).r, 1.0f, 2.0f / 255);
  EXPECT_NEAR(img.get_pixel(0, 0).g, 0.5f, 2.0f / 255);
}

TEST(Image, RadialGradientRunsFromInnerToOuter) {
  Image g = make_radial_gradient(64, Color{1, 1, 1, 1}, Color{0, 0, 0, 0});
  ASSERT_EQ(g.width(), 64);
  EXPECT_GT(g.get_pixel(32, 32).a, 0.95f);
  EXPECT_LT(g.get_pixel(0, 32).a, 0.05f);
  // The corner lies about 45 pixels from the centre, beyond the radius of 32, so it has the outer
  // colour exactly.
  EXPECT_EQ(g.get_pixel(0, 0).a, 0.0f);
  // Monotonic fall-off from the centre outwards.
  for (int x = 33; x < 63; ++x) EXPECT_LE(g.get_pixel(x + 1, 32).a, g.get_pixel(x, 32).a);
  // An inner stop keeps the inner colour over that fraction.
  Image held = make_radial_gradient(64, RadialGradientDesc{.inner = Color{1, 0, 0, 1}, .outer = Color{0, 0, 1, 1}, .inner_stop = 0.5f});
  // 14 of 32 pixels is about 0.44 of the radius, still inside the inner stop of 0.5.
  EXPECT_NEAR(held.get_pixel(32 + 14, 32).r, 1.0f, 1e-3f);
  EXPECT_GT(held.get_pixel(63, 32).b, 0.9f);
}

class ImageFiles : public ::testing::Test {
 protected:
  umbra::testing::ScopedTempFolder folder_{"umbrakin-image"};
  // Refers into folder_, so it must be declared after it: members are initialised in the order of
  // their declaration.
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(ImageFiles, PngSavesAndLoadsBackExactly) {
  Image img = checker_with_border(4, 2);
  const std::string path = (dir_ / "a.png").string();
  ASSERT_TRUE(img.save_png(path));
  Image back = Image::load(path);
  ASSERT_EQ(back.width(), img.width());
  ASSERT_EQ(back.height(), img.height());
  EXPECT_TRUE(std::equal(img.data(), img.data() + img.byte_size(), back.data()));
}

TEST_F(ImageFiles, BadFilesLogOneLineAndGiveEmpty) {
  const std::string missing = (dir_ / "missing.png").string();
  const std::string junk = (dir_ / "junk.png").string();
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("not an image at all", f);
  std::fclose(f);
  for (const std::string& path : {missing, junk}) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local lines, so it has to be removed before that vector
    // goes out of scope at the end of the pass.
    set_log_sink([&](bool, const std::string& l) { lines.push_back(l); });
    Image img = Image::load(path);
    set_log_sink({});
    EXPECT_TRUE(img.empty());
    ASSERT_EQ(lines.size(), 1u) << path;
    EXPECT_NE(lines[0].find("Image: can't load " + path), std::string::npos) << lines[0];
  }
}

// The colour-shift effect: a texel takes the target hue and keeps its value,
// its saturation scaled; alpha, whites and greys stay as they were.
TEST(Image, HueShiftKeepsLightnessAlphaAndGreys) {
  Image img(4, 1);
  img.set_pixel(0, 0, Color{1.0f, 0.45f, 0.8f, 1.0f});   // pink
  img.set_pixel(1, 0, Color{0.5f, 0.225f, 0.4f, 0.5f});  // darker pink, half clear
  img.set_pixel(2, 0, Color{1.0f, 1.0f, 1.0f, 1.0f});    // a white glint
  img.set_pixel(3, 0, Color{0.4f, 0.4f, 0.4f, 1.0f});    // grey
  // A hue of one third is green. The pink has value 1 and saturation 1 - 0.45 = 0.55, so green
  // becomes 1 while red and blue both become 0.45.
  Image green = img.hue_shifted(1.0f / 3.0f);
  Color a = green.get_pixel(0, 0), b = green.get_pixel(1, 0);
  EXPECT_NEAR(a.g, 1.0f, 1.0f / 255.0f);
  EXPECT_NEAR(a.r, a.b, 1.0f / 255.0f) << "pure green hue";
  EXPECT_NEAR(a.r, 0.45f, 1.5f / 255.0f) << "saturation kept";
  EXPECT_NEAR(b.g, 0.5f, 1.0f / 255.0f) << "a darker texel stays as dark";
  EXPECT_EQ(green.alpha_at(1, 0), img.alpha_at(1, 0));
  EXPECT_EQ(green.get_pixel(2, 0), img.get_pixel(2, 0));
  EXPECT_EQ(green.get_pixel(3, 0), img.get_pixel(3, 0));
  // Saturation and brightness scale the texel's own, capped at 1.
  Color pale = img.hue_shifted(1.0f / 3.0f, 0.0f, 0.5f).get_pixel(0, 0);
  EXPECT_NEAR(pale.r, 0.5f, 1.0f / 255.0f);
  EXPECT_NEAR(pale.g, 0.5f, 1.0f / 255.0f);
  // Both factors of 9 are capped: full saturation at hue 0 is pure red, which leaves no green.
  EXPECT_NEAR(img.hue_shifted(0.0f, 9.0f, 9.0f).get_pixel(1, 0).g, 0.0f, 1.0f / 255.0f);
}

TEST(Image, SilhouetteIsTheShapeInOneColour) {
  Image img(2, 1);
  img.set_pixel(0, 0, Color{0.2f, 0.5f, 0.9f, 0.6f});
  Image white = img.silhouette(Color{1, 1, 1, 0.5f});
  // Alpha is set to 1 on the copy so that only the colour is compared; alpha is the product 0.6 *
  // 0.5 = 0.3.
  EXPECT_EQ(white.get_pixel(0, 0).with_alpha(1), Color::white());
  EXPECT_NEAR(white.get_pixel(0, 0).a, 0.3f, 1.0f / 255.0f);
  EXPECT_EQ(white.alpha_at(1, 0), 0);
}

TEST(ImageSvg, RasterisesAtTheRequestedSize) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
      "<rect x='0' y='0' width='5' height='10' fill='#ff0000'/></svg>";
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(svg.data()), svg.size());
  // The drawing is 10 units wide and is rendered at 40 pixels, so the red half should cover 20
  // columns.
  Image img = Image::load_svg_from_memory(bytes, 40, 40);
  ASSERT_EQ(img.width(), 40);
  ASSERT_EQ(img.height(), 40);
  EXPECT_GT(img.get_pixel(5, 20).r, 0.9f);
  EXPECT_GT(img.get_pixel(5, 20).a, 0.9f);
  EXPECT_LT(img.get_pixel(35, 20).a, 0.1f);
  PixelRect used = img.used_rect(128);
  EXPECT_NEAR(used.w, 20, 1);
  // Sniffed as SVG by content when loaded without a size.
  EXPECT_EQ(Image::load_from_memory(bytes).width(), 10);
}

}  // namespace
}  // namespace umbra
