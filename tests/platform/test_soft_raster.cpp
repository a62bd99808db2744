#include "platform/soft_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "platform/image.h"
#include "platform/texture.h"
#include "raster_compare.h"

namespace umbra {
namespace {

using testing::largest_difference;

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

TEST(SoftRaster, EditedTexturesAreTakenAgainWhereTheyChanged) {
  // A texture edited region by region (as the font atlas gains glyphs) must
  // draw as a fresh copy of its final pixels would: edges, the repeated
  // border texels and rows that turn clear or stop being clear included.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto paint = [&](Image& img, PixelRect r, float alpha) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) img.set_pixel(x, y, Color{unit(rng), unit(rng), unit(rng), alpha});
  };
  Image img(9, 7);
  paint(img, {0, 0, 9, 7}, 1.0f);
  paint(img, {0, 3, 9, 2}, 0.0f);  // two clear rows
  TextureRef tex = Texture::from_image(img);
  auto frame = [&](SoftRaster& raster) {
    raster.clear(Color::black());
    BatchCanvas canvas;
    canvas.texture_rect(tex.get(), {{1.3f, 2.7f}, {30.0f, 23.0f}});  // filtered, past every edge
    canvas.texture_rect(tex.get(), {{34, 4}, {9, 7}});                // texel for texel
    raster.draw(canvas.vertices(), canvas.indices(), canvas.batches());
  };
  SoftRaster kept;
  kept.resize(48, 32);
  frame(kept);
  const struct {
    const char* what;
    PixelRect region;
    float alpha;
  } edits[] = {
      {"inside", {3, 1, 2, 2}, 1.0f},      {"left edge", {0, 1, 2, 2}, 0.6f},  {"right edge", {7, 0, 2, 2}, 1.0f},
      {"top row", {2, 0, 5, 1}, 0.3f},     {"bottom row", {0, 6, 9, 1}, 1.0f}, {"clear row filled", {4, 3, 1, 1}, 1.0f},
      {"row cleared", {0, 5, 9, 1}, 0.0f}, {"corner", {8, 6, 1, 1}, 0.8f},
  };
  for (const auto& e : edits) {
    paint(*tex->edit_image(), e.region, e.alpha);
    tex->mark_changed(e.region);
    frame(kept);
    SoftRaster fresh;
    fresh.resize(48, 32);
    frame(fresh);
    ASSERT_TRUE(std::equal(kept.pixels(), kept.pixels() + 48 * 32, fresh.pixels())) << e.what;
  }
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

// --- textures at any scale, offset, tint, turn and clip --------------------

// A texture with detail everywhere (smooth ramps, hard steps, a transparent
// band and translucent texels), so a sample half a texel off shows.
Image busy_texture(int w, int h) {
  Image img(w, h);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(0.0f, 1.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Transparent margins of varying width, as sprites have, and a clear row.
      const bool margin = x < y % 4 || x >= w - 1 - y % 3;
      float alpha = margin || y % 5 == 4 ? 0.0f : (x * 7 + y * 3) % 4 == 0 ? 0.45f : 1.0f;
      img.set_pixel(x, y, Color{float(x) / float(w - 1), any(rng), (x + y) % 2 ? 1.0f : 0.1f, alpha});
    }
  return img;
}

// The opaque ground the texture is drawn over: a ramp, so every blend shows.
uint32_t ground(int x, int y) {
  const uint32_t r = uint32_t(x * 5) & 0xFF, g = uint32_t(y * 3) & 0xFF, b = uint32_t(x + y) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

void paint_ground(SoftRaster& raster) {
  // The clear colour can't express a ramp; draw it as 1-pixel opaque rects.
  BatchCanvas canvas;
  for (int y = 0; y < raster.height(); ++y)
    for (int x = 0; x < raster.width(); ++x) {
      const uint32_t p = ground(x, y);
      canvas.rect({{float(x), float(y)}, {1, 1}},
                  Color{float(p >> 16) / 255.0f, float((p >> 8) & 0xFF) / 255.0f, float(p & 0xFF) / 255.0f, 1});
    }
  draw(raster, canvas);
}

// The discs over the ground on a width x height target, each in a batch of
// its own (so disc by disc) or all in one (so a run of one colour is laid
// together), optionally clipped.
Image discs_over_ground(int width, int height, const std::vector<Disc>& discs, bool together,
                        const Rect2* clip = nullptr) {
  SoftRaster raster;
  raster.resize(width, height);
  paint_ground(raster);
  std::vector<Batch> batches;
  for (uint32_t i = 0; i < discs.size(); ++i) {
    if (together && i > 0) {
      ++batches.back().disc_count;
      continue;
    }
    Batch b;
    b.clipped = clip != nullptr;
    if (clip) b.clip = *clip;
    b.first_disc = i;
    b.disc_count = 1;
    batches.push_back(b);
  }
  raster.draw({}, {}, batches, discs);
  return raster.to_image();
}

// What a texture quad should put at one pixel, worked out independently in
// floats: the centre mapped back into the texture through the quad's affine
// map, four texels mixed (clamped at the edges), premultiplied, tinted and
// laid over the ground. Null when the centre lies outside the quad.
struct Expected {
  bool inside;
  bool near_edge;  // within a hair of the quad's outline: either answer is right
  std::array<float, 3> rgb;
};

Expected expected_pixel(const Image& img, const Vec2 corner[4], const Vec2 uv[4], Color tint, Rect2 clip, int x,
                        int y) {
  const Vec2 p{x + 0.5f, y + 0.5f};
  const Vec2 ex = corner[1] - corner[0], ey = corner[3] - corner[0];
  const float det = ex.cross(ey);
  const Vec2 d = p - corner[0];
  const float s = d.cross(ey) / det, t = ex.cross(d) / det;  // p = corner0 + s ex + t ey
  const float hair = 0.01f / std::min(ex.length(), ey.length());
  Expected out{s >= 0 && s < 1 && t >= 0 && t < 1, std::fabs(s) < hair || std::fabs(s - 1) < hair ||
                                                        std::fabs(t) < hair || std::fabs(t - 1) < hair, {}};
  if (clip.size.x > 0 && !clip.has_point(p)) out.inside = false;
  const uint32_t g = ground(x, y);
  out.rgb = {float(g >> 16), float((g >> 8) & 0xFF), float(g & 0xFF)};
  if (!out.inside) return out;
  const Vec2 u = uv[0] + (uv[1] - uv[0]) * s + (uv[3] - uv[0]) * t;
  const float tx = u.x * float(img.width()) - 0.5f, ty = u.y * float(img.height()) - 0.5f;
  const float fx0 = std::floor(tx), fy0 = std::floor(ty), fx = tx - fx0, fy = ty - fy0;
  std::array<float, 4> mixed{};
  for (int k = 0; k < 4; ++k) {
    const int ix = std::clamp(int(fx0) + (k & 1), 0, img.width() - 1);
    const int iy = std::clamp(int(fy0) + (k >> 1), 0, img.height() - 1);
    const float w = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
    const uint8_t* texel = img.data() + (size_t(iy) * size_t(img.width()) + size_t(ix)) * 4;
    const float a = texel[3] / 255.0f;
    for (int c = 0; c < 3; ++c) mixed[size_t(c)] += w * texel[c] * a;
    mixed[3] += w * texel[3];
  }
  const float ta = std::clamp(tint.a, 0.0f, 1.0f);
  const float tc[3] = {std::clamp(tint.r, 0.0f, 1.0f), std::clamp(tint.g, 0.0f, 1.0f), std::clamp(tint.b, 0.0f, 1.0f)};
  const float keep = 1.0f - mixed[3] * ta / 255.0f;
  for (size_t c = 0; c < 3; ++c) out.rgb[c] = mixed[c] * tc[c] * ta + out.rgb[c] * keep;
  return out;
}

struct QuadCase {
  const char* name;
  Vec2 origin;
  Vec2 size;
  float turn = 0.0f;           // radians about the origin
  Color tint = Color::white();
  bool flip = false;           // mirrored left to right
  Vec2 uv_lo{0, 0}, uv_hi{1, 1};
  Rect2 clip{};
  // Levels the result may be off by: rounding to 8 bits once per step for
  // texel-for-texel and shrunk copies; weights kept to 256ths show one more
  // level when a texel is spread over many pixels.
  int tolerance = 1;
};

// Where a case's quad lies and which part of the texture it shows.
struct QuadPlace {
  Vec2 corner[4];
  Vec2 uv[4];
};

QuadPlace placed(const QuadCase& c) {
  const Vec2 ex = Vec2::from_angle(c.turn) * c.size.x, ey = Vec2::from_angle(c.turn + PI / 2) * c.size.y;
  QuadPlace q{{c.origin, c.origin + ex, c.origin + ex + ey, c.origin + ey},
              {{c.uv_lo.x, c.uv_lo.y}, {c.uv_hi.x, c.uv_lo.y}, {c.uv_hi.x, c.uv_hi.y}, {c.uv_lo.x, c.uv_hi.y}}};
  if (c.flip)
    for (Vec2& u : q.uv) u.x = c.uv_lo.x + c.uv_hi.x - u.x;
  return q;
}

// Quads are drawn over the ground of a target this size, its words kept
// (painting the ground costs more than drawing a quad, so a test that draws
// many paints it once).
constexpr int QUAD_W = 72, QUAD_H = 56;

std::vector<uint32_t> quad_ground() {
  SoftRaster raster;
  raster.resize(QUAD_W, QUAD_H);
  paint_ground(raster);
  return {raster.pixels(), raster.pixels() + QUAD_W * QUAD_H};
}

std::vector<uint32_t> quad_pixels(const std::vector<uint32_t>& ground, const Texture* tex, const QuadCase& c) {
  std::vector<uint32_t> pixels = ground;
  SoftRaster raster;
  raster.set_target(pixels.data(), QUAD_W, QUAD_H, QUAD_W);
  const QuadPlace q = placed(c);
  const Color colors[4] = {c.tint, c.tint, c.tint, c.tint};
  BatchCanvas canvas;
  if (c.clip.size.x > 0) canvas.push_target_clip(c.clip);
  canvas.textured_quad(tex, q.corner, q.uv, colors);
  draw(raster, canvas);
  return pixels;
}

Rgb word_rgb(uint32_t p) { return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; }

// Compares every pixel of the case's quad, drawn, away from its outline
// with the model. Returns how many pixels inside the quad were compared, or
// -1 after reporting the first one off by more than the case's tolerance.
int compare_with_model(const Image& img, const QuadCase& c, const std::vector<uint32_t>& pixels) {
  const QuadPlace q = placed(c);
  int compared = 0, worst = 0;
  for (int y = 0; y < QUAD_H; ++y)
    for (int x = 0; x < QUAD_W; ++x) {
      const Expected want = expected_pixel(img, q.corner, q.uv, c.tint, c.clip, x, y);
      if (want.near_edge) continue;
      const Rgb got = word_rgb(pixels[size_t(y) * QUAD_W + size_t(x)]);
      const int got_rgb[3] = {got.r, got.g, got.b};
      for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(got_rgb[k] - int(std::lround(want.rgb[k]))));
      compared += want.inside;
      if (worst > c.tolerance) {
        ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " is " << got.r << "," << got.g << "," << got.b
                      << ", expected " << want.rgb[0] << "," << want.rgb[1] << "," << want.rgb[2];
        return -1;
      }
    }
  return compared;
}

int compare_with_model(const Image& img, const Texture* tex, const QuadCase& c) {
  return compare_with_model(img, c, quad_pixels(quad_ground(), tex, c));
}

// The pixel loops take eight pixels a step in AVX2 where the machine has it
// and four in SSE2 otherwise: each case of this fixture runs with AVX2
// allowed and held to SSE2, so both widths and their odd ends are checked.
class SoftRasterLanes : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SoftRaster::allow_avx2(GetParam()); }
  void TearDown() override { SoftRaster::allow_avx2(true); }
};
INSTANTIATE_TEST_SUITE_P(Lanes, SoftRasterLanes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });

// Whatever path the rasteriser takes (texel for texel, an upright or a
// turned quad, samples beyond the texture's edge), every pixel comes out as
// the filtering model says, within the rounding of 8-bit arithmetic.
TEST_P(SoftRasterLanes, TexturedQuadsMatchTheFilteringModel) {
  const Image img = busy_texture(24, 16);
  const TextureRef tex = Texture::from_image(img);
  const QuadCase cases[] = {
      {"texel for texel", {7, 5}, {24, 16}},
      {"texel for texel, tinted", {7, 5}, {24, 16}, 0, Color{1.0f, 0.5f, 0.25f, 1}},
      {"texel for texel, faded", {7, 5}, {24, 16}, 0, Color{1, 1, 1, 0.4f}},
      {"half a pixel off", {7.5f, 5.25f}, {24, 16}},
      {"shrunk", {3.3f, 4.7f}, {9.1f, 6.2f}},
      {"shrunk, tinted and faded", {3.3f, 4.7f}, {9.1f, 6.2f}, 0, Color{0.3f, 1.0f, 0.6f, 0.7f}},
      {"grown", {2.2f, 1.9f}, {61.7f, 43.3f}, 0, Color::white(), false, {0, 0}, {1, 1}, {}, 2},
      {"grown, mirrored", {2.2f, 1.9f}, {61.7f, 43.3f}, 0, Color::white(), true, {0, 0}, {1, 1}, {}, 2},
      {"grown past the target's edges", {-20.4f, -9.6f}, {100.0f, 70.0f}, 0, Color::white(), false, {0, 0}, {1, 1}, {}, 2},
      {"clipped", {2.2f, 1.9f}, {61.7f, 43.3f}, 0, Color{1, 1, 1, 0.8f}, false, {0, 0}, {1, 1}, {{10, 7}, {23, 17}}, 2},
      {"turned", {30.0f, 4.0f}, {30.0f, 22.0f}, 0.5f, Color::white(), false, {0, 0}, {1, 1}, {}, 2},
      {"turned and tinted", {30.0f, 4.0f}, {20.0f, 15.0f}, -0.7f, Color{0.8f, 0.8f, 1.0f, 0.9f}, false, {0, 0}, {1, 1}, {}, 2},
      {"coordinates beyond the texture", {4.5f, 3.5f}, {50.0f, 40.0f}, 0, Color::white(), false, {-1.0f, -0.5f}, {2.0f, 1.5f}},
  };
  for (const QuadCase& c : cases) {
    const int compared = compare_with_model(img, tex.get(), c);
    if (compared < 0) return;
    EXPECT_GT(compared, 40) << c.name;
  }
}

// Rows are drawn four or eight pixels at a time, so every run length up to
// two of the wider blocks and a tail is worth a look: narrow quads give rows
// of 1 to 17 pixels, each starting and ending in the texture's clear margins
// or not, and nothing may change next to them.
TEST_P(SoftRasterLanes, RunsOfEveryLengthMatchTheFilteringModel) {
  const Image img = busy_texture(24, 16);
  const TextureRef tex = Texture::from_image(img);
  const Color faded_tint{1.0f, 0.6f, 0.3f, 0.8f};
  for (int n = 1; n <= 17; ++n) {
    const float w = float(n);
    // Shrunk this far (up to 24 texels a pixel) the weights' rounding to
    // 256ths shows a level more, as it does for texels spread wide.
    const QuadCase cases[] = {
        {"shrunk", {5.3f, 3.6f}, {w, 11.3f}, 0, Color::white(), false, {0, 0}, {1, 1}, {}, 2},
        {"shrunk, tinted and faded", {5.3f, 3.6f}, {w, 11.3f}, 0, faded_tint, false, {0, 0}, {1, 1}, {}, 2},
        {"grown tall", {9.4f, 2.2f}, {w, 40.6f}, 0, Color::white(), false, {0, 0}, {1, 1}, {}, 2},
        {"mirrored", {9.4f, 2.2f}, {w, 40.6f}, 0, faded_tint, true, {0, 0}, {1, 1}, {}, 2},
        {"grown from a strip", {6.1f, 4.4f}, {w, 30.0f}, 0, Color::white(), false, {0.3f, 0}, {0.45f, 1}, {}, 2},
        {"texel for texel", {5, 3}, {w, 16}, 0, Color::white(), false, {0, 0}, {w / 24.0f, 1}},
        {"texel for texel, tinted and faded", {5, 3}, {w, 16}, 0, faded_tint, false, {0.25f, 0}, {0.25f + w / 24.0f, 1}},
        {"turned", {20.0f, 3.0f}, {w, 22.0f}, 0.3f, Color::white(), false, {0, 0}, {1, 1}, {}, 2},
        {"turned and tinted", {20.0f, 3.0f}, {w, 22.0f}, -0.25f, faded_tint, false, {0, 0}, {1, 1}, {}, 2},
    };
    for (const QuadCase& c : cases) {
      const int compared = compare_with_model(img, tex.get(), c);
      if (compared < 0) {
        ADD_FAILURE() << "rows of " << n << " pixels";
        return;
      }
      EXPECT_GE(compared, n * 8) << c.name << ", rows of " << n << " pixels";
    }
  }
}

// Under a black tint only the texels' alpha counts, and the rows take a
// way of their own that filters alpha alone. A tint with one channel lit
// goes the general tinted way, where its two dark channels come out of the
// same sums black's do, so black must match them exactly (red and green
// against a blue tint, blue against a red one) at every run length, for
// upright, turned, texel-for-texel and clamped rows, and match the model.
// Upright rows are shown at steps of several texels a pixel and of about
// one (text near its atlas's size), mirrored, and reading the texture's last
// texels.
TEST_P(SoftRasterLanes, BlackTintsDarkenExactlyAsTintedRowsDo) {
  const Image img = busy_texture(24, 16);
  const TextureRef tex = Texture::from_image(img);
  const std::vector<uint32_t> under = quad_ground();
  for (const float opacity : {1.0f, 0.8f, 0.37f, 0.02f})
    for (int n = 1; n <= 17; ++n) {
      const float w = float(n);
      const Color tint{0, 0, 0, opacity};
      const QuadCase cases[] = {
          {"shrunk", {5.3f, 3.6f}, {w, 11.3f}, 0, tint, false, {0, 0}, {1, 1}, {}, 2},
          {"grown tall", {9.4f, 2.2f}, {w, 40.6f}, 0, tint, false, {0, 0}, {1, 1}, {}, 2},
          {"mirrored", {9.4f, 2.2f}, {w, 40.6f}, 0, tint, true, {0, 0}, {1, 1}, {}, 2},
          {"a little shrunk", {5.3f, 3.6f}, {w, 11.3f}, 0, tint, false, {0.05f, 0}, {0.05f + w * 1.3f / 24, 1}, {}, 2},
          {"a little shrunk, mirrored", {5.3f, 3.6f}, {w, 11.3f}, 0, tint, true, {0.05f, 0}, {0.05f + w * 1.3f / 24, 1},
           {}, 2},
          {"a little grown", {9.4f, 2.2f}, {w, 40.6f}, 0, tint, false, {0.2f, 0}, {0.2f + w * 0.8f / 24, 1}, {}, 2},
          {"at the texture's far corner", {6.1f, 4.4f}, {w, 20.0f}, 0, tint, false, {1 - w * 1.2f / 24, 0.4f}, {1, 1},
           {}, 2},
          {"texel for texel", {5, 3}, {w, 16}, 0, tint, false, {0.25f, 0}, {0.25f + w / 24.0f, 1}},
          {"turned", {20.0f, 3.0f}, {w, 22.0f}, -0.3f, tint, false, {0, 0}, {1, 1}, {}, 2},
          {"beyond the texture", {4.5f, 3.5f}, {w, 40.0f}, 0, tint, false, {-1.0f, -0.5f}, {2.0f, 1.5f}},
      };
      for (QuadCase c : cases) {
        const std::vector<uint32_t> black = quad_pixels(under, tex.get(), c);
        c.tint = Color{0, 0, 1, opacity};
        const std::vector<uint32_t> blue = quad_pixels(under, tex.get(), c);
        c.tint = Color{1, 0, 0, opacity};
        const std::vector<uint32_t> red = quad_pixels(under, tex.get(), c);
        c.tint = tint;
        int darkened = 0;
        for (size_t i = 0; i < black.size(); ++i) {
          const Rgb k = word_rgb(black[i]), b = word_rgb(blue[i]), r = word_rgb(red[i]);
          ASSERT_TRUE(k.r == b.r && k.g == b.g && k.b == r.b)
              << c.name << ", opacity " << opacity << ", rows of " << n << ": pixel " << i % QUAD_W << ","
              << i / QUAD_W << " is " << k.r << "," << k.g << "," << k.b << ", tinted rows give " << b.r << ","
              << b.g << "," << r.b;
          darkened += black[i] != under[i];
        }
        // (The faintest black shows only on bright ground, which a column may miss.)
        if (opacity > 0.3f) {
          EXPECT_GE(darkened, n) << c.name << ", opacity " << opacity << ", rows of " << n;
        }
        if (compare_with_model(img, c, black) < 0) {
          ADD_FAILURE() << "opacity " << opacity << ", rows of " << n;
          return;
        }
      }
    }
}

// Drawing into memory the caller owns (a window's surface, whose rows may be
// padded) gives the picture the own framebuffer gets and leaves the padding
// alone; resize() goes back to the own framebuffer.
TEST(SoftRaster, DrawsIntoCallersRowsAsIntoItsOwn) {
  BatchCanvas canvas;
  canvas.set_draws_discs(true);
  const TextureRef tex = Texture::from_image(busy_texture(24, 16));
  canvas.rect({{3, 2}, {30, 20}}, Color{0.2f, 0.5f, 0.9f, 0.6f});
  canvas.circle({20, 14}, 9, Color{1, 0.3f, 0.1f, 0.8f});
  canvas.texture_rect(tex.get(), {{6.5f, 9.25f}, {31, 18}});
  SoftRaster own;
  own.resize(40, 30);
  own.clear(Color{0.1f, 0.1f, 0.1f, 1});
  own.draw(canvas);

  constexpr int STRIDE = 48;
  constexpr uint32_t PAD = 0x12345678u;
  std::vector<uint32_t> memory(size_t(STRIDE) * 30, PAD);
  SoftRaster into;
  into.set_target(memory.data(), 40, 30, STRIDE);
  into.clear(Color{0.1f, 0.1f, 0.1f, 1});
  into.draw(canvas);
  EXPECT_EQ(largest_difference(own.to_image(), into.to_image()), 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 40; x < STRIDE; ++x) ASSERT_EQ(memory[size_t(y) * STRIDE + size_t(x)], PAD) << x << "," << y;
  EXPECT_EQ(into.pixels(), memory.data());

  into.resize(10, 10);
  EXPECT_NE(into.pixels(), memory.data());
  EXPECT_EQ(into.stride(), 10);
  // Memory that can't hold the rows is refused: nothing is drawn.
  into.set_target(memory.data(), 40, 30, 20);
  EXPECT_EQ(into.width(), 0);
  into.draw(canvas);
}

// --- discs --------------------------------------------------------------------

// A disc filled by the rasteriser looks as its tessellated circle does:
// the same pixels well inside and outside, and within the outline's curve
// error (a quarter pixel of coverage) across the feather. Over a ramp, so
// every blend shows, and into a transparent picture too.
TEST(SoftRaster, DiscsLookAsTheirTessellatedCircles) {
  const struct {
    const char* name;
    Vec2 centre;
    float radius;
    Color color;
    float scale = 1;
    Rect2 clip{};
    bool picture = false;
  } cases[] = {
      {"opaque", {30.3f, 25.7f}, 17, Color{0.2f, 0.9f, 0.4f, 1}},
      {"translucent", {20.6f, 30.1f}, 7.6f, Color{0.9f, 0.3f, 0.6f, 0.35f}},
      {"smaller than a pixel", {12.5f, 12.5f}, 0.4f, Color{1, 1, 1, 1}},
      {"partly off the target", {-4.2f, 9.9f}, 18, Color{0.1f, 0.2f, 1.0f, 0.8f}},
      {"scaled up", {35.2f, 28.4f}, 6.1f, Color{1, 0.6f, 0.1f, 0.5f}, 2.5f},
      {"clipped", {30.3f, 25.7f}, 17, Color{1, 1, 1, 0.9f}, 1, Rect2{{22, 15}, {17, 30}}},
      {"into a picture", {30.3f, 25.7f}, 13, Color{0.7f, 0.2f, 0.9f, 0.6f}, 1, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto drawn = [&](bool discs) {
      BatchCanvas canvas;
      canvas.set_draws_discs(discs);
      if (c.clip.size.x > 0) canvas.push_target_clip(c.clip);
      canvas.push_transform(Transform2D::make(c.centre, 0, {c.scale, c.scale}));
      canvas.circle({0, 0}, c.radius, c.color);
      EXPECT_EQ(canvas.discs().size(), discs ? 1u : 0u);
      SoftRaster raster;
      raster.resize(72, 56);
      if (c.picture) raster.clear_transparent();
      else paint_ground(raster);
      raster.draw(canvas);
      return raster.to_image();
    };
    const Image tessellated = drawn(false), disc = drawn(true);
    const float r = c.radius * c.scale, feather = BatchCanvas().desc().feather;
    int worst_inside = 0, worst_edge = 0, changed_outside = 0;
    for (int y = 0; y < 56; ++y)
      for (int x = 0; x < 72; ++x) {
        const float d = Vec2{x + 0.5f, y + 0.5f}.distance_to(c.centre);
        const uint8_t* a = tessellated.data() + (size_t(y) * 72 + size_t(x)) * 4;
        const uint8_t* b = disc.data() + (size_t(y) * 72 + size_t(x)) * 4;
        // A picture's straight colour means little where it is nearly clear:
        // compare it premultiplied.
        auto channel = [&](const uint8_t* p, int k) { return k < 3 && c.picture ? p[k] * p[3] / 255 : int(p[k]); };
        int diff = 0;
        for (int k = 0; k < 4; ++k) diff = std::max(diff, std::abs(channel(a, k) - channel(b, k)));
        if (d >= r + feather + 0.05f) changed_outside += diff > 0;
        else if (d <= r - 0.3f) worst_inside = std::max(worst_inside, diff);
        else worst_edge = std::max(worst_edge, diff);
      }
    EXPECT_EQ(changed_outside, 0);
    EXPECT_LE(worst_inside, 1);
    EXPECT_LE(worst_edge, int(0.3f * 255 * std::min(c.color.a, 1.0f)) + 2);
  }
}

// A run of translucent discs of one colour (fog laid patch over patch) is
// blended in one pass: the same picture as disc after disc, within the
// rounding that blending them one at a time in 8 bits adds, and pixels
// none of them reaches untouched. Over a ramp, partly clipped.
TEST(SoftRaster, LayeredDiscsLookAsDiscsLaidOneByOne) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-10.0f, 82.0f), radius(2.0f, 30.0f), alpha(0.05f, 0.6f);
  std::vector<Disc> discs;
  for (int i = 0; i < 14; ++i) discs.push_back(Disc{{pos(rng), pos(rng) * 0.75f}, radius(rng), 1, Color{0.62f, 0.58f, 0.72f, alpha(rng)}});
  discs.push_back(Disc{{40, 30}, 0.4f, 1, Color{0.62f, 0.58f, 0.72f, 0.3f}});  // smaller than a pixel
  discs.push_back(Disc{{20, 20}, 6, 0, Color{0.62f, 0.58f, 0.72f, 0.5f}});     // a hard edge
  const Rect2 clip{{5, 3}, {60, 45}};
  const Image one_by_one = discs_over_ground(72, 56, discs, false, &clip);
  const Image together = discs_over_ground(72, 56, discs, true, &clip);
  SoftRaster ground;
  ground.resize(72, 56);
  paint_ground(ground);
  const Image bare = ground.to_image();
  int worst = 0;
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < 72; ++x) {
      const Vec2 centre{x + 0.5f, y + 0.5f};
      bool reached = false;
      for (const Disc& d : discs) reached |= clip.has_point(centre) && centre.distance_to(d.center) < d.radius + d.feather;
      for (size_t k = 0; k < 4; ++k) {
        const size_t i = (size_t(y) * 72 + size_t(x)) * 4 + k;
        const int a = one_by_one.data()[i], b = together.data()[i];
        if (!reached) {
          ASSERT_EQ(b, bare.data()[i]) << x << "," << y << ": no disc reaches it";
        }
        worst = std::max(worst, std::abs(a - b));
      }
    }
  EXPECT_LE(worst, 4);
  EXPECT_GT(largest_difference(bare, together), 20) << "the discs show";
}

// Discs no canvas would hand over are drawn safely: nothing for a broken
// one, a hard edge for one without a feather.
TEST(SoftRaster, BrokenDiscsDrawNothingAndFeatherlessOnesAreCrisp) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const Disc broken[] = {
      {{nan, 10}, 5, 1, Color::white()},  {{10, 10}, nan, 1, Color::white()}, {{10, 10}, inf, 1, Color::white()},
      {{1e30f, 10}, 5, 1, Color::white()}, {{10, 10}, -3, 1, Color::white()}, {{10, 10}, 5, nan, Color::white()},
  };
  for (const Disc& d : broken) {
    SoftRaster raster;
    raster.resize(20, 20);
    raster.clear(Color::black());
    Batch b;
    b.disc_count = 1;
    raster.draw({}, {}, std::span<const Batch>(&b, 1), std::span<const Disc>(&d, 1));
    EXPECT_EQ(at(raster, 10, 10).r, 0);
  }
  // A batch naming discs beyond those given draws nothing either.
  SoftRaster raster;
  raster.resize(20, 20);
  raster.clear(Color::black());
  Batch b;
  b.first_disc = 1;
  b.disc_count = 1;
  const Disc one{{10, 10}, 5, 1, Color::white()};
  raster.draw({}, {}, std::span<const Batch>(&b, 1), std::span<const Disc>(&one, 1));
  EXPECT_EQ(at(raster, 10, 10).r, 0);

  const Disc crisp{{10, 10}, 4.5f, 0, Color::white()};
  b.first_disc = 0;
  raster.draw({}, {}, std::span<const Batch>(&b, 1), std::span<const Disc>(&crisp, 1));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const float d = Vec2{x + 0.5f, y + 0.5f}.distance_to({10, 10});
      ASSERT_EQ(at(raster, x, y).r, d <= 4.5f ? 255 : 0) << x << "," << y;
    }
}

// An upright textured rectangle is filled in one go: exactly the pixels its
// two triangles cover (corners on pixel centres and half-way between
// included), sampled alike. The same rectangle given as a mesh whose
// triangles don't pair up as a quad's takes the triangle path.
// A quad's corners drawn over the ground in the triangle order given:
// AS_QUAD is the pair the rasteriser may take as one rectangle, AS_TRIANGLES
// the same two triangles in an order it takes one by one.
constexpr uint32_t AS_QUAD[6] = {0, 1, 2, 0, 2, 3}, AS_TRIANGLES[6] = {2, 3, 0, 0, 1, 2};
Image quad_over_ground(const Texture* tex, std::span<const Vertex> corners, std::span<const uint32_t> order) {
  BatchCanvas canvas;
  canvas.mesh(tex, corners, order);
  SoftRaster raster;
  raster.resize(64, 56);
  paint_ground(raster);
  raster.draw(canvas);
  return raster.to_image();
}

TEST(SoftRaster, UprightRectsPaintWhatTheirTrianglesWould) {
  // One colour throughout shows coverage alone, exactly; the busy texture
  // shows sampling, where the 8-bit weights of two filtering steps may round
  // either way.
  const TextureRef flat = Texture::from_image(Image(24, 16, Color{0.9f, 0.4f, 0.2f, 1}));
  const TextureRef busy = Texture::from_image(busy_texture(24, 16));
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> coord(-6.0f, 60.0f), size(0.3f, 40.0f);
  std::uniform_int_distribution<int> grid(0, 3);
  for (int n = 0; n < 40; ++n) {
    // Corners often on whole and half pixels, where the edge rules decide.
    auto pick = [&](float v) { return grid(rng) == 0 ? std::round(v) + 0.5f : grid(rng) == 1 ? std::round(v) : v; };
    const Vec2 lo{pick(coord(rng)), pick(coord(rng))};
    const Vec2 hi = lo + Vec2{pick(size(rng)), pick(size(rng))};
    const Color tint = n % 3 == 0 ? Color{1, 0.6f, 0.3f, 0.7f} : Color::white();
    const Vec2 uv_lo = n % 2 ? Vec2{1, 0} : Vec2{0, 0}, uv_hi = n % 2 ? Vec2{0, 1} : Vec2{1, 1};  // mirrored or not
    const Vertex corners[4] = {{lo, tint, uv_lo},
                               {{hi.x, lo.y}, tint, {uv_hi.x, uv_lo.y}},
                               {hi, tint, uv_hi},
                               {{lo.x, hi.y}, tint, {uv_lo.x, uv_hi.y}}};
    auto drawn = [&](const TextureRef& tex, std::span<const uint32_t> order) {
      return quad_over_ground(tex.get(), corners, order);
    };
    SCOPED_TRACE(::testing::Message() << "rect " << lo.x << "," << lo.y << " to " << hi.x << "," << hi.y);
    ASSERT_EQ(largest_difference(drawn(flat, AS_QUAD), drawn(flat, AS_TRIANGLES)), 0);
    ASSERT_LE(largest_difference(drawn(busy, AS_QUAD), drawn(busy, AS_TRIANGLES)), 2);
  }
}

TEST(SoftRaster, UntexturedUprightRectsPaintWhatTheirTrianglesWould) {
  // Lines' feathers and panels along the axes are filled as rectangles: the
  // same pixels as their two triangles, exactly in one colour and within a
  // level where alpha ramps across them. Quads that aren't such rectangles
  // (skewed, several colours) must come out as their triangles too.
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> coord(-6.0f, 60.0f), size(0.3f, 40.0f), unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> grid(0, 3);
  enum Ramp { flat, across, down, skewed, two_colours };
  for (int n = 0; n < 100; ++n) {
    auto pick = [&](float v) { return grid(rng) == 0 ? std::round(v) + 0.5f : grid(rng) == 1 ? std::round(v) : v; };
    const Vec2 lo{pick(coord(rng)), pick(coord(rng))};
    const Vec2 hi = lo + Vec2{pick(size(rng)), pick(size(rng))};
    const Ramp ramp = Ramp(n % 5);
    const Color base{unit(rng), unit(rng), unit(rng), n % 10 < 5 ? 1.0f : 0.6f};
    const Color faded = base.with_alpha(ramp == flat ? base.a : 0.0f);
    // Corners clockwise from the top left; odd cases start down the left side.
    Vec2 p[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    Color c[4] = {base, ramp == across ? faded : base, faded, ramp == down ? faded : base};
    if (ramp == flat || ramp == skewed) c[2] = base;
    if (ramp == skewed) p[2].x += 3.0f;
    if (ramp == two_colours) c[1] = Color{1, 0, 0, 1};
    if (n % 2) {
      std::swap(p[1], p[3]);
      std::swap(c[1], c[3]);
    }
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = Vertex{p[i], c[i], {}};
    SCOPED_TRACE(::testing::Message() << "case " << n << ": " << lo.x << "," << lo.y << " to " << hi.x << "," << hi.y);
    const Image as_rect = quad_over_ground(nullptr, corners, AS_QUAD);
    ASSERT_LE(largest_difference(as_rect, quad_over_ground(nullptr, corners, AS_TRIANGLES)), ramp == flat ? 0 : 1);
  }
}

// --- coverage ----------------------------------------------------------------

// Random triangles cover exactly the pixels whose centres lie inside them
// (centres within a hair of an edge may go either way), wherever they lie,
// partly off the target included.
TEST(SoftRaster, TrianglesCoverExactlyThePixelCentresInsideThem) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-12.0f, 76.0f);
  for (int n = 0; n < 60; ++n) {
    const Vec2 p[3] = {{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}};
    const float area = (p[1] - p[0]).cross(p[2] - p[0]);
    if (std::fabs(area) < 1.0f) continue;
    SoftRaster raster;
    raster.resize(64, 64);
    raster.clear(Color::black());
    BatchCanvas canvas;
    const Vertex v[3] = {{p[0], Color::white(), {}}, {p[1], Color::white(), {}}, {p[2], Color::white(), {}}};
    canvas.mesh(nullptr, v, {});
    draw(raster, canvas);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const Vec2 c{x + 0.5f, y + 0.5f};
        float nearest = 1e9f;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
          const Vec2 a = p[i], b = p[(i + 1) % 3];
          const float side = (b - a).cross(c - a) / (b - a).length() * (area > 0 ? 1.0f : -1.0f);
          nearest = std::min(nearest, std::fabs(side));
          inside &= side > 0;
        }
        if (nearest < 0.01f) continue;
        ASSERT_EQ(at(raster, x, y).r, inside ? 255 : 0) << "triangle " << n << " pixel " << x << "," << y;
      }
  }
}

// A mesh of triangles with corners off the pixel grid (some exactly on pixel
// centres, where the top-left rule decides) blends every pixel once.
TEST(SoftRaster, AJitteredMeshPaintsEveryPixelOnce) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> jitter(-2.3f, 2.3f);
  constexpr int N = 9;
  Vec2 grid[N + 1][N + 1];
  for (int j = 0; j <= N; ++j)
    for (int i = 0; i <= N; ++i) {
      const bool border = i == 0 || j == 0 || i == N || j == N;
      grid[j][i] = Vec2{4.0f + 7.0f * i, 4.0f + 7.0f * j};
      if (!border) grid[j][i] += (i + j) % 3 == 0 ? Vec2{0.5f, 0.5f} : Vec2{jitter(rng), jitter(rng)};
    }
  std::vector<Vertex> tris;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const Color c{1, 1, 1, 0.5f};
      const Vec2 a = grid[j][i], b = grid[j][i + 1], d = grid[j + 1][i], e = grid[j + 1][i + 1];
      for (Vec2 q : {a, b, e, a, e, d}) tris.push_back({q, c, {}});
    }
  SoftRaster raster;
  raster.resize(72, 72);
  raster.clear(Color::black());
  BatchCanvas canvas;
  canvas.mesh(nullptr, tris, {});
  draw(raster, canvas);
  for (int y = 4; y < 67; ++y)
    for (int x = 4; x < 67; ++x) ASSERT_NEAR(at(raster, x, y).r, 127, 1) << x << "," << y;
  EXPECT_EQ(at(raster, 3, 30).r, 0);
  EXPECT_EQ(at(raster, 67, 30).r, 0);
}

// Translucent runs of every length and start (the blending loop works on
// several pixels at a time, with odd ends) blend like single pixels.
TEST(SoftRaster, TranslucentRunsBlendEveryPixelAlike) {
  SoftRaster raster;
  raster.resize(48, 40);
  paint_ground(raster);
  BatchCanvas canvas;
  const Color fill{0.9f, 0.3f, 0.6f, 0.35f};
  for (int len = 1; len <= 40; ++len) canvas.rect({{float(len % 7), float(len - 1)}, {float(len), 1}}, fill);
  draw(raster, canvas);
  const uint32_t a = uint32_t(std::lround(0.35f * 255)), fr = 230, fg = 77, fb = 153;
  for (int len = 1; len <= 40; ++len)
    for (int x = 0; x < 48; ++x) {
      const int y = len - 1;
      const uint32_t g = ground(x, y);
      const bool in = x >= len % 7 && x < len % 7 + len;
      auto mix = [&](uint32_t d, uint32_t s) { return int(in ? d + (((s - d) * a) >> 8) : d) & 0xFF; };
      const Rgb p = at(raster, x, y);
      ASSERT_NEAR(p.r, mix(g >> 16, fr), 1) << len << " at " << x;
      ASSERT_NEAR(p.g, mix((g >> 8) & 0xFF, fg), 1) << len << " at " << x;
      ASSERT_NEAR(p.b, mix(g & 0xFF, fb), 1) << len << " at " << x;
    }
}

// --- the pixel loops in both lane widths --------------------------------------

// Straight alpha over the ground, per channel: (d * (256 - a) + s * a) / 256
// rounded down, the colour itself at 255 and the ground untouched at 0.
int blended(int d, int s, int a) { return a >= 255 ? s : (d * (256 - a) + s * a) >> 8; }

// One-colour translucent runs of every length from 1 to 40 and several
// starts blend every pixel exactly, and nothing beside them changes.
TEST_P(SoftRasterLanes, TranslucentRunsBlendExactlyAtEveryLengthAndStart) {
  constexpr int W = 64, H = 41 * 3;
  SoftRaster raster;
  raster.resize(W, H);
  paint_ground(raster);
  // One triangle per row, upright on the run's left end and pointing to its
  // right end along the row's centres, so it covers exactly that run.
  std::vector<Vertex> tris;
  const Color fill{0.9f, 0.3f, 0.6f, 0.35f};
  auto run_of = [](int row) { return std::pair<int, int>{row % 3 * 5 + row / 3 % 4, row / 3}; };
  for (int y = 0; y < H; ++y) {
    const auto [x0, len] = run_of(y);
    if (len == 0) continue;
    const float top = float(y), l = float(x0), r = float(x0 + len);
    for (Vec2 q : {Vec2{l, top}, Vec2{l, top + 1}, Vec2{r, top + 0.5f}}) tris.push_back({q, fill, {}});
  }
  BatchCanvas canvas;
  canvas.mesh(nullptr, tris, {});
  draw(raster, canvas);
  const int a = int(std::lround(0.35f * 255)), fr = 230, fg = 77, fb = 153;
  for (int y = 0; y < H; ++y) {
    const auto [x0, len] = run_of(y);
    for (int x = 0; x < W; ++x) {
      const uint32_t g = ground(x, y);
      const bool in = x >= x0 && x < x0 + len;
      const Rgb p = at(raster, x, y);
      const int gr = int(g >> 16), gg = int(g >> 8) & 0xFF, gb = int(g & 0xFF);
      const Rgb want = in ? Rgb{blended(gr, fr, a), blended(gg, fg, a), blended(gb, fb, a)} : Rgb{gr, gg, gb};
      ASSERT_EQ(p.r, want.r) << "run of " << len << " from " << x0 << ", pixel " << x;
      ASSERT_EQ(p.g, want.g) << "run of " << len << " from " << x0 << ", pixel " << x;
      ASSERT_EQ(p.b, want.b) << "run of " << len << " from " << x0 << ", pixel " << x;
    }
  }
}

// A disc's pixels take the opacity of their centre's distance: whole within
// the radius, falling linearly over the feather (truncated; below 1 nothing).
// Centres a hair from where a row's run or the feather starts may round
// either way by one step; nothing beyond the feather changes at all. Small
// and large discs, discs running off either side of targets whose width
// isn't a whole number of steps, and a target narrower than one step.
TEST_P(SoftRasterLanes, DiscsFollowTheirFeatherAcrossEveryRow) {
  const struct {
    int width;
    Vec2 centre;
    float radius, feather, alpha;
  } cases[] = {
      {64, {31.3f, 20.6f}, 17.2f, 1, 0.35f},  {64, {20.5f, 20.5f}, 3.1f, 1, 0.8f},
      {37, {33.8f, 18.2f}, 12.4f, 1, 0.5f},  {37, {1.7f, 22.9f}, 9.6f, 1, 0.2f},
      {64, {30.2f, 19.9f}, 6.3f, 9.5f, 1.0f}, {64, {40.1f, 21.4f}, 0.4f, 1, 1.0f},
      {61, {44.6f, 18.3f}, 14.0f, 0, 0.6f},  {6, {3.2f, 20.4f}, 8.5f, 2, 0.7f},
  };
  const Color tint{0.95f, 0.45f, 0.15f, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "disc at " << c.centre.x << "," << c.centre.y << " r " << c.radius
                                      << " on " << c.width);
    SoftRaster raster;
    raster.resize(c.width, 42);
    paint_ground(raster);
    const Disc disc{c.centre, c.radius, c.feather, Color{tint.r, tint.g, tint.b, c.alpha}};
    Batch b;
    b.disc_count = 1;
    raster.draw({}, {}, std::span<const Batch>(&b, 1), std::span<const Disc>(&disc, 1));
    const int a = int(std::lround(c.alpha * 255)), s[3] = {242, 115, 38};
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < c.width; ++x) {
        const double d = std::hypot(x + 0.5 - c.centre.x, y + 0.5 - c.centre.y);
        const double ends = c.radius + c.feather;
        const double fading = d <= c.radius ? a : c.feather > 0 ? (ends - d) * a / c.feather : 0;
        const int alpha = fading >= 1 ? int(std::min<double>(fading, a)) : 0;
        const uint32_t g = ground(x, y);
        const int ground_of[3] = {int(g >> 16), int(g >> 8) & 0xFF, int(g & 0xFF)};
        const Rgb p = at(raster, x, y);
        const int got[3] = {p.r, p.g, p.b};
        for (int k = 0; k < 3; ++k) {
          if (d >= ends) {
            ASSERT_EQ(got[k], ground_of[k]) << "outside, pixel " << x << "," << y;
            continue;
          }
          // One step of opacity either way moves a channel by at most one.
          const int less = blended(ground_of[k], s[k], std::max(alpha - 1, 0));
          const int more = blended(ground_of[k], s[k], std::min(alpha + 1, 255));
          ASSERT_GE(got[k], std::min(less, more)) << "pixel " << x << "," << y << " channel " << k;
          ASSERT_LE(got[k], std::max(less, more)) << "pixel " << x << "," << y << " channel " << k;
        }
      }
  }
}

// Fog laid in one pass (a run of translucent discs of one colour) looks as
// its discs laid one by one, within the rounding of blending them one at a
// time in 8 bits, and leaves untouched what none reaches: over groups
// whose span isn't a whole number of steps, one narrower than a step, and
// shares whose rows end anywhere within a step.
TEST_P(SoftRasterLanes, LayeredDiscsLookAsDiscsLaidOneByOneAtAnyWidth) {
  const struct {
    const char* name;
    int width;
    float left, right;  // where the centres lie across
  } cases[] = {
      {"wide", 67, -8.0f, 75.0f}, {"narrow target", 29, 2.0f, 27.0f}, {"narrower than a step", 67, 30.0f, 31.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> across(c.left, c.right), down(-6.0f, 46.0f), alpha(0.05f, 0.5f);
    const bool narrow = c.right - c.left < 8;
    std::uniform_real_distribution<float> radius(narrow ? 0.3f : 1.5f, narrow ? 2.0f : 22.0f);
    std::vector<Disc> discs;
    for (int i = 0; i < 12; ++i)
      discs.push_back(
          Disc{{across(rng), down(rng)}, radius(rng), i % 4 ? 1.0f : 3.5f, Color{0.3f, 0.7f, 0.5f, alpha(rng)}});
    const Image one_by_one = discs_over_ground(c.width, 40, discs, false);
    const Image together = discs_over_ground(c.width, 40, discs, true);
    int worst = 0, shown = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < c.width; ++x) {
        const Vec2 centre{x + 0.5f, y + 0.5f};
        bool reached = false;
        for (const Disc& d : discs) reached |= centre.distance_to(d.center) < d.radius + d.feather;
        const uint32_t g = ground(x, y);
        const int bare[3] = {int(g >> 16), int(g >> 8) & 0xFF, int(g & 0xFF)};
        for (size_t k = 0; k < 3; ++k) {
          const size_t i = (size_t(y) * size_t(c.width) + size_t(x)) * 4 + k;
          const int a = one_by_one.data()[i], b = together.data()[i];
          if (!reached) {
            ASSERT_EQ(b, bare[k]) << x << "," << y << ": no disc reaches it";
          }
          worst = std::max(worst, std::abs(a - b));
          shown = std::max(shown, std::abs(b - bare[k]));
        }
      }
    EXPECT_LE(worst, 4);
    EXPECT_GT(shown, 10) << "the discs show";
  }
}

}  // namespace
}  // namespace umbra
