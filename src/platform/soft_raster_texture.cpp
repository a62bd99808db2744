// Textured triangles: sprites, glyphs and pictures, filtered and tinted.
#include <algorithm>
#include <cmath>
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

// floor(n / d) for d > 0 and |n| well below 2^52. A division of doubles is
// several times faster than one of 64-bit integers and lands within one of
// the answer, which two comparisons put right. Called twice a row.
inline int64_t floor_quotient(int64_t n, int64_t d) {
  int64_t q = int64_t(double(n) / double(d));
  while (q * d > n) --q;
  while ((q + 1) * d <= n) ++q;
  return q;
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
  const int64_t first = -floor_quotient(u - lo, du);  // ceil((lo - u) / du)
  const int64_t final = floor_quotient(hi - u, du);
  return {std::max<int64_t>(first, 0), std::min(final, last)};
}

// Texture coordinates stepped in fixed point, 16 bits of fraction.
constexpr float FIXED_ONE = 65536.0f;

// One filtered texel tinted (unless the tint is plain) and laid over dst.
template <bool TINTED>
inline void put_texel(uint32_t& dst, uint32_t t, const Tint& tint) {
  if (!t) return;
  if constexpr (TINTED) t = tinted(t, tint);
  if (t >> 24) dst = blend_premultiplied_packed(dst, t);
}

#if defined(__SSE2__)
// The same arithmetic as the scalar helpers above, four pixels at a time in
// 16-bit lanes (two pixels a register, channels b, g, r, a), so results match
// them bit for bit. Every product is at most 255 * 256 and every sum of two
// weighted texels at most 255 * 256 + 128, so no lane ever overflows.
// Transparent texels need no branch: a clear texel is all zero and leaves
// the destination as it was.
namespace lanes {

inline __m128i widen_lo(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i widen_hi(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// Per-pixel weights held in 32-bit lanes (below 2^16) spread over the
// channels: the first two pixels' and the last two's.
inline __m128i spread_lo(__m128i w) {
  const __m128i d = _mm_unpacklo_epi32(w, w);
  return _mm_or_si128(d, _mm_slli_epi32(d, 16));
}
inline __m128i spread_hi(__m128i w) {
  const __m128i d = _mm_unpackhi_epi32(w, w);
  return _mm_or_si128(d, _mm_slli_epi32(d, 16));
}

// lerp_packed per lane, for f in 0..255: a * 256 + (b - a) * f + 128 lies
// within 0..65535 even where the product alone doesn't fit a lane, so its
// low 16 bits, all that the lanes keep, are the whole sum.
inline __m128i mix(__m128i a, __m128i b, __m128i f) {
  const __m128i sum = _mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), f));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// tinted per lane: (v * m + 128) / 256.
inline __m128i scale(__m128i v, __m128i m) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, m), _mm_set1_epi16(128)), 8);
}

// blend_premultiplied_over per lane, but for the opaque alpha set by the caller.
inline __m128i over(__m128i dst, __m128i src) {
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
  const __m128i k = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(256), a), _mm_srli_epi16(a, 7));
  return _mm_add_epi16(src, scale(dst, k));
}

inline __m128i tint_lanes(const Tint& t) {
  return _mm_setr_epi16(int16_t(t.b), int16_t(t.g), int16_t(t.r), int16_t(t.a), int16_t(t.b), int16_t(t.g),
                        int16_t(t.r), int16_t(t.a));
}

inline bool all_clear(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }

// Four texels (packed, 0xAARRGGBB) tinted and laid over out[0..3].
template <bool TINTED>
inline void put4(uint32_t* out, __m128i texels, __m128i tint) {
  if (all_clear(texels)) return;
  __m128i lo = widen_lo(texels), hi = widen_hi(texels);
  if constexpr (TINTED) {
    lo = scale(lo, tint);
    hi = scale(hi, tint);
  }
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
  const __m128i blended = _mm_packus_epi16(over(widen_lo(d), lo), over(widen_hi(d), hi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(blended, _mm_set1_epi32(int32_t(0xFF000000u))));
}

// Four bilinear samples: pixel i mixes the texel pair at p[i] with the pair
// one texture row below, by fx and fy (256ths below 256, in 32-bit lanes).
template <bool TINTED>
inline void filter4(uint32_t* out, const uint32_t* const p[4], size_t stride, __m128i fx, __m128i fy, __m128i tint) {
  auto pair = [](const uint32_t* t) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)); };
  const __m128i a0 = pair(p[0]), a1 = pair(p[1]), a2 = pair(p[2]), a3 = pair(p[3]);
  const __m128i b0 = pair(p[0] + stride), b1 = pair(p[1] + stride), b2 = pair(p[2] + stride), b3 = pair(p[3] + stride);
  // Margins and holes of sprites: nothing to draw.
  if (all_clear(_mm_or_si128(_mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(a2, a3)),
                             _mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3)))))
    return;
  // Left texels of two pixels in one half, right texels in the other.
  const __m128i top01 = _mm_unpacklo_epi32(a0, a1), top23 = _mm_unpacklo_epi32(a2, a3);
  const __m128i bottom01 = _mm_unpacklo_epi32(b0, b1), bottom23 = _mm_unpacklo_epi32(b2, b3);
  const __m128i fx01 = spread_lo(fx), fx23 = spread_hi(fx), fy01 = spread_lo(fy), fy23 = spread_hi(fy);
  __m128i c01 = mix(mix(widen_lo(top01), widen_hi(top01), fx01), mix(widen_lo(bottom01), widen_hi(bottom01), fx01), fy01);
  __m128i c23 = mix(mix(widen_lo(top23), widen_hi(top23), fx23), mix(widen_lo(bottom23), widen_hi(bottom23), fx23), fy23);
  if constexpr (TINTED) {
    c01 = scale(c01, tint);
    c23 = scale(c23, tint);
  }
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
  const __m128i blended = _mm_packus_epi16(over(widen_lo(d), c01), over(widen_hi(d), c23));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(blended, _mm_set1_epi32(int32_t(0xFF000000u))));
}

// A run's last one to three pixels go through the same block on a copy, so
// nothing past the run is read or written.
template <class Block>
inline void tail_block(uint32_t* out, int n, Block&& block) {
  alignas(16) uint32_t scratch[4] = {};
  std::copy_n(out, n, scratch);
  block(scratch);
  std::copy_n(scratch, n, out);
}

}  // namespace lanes
#endif

// u + du * k in the wrapping arithmetic of 32-bit lanes: a coordinate a step
// or three past a run's end may fall outside int's range, and is never used.
inline int32_t stepped(int32_t u, int32_t du, int32_t k) { return int32_t(uint32_t(u) + uint32_t(du) * uint32_t(k)); }

// A run of n pixels sampling texels texel for texel from src.
template <bool TINTED>
void copy_run(uint32_t* out, int n, const uint32_t* src, const Tint& tint) {
#if defined(__SSE2__)
  const __m128i m = lanes::tint_lanes(tint);
  auto load4 = [](const uint32_t* t) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t)); };
  for (; n >= 4; n -= 4, out += 4, src += 4) lanes::put4<TINTED>(out, load4(src), m);
  if (n > 0) {
    alignas(16) uint32_t texels[4] = {};
    std::copy_n(src, n, texels);
    lanes::tail_block(out, n, [&](uint32_t* o) { lanes::put4<TINTED>(o, load4(texels), m); });
  }
#else
  for (int i = 0; i < n; ++i) put_texel<TINTED>(out[i], src[i], tint);
#endif
}

// A run of n pixels of an upright quad: every sample mixes texel rows r0 and
// r0 + stride by fy, and u (16.16, rounded to 256ths) steps by du a pixel.
template <bool TINTED>
void upright_run(uint32_t* out, int n, const uint32_t* r0, size_t stride, int32_t u, int32_t du, uint32_t fy,
                 const Tint& tint) {
#if defined(__SSE2__)
  const __m128i m = lanes::tint_lanes(tint), fy4 = _mm_set1_epi32(int32_t(fy));
  const __m128i byte = _mm_set1_epi32(0xFF);
  auto weights = [&](__m128i us) { return _mm_and_si128(_mm_srli_epi32(us, 8), byte); };
  // The four samples' u, kept in lanes beside the scalar u that addresses
  // the texels (a store of the one and a load of the other would stall).
  __m128i us = _mm_setr_epi32(u, stepped(u, du, 1), stepped(u, du, 2), stepped(u, du, 3));
  const __m128i step = _mm_set1_epi32(stepped(0, du, 4));
  for (; n >= 4; n -= 4, out += 4, u = stepped(u, du, 4), us = _mm_add_epi32(us, step)) {
    const uint32_t* const p[4] = {r0 + (u >> 16), r0 + ((u + du) >> 16), r0 + ((u + 2 * du) >> 16),
                                  r0 + ((u + 3 * du) >> 16)};
    lanes::filter4<TINTED>(out, p, stride, weights(us), fy4, m);
  }
  if (n > 0) {
    // Past the run's end the last sample repeats (read, never shown).
    const int32_t u1 = u + du * std::min(1, n - 1), u2 = u + du * std::min(2, n - 1);
    const uint32_t* const p[4] = {r0 + (u >> 16), r0 + (u1 >> 16), r0 + (u2 >> 16), r0 + (u2 >> 16)};
    const __m128i fx = weights(_mm_setr_epi32(u, u1, u2, u2));
    lanes::tail_block(out, n, [&](uint32_t* o) { lanes::filter4<TINTED>(o, p, stride, fx, fy4, m); });
  }
#else
  for (int i = 0; i < n; ++i, u += du)
    put_texel<TINTED>(out[i], bilinear(r0, r0 + stride, u >> 16, uint32_t(u >> 8) & 0xFFu, fy), tint);
#endif
}

// A run of n pixels of a turned quad: (u, v) steps by (du, dv) a pixel, and
// origin points at texel (0, 0) of rows stride apart.
template <bool TINTED>
void turned_run(uint32_t* out, int n, const uint32_t* origin, size_t stride, int32_t u, int32_t v, int32_t du,
                int32_t dv, const Tint& tint) {
  auto texel_pair = [&](int32_t su, int32_t sv) { return origin + ptrdiff_t(sv >> 16) * ptrdiff_t(stride) + (su >> 16); };
#if defined(__SSE2__)
  const __m128i m = lanes::tint_lanes(tint), byte = _mm_set1_epi32(0xFF);
  auto weights = [&](__m128i w) { return _mm_and_si128(_mm_srli_epi32(w, 8), byte); };
  __m128i us = _mm_setr_epi32(u, stepped(u, du, 1), stepped(u, du, 2), stepped(u, du, 3));
  __m128i vs = _mm_setr_epi32(v, stepped(v, dv, 1), stepped(v, dv, 2), stepped(v, dv, 3));
  const __m128i u_step = _mm_set1_epi32(stepped(0, du, 4)), v_step = _mm_set1_epi32(stepped(0, dv, 4));
  for (; n >= 4; n -= 4, out += 4, u = stepped(u, du, 4), v = stepped(v, dv, 4)) {
    const uint32_t* const p[4] = {texel_pair(u, v), texel_pair(u + du, v + dv), texel_pair(u + 2 * du, v + 2 * dv),
                                  texel_pair(u + 3 * du, v + 3 * dv)};
    lanes::filter4<TINTED>(out, p, stride, weights(us), weights(vs), m);
    us = _mm_add_epi32(us, u_step);
    vs = _mm_add_epi32(vs, v_step);
  }
  if (n > 0) {
    // As for upright runs, the last sample repeats past the end.
    const int32_t k1 = std::min(1, n - 1), k2 = std::min(2, n - 1);
    const int32_t u1 = u + du * k1, u2 = u + du * k2, v1 = v + dv * k1, v2 = v + dv * k2;
    const uint32_t* const p[4] = {texel_pair(u, v), texel_pair(u1, v1), texel_pair(u2, v2), texel_pair(u2, v2)};
    const __m128i fx = weights(_mm_setr_epi32(u, u1, u2, u2)), fy = weights(_mm_setr_epi32(v, v1, v2, v2));
    lanes::tail_block(out, n, [&](uint32_t* o) { lanes::filter4<TINTED>(o, p, stride, fx, fy, m); });
  }
#else
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    const uint32_t* p = texel_pair(u, v);
    put_texel<TINTED>(out[i], bilinear(p, p + stride, 0, uint32_t(u >> 8) & 0xFFu, uint32_t(v >> 8) & 0xFFu), tint);
  }
#endif
}

}  // namespace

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
    const bool plain = tint.plain();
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
                      if (plain) copy_run<false>(row + x0, x1 - x0, src, tint);
                      else copy_run<true>(row + x0, x1 - x0, src, tint);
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
                      if (dv == 0) {
                        // An upright quad: the row's two texel rows and
                        // vertical weight hold for the whole run, and only
                        // the pixels whose samples reach a visible texel of
                        // those rows need drawing.
                        const TextureCopy::Extent e0 = tex.extent(v >> 16), e1 = tex.extent((v >> 16) + 1);
                        const int64_t lo = std::min(e0.first, e1.first), hi = std::max(e0.last, e1.last);
                        if (lo > hi) return;
                        const auto [k0, k1] = steps_within(u, du, (lo - 1) * 65536, (hi + 1) * 65536 - 1, last);
                        if (k0 > k1) return;
                        const uint32_t* r0 = tex.row(v >> 16);
                        const uint32_t fy = uint32_t(v >> 8) & 0xFFu;
                        const int32_t first_u = u + du * int32_t(k0);
                        const int n = int(k1 - k0) + 1;
                        if (plain) upright_run<false>(row + x0 + k0, n, r0, stride, first_u, du, fy, tint);
                        else upright_run<true>(row + x0 + k0, n, r0, stride, first_u, du, fy, tint);
                      } else if (plain) {
                        turned_run<false>(row + x0, x1 - x0, tex.row(0), stride, u, v, du, dv, tint);
                      } else {
                        turned_run<true>(row + x0, x1 - x0, tex.row(0), stride, u, v, du, dv, tint);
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
                      const uint32_t t = bilinear(r0, r0 + stride, ix, fx, fy);
                      if (plain) put_texel<false>(row[x], t, tint);
                      else put_texel<true>(row[x], t, tint);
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

