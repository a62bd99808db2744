/*
 * Turns encoded pictures into straight-alpha RGBA8 pixels and does the pixel work on them. The
 * loaders decode through SDL_image into an SDL surface, which take_surface hands to from_surface
 * for conversion and then frees. A load that fails logs a line and gives an empty image, so
 * callers test empty(). Operations that return an Image leave their source untouched, while fill,
 * blit, set_pixel, premultiply and unpremultiply change the pixels in place. Nothing in an image
 * records whether it is premultiplied, so the caller has to keep track of that.
 */
#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace umbra {
namespace {

// Clamping comes before the narrowing cast, so a value outside 0..1 saturates instead of wrapping
// round. Halves round up: 0.5 gives 127.5, stored as 128.
uint8_t to_byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// SDL_image needs its format loaders switched on once per process; doing it
// on first use keeps headless tools that never load images free of it.
void ensure_image_init() {
  // The language runs a local static's initialiser once even if several threads arrive together,
  // so the first load may happen on any thread.
  static bool done = [] {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
    return true;
  }();
  (void)done;
}

// Takes ownership of `s` and frees it once the pixels are copied. A null surface means the decoder
// failed; `what` is used just for the log.
Image take_surface(SDL_Surface* s, const char* what) {
  if (!s) {
    log_line("Image: can't load %s", what);
    return {};
  }
  Image out = Image::from_surface(s);
  SDL_FreeSurface(s);
  // Reached when decoding worked but the surface had no area or could not be converted.
  if (out.empty()) log_line("Image: can't load %s", what);
  return out;
}

// SVG is text without a fixed signature, so the opening tag is searched for. The search stops
// after 512 bytes to stay cheap on large bitmaps; a tag further in is not seen, and the buffer
// then takes the general loader. The view carries its own length, so the bytes need no terminating
// zero.
bool looks_like_svg(std::span<const uint8_t> bytes) {
  size_t n = std::min<size_t>(bytes.size(), 512);
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), n);
  return head.find("<svg") != std::string_view::npos;
}

// Near zero the quotient would become 0/0, so its limit of 1 is returned directly.
float sinc(float x) {
  if (std::fabs(x) < 1e-6f) return 1.0f;
  float px = PI * x;
  return std::sin(px) / px;
}

// The second sinc is a window that brings the kernel down to zero at distance 3. Some weights are
// negative, about -0.135 at distance 1.5, so filtered values can leave the 0..1 range and must be
// clamped later.
float lanczos3(float x) {
  x = std::fabs(x);
  return x < 3.0f ? sinc(x) * sinc(x / 3.0f) : 0.0f;
}

float triangle(float x) {
  x = std::fabs(x);
  return x < 1.0f ? 1.0f - x : 0.0f;
}

// One separable pass: resamples `src` (n_src samples of `channels` floats,
// `count` independent lines) along its sample axis into `dst` of n_dst.
// Weights are normalised per output sample, so a constant line stays constant.
void resample_axis(const std::vector<float>& src, int n_src, std::vector<float>& dst, int n_dst,
                   int lines, bool along_x, int other, ResizeFilter filter) {
  // Source samples per output sample: 8 shrunk to 4 gives 2, 4 enlarged to 8 gives 0.5.
  const float scale = float(n_src) / float(n_dst);
  const float base_support = filter == ResizeFilter::Lanczos ? 3.0f : 1.0f;
  // Minifying widens the kernel so every source texel contributes.
  const float stretch = std::max(1.0f, scale);
  const float support = base_support * stretch;
  std::vector<float> weights;
  for (int o = 0; o < n_dst; ++o) {
    // Sample centres lie at half positions in both grids, which keeps the result from shifting.
    // Going from 8 samples to 4, output 0 lands at 0.5 * 2 - 0.5 = 0.5, midway between source
    // samples 0 and 1. With the triangle filter the support is then 2, and samples -1 to 2 get the
    // weights 0.25, 0.75, 0.75 and 0.25.
    float center = (float(o) + 0.5f) * scale - 0.5f;
    int first = int(std::floor(center - support));
    int last = int(std::ceil(center + support));
    weights.clear();
    float total = 0.0f;
    for (int i = first; i <= last; ++i) {
      float d = (float(i) - center) / stretch;
      float w = filter == ResizeFilter::Lanczos ? lanczos3(d) : triangle(d);
      weights.push_back(w);
      total += w;
    }
    if (total == 0.0f) total = 1.0f;
    // The weights depend on the output position alone, so one set serves every line.
    for (int line = 0; line < lines; ++line) {
      float acc[4] = {0, 0, 0, 0};
      for (int i = first, k = 0; i <= last; ++i, ++k) {
        // Positions outside the source repeat the edge sample, so borders do not fade. The weight
        // index k still follows the unclamped position.
        int s = std::clamp(i, 0, n_src - 1);
        // Along x a line is a row of n_src texels and `other` is not used. Along y a line is a
        // column and `other` is the row width in texels, the same for source and destination.
        size_t idx = along_x ? (size_t(line) * n_src + s) * 4 : (size_t(s) * other + line) * 4;
        float w = weights[k];
        for (int c = 0; c < 4; ++c) acc[c] += src[idx + c] * w;
      }
      size_t out = along_x ? (size_t(line) * n_dst + o) * 4 : (size_t(o) * other + line) * 4;
      for (int c = 0; c < 4; ++c) dst[out + c] = acc[c] / total;
    }
  }
}

}  // namespace

// Negative sizes become 0. The pixel buffer is sized from the clamped members, which works because
// they are declared, and so initialised, before it.
Image::Image(int width, int height, Color fill_color)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(size_t(width_) * height_ * 4) {
  fill(fill_color);
}

Image Image::load(const std::string& path) {
  ensure_image_init();
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    log_line("Image: can't load %s", path.c_str());
    return {};
  }
  // The 1 makes SDL_image close the stream, on failure too. The sized SVG loader leaves it open,
  // so the SVG paths close it themselves.
  return take_surface(IMG_Load_RW(rw, 1), path.c_str());
}

Image Image::load_from_memory(std::span<const uint8_t> bytes) {
  ensure_image_init();
  if (bytes.empty()) {
    log_line("Image: can't load %s", "an empty buffer");
    return {};
  }
  // The stream reads the caller's bytes without copying them. They have to stay alive until
  // decoding ends, which happens before this method returns.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (looks_like_svg(bytes)) {
    // Width and height 0 ask for the size given in the SVG itself.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 0, 0);
    SDL_RWclose(rw);
    return take_surface(s, "an in-memory image");
  }
  return take_surface(IMG_Load_RW(rw, 1), "an in-memory image");
}

Image Image::load_svg(const std::string& path, int width, int height) {
  ensure_image_init();
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    log_line("Image: can't load %s", path.c_str());
    return {};
  }
  // Negative sizes are treated as 0, meaning not specified.
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, std::max(0, width), std::max(0, height));
  SDL_RWclose(rw);
  return take_surface(s, path.c_str());
}

Image Image::load_svg_from_memory(std::span<const uint8_t> bytes, int width, int height) {
  ensure_image_init();
  if (bytes.empty()) {
    log_line("Image: can't load %s", "an empty buffer");
    return {};
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, std::max(0, width), std::max(0, height));
  SDL_RWclose(rw);
  return take_surface(s, "an in-memory image");
}

Image Image::from_surface(SDL_Surface* surface) {
  if (!surface || surface->w <= 0 || surface->h <= 0) return {};
  // RGBA32 names the byte order in memory, R first on any endianness, which is the layout the rest
  // of the class indexes by. The result is a new surface, so the caller's is left alone and this
  // one is freed below.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return {};
  Image out;
  out.width_ = rgba->w;
  out.height_ = rgba->h;
  out.pixels_.resize(size_t(out.width_) * out.height_ * 4);
  SDL_LockSurface(rgba);
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  // Rows are copied one at a time because a surface may pad its rows, so its pitch can exceed
  // width * 4, while pixels_ has no gaps.
  for (int y = 0; y < out.height_; ++y)
    std::copy_n(src + size_t(y) * rgba->pitch, size_t(out.width_) * 4, out.pixels_.data() + size_t(y) * out.pitch());
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

bool Image::save_png(const std::string& path) const {
  if (empty()) {
    log_line("Image: nothing to save to %s", path.c_str());
    return false;
  }
  ensure_image_init();
  // The surface borrows pixels_ instead of copying, so freeing it leaves the pixels in place. The
  // const_cast is there because SDL takes a mutable pointer; saving just reads.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_, 32,
                                                      pitch(), SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    log_line("Image: can't save %s", path.c_str());
    return false;
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok) log_line("Image: can't save %s", path.c_str());
  return ok;
}

Color Image::get_pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::transparent();
  // Texel (3, 2) of an image 10 wide starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::set_pixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  p[0] = to_byte(c.r);
  p[1] = to_byte(c.g);
  p[2] = to_byte(c.b);
  p[3] = to_byte(c.a);
}

uint8_t Image::alpha_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[(size_t(y) * width_ + x) * 4 + 3];
}

void Image::fill(Color c) {
  const uint8_t px[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy_n(px, 4, &pixels_[i]);
}

// Replaces texels, alpha included, with no blending. The overlap is worked out in this image's
// coordinates, and nothing happens if it is empty.
void Image::blit(const Image& src, int x, int y) {
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(width_, x + src.width_), y1 = std::min(height_, y + src.height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) {
    // Subtracting the offset gives the source texel. A source 5 wide placed at x = -2 covers
    // columns 0 to 2 here and is read from its column 2.
    const uint8_t* s = src.data() + (size_t(row - y) * src.width_ + (x0 - x)) * 4;
    std::copy_n(s, size_t(x1 - x0) * 4, data() + (size_t(row) * width_ + x0) * 4);
  }
}

PixelRect Image::used_rect(int alpha_threshold) const {
  // The minimums start past the far edge and the maximums at -1, so the first match sets all four
  // and max_x still at -1 means no match.
  int min_x = width_, min_y = height_, max_x = -1, max_y = -1;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = &pixels_[size_t(y) * width_ * 4];
    for (int x = 0; x < width_; ++x) {
      if (row[x * 4 + 3] > alpha_threshold) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = y;
      }
    }
  }
  if (max_x < 0) return {};
  // Both ends are inclusive, hence the + 1: columns 3 to 5 are 3 wide.
  return {min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

// Clamps each edge separately, so a rectangle reaching outside is trimmed, not padded. On an image
// 10 wide, x = -2 with w = 5 keeps columns 0 to 2. No overlap gives an empty image.
Image Image::cropped(PixelRect r) const {
  int x0 = std::clamp(r.x, 0, width_), y0 = std::clamp(r.y, 0, height_);
  int x1 = std::clamp(r.x + r.w, 0, width_), y1 = std::clamp(r.y + r.h, 0, height_);
  if (x0 >= x1 || y0 >= y1) return {};
  Image out(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y)
    std::copy_n(&pixels_[(size_t(y) * width_ + x0) * 4], size_t(out.width_) * 4, &out.pixels_[size_t(y - y0) * out.pitch()]);
  return out;
}

Image Image::padded(int border) const {
  border = std::max(0, border);
  Image out(width_ + border * 2, height_ + border * 2);
  out.blit(*this, border, border);
  return out;
}

Image Image::resized(int width, int height, ResizeFilter filter) const {
  if (empty() || width <= 0 || height <= 0) return {};
  // An unchanged size returns an exact copy. The filter path would round the colours and lose
  // those of fully transparent texels.
  if (width == width_ && height == height_) return *this;
  // Filter in premultiplied floats: transparent texels then carry no colour
  // into their neighbours, so edges do not pick up dark fringes.
  std::vector<float> src(size_t(width_) * height_ * 4);
  for (size_t i = 0; i < src.size(); i += 4) {
    float a = pixels_[i + 3] / 255.0f;
    src[i + 0] = pixels_[i + 0] / 255.0f * a;
    src[i + 1] = pixels_[i + 1] / 255.0f * a;
    src[i + 2] = pixels_[i + 2] / 255.0f * a;
    src[i + 3] = a;
  }
  std::vector<float> mid(size_t(width) * height_ * 4);
  // Width first, then height: `mid` has the new width but still the old height. The second pass
  // therefore gets the new width both as its line count and as its row stride.
  resample_axis(src, width_, mid, width, height_, true, 0, filter);
  std::vector<float> dst(size_t(width) * height * 4);
  resample_axis(mid, height_, dst, height, width, false, width, filter);
  Image out(width, height);
  for (size_t i = 0; i < dst.size(); i += 4) {
    // Lanczos can push alpha slightly outside 0..1. Dividing by alpha restores straight colour,
    // and an alpha near 0 gives black instead of a huge quotient.
    float a = std::clamp(dst[i + 3], 0.0f, 1.0f);
    float inv = a > 1e-6f ? 1.0f / a : 0.0f;
    out.pixels_[i + 0] = to_byte(dst[i + 0] * inv);
    out.pixels_[i + 1] = to_byte(dst[i + 1] * inv);
    out.pixels_[i + 2] = to_byte(dst[i + 2] * inv);
    out.pixels_[i + 3] = to_byte(a);
  }
  return out;
}

// The + 127 rounds to nearest: 200 at alpha 128 becomes 25727 / 255 = 100. Precision is lost, and
// at alpha 0 the colour is gone for good.
void Image::premultiply() {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    unsigned a = pixels_[i + 3];
    for (int c = 0; c < 3; ++c) pixels_[i + c] = uint8_t((pixels_[i + c] * a + 127) / 255);
  }
}

// Adding a / 2 rounds to nearest: 100 at alpha 128 becomes 25564 / 128 = 199, so a round trip may
// be off by a little. The cap matters when a channel exceeds its alpha, such as 200 at alpha 100,
// which would give 510.
void Image::unpremultiply() {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    unsigned a = pixels_[i + 3];
    if (a == 0) continue;
    for (int c = 0; c < 3; ++c) pixels_[i + c] = uint8_t(std::min(255u, (pixels_[i + c] * 255 + a / 2) / a));
  }
}

Image Image::hue_shifted(float target_hue, float saturation, float brightness) const {
  Image out = *this;
  uint8_t* p = out.data();
  for (size_t i = 0; i + 3 < out.byte_size(); i += 4) {
    if (p[i + 3] == 0) continue;
    float r = p[i] / 255.0f, g = p[i + 1] / 255.0f, b = p[i + 2] / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // HSV saturation from the channel extremes: bytes 200, 100, 50 give 0.75. Black has no maximum
    // to divide by and counts as unsaturated.
    float s = mx > 0.0f ? (mx - mn) / mx : 0.0f;
    Color c = Color::from_hsv(target_hue, std::min(1.0f, s * saturation), std::min(1.0f, mx * brightness));
    p[i] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
    p[i + 1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
    p[i + 2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
  }
  return out;
}

Image Image::silhouette(Color c) const {
  Image out = *this;
  uint8_t* p = out.data();
  auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  const uint8_t r = byte(c.r), g = byte(c.g), b = byte(c.b);
  for (size_t i = 0; i + 3 < out.byte_size(); i += 4) {
    p[i] = r;
    p[i + 1] = g;
    p[i + 2] = b;
    // Scales the colour's alpha by the texel's: 0.5 over an opaque texel gives 128. The colour
    // above is written even where alpha is 0.
    p[i + 3] = byte(c.a * float(p[i + 3]) / 255.0f);
  }
  return out;
}

Image Image::tinted(Color tint, Color glaze) const {
  Image out = *this;
  uint8_t* p = out.data();
  auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  const float tr = unit(tint.r), tg = unit(tint.g), tb = unit(tint.b), ta = unit(tint.a);
  const float gr = unit(glaze.r), gg = unit(glaze.g), gb = unit(glaze.b), ga = unit(glaze.a);
  for (size_t i = 0; i + 3 < out.byte_size(); i += 4) {
    const float shape = float(p[i + 3]) / 255.0f;
    const float r = tr * float(p[i]) / 255.0f, g = tg * float(p[i + 1]) / 255.0f, b = tb * float(p[i + 2]) / 255.0f;
    const float under = shape * ta;  // the tinted layer's alpha
    const float over = shape * ga;   // the glaze's
    // Combined coverage of two layers: 0.5 and 0.5 give 0.75. The weights further down are then
    // 1/3 for the tinted texel and 2/3 for the glaze; they add up to 1, so the colour stays in
    // range.
    const float a = under + over - under * over;
    if (a <= 0.0f) {
      // Clear stays clear; its colour is the tinted one, for backends that
      // filter straight colours.
      p[i] = to_byte(r);
      p[i + 1] = to_byte(g);
      p[i + 2] = to_byte(b);
      p[i + 3] = 0;
      continue;
    }
    // Premultiplied glaze over the premultiplied tinted texel, back to straight.
    const float keep = under * (1.0f - over) / a, add = over / a;
    p[i] = to_byte(r * keep + gr * add);
    p[i + 1] = to_byte(g * keep + gg * add);
    p[i + 2] = to_byte(b * keep + gb * add);
    p[i + 3] = to_byte(a);
  }
  return out;
}

Image make_radial_gradient(int size, Color inner, Color outer, float inner_stop, float falloff) {
  return make_radial_gradient(size, RadialGradientDesc{inner, outer, inner_stop, falloff});
}

Image make_radial_gradient(int size, const RadialGradientDesc& desc) {
  if (size <= 0) return {};
  Image out(size, size);
  const float radius = size * 0.5f;
  // Kept below 1 so that the division by 1 - stop stays finite.
  const float stop = std::clamp(desc.inner_stop, 0.0f, 0.999f);
  const float falloff = desc.falloff > 0.0f ? desc.falloff : 1.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Measures from texel centres. At size 4 the radius is 2 and a corner texel is 1.5 away on
      // each axis, so d is about 1.06 and t clamps to 1, the outer colour.
      float d = Vec2{x + 0.5f - radius, y + 0.5f - radius}.length() / radius;
      float t = std::clamp((d - stop) / (1.0f - stop), 0.0f, 1.0f);
      // A falloff of 2 takes the square root, so t = 0.25 becomes 0.5 and the outer colour comes
      // in sooner.
      t = std::pow(t, 1.0f / falloff);
      out.set_pixel(x, y, desc.inner.lerp(desc.outer, t));
    }
  }
  return out;
}

}  // namespace umbra
