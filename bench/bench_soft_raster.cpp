// The CPU rasteriser's cost per kind of work, at 1280x720, on geometry
// tessellated once beforehand (so only rasterising is timed):
//   Sprites: 600 sprite-like quads (a disc with transparent corners) shrunk
//            2-4x, some tinted, as a crowd of thoughts draws them.
//   Discs:   2,000 small antialiased discs: many small triangles and the
//            thin feather rings around them.
//   Glows:   60 large translucent discs overlapping, as blast areas and
//            glows lay them.
//   Pictures: three full-screen soft pictures (a vignette, halos) drawn
//            texel for texel, as the menus lay their backgrounds.
//   FilledDiscs: 1,600 glow-sized translucent discs (radius 20-60) handed
//            over whole and filled row by row, their pixel loops held to
//            SSE2 (/0) or in AVX2 where the machine has it (/1); a run of
//            fog-like ones of one colour is laid together.
//   Text:    1,600 faint glyphs from an atlas, shrunk 1.18x on fractional
//            positions, a dark outline glyph under each light one, as
//            floating damage numbers are drawn; with the pixel loops'
//            AVX2 versions allowed (avx2:1) and held to SSE2 (avx2:0).
// Pixels per second are reported, so the paths can be compared directly.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/batch_canvas.h"
#include "platform/image.h"
#include "platform/rng.h"
#include "platform/soft_raster.h"
#include "platform/texture.h"

namespace umbra {
namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;

// A 128-pixel sprite: a shaded disc on a transparent ground.
TextureRef sprite_texture() {
  Image img(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float d = std::hypot(x - 63.5f, y - 63.5f) / 60.0f;
      const float a = std::clamp((1.0f - d) * 30.0f, 0.0f, 1.0f);
      img.set_pixel(x, y, Color{0.4f + 0.5f * (1.0f - d), 0.3f, d > 0.8f ? 0.1f : 0.7f, a});
    }
  return Texture::from_image(img);
}

void run(benchmark::State& state, BatchCanvas& canvas, double pixels_per_frame) {
  SoftRaster raster;
  raster.resize(WIDTH, HEIGHT);
  for (auto _ : state) {
    raster.clear(Color{0.05f, 0.03f, 0.08f, 1});
    raster.draw(canvas);
    benchmark::DoNotOptimize(raster.pixels());
  }
  state.counters["pixels/s"] =
      benchmark::Counter(pixels_per_frame * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SoftRasterSprites(benchmark::State& state) {
  const TextureRef tex = sprite_texture();
  BatchCanvas canvas;
  canvas.begin_frame();
  Rng rng(5);
  double pixels = 0;
  for (int i = 0; i < 600; ++i) {
    const float size = rng.randf_range(32, 64);
    const Vec2 at{rng.randf_range(0, WIDTH - size), rng.randf_range(0, HEIGHT - size)};
    const Color tint = i % 3 == 0 ? Color{1.0f, 0.9f, 0.8f, 1} : Color::white();
    canvas.texture_rect(tex.get(), Rect2{at, {size, size * 1.03f}}, TextureDraw{.tint = tint, .flip_h = i % 2 == 0});
    pixels += double(size) * size;
  }
  run(state, canvas, pixels);
}
BENCHMARK(BM_SoftRasterSprites)->Unit(benchmark::kMicrosecond);

void BM_SoftRasterDiscs(benchmark::State& state) {
  BatchCanvas canvas;
  canvas.begin_frame();
  Rng rng(7);
  double pixels = 0;
  for (int i = 0; i < 2000; ++i) {
    const float r = rng.randf_range(3, 24);
    canvas.circle({rng.randf_range(0, WIDTH), rng.randf_range(0, HEIGHT)}, r,
                  Color::from_hsv(rng.randf(), 0.7f, 0.9f, 1.0f));
    pixels += PI * double(r) * r;
  }
  run(state, canvas, pixels);
}
BENCHMARK(BM_SoftRasterDiscs)->Unit(benchmark::kMicrosecond);

void BM_SoftRasterGlows(benchmark::State& state) {
  BatchCanvas canvas;
  canvas.begin_frame();
  Rng rng(9);
  double pixels = 0;
  for (int i = 0; i < 60; ++i) {
    const float r = rng.randf_range(60, 140);
    canvas.circle({rng.randf_range(0, WIDTH), rng.randf_range(0, HEIGHT)}, r, Color{1.0f, 0.45f, 0.2f, 0.15f}, 64);
    pixels += PI * double(r) * r;
  }
  run(state, canvas, pixels);
}
BENCHMARK(BM_SoftRasterGlows)->Unit(benchmark::kMicrosecond);

void BM_SoftRasterPictures(benchmark::State& state) {
  Image img(WIDTH, HEIGHT);
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      const float d = std::hypot((x - WIDTH / 2) / float(WIDTH), (y - HEIGHT / 2) / float(HEIGHT));
      img.set_pixel(x, y, Color{0.1f, 0.0f, 0.15f, std::clamp(d * 1.6f - 0.2f, 0.0f, 1.0f)});
    }
  const TextureRef tex = Texture::from_image(img);
  BatchCanvas canvas;
  canvas.begin_frame();
  for (int i = 0; i < 3; ++i) canvas.texture_rect(tex.get(), Rect2{{0, 0}, {float(WIDTH), float(HEIGHT)}});
  run(state, canvas, 3.0 * WIDTH * HEIGHT);
}
BENCHMARK(BM_SoftRasterPictures)->Unit(benchmark::kMicrosecond);

void BM_SoftRasterFilledDiscs(benchmark::State& state) {
  SoftRaster::allow_avx2(state.range(0) != 0);
  BatchCanvas canvas;
  canvas.set_draws_discs(true);
  canvas.begin_frame();
  Rng rng(13);
  double pixels = 0;
  for (int i = 0; i < 1600; ++i) {
    const float r = rng.randf_range(20, 60);
    // A quarter are fog patches of one colour, laid in one run.
    const Color c = i < 400 ? Color{0.55f, 0.5f, 0.62f, 0.1f} : Color{1.0f, 0.65f, 0.3f, rng.randf_range(0.1f, 0.2f)};
    canvas.circle({rng.randf_range(0, WIDTH), rng.randf_range(0, HEIGHT)}, r, c);
    pixels += PI * double(r) * r;
  }
  run(state, canvas, pixels);
  SoftRaster::allow_avx2(true);
}
BENCHMARK(BM_SoftRasterFilledDiscs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 512-pixel atlas of glyph-like cells: rings and bars with soft edges on
// clear ground, 16 cells a row of 32x39 texels.
TextureRef glyph_atlas() {
  Image img(512, 512);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const int cell = (y / 39) * 16 + x / 32;
      const float cx = float(x % 32) - 15.5f, cy = float(y % 39) - 19.0f;
      const float ring = std::fabs(std::hypot(cx * 1.2f, cy) - 11.0f - float(cell % 5));
      const float bar = cell % 3 == 0 ? std::fabs(cx) : 99.0f;
      const float a = std::clamp(4.0f - std::min(ring, bar) * 1.5f, 0.0f, 1.0f);
      img.set_pixel(x, y, Color{1, 1, 1, y % 39 < 36 && x % 32 < 30 ? a : 0.0f});
    }
  return Texture::from_image(img);
}

void BM_SoftRasterText(benchmark::State& state) {
  SoftRaster::allow_avx2(state.range(0) != 0);
  const TextureRef tex = glyph_atlas();
  BatchCanvas canvas;
  canvas.begin_frame();
  Rng rng(11);
  double pixels = 0;
  for (int i = 0; i < 800; ++i) {
    const Vec2 at{rng.randf_range(0, WIDTH - 40), rng.randf_range(0, HEIGHT - 40)};
    const int cell = rng.randi_range(0, 150);
    const Vec2 texel{float(cell % 16 * 32), float(cell / 16 * 39)};
    // The outline glyph (the whole cell) and the smaller fill glyph inside it.
    canvas.texture_rect(tex.get(), Rect2{at, {27.1f, 33.0f}},
                        TextureDraw{.tint = Color{0, 0, 0, 0.14f}, .source = Rect2{texel, {32, 39}}});
    canvas.texture_rect(tex.get(), Rect2{at + Vec2{6.6f, 7.1f}, {14.4f, 19.5f}},
                        TextureDraw{.tint = Color{1, 1, 1, 0.14f}, .source = Rect2{texel + Vec2{7, 8}, {17, 23}}});
    pixels += 27.1 * 33.0 + 14.4 * 19.5;
  }
  run(state, canvas, pixels);
  SoftRaster::allow_avx2(true);
}
BENCHMARK(BM_SoftRasterText)->ArgName("avx2")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace umbra
