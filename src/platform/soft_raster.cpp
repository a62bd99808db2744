#include "platform/soft_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/image.h"
#include "platform/texture.h"

namespace umbra {
namespace {

// Exact x / 255, rounded, for x in 0..255 * 255.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Floor and ceiling of values known to lie well within int's range,
// without a call into the maths library.
inline int floor_int(float v) {
  const int i = int(v);
  return i - int(v < float(i));
}
inline int ceil_int(float v) {
  const int i = int(v);
  return i + int(v > float(i));
}

// Colour channels as SDL hands them to a renderer: clamped, 8-bit, rounded.
inline float quantised(float v) {
  if (!(v > 0.0f)) return 0.0f;  // NaN included
  return v >= 1.0f ? 255.0f : float(int(v * 255.0f + 0.5f));
}

// Vertices are snapped to a 256th of a pixel, so which pixel centres a
// triangle covers is settled in exact integer arithmetic: neighbours that
// share an edge agree on every pixel along it. Coordinates beyond a million
// pixels are not drawn (the canvas culls such shapes long before).
constexpr float SUBPIXEL = 256.0f;
constexpr float MAX_COORD = 1048576.0f;

// n / d rounded down, for d > 0, as quotient and remainder in [0, d).
struct Quotient {
  int64_t q, r;
};
inline Quotient floor_div(int64_t n, int64_t d) {
  const int64_t q = n / d, r = n % d;  // one division gives both
  return r < 0 ? Quotient{q - 1, r + d} : Quotient{q, r};
}

// Where one sloping edge bounds the rows' runs: floor(m / d) for a value m
// that grows by a fixed amount per row, kept as quotient and remainder so
// each row costs a few additions and stays exact.
struct EdgeWalk {
  int64_t q, r, dq, dr, d;
  void start(int64_t m, int64_t divisor, int64_t per_row) {
    d = divisor;
    const Quotient start = floor_div(m, d), step = floor_div(per_row, d);
    q = start.q;
    r = start.r;
    dq = step.q;
    dr = step.r;
  }
  // A bound that never binds, standing in for a missing second edge.
  static EdgeWalk never(int64_t bound) { return EdgeWalk{bound, 0, 0, 0, 1}; }
  void step() {
    // Without a branch: the carry comes irregularly along a slope.
    q += dq;
    r += dr;
    const int64_t carry = r >= d;
    q += carry;
    r -= d & -carry;
  }
};

// Calls span(y, x_begin, x_end, w1, w2, dw1, dw2) for each row of pixels
// whose centres lie inside the triangle p0 p1 p2 and the clip box, with the
// barycentric weights of p1 and p2 at the first pixel and their steps in x.
// Coordinates are in pixels; pixel (x, y) is sampled at (x + 0.5, y + 0.5).
// A centre exactly on an edge belongs to the triangle when the edge is a
// top or a left one, so shared edges paint each pixel once.
template <class Span>
void for_each_span(Vec2 p0, Vec2 p1, Vec2 p2, int cx0, int cy0, int cx1, int cy1, Span&& span) {
  for (Vec2 p : {p0, p1, p2})
    if (!(std::fabs(p.x) <= MAX_COORD && std::fabs(p.y) <= MAX_COORD)) return;  // NaN included
  struct Fixed {
    int64_t x, y;
  };
  auto snap = [](Vec2 p) {
    auto round = [](float v) { return int64_t(double(v) * SUBPIXEL + (v < 0.0f ? -0.5 : 0.5)); };
    return Fixed{round(p.x), round(p.y)};
  };
  Fixed f0 = snap(p0), f1 = snap(p1), f2 = snap(p2);
  const int64_t fixed_area = (f1.x - f0.x) * (f2.y - f0.y) - (f1.y - f0.y) * (f2.x - f0.x);
  if (fixed_area == 0) return;
  // Wind every triangle one way; the weights are handed back for the corners as given.
  const bool swapped = fixed_area < 0;
  if (swapped) {
    std::swap(p1, p2);
    std::swap(f1, f2);
  }
  const int y0 = std::max(cy0, floor_int(std::min({p0.y, p1.y, p2.y})));
  const int y1 = std::min(cy1, ceil_int(std::max({p0.y, p1.y, p2.y})));
  const int bx0 = std::max(cx0, floor_int(std::min({p0.x, p1.x, p2.x})));
  const int bx1 = std::min(cx1, ceil_int(std::max({p0.x, p1.x, p2.x})));
  if (y0 >= y1 || bx0 >= bx1) return;

  // Edge p -> q has the value a * X + b * Y + c at fixed-point (X, Y),
  // positive inside. A left edge (a > 0) starts each row's run, a right
  // one (a < 0) ends it, a level one (a == 0) admits whole rows or none.
  // Always two of each (a triangle has one or two), so the row loop below
  // has a fixed shape and keeps them in registers.
  constexpr int64_t FAR = int64_t(1) << 40;
  EdgeWalk starts[2] = {EdgeWalk::never(-FAR), EdgeWalk::never(-FAR)};
  EdgeWalk ends[2] = {EdgeWalk::never(FAR), EdgeWalk::never(FAR)};
  int n_starts = 0, n_ends = 0;
  struct Level {
    int64_t b, c;
    bool top;
  } levels[2];
  int n_levels = 0;
  const int64_t first_row = int64_t(y0) * 256 + 128;  // Y of the first row's centres
  const Fixed corners[3] = {f0, f1, f2};
  for (int i = 0; i < 3; ++i) {
    const Fixed p = corners[i], q = corners[(i + 1) % 3];
    const int64_t a = -(q.y - p.y), b = q.x - p.x;
    const int64_t c = -(a * p.x + b * p.y);
    const int64_t bc = b * first_row + c;
    if (a > 0 && n_starts < 2) {
      // Inside (a left edge is a top-left one, so on it counts) when
      // a * (256 x + 128) >= -(b Y + c): x >= ceil(n / d).
      const int64_t d = 256 * a, n = -(bc + 128 * a);
      starts[n_starts++].start(n + d - 1, d, -256 * b);
    } else if (a < 0 && n_ends < 2) {
      // Inside when -a * (256 x + 128) < b Y + c, strictly: x <= floor((n - 1) / d).
      const int64_t d = -256 * a, n = bc + 128 * a;
      ends[n_ends++].start(n - 1, d, 256 * b);
    } else if (a == 0 && n_levels < 2) {
      levels[n_levels++] = Level{b, c, b > 0};
    }
  }
  if (n_starts == 0 || n_ends == 0) return;

  // Barycentric weights come from the unsnapped corners, so textures map as placed.
  auto weight_edge = [](Vec2 p, Vec2 q) {
    const float a = -(q.y - p.y), b = q.x - p.x;
    return std::array<float, 3>{a, b, -(a * p.x + b * p.y)};
  };
  const std::array<float, 3> e1 = weight_edge(p2, p0), e2 = weight_edge(p0, p1);  // opposite p1, p2
  const float area = (p1 - p0).cross(p2 - p0);
  const float inv_area = std::fabs(area) > 1e-12f ? 1.0f / area : 0.0f;
  for (int y = y0; y < y1; ++y) {
    const int64_t lo = std::max({int64_t(bx0), starts[0].q, starts[1].q});
    const int64_t hi = std::min({int64_t(bx1 - 1), ends[0].q, ends[1].q});
    starts[0].step();
    starts[1].step();
    ends[0].step();
    ends[1].step();
    if (lo > hi) continue;
    const int64_t row_y = int64_t(y) * 256 + 128;
    bool outside = false;
    for (int i = 0; i < n_levels; ++i) {
      const int64_t v = levels[i].b * row_y + levels[i].c;
      outside |= v < 0 || (v == 0 && !levels[i].top);
    }
    if (outside) continue;
    const int xa = int(lo), xb = int(hi);
    const float px = float(xa) + 0.5f, py = float(y) + 0.5f;
    const float w1 = (e1[0] * px + e1[1] * py + e1[2]) * inv_area;
    const float w2 = (e2[0] * px + e2[1] * py + e2[2]) * inv_area;
    if (swapped) span(y, xa, xb + 1, w2, w1, e2[0] * inv_area, e1[0] * inv_area);
    else span(y, xa, xb + 1, w1, w2, e1[0] * inv_area, e2[0] * inv_area);
  }
}

struct Rgba {
  float r, g, b, a;  // 0..255
};

inline Rgba rgba8(const Color& c) { return {quantised(c.r), quantised(c.g), quantised(c.b), quantised(c.a)}; }

// Straight-alpha source (0x00RRGGBB) over an opaque destination word:
// (d * (256 - a) + s * a) / 256 per channel, rounded down, which is SDL's
// alpha blitter's d + (s - d) * a / 256 without its borrow between red and
// blue. Both shares are positive, so red and blue share one multiply.
inline uint32_t blend_packed_translucent(uint32_t dst, uint32_t src, uint32_t a) {
  const uint32_t k = 256 - a;
  const uint32_t rb = (((dst & 0xFF00FFu) * k + (src & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
  const uint32_t g = (((dst & 0xFF00u) * k + (src & 0xFF00u) * a) >> 8) & 0xFF00u;
  return 0xFF000000u | rb | g;
}

// The same over a run of pixels for one colour and opacity, the bulk of a
// crowded frame (fog, glows, blast areas laid over each other). With SSE2 four
// pixels go at once in 16-bit lanes: d * (256 - a) + s * a never exceeds
// 255 * 256, so a lane never overflows.
inline void blend_run_translucent(uint32_t* p, int n, uint32_t src, uint32_t a) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(int16_t(256 - a));
  const auto share = [&](int shift) { return int16_t(((src >> shift) & 0xFFu) * a); };
  const __m128i add = _mm_setr_epi16(share(0), share(8), share(16), 0, share(0), share(8), share(16), 0);
  const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; n >= 4; n -= 4, p += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), add), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), add), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#endif
  for (; n > 0; --n, ++p) *p = blend_packed_translucent(*p, src, a);
}

inline uint32_t blend_packed(uint32_t dst, uint32_t src, uint32_t a) {
  return a >= 255 ? 0xFF000000u | src : blend_packed_translucent(dst, src, a);
}

inline uint32_t blend(uint32_t dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return blend_packed(dst, (r << 16) | (g << 8) | b, a);
}

// Premultiplied source over an opaque destination word.
inline uint32_t blend_premultiplied(uint32_t dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint32_t k = 255 - a;
  const uint32_t dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
  return 0xFF000000u | (std::min(255u, r + div255(dr * k)) << 16) | (std::min(255u, g + div255(dg * k)) << 8) |
         std::min(255u, b + div255(db * k));
}

// The same for a packed premultiplied texel (0xAARRGGBB): the destination's
// share is scaled with red and blue in one multiply. A premultiplied channel
// never exceeds its alpha, so the sums stay within their bytes.
// Exact for opaque and clear texels too (the share is 0 and 256), so runs
// of texels blend without branches, several at a time.
inline uint32_t blend_premultiplied_over(uint32_t dst, uint32_t texel) {
  const uint32_t a = texel >> 24;
  // About (255 - a) * 256 / 255, small enough that even rounded, the
  // destination's share and the texel's channel fit their byte.
  const uint32_t k = 256 - a - (a >> 7);
  const uint32_t rb = (((dst & 0xFF00FFu) * k + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t g = (((dst & 0xFF00u) * k + 0x8000u) >> 8) & 0xFF00u;
  return 0xFF000000u | ((texel & 0xFFFFFFu) + rb + g);
}

inline uint32_t blend_premultiplied_packed(uint32_t dst, uint32_t texel) {
  return texel >> 24 == 255 ? texel : blend_premultiplied_over(dst, texel);
}

// Per-lane blend of two packed words by f / 256 (f in 0..256), rounded, for
// the two channel pairs at a time that fit one 32-bit word without spilling.
inline uint32_t lerp_packed(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  return rb | (ag << 8);
}

// Each channel of a packed word times m / 256 (m in 0..256), rounded.
inline uint32_t scale_packed(uint32_t a, uint32_t m) {
  const uint32_t rb = (((a & 0xFF00FFu) * m + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * m + 0x800080u) >> 8) & 0xFF00FFu;
  return rb | (ag << 8);
}

// A tint with opacity as multipliers of 0..256 per channel, applied to
// premultiplied texels (so the colour multipliers carry the opacity too).
struct Tint {
  uint32_t r, g, b, a;
  bool plain() const { return a == 256 && r == 256 && g == 256 && b == 256; }
  // White under some opacity: every channel scales alike.
  bool grey() const { return r == a && g == a && b == a; }
};

inline uint32_t tinted(uint32_t t, const Tint& m) {
  auto scale = [](uint32_t c, uint32_t k) { return (c * k + 128) >> 8; };
  const uint32_t a = scale(t >> 24, m.a);
  const uint32_t r = scale((t >> 16) & 0xFFu, m.r), g = scale((t >> 8) & 0xFFu, m.g), b = scale(t & 0xFFu, m.b);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Bilinear mix of the texels at x and x + 1 in rows r0 and r1 (fractions in 256ths).
inline uint32_t bilinear(const uint32_t* r0, const uint32_t* r1, int x, uint32_t fx, uint32_t fy) {
  const uint32_t t00 = r0[x], t10 = r0[x + 1], t01 = r1[x], t11 = r1[x + 1];
  // Inside a flat area of the art (most of a sprite) there is nothing to mix.
  if (((t00 ^ t10) | (t00 ^ t01) | (t00 ^ t11)) == 0) return t00;
  return lerp_packed(lerp_packed(t00, t10, fx), lerp_packed(t01, t11, fx), fy);
}

// The steps k in 0..last for which u + du * k lies within lo..hi (an empty
// range when first > second).
inline std::pair<int64_t, int64_t> steps_within(int64_t u, int64_t du, int64_t lo, int64_t hi, int64_t last) {
  if (du == 0) return u >= lo && u <= hi ? std::pair<int64_t, int64_t>{0, last} : std::pair<int64_t, int64_t>{1, 0};
  if (du < 0) {
    // Mirror: -u steps up by -du through -hi..-lo.
    u = -u;
    du = -du;
    std::swap(lo, hi);
    lo = -lo;
    hi = -hi;
  }
  const int64_t first = -floor_div(u - lo, du).q;  // ceil((lo - u) / du)
  const int64_t final = floor_div(hi - u, du).q;
  return {std::max<int64_t>(first, 0), std::min(final, last)};
}

// Texture coordinates stepped in fixed point, 16 bits of fraction.
constexpr float FIXED_ONE = 65536.0f;

}  // namespace

void SoftRaster::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.resize(size_t(width_) * size_t(height_));
}

void SoftRaster::clear_transparent() {
  transparent_ = true;
  picture_.assign(size_t(width_) * size_t(height_) * 4, 0.0f);
}

void SoftRaster::over_picture(int x, int y, float r, float g, float b, float a) {
  // Premultiplied source (0..255) over the premultiplied picture, in floats:
  // eight bits lose too much when many faint layers stack up.
  float* p = picture_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
  const float k = 1.0f - a * (1.0f / 255.0f);
  p[0] = r + p[0] * k;
  p[1] = g + p[1] * k;
  p[2] = b + p[2] * k;
  p[3] = a + p[3] * k;
}

void SoftRaster::clear(Color c) {
  transparent_ = false;
  const uint32_t word = 0xFF000000u | (uint32_t(quantised(c.r)) << 16) | (uint32_t(quantised(c.g)) << 8) |
                        uint32_t(quantised(c.b));
  std::fill(pixels_.begin(), pixels_.end(), word);
}

Image SoftRaster::to_image() const {
  Image img(width_, height_);
  uint8_t* out = img.data();
  if (transparent_) {
    // Back from premultiplied to the straight alpha images hold.
    for (size_t i = 0; i < picture_.size(); i += 4) {
      const float a = std::clamp(picture_[i + 3], 0.0f, 255.0f);
      const float k = a > 0.0f ? 255.0f / a : 0.0f;
      for (int c = 0; c < 3; ++c) *out++ = uint8_t(std::clamp(picture_[i + size_t(c)] * k + 0.5f, 0.0f, 255.0f));
      *out++ = uint8_t(a + 0.5f);
    }
    return img;
  }
  for (uint32_t p : pixels_) {
    *out++ = uint8_t(p >> 16);
    *out++ = uint8_t(p >> 8);
    *out++ = uint8_t(p);
    *out++ = 255;
  }
  return img;
}

const SoftRaster::TextureCopy* SoftRaster::texture_copy(const Texture* t) {
  auto it = textures_.find(t->id());
  if (it != textures_.end() && it->second.version == t->version()) return &it->second;
  const Image* img = t->image();
  if (!img || img->empty()) return it != textures_.end() ? &it->second : nullptr;
  if (it == textures_.end()) it = textures_.emplace(t->id(), TextureCopy{t->weak_from_this()}).first;
  TextureCopy& copy = it->second;
  copy.version = t->version();
  copy.width = img->width();
  copy.height = img->height();
  const size_t stride = size_t(copy.width) + 2;
  copy.texels.resize(stride * (size_t(copy.height) + 2));
  const uint8_t* src = img->data();
  for (int y = 0; y < copy.height; ++y) {
    uint32_t* out = copy.texels.data() + size_t(y + 1) * stride;
    for (int x = 1; x <= copy.width; ++x, src += 4) {
      const uint32_t a = src[3];
      out[x] = (a << 24) | (div255(src[0] * a) << 16) | (div255(src[1] * a) << 8) | div255(src[2] * a);
    }
    out[0] = out[1];
    out[copy.width + 1] = out[copy.width];
  }
  std::copy_n(copy.texels.data() + stride, stride, copy.texels.data());
  std::copy_n(copy.texels.data() + size_t(copy.height) * stride, stride,
              copy.texels.data() + (size_t(copy.height) + 1) * stride);
  copy.extents.resize(size_t(copy.height) + 2);
  for (int y = -1; y <= copy.height; ++y) {
    const uint32_t* row = copy.row(y);
    TextureCopy::Extent e{copy.width + 1, -2};
    for (int x = -1; x <= copy.width; ++x)
      if (row[x]) {
        e.first = std::min(e.first, x);
        e.last = x;
      }
    copy.extents[size_t(y + 1)] = e;
  }
  t->uploaded();
  return &copy;
}

void SoftRaster::sweep() {
  std::erase_if(textures_, [](const auto& entry) { return entry.second.owner.expired(); });
}

void SoftRaster::draw(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                      std::span<const Batch> batches) {
  for (const Batch& b : batches) {
    if (b.index_count == 0) continue;
    ClipBox clip{0, 0, width_, height_};
    if (b.clipped) {
      clip.x0 = std::max(clip.x0, int(std::floor(b.clip.position.x)));
      clip.y0 = std::max(clip.y0, int(std::floor(b.clip.position.y)));
      clip.x1 = std::min(clip.x1, int(std::ceil(b.clip.end().x)));
      clip.y1 = std::min(clip.y1, int(std::ceil(b.clip.end().y)));
    }
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
    const TextureCopy* tex = nullptr;
    if (b.texture) {
      tex = texture_copy(b.texture);
      if (!tex || tex->texels.empty()) continue;
    }
    const Vertex* v = vertices.data() + b.first_vertex;
    const uint32_t* idx = indices.data() + b.first_index;
    for (uint32_t k = 0; k + 2 < b.index_count; k += 3) {
      const uint32_t i0 = idx[k], i1 = idx[k + 1], i2 = idx[k + 2];
      if (i0 >= b.vertex_count || i1 >= b.vertex_count || i2 >= b.vertex_count) continue;
      if (tex) texture_triangle(v[i0], v[i1], v[i2], *tex, clip);
      else fill_triangle(v[i0], v[i1], v[i2], clip);
    }
  }
}

void SoftRaster::fill_triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, ClipBox clip) {
  const Rgba c0 = rgba8(va.color), c1 = rgba8(vb.color), c2 = rgba8(vc.color);
  if (c0.a == 0 && c1.a == 0 && c2.a == 0) return;
  const bool same_rgb = c0.r == c1.r && c0.g == c1.g && c0.b == c1.b && c0.r == c2.r && c0.g == c2.g && c0.b == c2.b;
  const bool uniform = same_rgb && c0.a == c1.a && c0.a == c2.a;
  if (uniform && !transparent_) {
    // Most of a frame: bodies, bands and panels in one colour. Kept apart
    // from the cases below so the row loop is small enough to inline.
    const uint32_t src = (uint32_t(c0.r) << 16) | (uint32_t(c0.g) << 8) | uint32_t(c0.b), a = uint32_t(c0.a);
    if (a >= 255) {
      for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                    [&](int y, int x0, int x1, float, float, float, float) {
                      uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
                      std::fill(row + x0, row + x1, 0xFF000000u | src);
                    });
    } else {
      for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                    [&](int y, int x0, int x1, float, float, float, float) {
                      blend_run_translucent(pixels_.data() + size_t(y) * size_t(width_) + x0, x1 - x0, src, a);
                    });
    }
    return;
  }
  for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                [&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
                  uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
                  if (uniform) {
                    // Into a picture.
                    const float k = c0.a / 255.0f;
                    for (int x = x0; x < x1; ++x) over_picture(x, y, c0.r * k, c0.g * k, c0.b * k, c0.a);
                    return;
                  }
                  if (same_rgb && !transparent_) {
                    // Antialiasing rings: one colour fading out, so only the
                    // alpha runs along the row.
                    const uint32_t src = (uint32_t(c0.r) << 16) | (uint32_t(c0.g) << 8) | uint32_t(c0.b);
                    float a = c0.a + (c1.a - c0.a) * w1 + (c2.a - c0.a) * w2;
                    const float da = (c1.a - c0.a) * dw1 + (c2.a - c0.a) * dw2;
                    for (int x = x0; x < x1; ++x, a += da)
                      if (a >= 1.0f) row[x] = blend_packed(row[x], src, uint32_t(std::min(a, 255.0f)));
                    return;
                  }
                  for (int x = x0; x < x1; ++x, w1 += dw1, w2 += dw2) {
                    const float w0 = 1.0f - w1 - w2;
                    const float a = std::clamp(c0.a * w0 + c1.a * w1 + c2.a * w2, 0.0f, 255.0f);
                    if (a < 1.0f) continue;
                    const float r = std::clamp(c0.r * w0 + c1.r * w1 + c2.r * w2, 0.0f, 255.0f);
                    const float g = std::clamp(c0.g * w0 + c1.g * w1 + c2.g * w2, 0.0f, 255.0f);
                    const float b = std::clamp(c0.b * w0 + c1.b * w1 + c2.b * w2, 0.0f, 255.0f);
                    if (transparent_)
                      over_picture(x, y, r * a / 255.0f, g * a / 255.0f, b * a / 255.0f, a);
                    else
                      row[x] = blend(row[x], uint32_t(r), uint32_t(g), uint32_t(b), uint32_t(a));
                  }
                });
}

void SoftRaster::texture_triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, const TextureCopy& tex,
                                  ClipBox clip) {
  const Rgba c0 = rgba8(va.color), c1 = rgba8(vb.color), c2 = rgba8(vc.color);
  if (c0.a == 0 && c1.a == 0 && c2.a == 0) return;
  const float tw = float(tex.width), th = float(tex.height);
  const bool uniform = c0.r == c1.r && c0.g == c1.g && c0.b == c1.b && c0.a == c1.a && c0.r == c2.r &&
                       c0.g == c2.g && c0.b == c2.b && c0.a == c2.a;
  if (uniform && !transparent_) {
    // The common case (sprites, glyphs, pictures under one tint): texture
    // coordinates step evenly along a row, and filtering, tinting and
    // blending work on packed channels in fixed point.
    const uint32_t ma = uint32_t(c0.a) + (uint32_t(c0.a) >> 7);  // 0..256
    const Tint tint{(uint32_t(c0.r) * ma) / 255, (uint32_t(c0.g) * ma) / 255, (uint32_t(c0.b) * ma) / 255, ma};
    const bool plain = tint.plain(), grey = tint.grey();
    const size_t stride = size_t(tex.width) + 2;
    for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                  [&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
                    uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
                    const float w0 = 1.0f - w1 - w2;
                    const float tx = (va.uv.x * w0 + vb.uv.x * w1 + vc.uv.x * w2) * tw - 0.5f;
                    const float ty = (va.uv.y * w0 + vb.uv.y * w1 + vc.uv.y * w2) * th - 0.5f;
                    const float dtx = (vb.uv.x - va.uv.x) * dw1 * tw + (vc.uv.x - va.uv.x) * dw2 * tw;
                    const float dty = (vb.uv.y - va.uv.y) * dw1 * th + (vc.uv.y - va.uv.y) * dw2 * th;
                    // Coordinates this far out only come from broken meshes;
                    // they are sampled, clamped, below.
                    const bool near = std::fabs(tx) < 32768.0f && std::fabs(ty) < 32768.0f &&
                                      std::fabs(dtx) < 32768.0f && std::fabs(dty) < 32768.0f;
                    // Texel for pixel (pictures and glyphs drawn at their own
                    // size on whole pixels): no filtering to do.
                    const float rx = near ? float(floor_int(tx + 0.5f)) : 0.0f, ry = near ? float(floor_int(ty + 0.5f)) : 0.0f;
                    if (near && std::fabs(dtx - 1.0f) < 1e-4f && std::fabs(dty) < 1e-4f && std::fabs(tx - rx) < 1e-3f &&
                        std::fabs(ty - ry) < 1e-3f && ry >= 0 && ry < th && rx >= 0 && rx + float(x1 - x0) <= tw) {
                      const uint32_t* src = tex.row(int(ry)) + int(rx);
                      if (plain) {
                        for (int x = x0; x < x1; ++x, ++src) row[x] = blend_premultiplied_over(row[x], *src);
                      } else if (grey) {
                        for (int x = x0; x < x1; ++x, ++src)
                          if (*src >> 24) row[x] = blend_premultiplied_packed(row[x], scale_packed(*src, ma));
                      } else {
                        for (int x = x0; x < x1; ++x, ++src)
                          if (*src >> 24) row[x] = blend_premultiplied_packed(row[x], tinted(*src, tint));
                      }
                      return;
                    }
                    // Scaled or turned. While every sample of the row stays
                    // within the padded copy, texels are read unclamped.
                    // Offset by half a 256th, so the weights taken below round.
                    const int32_t u = near ? floor_int(tx * FIXED_ONE) + 128 : 0;
                    const int32_t v = near ? floor_int(ty * FIXED_ONE) + 128 : 0;
                    const int32_t du = near ? floor_int(dtx * FIXED_ONE + 0.5f) : 0;
                    const int32_t dv = near ? floor_int(dty * FIXED_ONE + 0.5f) : 0;
                    const int64_t last = x1 - x0 - 1;
                    const int64_t u_end = u + du * last, v_end = v + dv * last;
                    const bool inside = near && std::min<int64_t>(u, u_end) >= -65536 && std::min<int64_t>(v, v_end) >= -65536 &&
                                        std::max<int64_t>(u, u_end) < (int64_t(tex.width) << 16) &&
                                        std::max<int64_t>(v, v_end) < (int64_t(tex.height) << 16);
                    if (inside) {
                      auto put = [&](int x, uint32_t t) {
                        if (!plain) t = tinted(t, tint);
                        if (t >> 24) row[x] = blend_premultiplied_packed(row[x], t);
                      };
                      int32_t su = u, sv = v;
                      if (dv == 0) {
                        // An upright quad: the row's two texel rows and
                        // vertical weight hold for the whole run, and only
                        // the pixels whose samples reach a visible texel of
                        // those rows need drawing.
                        const TextureCopy::Extent e0 = tex.extent(sv >> 16), e1 = tex.extent((sv >> 16) + 1);
                        const int64_t lo = std::min(e0.first, e1.first), hi = std::max(e0.last, e1.last);
                        if (lo > hi) return;
                        const auto [k0, k1] = steps_within(su, du, (lo - 1) * 65536, (hi + 1) * 65536 - 1, last);
                        if (k0 > k1) return;
                        const uint32_t* r0 = tex.row(sv >> 16);
                        const uint32_t* r1 = r0 + stride;
                        const uint32_t fy = uint32_t(sv >> 8) & 0xFFu;
                        su += du * int32_t(k0);
                        for (int x = x0 + int(k0), end = x0 + int(k1) + 1; x < end; ++x, su += du)
                          if (uint32_t t = bilinear(r0, r1, su >> 16, uint32_t(su >> 8) & 0xFFu, fy)) put(x, t);
                      } else {
                        for (int x = x0; x < x1; ++x, su += du, sv += dv) {
                          const uint32_t* r0 = tex.row(sv >> 16);
                          if (uint32_t t = bilinear(r0, r0 + stride, su >> 16, uint32_t(su >> 8) & 0xFFu,
                                                    uint32_t(sv >> 8) & 0xFFu))
                            put(x, t);
                        }
                      }
                      return;
                    }
                    // Far outside the texture (clamped at its edges).
                    float fu = tx, fv = ty;
                    for (int x = x0; x < x1; ++x, fu += dtx, fv += dty) {
                      const float fx0 = std::floor(fu), fy0 = std::floor(fv);
                      const uint32_t fx = uint32_t((fu - fx0) * 256.0f + 0.5f), fy = uint32_t((fv - fy0) * 256.0f + 0.5f);
                      const int ix = std::clamp(int(std::clamp(fx0, -2.0f, tw)), -1, tex.width - 1);
                      const int iy = std::clamp(int(std::clamp(fy0, -2.0f, th)), -1, tex.height - 1);
                      const uint32_t* r0 = tex.row(iy);
                      uint32_t t = bilinear(r0, r0 + stride, ix, fx, fy);
                      if (!t) continue;
                      if (!plain) t = tinted(t, tint);
                      if (t >> 24) row[x] = blend_premultiplied_packed(row[x], t);
                    }
                  });
    return;
  }
  for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                [&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
                  uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
                  const Vec2 u1 = vb.uv, u2 = vc.uv;
                  for (int x = x0; x < x1; ++x, w1 += dw1, w2 += dw2) {
                    const float w0 = 1.0f - w1 - w2;
                    // Bilinear between the four nearest texel centres, clamped at the edges.
                    const float tx = (va.uv.x * w0 + u1.x * w1 + u2.x * w2) * tw - 0.5f;
                    const float ty = (va.uv.y * w0 + u1.y * w1 + u2.y * w2) * th - 0.5f;
                    const float fx0 = std::floor(tx), fy0 = std::floor(ty);
                    const float fx = tx - fx0, fy = ty - fy0;
                    const int ix0 = std::clamp(int(fx0), 0, tex.width - 1), ix1 = std::clamp(int(fx0) + 1, 0, tex.width - 1);
                    const int iy0 = std::clamp(int(fy0), 0, tex.height - 1), iy1 = std::clamp(int(fy0) + 1, 0, tex.height - 1);
                    const uint32_t* r0 = tex.row(iy0);
                    const uint32_t* r1 = tex.row(iy1);
                    const uint32_t t00 = r0[ix0], t10 = r0[ix1], t01 = r1[ix0], t11 = r1[ix1];
                    if ((t00 | t10 | t01 | t11) == 0) continue;
                    const float k00 = (1 - fx) * (1 - fy), k10 = fx * (1 - fy), k01 = (1 - fx) * fy, k11 = fx * fy;
                    auto mix = [&](int shift) {
                      return float((t00 >> shift) & 0xFF) * k00 + float((t10 >> shift) & 0xFF) * k10 +
                             float((t01 >> shift) & 0xFF) * k01 + float((t11 >> shift) & 0xFF) * k11;
                    };
                    // Texel (premultiplied) times the vertex colour.
                    const float ca = (c0.a * w0 + c1.a * w1 + c2.a * w2) * (1.0f / 255.0f);
                    const float a = std::clamp(mix(24) * ca + 0.5f, 0.0f, 255.0f);
                    if (a < 1.0f) continue;
                    const float cr = (c0.r * w0 + c1.r * w1 + c2.r * w2) * ca * (1.0f / 255.0f);
                    const float cg = (c0.g * w0 + c1.g * w1 + c2.g * w2) * ca * (1.0f / 255.0f);
                    const float cb = (c0.b * w0 + c1.b * w1 + c2.b * w2) * ca * (1.0f / 255.0f);
                    const float r = std::clamp(mix(16) * cr + 0.5f, 0.0f, 255.0f);
                    const float g = std::clamp(mix(8) * cg + 0.5f, 0.0f, 255.0f);
                    const float b = std::clamp(mix(0) * cb + 0.5f, 0.0f, 255.0f);
                    if (transparent_) over_picture(x, y, r, g, b, a);
                    else row[x] = blend_premultiplied(row[x], uint32_t(r), uint32_t(g), uint32_t(b), uint32_t(a));
                  }
                });
}

}  // namespace umbra
