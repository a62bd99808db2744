#include "platform/soft_raster.h"

#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "platform/texture.h"

namespace umbra {
namespace {

// Exact x / 255, rounded, for x in 0..255 * 255.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Colour channels as SDL hands them to a renderer: clamped, 8-bit, rounded.
inline float quantised(float v) { return std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct Edge {
  float a, b, c;  // value at a pixel centre p: a * p.x + b * p.y + c
  bool top_left;  // pixels exactly on the edge belong to this triangle
  bool inside(float v) const { return v > 0.0f || (v == 0.0f && top_left); }
};

// Edge from p to q with the triangle's inside where the value is positive.
Edge make_edge(Vec2 p, Vec2 q) {
  Edge e;
  e.a = -(q.y - p.y);
  e.b = q.x - p.x;
  e.c = -(e.a * p.x + e.b * p.y);
  // Inside lies right of a left edge (a > 0) and below a top edge (a == 0, b > 0).
  e.top_left = e.a > 0.0f || (e.a == 0.0f && e.b > 0.0f);
  return e;
}

// Calls span(y, x_begin, x_end, w1, w2, dw1, dw2) for each row of pixels
// whose centres lie inside the triangle p0 p1 p2 and the clip box, with the
// barycentric weights of p1 and p2 at the first pixel and their steps in x.
// Coordinates are in pixels; pixel (x, y) is sampled at (x + 0.5, y + 0.5).
template <class Span>
void for_each_span(Vec2 p0, Vec2 p1, Vec2 p2, int cx0, int cy0, int cx1, int cy1, Span&& span) {
  float area = (p1 - p0).cross(p2 - p0);
  if (!(std::fabs(area) > 1e-6f) || !std::isfinite(area)) return;
  // Wind every triangle one way; the weights are handed back for the corners as given.
  const bool swapped = area < 0;
  if (swapped) {
    std::swap(p1, p2);
    area = -area;
  }
  const Edge e0 = make_edge(p1, p2);  // opposite p0
  const Edge e1 = make_edge(p2, p0);  // opposite p1: its value is p1's weight times area
  const Edge e2 = make_edge(p0, p1);  // opposite p2
  const float inv_area = 1.0f / area;
  const int y0 = std::max(cy0, int(std::floor(std::min({p0.y, p1.y, p2.y}))));
  const int y1 = std::min(cy1, int(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  const int bx0 = std::max(cx0, int(std::floor(std::min({p0.x, p1.x, p2.x}))));
  const int bx1 = std::min(cx1, int(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  if (y0 >= y1 || bx0 >= bx1) return;
  // Each edge bounds a row's run on one side: x >= (or <=) k * py + m.
  struct Bound {
    float k, m;
  };
  Bound lower[3], upper[3];
  int n_lower = 0, n_upper = 0;
  const Edge* flat[3];
  int n_flat = 0;
  for (const Edge* e : {&e0, &e1, &e2}) {
    if (e->a == 0.0f) {
      flat[n_flat++] = e;
      continue;
    }
    const Bound b{-e->b / e->a, -e->c / e->a - 0.5f};
    if (e->a > 0.0f) lower[n_lower++] = b;
    else upper[n_upper++] = b;
  }
  auto inside = [&](int x, float py) {
    const float px = float(x) + 0.5f;
    return e0.inside(e0.a * px + e0.b * py + e0.c) && e1.inside(e1.a * px + e1.b * py + e1.c) &&
           e2.inside(e2.a * px + e2.b * py + e2.c);
  };
  for (int y = y0; y < y1; ++y) {
    const float py = float(y) + 0.5f;
    bool empty = false;
    for (int i = 0; i < n_flat; ++i) empty |= !flat[i]->inside(flat[i]->b * py + flat[i]->c);
    if (empty) continue;
    float lo = float(bx0), hi = float(bx1 - 1);
    for (int i = 0; i < n_lower; ++i) lo = std::max(lo, lower[i].k * py + lower[i].m);
    for (int i = 0; i < n_upper; ++i) hi = std::min(hi, upper[i].k * py + upper[i].m);
    if (lo > hi + 1.0f) continue;
    // Rounding can put the bounds a pixel off; the exact test settles ties.
    int xa = std::max(bx0, int(std::ceil(lo)));
    int xb = std::min(bx1 - 1, int(std::floor(hi)));
    if (xa > bx0 && inside(xa - 1, py)) --xa;
    else if (xa <= xb && !inside(xa, py)) ++xa;
    if (xb < bx1 - 1 && inside(xb + 1, py)) ++xb;
    else if (xb >= xa && !inside(xb, py)) --xb;
    if (xa > xb) continue;
    const float px = float(xa) + 0.5f;
    const float w1 = (e1.a * px + e1.b * py + e1.c) * inv_area;
    const float w2 = (e2.a * px + e2.b * py + e2.c) * inv_area;
    if (swapped) span(y, xa, xb + 1, w2, w1, e2.a * inv_area, e1.a * inv_area);
    else span(y, xa, xb + 1, w1, w2, e1.a * inv_area, e2.a * inv_area);
  }
}

struct Rgba {
  float r, g, b, a;  // 0..255
};

inline Rgba rgba8(const Color& c) { return {quantised(c.r), quantised(c.g), quantised(c.b), quantised(c.a)}; }

// Straight-alpha source (0x00RRGGBB) over an opaque destination word, with
// the arithmetic of SDL's own alpha blitter (red and blue in one multiply,
// green in another), so a picture looks the same whichever software path
// drew it.
inline uint32_t blend_packed(uint32_t dst, uint32_t src, uint32_t a) {
  if (a >= 255) return 0xFF000000u | src;
  uint32_t s1 = src & 0xFF00FFu, d1 = dst & 0xFF00FFu;
  d1 = (d1 + (((s1 - d1) * a) >> 8)) & 0xFF00FFu;
  uint32_t s2 = src & 0xFF00u, d2 = dst & 0xFF00u;
  d2 = (d2 + (((s2 - d2) * a) >> 8)) & 0xFF00u;
  return 0xFF000000u | d1 | d2;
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
inline uint32_t blend_premultiplied_packed(uint32_t dst, uint32_t texel) {
  const uint32_t a = texel >> 24;
  if (a == 255) return texel;
  const uint32_t k = 256 - a - (a >> 7);  // about (255 - a) * 256 / 255, never above 256 - a
  const uint32_t rb = (((dst & 0xFF00FFu) * k) >> 8) & 0xFF00FFu;
  const uint32_t g = (((dst & 0xFF00u) * k) >> 8) & 0xFF00u;
  return 0xFF000000u | ((texel & 0xFFFFFFu) + rb + g);
}

// Per-lane blend of two packed words by f / 256 (f in 0..256), for the two
// channel pairs at a time that fit one 32-bit word without spilling.
inline uint32_t lerp_packed(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  return rb | (ag << 8);
}

// Each channel of a packed word times m / 256 (m in 0..256).
inline uint32_t scale_packed(uint32_t a, uint32_t m) {
  const uint32_t rb = (((a & 0xFF00FFu) * m) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * m) >> 8) & 0xFF00FFu;
  return rb | (ag << 8);
}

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
  copy.texels.resize(size_t(copy.width) * size_t(copy.height));
  const uint8_t* src = img->data();
  for (uint32_t& texel : copy.texels) {
    const uint32_t a = src[3];
    texel = (a << 24) | (div255(src[0] * a) << 16) | (div255(src[1] * a) << 8) | div255(src[2] * a);
    src += 4;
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
  for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                [&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
                  uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
                  if (uniform) {
                    const uint32_t r = uint32_t(c0.r), g = uint32_t(c0.g), b = uint32_t(c0.b), a = uint32_t(c0.a);
                    if (transparent_) {
                      const float k = c0.a / 255.0f;
                      for (int x = x0; x < x1; ++x) over_picture(x, y, c0.r * k, c0.g * k, c0.b * k, c0.a);
                    } else if (a > 0) {
                      const uint32_t src = (r << 16) | (g << 8) | b;
                      for (int x = x0; x < x1; ++x) row[x] = blend_packed(row[x], src, a);
                    }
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
    // coordinates step evenly along a row, and fixed-point bilinear
    // filtering and tinting work on packed channels.
    const uint32_t ma = uint32_t(c0.a) + (uint32_t(c0.a) >> 7);  // 0..256
    const uint32_t mr = (uint32_t(c0.r) * ma) / 255, mg = (uint32_t(c0.g) * ma) / 255, mb = (uint32_t(c0.b) * ma) / 255;
    const bool plain = ma == 256 && mr == 256 && mg == 256 && mb == 256;
    for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                  [&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
                    uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
                    const float w0 = 1.0f - w1 - w2;
                    float tx = (va.uv.x * w0 + vb.uv.x * w1 + vc.uv.x * w2) * tw - 0.5f;
                    float ty = (va.uv.y * w0 + vb.uv.y * w1 + vc.uv.y * w2) * th - 0.5f;
                    const float dtx = (vb.uv.x - va.uv.x) * dw1 * tw + (vc.uv.x - va.uv.x) * dw2 * tw;
                    const float dty = (vb.uv.y - va.uv.y) * dw1 * th + (vc.uv.y - va.uv.y) * dw2 * th;
                    // Texel for pixel (pictures and glyphs drawn at their own
                    // size on whole pixels): no filtering to do.
                    const float rx = std::round(tx), ry = std::round(ty);
                    if (std::fabs(dtx - 1.0f) < 1e-4f && std::fabs(dty) < 1e-4f && std::fabs(tx - rx) < 1e-3f &&
                        std::fabs(ty - ry) < 1e-3f && ry >= 0 && ry < th && rx >= 0 && rx + float(x1 - x0) <= tw) {
                      const uint32_t* src = tex.texels.data() + size_t(ry) * size_t(tex.width) + size_t(rx);
                      if (plain) {
                        for (int x = x0; x < x1; ++x, ++src)
                          if (*src >> 24) row[x] = blend_premultiplied_packed(row[x], *src);
                        return;
                      }
                      if (mr == ma && mg == ma && mb == ma) {
                        // Only faded (a white tint under some opacity): every
                        // channel of the premultiplied texel scales alike.
                        for (int x = x0; x < x1; ++x, ++src)
                          if (*src >> 24) row[x] = blend_premultiplied_packed(row[x], scale_packed(*src, ma));
                        return;
                      }
                      for (int x = x0; x < x1; ++x) {
                        uint32_t t = *src++;
                        uint32_t a = t >> 24;
                        if (a == 0) continue;
                        {
                          a = (a * ma) >> 8;
                          t = (scale_packed(t, mr) & 0x00FF0000u) | (scale_packed(t, mg) & 0x0000FF00u) |
                              (scale_packed(t, mb) & 0x000000FFu);
                        }
                        row[x] = blend_premultiplied(row[x], (t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF, a);
                      }
                      return;
                    }
                    for (int x = x0; x < x1; ++x, tx += dtx, ty += dty) {
                      const float fx0 = std::floor(tx), fy0 = std::floor(ty);
                      const uint32_t fx = uint32_t((tx - fx0) * 256.0f), fy = uint32_t((ty - fy0) * 256.0f);
                      const int ix = int(fx0), iy = int(fy0);
                      const int ix0 = std::clamp(ix, 0, tex.width - 1), ix1 = std::clamp(ix + 1, 0, tex.width - 1);
                      const int iy0 = std::clamp(iy, 0, tex.height - 1), iy1 = std::clamp(iy + 1, 0, tex.height - 1);
                      const uint32_t* r0 = tex.texels.data() + size_t(iy0) * size_t(tex.width);
                      const uint32_t* r1 = tex.texels.data() + size_t(iy1) * size_t(tex.width);
                      const uint32_t t00 = r0[ix0], t10 = r0[ix1], t01 = r1[ix0], t11 = r1[ix1];
                      if ((t00 | t10 | t01 | t11) == 0) continue;
                      uint32_t t = lerp_packed(lerp_packed(t00, t10, fx), lerp_packed(t01, t11, fx), fy);
                      uint32_t a = t >> 24;
                      if (!plain) {
                        a = (a * ma) >> 8;
                        t = (scale_packed(t, mr) & 0x00FF0000u) | (scale_packed(t, mg) & 0x0000FF00u) |
                            (scale_packed(t, mb) & 0x000000FFu);
                      }
                      if (a == 0) continue;
                      row[x] = blend_premultiplied(row[x], (t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF, a);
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
                    const uint32_t* r0 = tex.texels.data() + size_t(iy0) * size_t(tex.width);
                    const uint32_t* r1 = tex.texels.data() + size_t(iy1) * size_t(tex.width);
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
