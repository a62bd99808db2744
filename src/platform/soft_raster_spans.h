// The CPU rasteriser's shared machinery, for its own source files only:
// exact span walking of triangles over pixel centres, colour quantising and
// the blends of packed 0xAARRGGBB words.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// GCC on x86-64 can compile single functions for AVX2 (see use_avx2 below).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define UMBRA_RASTER_AVX2 1
#include <immintrin.h>
#endif

#include "platform/canvas.h"

namespace umbra::raster {

// Whether the pixel loops take their AVX2 versions (256-bit lanes, eight
// pixels at a time): where the machine runs AVX2, asked once, unless
// SoftRaster::allow_avx2(false) holds them to SSE2 so tests can check both.
// AVX2 code lives in functions of internal linkage compiled for it with
// `#pragma GCC target("avx2")`, never in a file built with -mavx2, whose
// copies of shared inline functions the linker could pick for every caller.
#if defined(UMBRA_RASTER_AVX2)
inline bool avx2_detected() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#else
inline bool avx2_detected() { return false; }  // no AVX2 loops built here
#endif
inline bool use_avx2 = avx2_detected();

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
  // A triangle has one or two of each side.
  struct Edge {
    int64_t a, b, c, top;  // top: the Y of its upper end
    int64_t bottom;        // and of its lower end
  };
  Edge lefts[2], rights[2];
  int n_lefts = 0, n_rights = 0;
  struct Level {
    int64_t b, c;
    bool top;
  } levels[2];
  int n_levels = 0;
  const Fixed corners[3] = {f0, f1, f2};
  for (int i = 0; i < 3; ++i) {
    const Fixed p = corners[i], q = corners[(i + 1) % 3];
    const int64_t a = -(q.y - p.y), b = q.x - p.x;
    const Edge e{a, b, -(a * p.x + b * p.y), std::min(p.y, q.y), std::max(p.y, q.y)};
    if (a > 0 && n_lefts < 2) lefts[n_lefts++] = e;
    else if (a < 0 && n_rights < 2) rights[n_rights++] = e;
    else if (a == 0 && n_levels < 2) levels[n_levels++] = Level{b, e.c, b > 0};
  }
  if (n_lefts == 0 || n_rights == 0) return;
  // Where each edge bounds the runs from row y on, walked row by row.
  auto row_centres = [](int y) { return int64_t(y) * 256 + 128; };
  auto starts_at = [&](const Edge& e, int y) {
    // Inside (a left edge is a top-left one, so on it counts) when
    // a * (256 x + 128) >= -(b Y + c): x >= ceil(n / d).
    const int64_t d = 256 * e.a, n = -(e.b * row_centres(y) + e.c + 128 * e.a);
    EdgeWalk w;
    w.start(n + d - 1, d, -256 * e.b);
    return w;
  };
  auto ends_at = [&](const Edge& e, int y) {
    // Inside when -a * (256 x + 128) < b Y + c, strictly: x <= floor((n - 1) / d).
    const int64_t d = -256 * e.a, n = e.b * row_centres(y) + e.c + 128 * e.a;
    EdgeWalk w;
    w.start(n - 1, d, 256 * e.b);
    return w;
  };

  // Barycentric weights come from the unsnapped corners, so textures map as placed.
  auto weight_edge = [](Vec2 p, Vec2 q) {
    const float a = -(q.y - p.y), b = q.x - p.x;
    return std::array<float, 3>{a, b, -(a * p.x + b * p.y)};
  };
  const std::array<float, 3> e1 = weight_edge(p2, p0), e2 = weight_edge(p0, p1);  // opposite p1, p2
  const float area = (p1 - p0).cross(p2 - p0);
  const float inv_area = std::fabs(area) > 1e-12f ? 1.0f / area : 0.0f;
  // Rows [ya, yb) between one left and one right edge.
  auto rows = [&](int ya, int yb, EdgeWalk& start, EdgeWalk& end) {
    for (int y = ya; y < yb; ++y) {
      const int64_t lo = std::max(int64_t(bx0), start.q), hi = std::min(int64_t(bx1 - 1), end.q);
      start.step();
      end.step();
      if (lo > hi) continue;
      bool outside = false;
      for (int i = 0; i < n_levels; ++i) {
        const int64_t v = levels[i].b * row_centres(y) + levels[i].c;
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
  };
  // Where a side has two edges they meet at the middle corner: rows whose
  // centres lie above it are bounded by the upper edge alone, the rest by
  // the lower (the other edge's line lies outside the run there, and on the
  // corner's own row both lines agree), so each row walks two edges.
  const bool two_lefts = n_lefts == 2;
  Edge* pair = two_lefts ? lefts : n_rights == 2 ? rights : nullptr;
  if (!pair) {
    EdgeWalk start = starts_at(lefts[0], y0), end = ends_at(rights[0], y0);
    rows(y0, y1, start, end);
    return;
  }
  if (pair[1].top < pair[0].top) std::swap(pair[0], pair[1]);
  const int64_t middle = pair[0].bottom;  // the corner both share
  const int split = int(std::clamp<int64_t>((middle - 128 + 255) >> 8, y0, y1));  // first row at or below it
  if (two_lefts) {
    EdgeWalk end = ends_at(rights[0], y0), upper = starts_at(lefts[0], y0);
    rows(y0, split, upper, end);
    EdgeWalk lower = starts_at(lefts[1], split);
    rows(split, y1, lower, end);
  } else {
    EdgeWalk start = starts_at(lefts[0], y0), upper = ends_at(rights[0], y0);
    rows(y0, split, start, upper);
    EdgeWalk lower = ends_at(rights[1], split);
    rows(split, y1, start, lower);
  }
}

// The same for an upright rectangle from lo (top left) to hi (bottom right)
// as its two triangles (lo, top right, bottom left) and (top right, hi,
// bottom left) would cover it: centres on its top or left edge in, on its
// bottom or right edge out, corners snapped alike. The weights handed on
// are those of the top-right and bottom-left corners in the first triangle,
// which map the whole rectangle.
template <class Span>
void for_each_rect_span(Vec2 lo, Vec2 hi, int cx0, int cy0, int cx1, int cy1, Span&& span) {
  for (Vec2 p : {lo, hi})
    if (!(std::fabs(p.x) <= MAX_COORD && std::fabs(p.y) <= MAX_COORD)) return;  // NaN included
  if (!(hi.x > lo.x) || !(hi.y > lo.y)) return;
  auto snap = [](float v) { return int64_t(double(v) * SUBPIXEL + (v < 0.0f ? -0.5 : 0.5)); };
  // The first pixel whose centre (256 x + 128) is at or past an edge.
  auto first_at = [](int64_t edge) { return int((edge - 128 + 255) >> 8); };
  const int x0 = std::max(cx0, first_at(snap(lo.x))), x1 = std::min(cx1, first_at(snap(hi.x)));
  const int y0 = std::max(cy0, first_at(snap(lo.y))), y1 = std::min(cy1, first_at(snap(hi.y)));
  if (x0 >= x1 || y0 >= y1) return;
  const float dw1 = 1.0f / (hi.x - lo.x), per_row = 1.0f / (hi.y - lo.y);
  const float w1 = (float(x0) + 0.5f - lo.x) * dw1;
  for (int y = y0; y < y1; ++y) span(y, x0, x1, w1, (float(y) + 0.5f - lo.y) * per_row, dw1, 0.0f);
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

// A colour (0x00RRGGBB) laid over an opaque pixel that keeps the share k of
// itself (65535 leaves it as it was): (d * k + s * (65535 - k)) / 65536 per
// channel, rounded.
inline uint32_t lay_through(uint32_t dst, uint32_t src, uint32_t k) {
  auto channel = [&](int shift) {
    const uint32_t d = (dst >> shift) & 0xFFu, s = (src >> shift) & 0xFFu;
    return (((d << 8) * k >> 16) + ((s << 8) * (65535 - k) >> 16) + 128) >> 8;
  };
  return 0xFF000000u | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

#if defined(UMBRA_RASTER_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
// The run loops below in 256-bit lanes, eight pixels (or sixteen shares) a
// step, the same arithmetic as their SSE2 forms. Each does the whole steps of
// a run and returns how many items it took; the caller finishes the rest.
// 256-bit unpacks and packs work within each 128-bit half, so a step's
// pixels come back in their order: unpacking low takes pixels 0, 1, 4, 5
// and high 2, 3, 6, 7, and packing the two restores 0 to 7.
namespace avx2 {

static inline int blend_run_translucent(uint32_t* p, int n, uint32_t src, uint32_t a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i keep = _mm256_set1_epi16(int16_t(256 - a));
  const auto share = [&](int shift) { return int16_t(((src >> shift) & 0xFFu) * a); };
  const __m256i add = _mm256_set1_epi64x(int64_t(uint64_t(uint16_t(share(0))) | uint64_t(uint16_t(share(8))) << 16 |
                                                 uint64_t(uint16_t(share(16))) << 32));
  const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
  int done = 0;
  for (; n - done >= 8; done += 8) {
    __m256i* at = reinterpret_cast<__m256i*>(p + done);
    const __m256i d = _mm256_loadu_si256(at);
    const __m256i lo =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep), add), 8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep), add), 8);
    _mm256_storeu_si256(at, _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
  }
  return done;
}

static inline int keep_run(uint16_t* k, int n, uint16_t m) {
  const __m256i mm = _mm256_set1_epi16(int16_t(m));
  int done = 0;
  for (; n - done >= 16; done += 16) {
    __m256i* at = reinterpret_cast<__m256i*>(k + done);
    _mm256_storeu_si256(at, _mm256_mulhi_epu16(_mm256_loadu_si256(at), mm));
  }
  return done;
}

static inline int lay_through_keep(uint32_t* p, const uint16_t* keep, int n, uint32_t src) {
  const __m256i zero = _mm256_setzero_si256(), all = _mm256_set1_epi16(-1);
  const auto lane = [&](int shift) { return uint64_t(uint16_t(((src >> shift) & 0xFFu) << 8)); };
  const __m256i s8 = _mm256_set1_epi64x(int64_t(lane(0) | lane(8) << 16 | lane(16) << 32));
  const __m256i half = _mm256_set1_epi16(128), opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
  int done = 0;
  for (; n - done >= 8; done += 8) {
    const __m128i k8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + done));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(k8, _mm256_castsi256_si128(all))) == 0xFFFF) continue;  // untouched
    // Shares 0-3 into the low half, 4-7 into the high one, each then
    // spread over its pixel's four channels in the order the unpacks take.
    const __m256i halves = _mm256_permute4x64_epi64(_mm256_castsi128_si256(k8), _MM_SHUFFLE(1, 1, 1, 0));
    const __m256i kk = _mm256_unpacklo_epi16(halves, halves);
    const __m256i k_lo = _mm256_unpacklo_epi32(kk, kk), k_hi = _mm256_unpackhi_epi32(kk, kk);
    __m256i* at = reinterpret_cast<__m256i*>(p + done);
    const __m256i d = _mm256_loadu_si256(at);
    auto mix = [&](__m256i dw, __m256i k) {
      const __m256i sum = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(dw, 8), k),
                                           _mm256_mulhi_epu16(s8, _mm256_xor_si256(k, all)));
      return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
    };
    const __m256i lo = mix(_mm256_unpacklo_epi8(d, zero), k_lo), hi = mix(_mm256_unpackhi_epi8(d, zero), k_hi);
    _mm256_storeu_si256(at, _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
  }
  return done;
}

}  // namespace avx2
#pragma GCC pop_options
#endif

// The same over a run of pixels for one colour and opacity, the bulk of a
// crowded frame (fog, glows, blast areas laid over each other). With SSE2 four
// pixels go at once in 16-bit lanes (eight with AVX2): d * (256 - a) + s * a
// never exceeds 255 * 256, so a lane never overflows.
static inline void blend_run_translucent(uint32_t* p, int n, uint32_t src, uint32_t a) {
#if defined(UMBRA_RASTER_AVX2)
  if (use_avx2 && n >= 8) {
    const int done = avx2::blend_run_translucent(p, n, src, a);
    p += done;
    n -= done;
  }
#endif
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

// Shares of the ground let through (65535: all of it) times m / 65536, over
// a run; eight at a time with SSE2, sixteen with AVX2. Runs too short for
// a whole AVX2 step skip its call (short runs are most of thin triangles).
static inline void keep_run(uint16_t* k, int n, uint16_t m) {
#if defined(UMBRA_RASTER_AVX2)
  if (use_avx2 && n >= 16) {
    const int done = avx2::keep_run(k, n, m);
    k += done;
    n -= done;
  }
#endif
#if defined(__SSE2__)
  const __m128i mm = _mm_set1_epi16(int16_t(m));
  for (; n >= 8; n -= 8, k += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(k),
                     _mm_mulhi_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k)), mm));
#endif
  for (; n > 0; --n, ++k) *k = uint16_t((uint32_t(*k) * m) >> 16);
}

// The same over a run of pixels, each keeping the share `keep` gives it.
static inline void lay_through_keep(uint32_t* p, const uint16_t* keep, int n, uint32_t src) {
#if defined(UMBRA_RASTER_AVX2)
  if (use_avx2 && n >= 8) {
    const int done = avx2::lay_through_keep(p, keep, n, src);
    p += done;
    keep += done;
    n -= done;
  }
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi16(-1);
  const auto lane = [&](int shift) { return int16_t(((src >> shift) & 0xFFu) << 8); };
  const __m128i s8 = _mm_setr_epi16(lane(0), lane(8), lane(16), 0, lane(0), lane(8), lane(16), 0);
  const __m128i half = _mm_set1_epi16(128), opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; n >= 4; n -= 4, p += 4, keep += 4) {
    const __m128i k4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keep));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(k4, all)) == 0xFFFF) continue;  // untouched
    const __m128i kk = _mm_unpacklo_epi16(k4, k4);
    const __m128i k01 = _mm_unpacklo_epi32(kk, kk), k23 = _mm_unpackhi_epi32(kk, kk);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mix = [&](__m128i dw, __m128i k) {
      const __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(dw, 8), k),
                                        _mm_mulhi_epu16(s8, _mm_xor_si128(k, all)));
      return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), k01), hi = mix(_mm_unpackhi_epi8(d, zero), k23);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#endif
  for (; n > 0; --n, ++p, ++keep)
    if (*keep != 0xFFFF) *p = lay_through(*p, src, *keep);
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

}  // namespace umbra::raster
