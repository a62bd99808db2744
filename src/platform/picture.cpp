#include "platform/picture.h"

#include <algorithm>

#include "platform/batch_canvas.h"
#include "platform/soft_raster.h"

namespace umbra {

namespace {

// Rows grouped per band: enough bands to follow a round shape, few enough
// that the pieces stay a handful of quads (a CPU rasteriser pays for every
// triangle in every tile it touches).
constexpr int BANDS = 16;
constexpr int MIN_BAND_ROWS = 16;
// A clear gap narrower than this isn't worth splitting a band for.
constexpr int MIN_GAP = 16;
// Texels a filtered draw may read beyond the one under a pixel's centre
// when the picture is drawn at about its own size.
constexpr int FILTER_MARGIN = 2;

// Per texel: whether a texel within `margin` of it has any alpha.
std::vector<uint8_t> shows_mask(const Image& image, int margin) {
  const int w = image.width(), h = image.height();
  const uint8_t* px = image.data();
  std::vector<uint8_t> mask(size_t(w) * size_t(h));
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = px[i * 4 + 3] != 0;
  if (margin <= 0) return mask;
  std::vector<uint8_t> rows(mask.size());
  // Spread along rows, then along columns: the square neighbourhood.
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = &mask[size_t(y) * size_t(w)];
    uint8_t* out = &rows[size_t(y) * size_t(w)];
    for (int x = 0; x < w; ++x) {
      if (!in[x]) continue;
      for (int k = std::max(0, x - margin); k <= std::min(w - 1, x + margin); ++k) out[k] = 1;
    }
  }
  std::fill(mask.begin(), mask.end(), uint8_t(0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!rows[size_t(y) * size_t(w) + size_t(x)]) continue;
      for (int k = std::max(0, y - margin); k <= std::min(h - 1, y + margin); ++k) mask[size_t(k) * size_t(w) + size_t(x)] = 1;
    }
  return mask;
}

struct RowSpan {
  int lo = 0, hi = 0;          // texels [lo, hi) hold every one that shows; empty when lo == hi
  int gap_lo = 0, gap_hi = 0;  // the widest clear run inside [lo, hi)
};

RowSpan row_span(const uint8_t* row, int w) {
  RowSpan s;
  int lo = 0;
  while (lo < w && !row[lo]) ++lo;
  if (lo == w) return s;
  int hi = w;
  while (!row[hi - 1]) --hi;
  s.lo = lo;
  s.hi = hi;
  for (int x = lo; x < hi;) {
    if (row[x]) {
      ++x;
      continue;
    }
    int end = x;
    while (end < hi && !row[end]) ++end;
    if (end - x > s.gap_hi - s.gap_lo) {
      s.gap_lo = x;
      s.gap_hi = end;
    }
    x = end;
  }
  return s;
}

// Adds texels [x0, x1) x [y0, y1), growing the piece above instead when it
// spans the same columns and ends where this one starts (a picture that
// shows everywhere stays one quad).
void add_piece(std::vector<Rect2>& out, int x0, int x1, int y0, int y1) {
  const Rect2 piece{float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
  for (auto it = out.rbegin(); it != out.rend() && it - out.rbegin() < 2; ++it) {
    if (it->position.x == piece.position.x && it->size.x == piece.size.x && it->end().y == piece.position.y) {
      it->size.y += piece.size.y;
      return;
    }
  }
  out.push_back(piece);
}

}  // namespace

void visible_pieces(const Image& image, int margin, std::vector<Rect2>& out) {
  out.clear();
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return;
  const std::vector<uint8_t> mask = shows_mask(image, margin);
  std::vector<RowSpan> spans(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) spans[size_t(y)] = row_span(&mask[size_t(y) * size_t(w)], w);
  const int band_rows = std::max(MIN_BAND_ROWS, (h + BANDS - 1) / BANDS);
  for (int top = 0; top < h; top += band_rows) {
    const int bottom = std::min(h, top + band_rows);
    int y0 = -1, y1 = -1, x0 = w, x1 = 0, gap_lo = 0, gap_hi = w;
    for (int y = top; y < bottom; ++y) {
      const RowSpan& s = spans[size_t(y)];
      if (s.lo == s.hi) continue;  // a clear row only narrows the band
      if (y0 < 0) y0 = y;
      y1 = y + 1;
      x0 = std::min(x0, s.lo);
      x1 = std::max(x1, s.hi);
      gap_lo = std::max(gap_lo, s.gap_lo);
      gap_hi = std::min(gap_hi, s.gap_hi);
    }
    if (y0 < 0) continue;
    // What every row's widest gap shares is clear in every row of the band
    // (clear rows are clear everywhere).
    if (gap_hi - gap_lo >= MIN_GAP) {
      add_piece(out, x0, gap_lo, y0, y1);
      add_piece(out, gap_hi, x1, y0, y1);
    } else {
      add_piece(out, x0, x1, y0, y1);
    }
  }
}

const Texture* Picture::get(std::span<const float> key, int width, int height,
                            const std::function<void(Canvas&)>& paint) {
  if (width <= 0 || height <= 0) return nullptr;
  const bool same = texture_ && width == width_ && height == height_ && key.size() == key_.size() &&
                    std::equal(key.begin(), key.end(), key_.begin());
  if (same) return texture_.get();
  // Painting allocates; it happens once per change, never in a steady frame.
  BatchCanvas canvas;
  paint(canvas);
  SoftRaster raster;
  raster.resize(width, height);
  raster.clear_transparent();
  raster.draw(canvas);
  Image image = raster.to_image();
  if (desc_.opaque) pieces_.assign(1, Rect2{0, 0, float(width), float(height)});
  else visible_pieces(image, desc_.texel_for_texel ? 0 : FILTER_MARGIN, pieces_);
  if (texture_) texture_->set_image(std::move(image));
  else
    texture_ = Texture::from_image(std::move(image), TextureDesc{.keep_image = false, .opaque = desc_.opaque,
                                                                 .unfiltered = desc_.texel_for_texel});
  key_.assign(key.begin(), key.end());
  width_ = width;
  height_ = height;
  ++paints_;
  return texture_.get();
}

void Picture::draw(Canvas& canvas, Rect2 dest, Color tint) const {
  draw_within(canvas, dest, Rect2{0, 0, float(width_), float(height_)}, tint);
}

void Picture::draw_within(Canvas& canvas, Rect2 dest, Rect2 texels, Color tint) const {
  if (!texture_ || width_ <= 0 || height_ <= 0) return;
  const Vec2 scale{dest.size.x / float(width_), dest.size.y / float(height_)};
  for (const Rect2& whole : pieces_) {
    const Rect2 piece = whole.intersection(texels);
    if (piece.size.x <= 0 || piece.size.y <= 0) continue;
    // Corners from texel edges, so neighbouring pieces meet exactly.
    const Vec2 a = dest.position + Vec2{piece.position.x * scale.x, piece.position.y * scale.y};
    const Vec2 b = dest.position + Vec2{piece.end().x * scale.x, piece.end().y * scale.y};
    canvas.texture_rect(texture_.get(), Rect2{a, b - a}, TextureDraw{.tint = tint, .source = piece});
  }
}

}  // namespace umbra
