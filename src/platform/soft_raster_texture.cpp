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
                    uint32_t* row = target_row(y);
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

