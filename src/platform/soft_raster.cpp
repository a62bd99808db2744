#include "platform/soft_raster.h"

#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "platform/soft_raster_spans.h"
#include "platform/texture.h"

namespace umbra {

using namespace raster;

void SoftRaster::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.resize(size_t(width_) * size_t(height_));
  target_ = pixels_.data();
  stride_ = width_;
}

void SoftRaster::set_target(uint32_t* pixels, int width, int height, int stride) {
  const bool usable = pixels && width > 0 && height > 0 && stride >= width;
  width_ = usable ? width : 0;
  height_ = usable ? height : 0;
  target_ = usable ? pixels : pixels_.data();
  stride_ = usable ? stride : 0;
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
  for (int y = 0; y < height_; ++y) std::fill_n(target_row(y), width_, word);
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
  for (int y = 0; y < height_; ++y)
    for (const uint32_t* p = target_ + size_t(y) * size_t(stride_), *end = p + width_; p < end; ++p) {
      *out++ = uint8_t(*p >> 16);
      *out++ = uint8_t(*p >> 8);
      *out++ = uint8_t(*p);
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
                      std::span<const Batch> batches, std::span<const Disc> discs) {
  for (const Batch& b : batches) {
    if (b.index_count == 0 && b.disc_count == 0) continue;
    ClipBox clip{0, 0, width_, height_};
    if (b.clipped) {
      clip.x0 = std::max(clip.x0, int(std::floor(b.clip.position.x)));
      clip.y0 = std::max(clip.y0, int(std::floor(b.clip.position.y)));
      clip.x1 = std::min(clip.x1, int(std::ceil(b.clip.end().x)));
      clip.y1 = std::min(clip.y1, int(std::ceil(b.clip.end().y)));
    }
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
    if (b.disc_count > 0) {
      if (size_t(b.first_disc) + b.disc_count <= discs.size())
        for (const Disc& d : discs.subspan(b.first_disc, b.disc_count)) fill_disc(d, clip);
      continue;
    }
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

void SoftRaster::fill_disc(const Disc& disc, ClipBox clip) {
  const Rgba c = rgba8(disc.color);
  const float r = disc.radius, f = std::max(disc.feather, 0.0f), ro = r + f;
  const float cx = disc.center.x, cy = disc.center.y;
  if (c.a == 0 || !(r >= 0) || !(ro > 0) || !(ro <= MAX_COORD) || !(std::fabs(cx) <= MAX_COORD) ||
      !(std::fabs(cy) <= MAX_COORD))
    return;  // NaN included
  const uint32_t src = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b), a = uint32_t(c.a);
  // Coverage falls from 1 at the radius to 0 at the feather's end; a disc
  // with no feather has a hard edge.
  const float per_pixel = f > 0 ? 1.0f / f : 0.0f;
  auto feathered = [&](uint32_t* row, int x, int y, float dy2) {
    const float dx = float(x) + 0.5f - cx;
    const float cover = f > 0 ? (ro - std::sqrt(dx * dx + dy2)) * per_pixel : 1.0f;
    const float alpha = c.a * std::min(cover, 1.0f);
    if (!(alpha >= 1.0f)) return;
    if (transparent_) over_picture(x, y, c.r * alpha / 255.0f, c.g * alpha / 255.0f, c.b * alpha / 255.0f, alpha);
    else row[x] = blend_packed(row[x], src, uint32_t(alpha));
  };
  const int y0 = std::max(clip.y0, floor_int(cy - ro)), y1 = std::min(clip.y1, ceil_int(cy + ro));
  for (int y = y0; y < y1; ++y) {
    const float dy = float(y) + 0.5f - cy, dy2 = dy * dy;
    const float outer2 = ro * ro - dy2;
    if (!(outer2 > 0)) continue;
    const float outer = std::sqrt(outer2);
    // Pixels whose centres lie within the outer circle...
    const int xa = std::max(clip.x0, ceil_int(cx - outer - 0.5f));
    const int xb = std::min(clip.x1, floor_int(cx + outer - 0.5f) + 1);
    if (xa >= xb) continue;
    // ...of which those within the radius take the whole colour.
    int ia = xb, ib = xb;
    const float inner2 = r * r - dy2;
    if (inner2 >= 0) {
      const float inner = std::sqrt(inner2);
      ia = std::clamp(ceil_int(cx - inner - 0.5f), xa, xb);
      ib = std::clamp(floor_int(cx + inner - 0.5f) + 1, ia, xb);
    }
    uint32_t* row = target_row(y);
    for (int x = xa; x < ia; ++x) feathered(row, x, y, dy2);
    if (transparent_) {
      const float k = c.a / 255.0f;
      for (int x = ia; x < ib; ++x) over_picture(x, y, c.r * k, c.g * k, c.b * k, c.a);
    } else if (a >= 255) {
      std::fill(row + ia, row + ib, 0xFF000000u | src);
    } else {
      blend_run_translucent(row + ia, ib - ia, src, a);
    }
    for (int x = ib; x < xb; ++x) feathered(row, x, y, dy2);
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
                      uint32_t* row = target_row(y);
                      std::fill(row + x0, row + x1, 0xFF000000u | src);
                    });
    } else {
      for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                    [&](int y, int x0, int x1, float, float, float, float) {
                      blend_run_translucent(target_row(y) + x0, x1 - x0, src, a);
                    });
    }
    return;
  }
  for_each_span(va.position, vb.position, vc.position, clip.x0, clip.y0, clip.x1, clip.y1,
                [&](int y, int x0, int x1, float w1, float w2, float dw1, float dw2) {
                  uint32_t* row = target_row(y);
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


}  // namespace umbra
