// Textured triangles: sprites, glyphs and pictures, filtered and tinted.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/soft_raster.h"
#include "platform/soft_raster_spans.h"

namespace umbra {

using namespace raster;

namespace {

// Per-lane blend of two packed words by f / 256 (f in 0..256), rounded, for
// the two channel pairs at a time that fit one 32-bit word without spilling.
inline uint32_t lerp_packed(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  return rb | (ag << 8);
}

// A tint with opacity as multipliers of 0..256 per channel, applied to
// premultiplied texels (so the colour multipliers carry the opacity too).
struct Tint {
  uint32_t r, g, b, a;
  bool plain() const { return a == 256 && r == 256 && g == 256 && b == 256; }
  bool black() const { return r == 0 && g == 0 && b == 0; }
};

// How a run's texels are coloured: as they are, under a tint, or under a
// black tint (text's outlines and shadows, much of a busy frame), where every
// tinted colour channel is zero and only the sample's alpha matters. Black
// runs filter alpha alone and come out as tinted runs would, bit for bit.
enum class Shade { plain, tinted, black };

// Calls f with the shade as a compile-time constant, so each run loop is
// built once per shade and decides nothing per pixel.
template <class F>
inline void with_shade(Shade shade, F&& f) {
  switch (shade) {
    case Shade::plain: return f(std::integral_constant<Shade, Shade::plain>{});
    case Shade::tinted: return f(std::integral_constant<Shade, Shade::tinted>{});
    case Shade::black: return f(std::integral_constant<Shade, Shade::black>{});
  }
}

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

// Texture coordinates stepped in fixed point, 16 bits of fraction.
constexpr float FIXED_ONE = 65536.0f;

// One filtered texel tinted (unless the tint is plain) and laid over dst.
// Under black the tinted colour is zero, so the blend keeps dst's share alone
// (blend_premultiplied_over of a texel with only its alpha).
template <Shade S>
inline void put_texel(uint32_t& dst, uint32_t t, const Tint& tint) {
  if (!t) return;
  if constexpr (S == Shade::black) {
    const uint32_t a = ((t >> 24) * tint.a + 128) >> 8;
    if (a) dst = blend_premultiplied_over(dst, a << 24);
    return;
  }
  if constexpr (S == Shade::tinted) t = tinted(t, tint);
  if (t >> 24) dst = blend_premultiplied_packed(dst, t);
}

#if defined(__SSE2__)
// The same arithmetic as the scalar helpers above, four pixels at a time with
// SSE2, so results match them bit for bit. Four packed words split into two
// registers of 16-bit lanes, blue and red in one and green and alpha in the
// other (a mask and a shift, no shuffles), and each lane does one channel's
// sums: every product is at most 255 * 256 and every weighted sum at most
// 255 * 256 + 128, so no lane overflows. Clear texels are all zero and leave
// the destination as it was, so they need no branch.
namespace lanes {

// A register of four pixels, as two of 16-bit channel lanes.
struct Split {
  __m128i br, ga;
};

inline Split split(__m128i v) {
  const __m128i low_bytes = _mm_set1_epi16(0xFF);
  return {_mm_and_si128(v, low_bytes), _mm_srli_epi16(v, 8)};
}

// The four packed words again; every lane is within 0..255 by then.
inline __m128i joined(Split s) { return _mm_or_si128(s.br, _mm_slli_epi16(s.ga, 8)); }

// Per-pixel values in 32-bit lanes (below 2^16) copied to both of the
// pixel's 16-bit lanes.
inline __m128i both_halves(__m128i w) { return _mm_or_si128(w, _mm_slli_epi32(w, 16)); }

// lerp_packed per lane, for f in 0..255: a * 256 + (b - a) * f + 128 lies
// within 0..65535 even where the product alone doesn't fit a lane, so its
// low 16 bits, all that the lanes keep, are the whole sum.
inline __m128i mix(__m128i a, __m128i b, __m128i f) {
  const __m128i sum = _mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), f));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}
inline Split mix(Split a, Split b, __m128i f) { return {mix(a.br, b.br, f), mix(a.ga, b.ga, f)}; }

// tinted per lane: (v * m + 128) / 256.
inline __m128i scale(__m128i v, __m128i m) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, m), _mm_set1_epi16(128)), 8);
}

// A tint's multipliers in the lanes of a Split, and its opacity alone in
// every lane (all that black runs use).
struct TintLanes {
  __m128i br, ga, a;
};
inline TintLanes tint_lanes(const Tint& t) {
  return {_mm_set1_epi32(int32_t(t.b | (t.r << 16))), _mm_set1_epi32(int32_t(t.g | (t.a << 16))),
          _mm_set1_epi16(int16_t(t.a))};
}

inline bool all_clear(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }

// Four premultiplied colours (tinted unless the tint is plain) laid over
// out[0..3] as blend_premultiplied_packed does. No branch for opaque or clear
// blocks: at a sprite's rim they come and go too often to predict.
template <Shade S>
inline void put4(uint32_t* out, Split c, const TintLanes& tint) {
  if constexpr (S == Shade::tinted) c = {scale(c.br, tint.br), scale(c.ga, tint.ga)};
  // The destination's share, (255 - a) * 256 / 255 or a hair under, from
  // the alpha in the upper half of each pixel's green-alpha lanes.
  const __m128i a = both_halves(_mm_srli_epi32(c.ga, 16));
  const __m128i k = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(256), a), _mm_srli_epi16(a, 7));
  const Split d = split(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)));
  const Split blended{_mm_add_epi16(c.br, scale(d.br, k)), _mm_add_epi16(c.ga, scale(d.ga, k))};
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_or_si128(joined(blended), _mm_set1_epi32(int32_t(0xFF000000u))));
}

// Black of the four alphas in 16-bit lanes 0..3 (tinted already) laid over
// out[0..3]: put4 with every colour lane zero, which leaves the
// destination's share alone.
inline void darken4(uint32_t* out, __m128i alpha) {
  const __m128i a = _mm_unpacklo_epi16(alpha, alpha);  // each pixel's in both of its lanes
  const __m128i k = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(256), a), _mm_srli_epi16(a, 7));
  const Split d = split(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_or_si128(joined({scale(d.br, k), scale(d.ga, k)}), _mm_set1_epi32(int32_t(0xFF000000u))));
}

// The alphas of two registers of four texels in 16-bit lanes, those of lo
// in lanes 0..3 and of hi in 4..7.
inline __m128i alphas(__m128i lo, __m128i hi) {
  return _mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24));
}

// Four bilinear samples: pixel i mixes the texel pair at p[i] with the pair
// one texture row below, by fx and fy (256ths below 256, in 32-bit lanes).
template <Shade S>
inline void filter4(uint32_t* out, const uint32_t* const p[4], size_t stride, __m128i fx, __m128i fy,
                    const TintLanes& tint) {
  auto pair = [](const uint32_t* t) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)); };
  const __m128i a0 = pair(p[0]), a1 = pair(p[1]), a2 = pair(p[2]), a3 = pair(p[3]);
  const __m128i b0 = pair(p[0] + stride), b1 = pair(p[1] + stride), b2 = pair(p[2] + stride), b3 = pair(p[3] + stride);
  // The four pixels' left texels in one register and right ones in another.
  const __m128i top01 = _mm_unpacklo_epi32(a0, a1), top23 = _mm_unpacklo_epi32(a2, a3);
  const __m128i bottom01 = _mm_unpacklo_epi32(b0, b1), bottom23 = _mm_unpacklo_epi32(b2, b3);
  const __m128i top_left = _mm_unpacklo_epi64(top01, top23), top_right = _mm_unpackhi_epi64(top01, top23);
  const __m128i bottom_left = _mm_unpacklo_epi64(bottom01, bottom23);
  const __m128i bottom_right = _mm_unpackhi_epi64(bottom01, bottom23);
  if constexpr (S == Shade::black) {
    // Alpha alone, the colour lanes' sums for it: both rows' horizontal
    // mixes in one register (top in lanes 0..3, bottom in 4..7), then the
    // vertical one in lanes 0..3.
    const __m128i wx = _mm_packs_epi32(fx, fx), wy = _mm_packs_epi32(fy, fy);
    const __m128i rows = mix(alphas(top_left, bottom_left), alphas(top_right, bottom_right), wx);
    darken4(out, scale(mix(rows, _mm_unpackhi_epi64(rows, rows), wy), tint.a));
  } else {
    const __m128i wx = both_halves(fx), wy = both_halves(fy);
    const Split top = mix(split(top_left), split(top_right), wx);
    put4<S>(out, mix(top, mix(split(bottom_left), split(bottom_right), wx), wy), tint);
  }
}

// The first n (1..3) words at p, the rest of the register zero, and back:
// a run's last few pixels go through the same block on a copy, so nothing
// past the run is read or written.
inline __m128i load_few(const uint32_t* p, int n) {
  const __m128i first = n >= 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)) : _mm_cvtsi32_si128(int(p[0]));
  return n == 3 ? _mm_unpacklo_epi64(first, _mm_cvtsi32_si128(int(p[2]))) : first;
}
inline void store_few(uint32_t* p, int n, __m128i v) {
  if (n >= 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  else p[0] = uint32_t(_mm_cvtsi128_si32(v));
  if (n == 3) p[2] = uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
}
template <class Block>
inline void tail_block(uint32_t* out, int n, Block&& block) {
  alignas(16) uint32_t scratch[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(scratch), load_few(out, n));
  block(scratch);
  store_few(out, n, _mm_load_si128(reinterpret_cast<const __m128i*>(scratch)));
}

}  // namespace lanes

// u + du * k in the wrapping arithmetic of 32-bit lanes: a coordinate a step
// or three past a run's end may fall outside int's range, and is never used.
inline int32_t stepped(int32_t u, int32_t du, int32_t k) { return int32_t(uint32_t(u) + uint32_t(du) * uint32_t(k)); }
#endif

#if defined(UMBRA_RASTER_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
// The SSE2 lanes' arithmetic eight pixels at a time in 256-bit registers,
// for machines with AVX2: every step works on each 16-bit lane alone, so
// the results are those of the lanes above, bit for bit. Only gathering
// texels crosses pixels: pixel i's texels go to the lower 128-bit half for
// i < 4 and to the upper one for the rest, where the halves' unpacks put
// them in order. Blocks whose texels are all clear are skipped whole, as
// glyphs and sprites have wide clear margins within their rows. (The target
// pragma is GCC's; other compilers build the SSE2 lanes alone.)
namespace wide {

struct Split {
  __m256i br, ga;
};

inline Split split(__m256i v) {
  const __m256i low_bytes = _mm256_set1_epi16(0xFF);
  return {_mm256_and_si256(v, low_bytes), _mm256_srli_epi16(v, 8)};
}
inline __m256i joined(Split s) { return _mm256_or_si256(s.br, _mm256_slli_epi16(s.ga, 8)); }
inline __m256i both_halves(__m256i w) { return _mm256_or_si256(w, _mm256_slli_epi32(w, 16)); }

inline __m256i mix(__m256i a, __m256i b, __m256i f) {
  const __m256i sum = _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}
inline Split mix(Split a, Split b, __m256i f) { return {mix(a.br, b.br, f), mix(a.ga, b.ga, f)}; }

inline __m256i scale(__m256i v, __m256i m) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, m), _mm256_set1_epi16(128)), 8);
}

struct TintLanes {
  __m256i br, ga, a;
};
inline TintLanes tint_lanes(const Tint& t) {
  return {_mm256_set1_epi32(int32_t(t.b | (t.r << 16))), _mm256_set1_epi32(int32_t(t.g | (t.a << 16))),
          _mm256_set1_epi16(int16_t(t.a))};
}

// Eight premultiplied colours (tinted unless the tint is plain) over the
// eight destination words d, as put4 lays them.
template <Shade S>
inline __m256i over8(__m256i dst, Split c, const TintLanes& tint) {
  if constexpr (S == Shade::tinted) c = {scale(c.br, tint.br), scale(c.ga, tint.ga)};
  const __m256i a = both_halves(_mm256_srli_epi32(c.ga, 16));
  const __m256i k = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), a), _mm256_srli_epi16(a, 7));
  const Split d = split(dst);
  const Split blended{_mm256_add_epi16(c.br, scale(d.br, k)), _mm256_add_epi16(c.ga, scale(d.ga, k))};
  return _mm256_or_si256(joined(blended), _mm256_set1_epi32(int32_t(0xFF000000u)));
}

// Black of eight alphas (tinted already) over the eight destination words,
// as darken4 lays them. The alphas are in 16-bit lanes 0..3 of each 128-bit
// half, pixels 0..3 in the lower one and 4..7 in the upper, where the
// unpack that spreads them over their pixels' lanes keeps them in order.
inline __m256i darkened8(__m256i dst, __m256i alpha) {
  const __m256i a = _mm256_unpacklo_epi16(alpha, alpha);
  const __m256i k = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), a), _mm256_srli_epi16(a, 7));
  const Split d = split(dst);
  return _mm256_or_si256(joined({scale(d.br, k), scale(d.ga, k)}), _mm256_set1_epi32(int32_t(0xFF000000u)));
}

// The alphas of two registers of eight texels in 16-bit lanes: in each
// 128-bit half, lo's four in lanes 0..3 and hi's in 4..7.
inline __m256i alphas(__m256i lo, __m256i hi) {
  return _mm256_packs_epi32(_mm256_srli_epi32(lo, 24), _mm256_srli_epi32(hi, 24));
}

// The first n (0..8) lanes set: a window onto eight ones then eight zeros.
alignas(32) constexpr int32_t LANE_WINDOW[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
inline __m256i first_lanes(int n) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(LANE_WINDOW + 8 - n)); }

// Where a block's pixels come from and go: all eight words, or only the
// first few of a run's last block (the others are neither read nor written).
struct Whole {
  static __m256i load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
};
struct Part {
  __m256i mask;
  __m256i load(const uint32_t* p) const { return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask); }
  void store(uint32_t* p, __m256i v) const { _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, v); }
};

// Pixel i's pair of texels at p[i] (left, right) in a 64-bit half of a
// 128-bit lane: pixels 0 and 4 share a register, 1 and 5 and so on.
inline __m256i pairs(const uint32_t* lo, const uint32_t* hi) {
  const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lo));
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(hi));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

// Eight bilinear samples from the pairs at p[i] and one texture row below,
// by fx and fy (256ths in 32-bit lanes), laid over the block at out.
template <Shade S, class Io>
inline void filter8(uint32_t* out, const uint32_t* const p[8], size_t stride, __m256i fx, __m256i fy,
                    const TintLanes& tint, const Io& io) {
  const __m256i a04 = pairs(p[0], p[4]), a15 = pairs(p[1], p[5]), a26 = pairs(p[2], p[6]), a37 = pairs(p[3], p[7]);
  const __m256i b04 = pairs(p[0] + stride, p[4] + stride), b15 = pairs(p[1] + stride, p[5] + stride);
  const __m256i b26 = pairs(p[2] + stride, p[6] + stride), b37 = pairs(p[3] + stride, p[7] + stride);
  const __m256i any = _mm256_or_si256(_mm256_or_si256(a04, a15), _mm256_or_si256(a26, a37));
  const __m256i below = _mm256_or_si256(_mm256_or_si256(b04, b15), _mm256_or_si256(b26, b37));
  const __m256i texels = _mm256_or_si256(any, below);
  if (_mm256_testz_si256(texels, texels)) return;
  const __m256i top01 = _mm256_unpacklo_epi32(a04, a15), top23 = _mm256_unpacklo_epi32(a26, a37);
  const __m256i bottom01 = _mm256_unpacklo_epi32(b04, b15), bottom23 = _mm256_unpacklo_epi32(b26, b37);
  const __m256i top_left = _mm256_unpacklo_epi64(top01, top23), top_right = _mm256_unpackhi_epi64(top01, top23);
  const __m256i bottom_left = _mm256_unpacklo_epi64(bottom01, bottom23);
  const __m256i bottom_right = _mm256_unpackhi_epi64(bottom01, bottom23);
  if constexpr (S == Shade::black) {
    // As filter4 does it: both rows' horizontal mixes at once, then the vertical.
    const __m256i wx = _mm256_packs_epi32(fx, fx), wy = _mm256_packs_epi32(fy, fy);
    const __m256i rows = mix(alphas(top_left, bottom_left), alphas(top_right, bottom_right), wx);
    const __m256i a = scale(mix(rows, _mm256_unpackhi_epi64(rows, rows), wy), tint.a);
    io.store(out, darkened8(io.load(out), a));
  } else {
    const __m256i wx = both_halves(fx), wy = both_halves(fy);
    const Split top = mix(split(top_left), split(top_right), wx);
    const Split c = mix(top, mix(split(bottom_left), split(bottom_right), wx), wy);
    io.store(out, over8<S>(io.load(out), c, tint));
  }
}

inline __m256i weights(__m256i coords) {
  return _mm256_and_si256(_mm256_srli_epi32(coords, 8), _mm256_set1_epi32(0xFF));
}

// u + du * (0..7), wrapping as stepped() does.
inline __m256i steps8(int32_t u, int32_t du) {
  return _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(_mm256_set1_epi32(du),
                                                                    _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

template <Shade S>
void copy_run(uint32_t* out, int n, const uint32_t* src, const Tint& tint) {
  const TintLanes m = tint_lanes(tint);
  auto block = [&](uint32_t* o, __m256i texels, const auto& io) {
    if (_mm256_testz_si256(texels, texels)) return;
    if constexpr (S == Shade::black) io.store(o, darkened8(io.load(o), scale(alphas(texels, texels), m.a)));
    else io.store(o, over8<S>(io.load(o), split(texels), m));
  };
  for (; n >= 8; n -= 8, out += 8, src += 8)
    block(out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), Whole{});
  if (n > 0) {
    const Part io{first_lanes(n)};
    block(out, io.load(src), io);
  }
}

template <Shade S>
void upright_run(uint32_t* out, int n, const uint32_t* r0, size_t stride, int32_t u, int32_t du, uint32_t fy,
                 const Tint& tint) {
  const TintLanes m = tint_lanes(tint);
  const __m256i fy8 = _mm256_set1_epi32(int32_t(fy));
  __m256i us = steps8(u, du);
  const __m256i step = _mm256_set1_epi32(stepped(0, du, 8));
  for (; n >= 8; n -= 8, out += 8, u = stepped(u, du, 8), us = _mm256_add_epi32(us, step)) {
    const uint32_t* p[8];
    for (int i = 0; i < 8; ++i) p[i] = r0 + (stepped(u, du, i) >> 16);
    filter8<S>(out, p, stride, weights(us), fy8, m, Whole{});
  }
  if (n > 0) {
    // Past the run's end the last sample repeats (read, never shown).
    int32_t at[8];
    const uint32_t* p[8];
    for (int i = 0; i < 8; ++i) {
      at[i] = stepped(u, du, std::min(i, n - 1));
      p[i] = r0 + (at[i] >> 16);
    }
    const __m256i fx = weights(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    filter8<S>(out, p, stride, fx, fy8, m, Part{first_lanes(n)});
  }
}

template <Shade S>
void turned_run(uint32_t* out, int n, const uint32_t* origin, size_t stride, int32_t u, int32_t v, int32_t du,
                int32_t dv, const Tint& tint) {
  const TintLanes m = tint_lanes(tint);
  auto texel_pair = [&](int32_t su, int32_t sv) { return origin + ptrdiff_t(sv >> 16) * ptrdiff_t(stride) + (su >> 16); };
  __m256i us = steps8(u, du), vs = steps8(v, dv);
  const __m256i u_step = _mm256_set1_epi32(stepped(0, du, 8)), v_step = _mm256_set1_epi32(stepped(0, dv, 8));
  for (; n >= 8; n -= 8, out += 8, u = stepped(u, du, 8), v = stepped(v, dv, 8)) {
    const uint32_t* p[8];
    for (int i = 0; i < 8; ++i) p[i] = texel_pair(stepped(u, du, i), stepped(v, dv, i));
    filter8<S>(out, p, stride, weights(us), weights(vs), m, Whole{});
    us = _mm256_add_epi32(us, u_step);
    vs = _mm256_add_epi32(vs, v_step);
  }
  if (n > 0) {
    int32_t at_u[8], at_v[8];
    const uint32_t* p[8];
    for (int i = 0; i < 8; ++i) {
      const int32_t k = std::min(i, n - 1);
      at_u[i] = stepped(u, du, k);
      at_v[i] = stepped(v, dv, k);
      p[i] = texel_pair(at_u[i], at_v[i]);
    }
    const __m256i fx = weights(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at_u)));
    const __m256i fy = weights(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at_v)));
    filter8<S>(out, p, stride, fx, fy, m, Part{first_lanes(n)});
  }
}

}  // namespace wide
#pragma GCC pop_options
#endif

// A run of n pixels sampling texels texel for texel from src.
template <Shade S>
void copy_run(uint32_t* out, int n, const uint32_t* src, const Tint& tint) {
#if defined(UMBRA_RASTER_AVX2)
  if (use_avx2) return wide::copy_run<S>(out, n, src, tint);
#endif
#if defined(__SSE2__)
  const lanes::TintLanes m = lanes::tint_lanes(tint);
  auto block = [&](uint32_t* o, __m128i texels) {
    if (lanes::all_clear(texels)) return;
    if constexpr (S == Shade::black) lanes::darken4(o, lanes::scale(lanes::alphas(texels, texels), m.a));
    else lanes::put4<S>(o, lanes::split(texels), m);
  };
  for (; n >= 4; n -= 4, out += 4, src += 4) block(out, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
  if (n > 0) lanes::tail_block(out, n, [&](uint32_t* o) { block(o, lanes::load_few(src, n)); });
#else
  for (int i = 0; i < n; ++i) put_texel<S>(out[i], src[i], tint);
#endif
}

// A run of n pixels of an upright quad: every sample mixes texel rows r0 and
// r0 + stride by fy, and u (16.16, rounded to 256ths) steps by du a pixel.
template <Shade S>
void upright_run(uint32_t* out, int n, const uint32_t* r0, size_t stride, int32_t u, int32_t du, uint32_t fy,
                 const Tint& tint) {
#if defined(UMBRA_RASTER_AVX2)
  if (use_avx2) return wide::upright_run<S>(out, n, r0, stride, u, du, fy, tint);
#endif
#if defined(__SSE2__)
  const lanes::TintLanes m = lanes::tint_lanes(tint);
  const __m128i fy4 = _mm_set1_epi32(int32_t(fy));
  const __m128i byte = _mm_set1_epi32(0xFF);
  auto weights = [&](__m128i us) { return _mm_and_si128(_mm_srli_epi32(us, 8), byte); };
  // The four samples' u, kept in lanes beside the scalar u that addresses
  // the texels (a store of the one and a load of the other would stall).
  __m128i us = _mm_setr_epi32(u, stepped(u, du, 1), stepped(u, du, 2), stepped(u, du, 3));
  const __m128i step = _mm_set1_epi32(stepped(0, du, 4));
  for (; n >= 4; n -= 4, out += 4, u = stepped(u, du, 4), us = _mm_add_epi32(us, step)) {
    const uint32_t* const p[4] = {r0 + (u >> 16), r0 + ((u + du) >> 16), r0 + ((u + 2 * du) >> 16),
                                  r0 + ((u + 3 * du) >> 16)};
    lanes::filter4<S>(out, p, stride, weights(us), fy4, m);
  }
  if (n > 0) {
    // Past the run's end the last sample repeats (read, never shown).
    const int32_t u1 = u + du * std::min(1, n - 1), u2 = u + du * std::min(2, n - 1);
    const uint32_t* const p[4] = {r0 + (u >> 16), r0 + (u1 >> 16), r0 + (u2 >> 16), r0 + (u2 >> 16)};
    const __m128i fx = weights(_mm_setr_epi32(u, u1, u2, u2));
    lanes::tail_block(out, n, [&](uint32_t* o) { lanes::filter4<S>(o, p, stride, fx, fy4, m); });
  }
#else
  for (int i = 0; i < n; ++i, u += du)
    put_texel<S>(out[i], bilinear(r0, r0 + stride, u >> 16, uint32_t(u >> 8) & 0xFFu, fy), tint);
#endif
}

// A run of n pixels of a turned quad: (u, v) steps by (du, dv) a pixel, and
// origin points at texel (0, 0) of rows stride apart.
template <Shade S>
void turned_run(uint32_t* out, int n, const uint32_t* origin, size_t stride, int32_t u, int32_t v, int32_t du,
                int32_t dv, const Tint& tint) {
#if defined(UMBRA_RASTER_AVX2)
  if (use_avx2) return wide::turned_run<S>(out, n, origin, stride, u, v, du, dv, tint);
#endif
  auto texel_pair = [&](int32_t su, int32_t sv) { return origin + ptrdiff_t(sv >> 16) * ptrdiff_t(stride) + (su >> 16); };
#if defined(__SSE2__)
  const lanes::TintLanes m = lanes::tint_lanes(tint);
  const __m128i byte = _mm_set1_epi32(0xFF);
  auto weights = [&](__m128i w) { return _mm_and_si128(_mm_srli_epi32(w, 8), byte); };
  __m128i us = _mm_setr_epi32(u, stepped(u, du, 1), stepped(u, du, 2), stepped(u, du, 3));
  __m128i vs = _mm_setr_epi32(v, stepped(v, dv, 1), stepped(v, dv, 2), stepped(v, dv, 3));
  const __m128i u_step = _mm_set1_epi32(stepped(0, du, 4)), v_step = _mm_set1_epi32(stepped(0, dv, 4));
  for (; n >= 4; n -= 4, out += 4, u = stepped(u, du, 4), v = stepped(v, dv, 4)) {
    const uint32_t* const p[4] = {texel_pair(u, v), texel_pair(u + du, v + dv), texel_pair(u + 2 * du, v + 2 * dv),
                                  texel_pair(u + 3 * du, v + 3 * dv)};
    lanes::filter4<S>(out, p, stride, weights(us), weights(vs), m);
    us = _mm_add_epi32(us, u_step);
    vs = _mm_add_epi32(vs, v_step);
  }
  if (n > 0) {
    // As for upright runs, the last sample repeats past the end.
    const int32_t k1 = std::min(1, n - 1), k2 = std::min(2, n - 1);
    const int32_t u1 = u + du * k1, u2 = u + du * k2, v1 = v + dv * k1, v2 = v + dv * k2;
    const uint32_t* const p[4] = {texel_pair(u, v), texel_pair(u1, v1), texel_pair(u2, v2), texel_pair(u2, v2)};
    const __m128i fx = weights(_mm_setr_epi32(u, u1, u2, u2)), fy = weights(_mm_setr_epi32(v, v1, v2, v2));
    lanes::tail_block(out, n, [&](uint32_t* o) { lanes::filter4<S>(o, p, stride, fx, fy, m); });
  }
#else
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    const uint32_t* p = texel_pair(u, v);
    put_texel<S>(out[i], bilinear(p, p + stride, 0, uint32_t(u >> 8) & 0xFFu, uint32_t(v >> 8) & 0xFFu), tint);
  }
#endif
}

}  // namespace

void SoftRaster::texture_triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, const TextureCopy& tex,
                                  ClipBox clip, const Vec2* upright) {
  auto rows = [&](auto&& span) {
    if (upright) for_each_rect_span(va.position, *upright, clip.x0, clip.y0, clip.x1, clip.y1, span);
    else for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1, span);
  };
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
    const Shade shade = tint.plain() ? Shade::plain : tint.black() ? Shade::black : Shade::tinted;
    const size_t stride = size_t(tex.width) + 2;
    // Texture coordinates step alike along every row of a triangle, so
    // what follows from the steps alone is worked out once, on its first row.
    struct Steps {
      bool ready = false;
      float dtx, dty;
      bool near;       // small enough for fixed point
      bool unit;       // one texel a pixel, along the rows
      int32_t du, dv;  // 16.16
    } steps;
    auto take_steps = [&](float dw1, float dw2) {
      if (steps.ready) return;
      steps.ready = true;
      steps.dtx = (vb.uv.x - va.uv.x) * dw1 * tw + (vc.uv.x - va.uv.x) * dw2 * tw;
      steps.dty = (vb.uv.y - va.uv.y) * dw1 * th + (vc.uv.y - va.uv.y) * dw2 * th;
      steps.near = std::fabs(steps.dtx) < 32768.0f && std::fabs(steps.dty) < 32768.0f;
      steps.unit = std::fabs(steps.dtx - 1.0f) < 1e-4f && std::fabs(steps.dty) < 1e-4f;
      steps.du = steps.near ? floor_int(steps.dtx * FIXED_ONE + 0.5f) : 0;
      steps.dv = steps.near ? floor_int(steps.dty * FIXED_ONE + 0.5f) : 0;
    };
    // A run of an upright quad: the row's two texel rows and vertical weight
    // hold for the whole run. Rows of a sprite's margin, clear in both texel
    // rows, are skipped; clear texels within a row are drawn, as working out
    // where they end costs more than it saves.
    auto upright_row = [&](uint32_t* out, int n, int32_t u, int32_t v) {
      const TextureCopy::Extent e0 = tex.extent(v >> 16), e1 = tex.extent((v >> 16) + 1);
      if (e0.first > e0.last && e1.first > e1.last) return;
      const uint32_t* r0 = tex.row(v >> 16);
      const uint32_t fy = uint32_t(v >> 8) & 0xFFu;
      with_shade(shade, [&](auto s) { upright_run<s()>(out, n, r0, stride, u, steps.du, fy, tint); });
    };
    auto any_row = [&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
                    uint32_t* row = target_row(y);
                    take_steps(dw1, dw2);
                    const float dtx = steps.dtx, dty = steps.dty;
                    const float w0 = 1.0f - w1 - w2;
                    const float tx = (va.uv.x * w0 + vb.uv.x * w1 + vc.uv.x * w2) * tw - 0.5f;
                    const float ty = (va.uv.y * w0 + vb.uv.y * w1 + vc.uv.y * w2) * th - 0.5f;
                    // Coordinates this far out only come from broken meshes;
                    // they are sampled, clamped, below.
                    const bool near = steps.near && std::fabs(tx) < 32768.0f && std::fabs(ty) < 32768.0f;
                    if (near && steps.unit) {
                      // Texel for pixel (pictures and glyphs drawn at their
                      // own size on whole pixels): no filtering to do.
                      const float rx = float(floor_int(tx + 0.5f)), ry = float(floor_int(ty + 0.5f));
                      if (std::fabs(tx - rx) < 1e-3f && std::fabs(ty - ry) < 1e-3f && ry >= 0 && ry < th && rx >= 0 &&
                          rx + float(x1 - x0) <= tw) {
                        const uint32_t* src = tex.row(int(ry)) + int(rx);
                        with_shade(shade, [&](auto s) { copy_run<s()>(row + x0, x1 - x0, src, tint); });
                        return;
                      }
                    }
                    // Scaled or turned. While every sample of the row stays
                    // within the padded copy, texels are read unclamped.
                    // Offset by half a 256th, so the weights taken below round.
                    const int32_t u = near ? floor_int(tx * FIXED_ONE) + 128 : 0;
                    const int32_t v = near ? floor_int(ty * FIXED_ONE) + 128 : 0;
                    const int32_t du = near ? steps.du : 0, dv = near ? steps.dv : 0;
                    const int64_t last = x1 - x0 - 1;
                    const int64_t u_end = u + du * last, v_end = v + dv * last;
                    const bool inside = near && std::min<int64_t>(u, u_end) >= -65536 && std::min<int64_t>(v, v_end) >= -65536 &&
                                        std::max<int64_t>(u, u_end) < (int64_t(tex.width) << 16) &&
                                        std::max<int64_t>(v, v_end) < (int64_t(tex.height) << 16);
                    if (inside) {
                      if (dv == 0) {
                        upright_row(row + x0, x1 - x0, u, v);
                      } else {
                        with_shade(shade, [&](auto s) {
                          turned_run<s()>(row + x0, x1 - x0, tex.row(0), stride, u, v, du, dv, tint);
                        });
                      }
                      return;
                    }
                    // Far outside the texture (clamped at its edges).
                    with_shade(shade, [&](auto s) {
                      float fu = tx, fv = ty;
                      for (int x = x0; x < x1; ++x, fu += dtx, fv += dty) {
                        const float fx0 = std::floor(fu), fy0 = std::floor(fv);
                        const uint32_t fx = uint32_t((fu - fx0) * 256.0f + 0.5f);
                        const uint32_t fy = uint32_t((fv - fy0) * 256.0f + 0.5f);
                        const int ix = std::clamp(int(std::clamp(fx0, -2.0f, tw)), -1, tex.width - 1);
                        const int iy = std::clamp(int(std::clamp(fy0, -2.0f, th)), -1, tex.height - 1);
                        const uint32_t* r0 = tex.row(iy);
                        put_texel<s()>(row[x], bilinear(r0, r0 + stride, ix, fx, fy), tint);
                      }
                    });
                  };
    if (!upright) {
      rows(any_row);
      return;
    }
    // An upright rectangle's rows all start at one pixel and texel column
    // and step alike, so what depends on x alone is worked out on the first
    // row, and v steps down the rows in 32.32 fixed point (closer than
    // working it out again in floats each row). Rows this can't take (far
    // outside the texture, texel for texel) go the common way.
    struct Across {
      bool ready = false, scaled = false;
      int32_t u = 0;
      int64_t v = 0, dv = 0;
    } across;
    constexpr double FIXED_32 = 4294967296.0;
    rows([&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
      if (!across.ready) {
        across.ready = true;
        take_steps(dw1, dw2);
        const float tx = (va.uv.x * (1.0f - w1 - w2) + vb.uv.x * w1 + vc.uv.x * w2) * tw - 0.5f;
        const float ty = (va.uv.y * (1.0f - w1 - w2) + vb.uv.y * w1 + vc.uv.y * w2) * th - 0.5f;
        const float height = upright->y - va.position.y;
        if (steps.near && !steps.unit && steps.dv == 0 && std::fabs(tx) < 32768.0f && std::fabs(ty) < 32768.0f &&
            height > 0) {
          across.u = floor_int(tx * FIXED_ONE) + 128;
          const int64_t u_end = across.u + int64_t(steps.du) * (x1 - x0 - 1);
          across.scaled = std::min<int64_t>(across.u, u_end) >= -65536 &&
                          std::max<int64_t>(across.u, u_end) < (int64_t(tex.width) << 16);
          const double per_row = double(vc.uv.y - va.uv.y) * double(th) / double(height);
          across.scaled &= std::fabs(per_row) < 32768.0;
          across.v = int64_t(std::floor(double(ty) * FIXED_32)) + (int64_t(128) << 16);
          across.dv = int64_t(per_row * FIXED_32);
        }
      }
      const int64_t v_fixed = across.v >> 16;
      across.v += across.dv;
      const int32_t v = int32_t(std::clamp<int64_t>(v_fixed, -65537, int64_t(1) << 30));
      if (!across.scaled || v < -65536 || v >= (int32_t(tex.height) << 16))
        return any_row(y, x0, x1, w1, w2, dw1, dw2);
      upright_row(target_row(y) + x0, x1 - x0, across.u, v);
    });
    return;
  }
  rows(
                [&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
                  uint32_t* row = target_row(y);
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

