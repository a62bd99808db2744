#include "platform/soft_raster.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/image.h"
#include "platform/soft_raster_spans.h"
#include "platform/texture.h"

namespace umbra {

using namespace raster;

namespace {

// One row of a disc within a clip: the pixels whose centres lie before the
// feather's end, [xa, xb), of which [ia, ib) lie within the radius and take
// the whole colour; dy2 is the row centre's squared distance from the centre.
struct DiscRow {
  int y, xa, ia, ib, xb;
  float dy2;
};

// False for a disc no canvas would hand over (NaN, infinite, negative).
bool drawable(const Disc& d) {
  const float ro = d.radius + std::max(d.feather, 0.0f);
  return d.radius >= 0 && ro > 0 && ro <= MAX_COORD && std::fabs(d.center.x) <= MAX_COORD &&
         std::fabs(d.center.y) <= MAX_COORD;  // NaN fails them all
}

template <class Row>
void for_each_disc_row(const Disc& d, int cx0, int cy0, int cx1, int cy1, Row&& row) {
  const float r = d.radius, ro = r + std::max(d.feather, 0.0f), cx = d.center.x, cy = d.center.y;
  const int y0 = std::max(cy0, floor_int(cy - ro)), y1 = std::min(cy1, ceil_int(cy + ro));
  for (int y = y0; y < y1; ++y) {
    const float dy = float(y) + 0.5f - cy, dy2 = dy * dy;
    const float outer2 = ro * ro - dy2;
    if (!(outer2 > 0)) continue;
    const float outer = std::sqrt(outer2);
    const int xa = std::max(cx0, ceil_int(cx - outer - 0.5f));
    const int xb = std::min(cx1, floor_int(cx + outer - 0.5f) + 1);
    if (xa >= xb) continue;
    int ia = xb, ib = xb;
    const float inner2 = r * r - dy2;
    if (inner2 >= 0) {
      const float inner = std::sqrt(inner2);
      ia = std::clamp(ceil_int(cx - inner - 0.5f), xa, xb);
      ib = std::clamp(floor_int(cx + inner - 0.5f) + 1, ia, xb);
    }
    row(DiscRow{y, xa, ia, ib, xb, dy2});
  }
}

// The opacity (0..255, truncated) a disc of opacity `a` gives the pixel
// centre at dx across the row from its centre (dy2 its row's squared
// distance): whole within the radius, falling linearly to nothing over the
// feather. A disc without a feather has a hard edge.
struct Feather {
  float end;        // radius + feather
  float per_pixel;  // opacity lost per pixel outward, 0 for a hard edge
  float whole;      // the disc's own opacity
  Feather(const Disc& d, float a)
      : end(d.radius + std::max(d.feather, 0.0f)), per_pixel(d.feather > 0 ? a / d.feather : 0.0f), whole(a) {}
  uint32_t alpha(float dx, float dy2) const {
    if (per_pixel == 0) return uint32_t(whole);
    const float alpha = std::min((end - std::sqrt(dx * dx + dy2)) * per_pixel, whole);
    return alpha >= 1.0f ? uint32_t(alpha) : 0;
  }
};

#if defined(UMBRA_RASTER_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
// The feather eight pixels at a time: the opacity of each centre from its
// distance in the same float steps as Feather::alpha (no fused multiply-add
// here, so every lane rounds as the scalar code does), then the blend or the
// share of each in 16- or 32-bit lanes. The pixels a step covers outside the
// feather are written back unchanged (their opacity taken as 0), so each end
// is done before the row's middle is blended.
// Opacity 0..255 of the feather at the pixel centres xs of a row whose
// centre lies dy2 (squared) from the disc's; lanes outside [from, to) get 0.
inline __m256i feather_alpha_avx2(const Feather& f, float cx, float dy2, __m256i xs, __m256i from, __m256i to) {
  const __m256i inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(from, xs), _mm256_cmpgt_epi32(to, xs));
  if (f.per_pixel == 0) return _mm256_and_si256(inside, _mm256_set1_epi32(int(uint32_t(f.whole))));
  const __m256 dx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(xs), _mm256_set1_ps(0.5f)), _mm256_set1_ps(cx));
  const __m256 dist = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_set1_ps(dy2)));
  const __m256 fading = _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(f.end), dist), _mm256_set1_ps(f.per_pixel));
  // min(fading, whole) as std::min takes it: whole only when it is less.
  const __m256 alpha = _mm256_min_ps(_mm256_set1_ps(f.whole), fading);
  const __m256i shown = _mm256_castps_si256(_mm256_cmp_ps(alpha, _mm256_set1_ps(1.0f), _CMP_GE_OQ));
  return _mm256_and_si256(_mm256_and_si256(shown, inside), _mm256_cvttps_epi32(alpha));
}

inline __m256i eight_from(int x) {
  return _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
// Four from x in the low half and four from y in the high one.
inline __m256i four_and_four(int x, int y) {
  return _mm256_add_epi32(_mm256_setr_epi32(x, x, x, x, y, y, y, y), _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
}
inline __m256i halves(int lo, int hi) { return _mm256_setr_epi32(lo, lo, lo, lo, hi, hi, hi, hi); }

// Eight opaque pixels under the feather's opacities, each as blend_packed
// gives it: 255 is taken as 256, which lands on the colour itself, and 0
// leaves the pixel's word as it was.
inline __m256i feather_blend_avx2(__m256i d, __m256i alpha, uint32_t src) {
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
  const auto channel = [&](int shift) { return uint64_t((src >> shift) & 0xFFu); };
  const __m256i s16 = _mm256_set1_epi64x(int64_t(channel(0) | channel(8) << 16 | channel(16) << 32));
  // Each pixel's opacity over its four 16-bit channels, for the pixels the
  // low (0, 1 | 4, 5) and the high (2, 3 | 6, 7) unpacks take.
  const __m256i spread_lo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                                             4, 5, 4, 5, 4, 5, 4, 5);
  const __m256i spread_hi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                                             9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
  const __m256i whole = _mm256_set1_epi16(256);
  const __m256i a = _mm256_sub_epi32(alpha, _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)));  // 255 -> 256
  auto mix = [&](__m256i dw, __m256i a16) {
    const __m256i sum =
        _mm256_add_epi16(_mm256_mullo_epi16(dw, _mm256_sub_epi16(whole, a16)), _mm256_mullo_epi16(s16, a16));
    return _mm256_srli_epi16(sum, 8);
  };
  const __m256i lo = mix(_mm256_unpacklo_epi8(d, zero), _mm256_shuffle_epi8(a, spread_lo));
  const __m256i hi = mix(_mm256_unpackhi_epi8(d, zero), _mm256_shuffle_epi8(a, spread_hi));
  const __m256i blended = _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque);
  return _mm256_blendv_epi8(blended, d, _mm256_cmpeq_epi32(alpha, zero));
}

// Eight shares times (256 - opacity) / 256 as the scalar loop takes them;
// an opacity of 0 multiplies by 65536 / 65536 exactly.
inline __m128i feather_keep_avx2(__m128i k, __m256i alpha) {
  const __m256i factor = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), alpha), 8);
  const __m256i kept = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_cvtepu16_epi32(k), factor), 16);
  return _mm_packus_epi32(_mm256_castsi256_si128(kept), _mm256_extracti128_si256(kept, 1));
}

// The feather of one disc row in pixels (or, with `keep`, in shares whose
// first is that of column `origin`) of a row `width` (at least 8) long:
// [r.xa, r.ia) and [r.ib, r.xb), left as they were within [r.ia, r.ib).
// Most rows have a few feather pixels at each end: then both ends go in one
// step, four lanes each, when their steps don't overlap.
template <class Item>
void feather_row_avx2(Item* row, int width, int origin, const DiscRow& r, const Feather& f, float cx, uint32_t src) {
  auto step = [&](Item* at, __m256i alpha) {
    if constexpr (sizeof(Item) == 4) {
      __m256i* p = reinterpret_cast<__m256i*>(at);
      _mm256_storeu_si256(p, feather_blend_avx2(_mm256_loadu_si256(p), alpha, src));
    } else {
      __m128i* p = reinterpret_cast<__m128i*>(at);
      _mm_storeu_si128(p, feather_keep_avx2(_mm_loadu_si128(p), alpha));
    }
  };
  const int left = std::min(r.xa - origin, width - 4), right = std::min(r.ib - origin, width - 4);
  if (r.ia - r.xa <= 4 && r.xb - r.ib <= 4 && left + 4 <= right) {
    const __m256i alpha = feather_alpha_avx2(f, cx, r.dy2, four_and_four(origin + left, origin + right),
                                             halves(r.xa, r.ib), halves(r.ia, r.xb));
    if constexpr (sizeof(Item) == 4) {
      const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + left));
      const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + right));
      const __m256i d = feather_blend_avx2(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), alpha, src);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + left), _mm256_castsi256_si128(d));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + right), _mm256_extracti128_si256(d, 1));
    } else {
      const __m128i k = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + left)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + right)));
      const __m128i kept = feather_keep_avx2(k, alpha);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row + left), kept);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row + right), _mm_unpackhi_epi64(kept, kept));
    }
    return;
  }
  // A step starts at each eighth pixel; one that would pass the row's end
  // slides back to end on it.
  for (const auto& [x0, x1] : {std::pair{r.xa, r.ia}, std::pair{r.ib, r.xb}})
    for (int x = x0; x < x1; x += 8) {
      const int base = std::min(x - origin, width - 8);
      step(row + base, feather_alpha_avx2(f, cx, r.dy2, eight_from(origin + base), _mm256_set1_epi32(x),
                                          _mm256_set1_epi32(x1)));
    }
}

// for_each_disc_row eight rows at a time: the same float steps in each lane
// (square roots, floors and ceilings are exact in both), so the rows are
// those the scalar walk finds, in the same order. A busy frame has tens of
// thousands of disc rows, most only a few dozen pixels long, and finding
// each row's ends one by one cost about as much as filling them.
template <class Row>
void for_each_disc_row_avx2(const Disc& d, int cx0, int cy0, int cx1, int cy1, Row&& row) {
  const float r = d.radius, ro = r + std::max(d.feather, 0.0f), cx = d.center.x, cy = d.center.y;
  const int y0 = std::max(cy0, floor_int(cy - ro)), y1 = std::min(cy1, ceil_int(cy + ro));
  const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps(0.5f), centre = _mm256_set1_ps(cx);
  const __m256 ro2 = _mm256_set1_ps(ro * ro), r2 = _mm256_set1_ps(r * r);
  const __m256i left = _mm256_set1_epi32(cx0), right = _mm256_set1_epi32(cx1), one = _mm256_set1_epi32(1);
  auto ends = [&](__m256 reach, __m256i& from, __m256i& to) {
    from = _mm256_cvtps_epi32(_mm256_ceil_ps(_mm256_sub_ps(_mm256_sub_ps(centre, reach), half)));
    to = _mm256_add_epi32(_mm256_cvtps_epi32(_mm256_floor_ps(_mm256_sub_ps(_mm256_add_ps(centre, reach), half))), one);
  };
  for (int y = y0; y < y1; y += 8) {
    const __m256 ys = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(y), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256 dy = _mm256_sub_ps(_mm256_add_ps(ys, half), _mm256_set1_ps(cy));
    const __m256 dy2 = _mm256_mul_ps(dy, dy);
    const __m256 outer2 = _mm256_sub_ps(ro2, dy2), inner2 = _mm256_sub_ps(r2, dy2);
    __m256i xa, xb, ia, ib;
    ends(_mm256_sqrt_ps(_mm256_max_ps(outer2, zero)), xa, xb);
    ends(_mm256_sqrt_ps(_mm256_max_ps(inner2, zero)), ia, ib);
    xa = _mm256_max_epi32(xa, left);
    xb = _mm256_min_epi32(xb, right);
    // Rows with no inner part are all feather: their middle is empty, at xb.
    const __m256i inside = _mm256_castps_si256(_mm256_cmp_ps(inner2, zero, _CMP_GE_OQ));
    ia = _mm256_blendv_epi8(xb, _mm256_min_epi32(_mm256_max_epi32(ia, xa), xb), inside);
    ib = _mm256_blendv_epi8(xb, _mm256_min_epi32(_mm256_max_epi32(ib, ia), xb), inside);
    const __m256i shown = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(outer2, zero, _CMP_GT_OQ)),
                                           _mm256_cmpgt_epi32(xb, xa));
    alignas(32) int32_t xas[8], ias[8], ibs[8], xbs[8];
    alignas(32) float dy2s[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(xas), xa);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ias), ia);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ibs), ib);
    _mm256_store_si256(reinterpret_cast<__m256i*>(xbs), xb);
    _mm256_store_ps(dy2s, dy2);
    for (int mask = _mm256_movemask_ps(_mm256_castsi256_ps(shown)) & ((1 << std::min(8, y1 - y)) - 1); mask;
         mask &= mask - 1) {
      const int i = __builtin_ctz(unsigned(mask));
      row(DiscRow{y + i, xas[i], ias[i], ibs[i], xbs[i], dy2s[i]});
    }
  }
}

#pragma GCC pop_options
#endif

// True when a b c d (clockwise from the top left) is an upright rectangle
// whose texture coordinates run along its sides, under one colour.
bool upright_quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  return a.position.y == b.position.y && c.position.y == d.position.y && a.position.x == d.position.x &&
         b.position.x == c.position.x && b.position.x > a.position.x && d.position.y > a.position.y &&
         a.uv.y == b.uv.y && c.uv.y == d.uv.y && a.uv.x == d.uv.x && b.uv.x == c.uv.x && a.color == b.color &&
         a.color == c.color && a.color == d.color;
}

// Runs of discs that share a colour and are all translucent (fog laid patch
// over patch) are blended together from this many on.
constexpr size_t MIN_LAYERED_DISCS = 8;

bool layers_with(const Rgba& first, const Disc& next) {
  const Rgba c = rgba8(next.color);
  return c.r == first.r && c.g == first.g && c.b == first.b && c.a > 0 && c.a < 255;
}

}  // namespace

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

// Takes rows y0..y1 - 1, columns x0..x1 - 1 of `img` into `copy`
// (premultiplied), with the border texels and row extents they touch.
void SoftRaster::take_texels(TextureCopy& copy, const Image& img, int x0, int y0, int x1, int y1) {
  const size_t stride = size_t(copy.width) + 2;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* src = img.data() + size_t(y) * size_t(img.pitch()) + size_t(x0) * 4;
    uint32_t* out = copy.texels.data() + size_t(y + 1) * stride;
    for (int x = x0 + 1; x <= x1; ++x, src += 4) {
      const uint32_t a = src[3];
      out[x] = (a << 24) | (div255(src[0] * a) << 16) | (div255(src[1] * a) << 8) | div255(src[2] * a);
    }
    out[0] = out[1];
    out[copy.width + 1] = out[copy.width];
  }
  if (y0 == 0) std::copy_n(copy.texels.data() + stride, stride, copy.texels.data());
  if (y1 == copy.height)
    std::copy_n(copy.texels.data() + size_t(copy.height) * stride, stride,
                copy.texels.data() + (size_t(copy.height) + 1) * stride);
  // Extents cover the border rows too, which repeat the edge rows.
  const int e0 = y0 == 0 ? -1 : y0, e1 = y1 == copy.height ? copy.height + 1 : y1;
  for (int y = e0; y < e1; ++y) {
    const uint32_t* row = copy.row(y);
    TextureCopy::Extent e{copy.width + 1, -2};
    for (int x = -1; x <= copy.width; ++x)
      if (row[x]) {
        e.first = std::min(e.first, x);
        e.last = x;
      }
    copy.extents[size_t(y + 1)] = e;
  }
}

const SoftRaster::TextureCopy* SoftRaster::texture_copy(const Texture* t) {
  auto it = textures_.find(t->id());
  if (it != textures_.end() && it->second.version == t->version()) return &it->second;
  const Image* img = t->image();
  if (!img || img->empty()) return it != textures_.end() ? &it->second : nullptr;
  if (it == textures_.end()) it = textures_.emplace(t->id(), TextureCopy{t->weak_from_this()}).first;
  TextureCopy& copy = it->second;
  // A font atlas gains a glyph at a time: only the region that changed is
  // taken again, not the whole page.
  const std::optional<PixelRect> changed =
      copy.width == img->width() && copy.height == img->height() ? t->changed_since(copy.version) : std::nullopt;
  copy.version = t->version();
  if (changed) {
    if (!changed->empty())
      take_texels(copy, *img, changed->x, changed->y, changed->x + changed->w, changed->y + changed->h);
  } else {
    copy.width = img->width();
    copy.height = img->height();
    copy.texels.resize((size_t(copy.width) + 2) * (size_t(copy.height) + 2));
    copy.extents.resize(size_t(copy.height) + 2);
    take_texels(copy, *img, 0, 0, copy.width, copy.height);
  }
  t->uploaded();
  return &copy;
}

void SoftRaster::sweep() {
  std::erase_if(textures_, [](const auto& entry) { return entry.second.owner.expired(); });
}

void SoftRaster::allow_avx2(bool allowed) { use_avx2 = allowed && avx2_detected(); }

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
      if (size_t(b.first_disc) + b.disc_count > discs.size()) continue;
      const std::span<const Disc> ds = discs.subspan(b.first_disc, b.disc_count);
      for (size_t i = 0; i < ds.size();) {
        const Rgba first = rgba8(ds[i].color);
        size_t j = i + 1;
        if (!transparent_ && layers_with(first, ds[i]))
          while (j < ds.size() && layers_with(first, ds[j])) ++j;
        if (j - i >= MIN_LAYERED_DISCS) fill_disc_layers(ds.subspan(i, j - i), clip);
        else
          for (size_t k = i; k < j; ++k) fill_disc(ds[k], clip);
        i = j;
      }
      continue;
    }
    const TextureCopy* tex = nullptr;
    if (b.texture) {
      tex = texture_copy(b.texture);
      if (!tex || tex->texels.empty()) continue;
    }
    const Vertex* v = vertices.data() + b.first_vertex;
    const uint32_t* idx = indices.data() + b.first_index;
    if (!tex) {
      // Each vertex is shared by a few triangles (fans, strips, feather
      // rings): its colour is quantised once here, not at every corner.
      batch_colors_.resize(b.vertex_count);
      for (uint32_t i = 0; i < b.vertex_count; ++i) {
        const Rgba c = rgba8(v[i].color);
        batch_colors_[i] = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
      }
    }
    for (uint32_t k = 0; k + 2 < b.index_count; k += 3) {
      const uint32_t i0 = idx[k], i1 = idx[k + 1], i2 = idx[k + 2];
      if (i0 >= b.vertex_count || i1 >= b.vertex_count || i2 >= b.vertex_count) continue;
      if (tex && k + 5 < b.index_count && idx[k + 3] == i0 && idx[k + 4] == i2 && idx[k + 5] < b.vertex_count &&
          upright_quad(v[i0], v[i1], v[i2], v[idx[k + 5]])) {
        // A sprite or glyph: one rectangle instead of two triangles that
        // each pay for their own edges and split every row.
        texture_triangle(v[i0], v[i1], v[idx[k + 5]], *tex, clip, &v[i2].position);
        k += 3;
        continue;
      }
      if (!tex && k + 5 < b.index_count && idx[k + 3] == i0 && idx[k + 4] == i2 && idx[k + 5] < b.vertex_count) {
        // Edges and feathers of lines and panels along the axes: one
        // rectangle whose rows are all alike.
        const uint32_t i3 = idx[k + 5];
        const Vertex* corners[4] = {&v[i0], &v[i1], &v[i2], &v[i3]};
        const uint32_t colors[4] = {batch_colors_[i0], batch_colors_[i1], batch_colors_[i2], batch_colors_[i3]};
        if (fill_upright_rect(corners, colors, clip)) {
          k += 3;
          continue;
        }
      }
      if (tex) texture_triangle(v[i0], v[i1], v[i2], *tex, clip);
      else fill_triangle(v[i0], v[i1], v[i2], batch_colors_[i0], batch_colors_[i1], batch_colors_[i2], clip);
    }
  }
}

bool SoftRaster::fill_upright_rect(const Vertex* const q[4], const uint32_t colors[4], ClipBox clip) {
  if (transparent_) return false;
  // Corners in turn round the quad (its triangles share the diagonal 0-2),
  // either side first.
  const Vec2 p0 = q[0]->position, p1 = q[1]->position, p2 = q[2]->position, p3 = q[3]->position;
  const bool across_first = p0.y == p1.y && p2.y == p3.y && p1.x == p2.x && p3.x == p0.x;
  const bool down_first = p0.x == p1.x && p2.x == p3.x && p1.y == p2.y && p3.y == p0.y;
  if (!across_first && !down_first) return false;
  // One colour but for alpha, which may change along one side only.
  if (((colors[0] ^ colors[1]) | (colors[0] ^ colors[2]) | (colors[0] ^ colors[3])) << 8 != 0) return false;
  auto alpha = [&](int i) { return float(colors[i] >> 24); };
  const Vec2 lo{std::min(p0.x, p2.x), std::min(p0.y, p2.y)}, hi{std::max(p0.x, p2.x), std::max(p0.y, p2.y)};
  // The corners at lo.x (or lo.y) and at the far side.
  const int near_x = p0.x == lo.x ? 0 : 2, far_x = 2 - near_x, near_y = p0.y == lo.y ? 0 : 2, far_y = 2 - near_y;
  // Alpha changes along y only when the corners that share a y share it
  // (one alpha throughout included: whole rows at once), along x when
  // those that share an x do.
  const int same_y_as_0 = across_first ? 1 : 3, same_x_as_0 = across_first ? 3 : 1;
  const bool varies_in_y = alpha(0) == alpha(same_y_as_0) && alpha(2) == alpha(4 - same_y_as_0);
  const bool varies_in_x = !varies_in_y && alpha(0) == alpha(same_x_as_0) && alpha(2) == alpha(4 - same_x_as_0);
  if (!varies_in_x && !varies_in_y) return false;
  const uint32_t src = colors[0] & 0xFFFFFFu;
  const float a_lo = alpha(varies_in_x ? near_x : near_y), a_hi = alpha(varies_in_x ? far_x : far_y);
  // The weights the triangles would interpolate by: the pixel centre's
  // place across the rectangle.
  const float origin = varies_in_x ? lo.x : lo.y, per_pixel = 1.0f / (varies_in_x ? hi.x - lo.x : hi.y - lo.y);
  auto alpha_at = [&](int i) {
    const float a = a_lo + (a_hi - a_lo) * ((float(i) + 0.5f - origin) * per_pixel);
    return a >= 1.0f ? uint32_t(std::min(a, 255.0f)) : 0u;
  };
  for_each_rect_span(lo, hi, clip.x0, clip.y0, clip.x1, clip.y1, [&](int y, int x0, int x1, float, float, float, float) {
    uint32_t* row = target_row(y);
    if (varies_in_x) {
      for (int x = x0; x < x1; ++x)
        if (const uint32_t a = alpha_at(x)) row[x] = blend_packed(row[x], src, a);
      return;
    }
    const uint32_t a = alpha_at(y);
    if (a >= 255) std::fill(row + x0, row + x1, 0xFF000000u | src);
    else if (a > 0) blend_run_translucent(row + x0, x1 - x0, src, a);
  });
  return true;
}

void SoftRaster::fill_disc(const Disc& disc, ClipBox clip) {
  const Rgba c = rgba8(disc.color);
  if (c.a == 0 || !drawable(disc)) return;
  const uint32_t src = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b), a = uint32_t(c.a);
  const Feather feather(disc, c.a);
  auto middle = [&](const DiscRow& r) {
    uint32_t* row = target_row(r.y);
    if (transparent_) {
      const float k = c.a / 255.0f;
      for (int x = r.ia; x < r.ib; ++x) over_picture(x, r.y, c.r * k, c.g * k, c.b * k, c.a);
    } else if (a >= 255) {
      std::fill(row + r.ia, row + r.ib, 0xFF000000u | src);
    } else {
      blend_run_translucent(row + r.ia, r.ib - r.ia, src, a);
    }
  };
#if defined(UMBRA_RASTER_AVX2)
  if (use_avx2 && !transparent_ && width_ >= 8) {
    // Rows gathered a few dozen at a time, so their feathers (each a chain
    // of dependent steps, a square root among them) overlap.
    constexpr int CHUNK = 32;
    DiscRow rows[CHUNK];
    int n = 0;
    auto flush = [&] {
      for (int i = 0; i < n; ++i)
        feather_row_avx2(target_row(rows[i].y), width_, 0, rows[i], feather, disc.center.x, src);
      for (int i = 0; i < n; ++i) middle(rows[i]);
      n = 0;
    };
    for_each_disc_row_avx2(disc, clip.x0, clip.y0, clip.x1, clip.y1, [&](const DiscRow& r) {
      rows[n++] = r;
      if (n == CHUNK) flush();
    });
    flush();
    return;
  }
#endif
  for_each_disc_row(disc, clip.x0, clip.y0, clip.x1, clip.y1, [&](const DiscRow& r) {
    uint32_t* row = target_row(r.y);
    auto feathered = [&](int x) {
      const uint32_t alpha = feather.alpha(float(x) + 0.5f - disc.center.x, r.dy2);
      if (alpha == 0) return;
      if (transparent_) over_picture(x, r.y, c.r * alpha / 255.0f, c.g * alpha / 255.0f, c.b * alpha / 255.0f, float(alpha));
      else row[x] = blend_packed(row[x], src, alpha);
    };
    for (int x = r.xa; x < r.ia; ++x) feathered(x);
    middle(r);
    for (int x = r.ib; x < r.xb; ++x) feathered(x);
  });
}

void SoftRaster::fill_disc_layers(std::span<const Disc> group, ClipBox clip) {
  // Discs of one colour laid over each other leave of the ground the product
  // of what each lets through, whatever their order: that share is gathered
  // per pixel in 16 bits, then the colour is laid on once. Band by band, so
  // the shares stay in cache.
  const Rgba c = rgba8(group[0].color);
  float left = MAX_COORD, top = MAX_COORD, right = -MAX_COORD, bottom = -MAX_COORD;
  for (const Disc& d : group) {
    if (!drawable(d)) continue;
    const float ro = d.radius + std::max(d.feather, 0.0f);
    left = std::min(left, d.center.x - ro);
    right = std::max(right, d.center.x + ro);
    top = std::min(top, d.center.y - ro);
    bottom = std::max(bottom, d.center.y + ro);
  }
  const int gx0 = std::max(clip.x0, floor_int(left)), gx1 = std::min(clip.x1, ceil_int(right));
  const int gy0 = std::max(clip.y0, floor_int(top)), gy1 = std::min(clip.y1, ceil_int(bottom));
  if (gx0 >= gx1 || gy0 >= gy1) return;
  constexpr int BAND = 32;
  const size_t w = size_t(gx1 - gx0);
  keep_.resize(w * BAND);
  const uint32_t src = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
#if defined(UMBRA_RASTER_AVX2)
  const bool wide = use_avx2 && w >= 8;
#endif
  for (int band = gy0; band < gy1; band += BAND) {
    const int band_end = std::min(band + BAND, gy1);
    std::fill_n(keep_.data(), w * size_t(band_end - band), uint16_t(0xFFFF));
    for (const Disc& d : group) {
      if (!drawable(d)) continue;
      const float ro = d.radius + std::max(d.feather, 0.0f);
      if (d.center.y + ro < float(band) || d.center.y - ro > float(band_end)) continue;
      const uint32_t a = uint32_t(rgba8(d.color).a);
      const Feather feather(d, float(a));
      auto keep_row = [&](int y) { return keep_.data() + size_t(y - band) * w; };  // column gx0 first
#if defined(UMBRA_RASTER_AVX2)
      if (wide) {
        // The band's rows gathered first, so their feathers (each a chain of
        // dependent steps, a square root among them) overlap.
        DiscRow rows[BAND];
        int n = 0;
        for_each_disc_row_avx2(d, gx0, band, gx1, band_end, [&](const DiscRow& r) { rows[n++] = r; });
        for (int i = 0; i < n; ++i) feather_row_avx2(keep_row(rows[i].y), int(w), gx0, rows[i], feather, d.center.x, 0);
        for (int i = 0; i < n; ++i)
          keep_run(keep_row(rows[i].y) + (rows[i].ia - gx0), rows[i].ib - rows[i].ia, uint16_t((256 - a) << 8));
        continue;
      }
#endif
      for_each_disc_row(d, gx0, band, gx1, band_end, [&](const DiscRow& r) {
        uint16_t* keep = keep_row(r.y);
        auto feathered = [&](int x) {
          const uint32_t alpha = feather.alpha(float(x) + 0.5f - d.center.x, r.dy2);
          uint16_t& k = keep[x - gx0];
          k = uint16_t((uint32_t(k) * ((256 - alpha) << 8)) >> 16);
        };
        for (int x = r.xa; x < r.ia; ++x) feathered(x);
        keep_run(keep + (r.ia - gx0), r.ib - r.ia, uint16_t((256 - a) << 8));
        for (int x = r.ib; x < r.xb; ++x) feathered(x);
      });
    }
    for (int y = band; y < band_end; ++y)
      lay_through_keep(target_row(y) + gx0, keep_.data() + size_t(y - band) * w, int(w), src);
  }
}

void SoftRaster::fill_triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, uint32_t ca, uint32_t cb,
                               uint32_t cc, ClipBox clip) {
  if ((ca | cb | cc) < 0x01000000u) return;  // clear at every corner
  const bool same_rgb = ((ca ^ cb) | (ca ^ cc)) << 8 == 0;
  const bool uniform = ca == cb && ca == cc;
  if (uniform && !transparent_) {
    // Most of a frame: bodies, bands and panels in one colour. Kept apart
    // from the cases below so the row loop is small enough to inline.
    const uint32_t src = ca & 0xFFFFFFu, a = ca >> 24;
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
  auto unpacked = [](uint32_t p) {
    return Rgba{float((p >> 16) & 0xFFu), float((p >> 8) & 0xFFu), float(p & 0xFFu), float(p >> 24)};
  };
  const Rgba c0 = unpacked(ca), c1 = unpacked(cb), c2 = unpacked(cc);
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
