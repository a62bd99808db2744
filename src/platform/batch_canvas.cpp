#include "platform/batch_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/texture.h"

namespace umbra {
namespace {

constexpr int MAX_SEGMENTS = 512;
constexpr int MIN_SEGMENTS = 6;

// Outward normal of an edge running along unit direction d.
Vec2 outward(Vec2 d, bool ccw) { return ccw ? Vec2{d.y, -d.x} : Vec2{-d.y, d.x}; }

float signed_area(std::span<const Vec2> p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) a += p[i].cross(p[(i + 1) % n]);
  return a * 0.5f;
}

// Rotation plus uniform scale (and translation): circles stay circles.
bool is_similarity(const Transform2D& t, float& scale) {
  float lx = t.x.length(), ly = t.y.length();
  scale = lx;
  return std::fabs(lx - ly) <= 1e-4f * std::max(lx, 1.0f) && std::fabs(t.x.dot(t.y)) <= 1e-4f * lx * ly + 1e-9f;
}

bool is_axis_aligned(const Transform2D& t) { return t.x.y == 0.0f && t.y.x == 0.0f; }

bool on_pixel(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

bool same_clip(const Batch& b, bool clipped, const Rect2& clip) {
  return b.clipped == clipped && (!clipped || b.clip == clip);
}

// Both fill a reused buffer, so once it has grown a frame allocates nothing.
std::span<const Vec2> transformed_into(std::vector<Vec2>& out, const Transform2D& t, std::span<const Vec2> points) {
  out.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) out[i] = t.xform(points[i]);
  return out;
}

std::span<const Color> modulated_into(std::vector<Color>& out, std::span<const Color> colors, Color modulate) {
  out.resize(colors.size());
  for (size_t i = 0; i < colors.size(); ++i) out[i] = colors[i] * modulate;
  return out;
}

// Triangles of a convex ring of n vertices as a strip that zigzags from the
// topmost vertex down to the bottom, so each triangle spans a thin band of
// rows. A fan from one vertex covers the same pixels, but its long slivers
// have bounding boxes many times their area, and a software rasteriser walks
// every pixel of those boxes. `emit` takes three ring indices.
template <class Emit>
void zigzag_triangles(uint32_t n, uint32_t top, Emit&& emit) {
  auto next = [n](uint32_t i) { return i + 1 == n ? 0 : i + 1; };
  auto prev = [n](uint32_t i) { return i == 0 ? n - 1 : i - 1; };
  uint32_t left = next(top), right = prev(top);
  emit(top, left, right);
  bool step_left = true;
  for (uint32_t made = 1; made + 2 < n; ++made) {
    if (step_left) {
      uint32_t l = next(left);
      emit(left, l, right);
      left = l;
    } else {
      uint32_t r = prev(right);
      emit(right, left, r);
      right = r;
    }
    step_left = !step_left;
  }
}

bool same_rgb(Color a, Color b) {
  constexpr float EPS = 1e-4f;
  return std::fabs(a.r - b.r) <= EPS && std::fabs(a.g - b.g) <= EPS && std::fabs(a.b - b.b) <= EPS;
}

// `top` blended over `below` in straight alpha, as one colour and alpha.
Color over(Color below, Color top) {
  const float a = top.a + below.a * (1.0f - top.a);
  // One colour keeps its channels exactly, so rasterisers still see a
  // single-colour shape.
  if (!(a > 0) || same_rgb(below, top)) return top.with_alpha(a);
  const float under = below.a * (1.0f - top.a) / a, own = top.a / a;
  return {top.r * own + below.r * under, top.g * own + below.g * under, top.b * own + below.b * under, a};
}

bool in_unit_range(Color c) {
  return c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 && c.a <= 1;
}

// Triangles filling the band between two concentric rings that both start
// at angle 0 and turn the same way, with `inner_n` and `outer_n` vertices:
// the walk steps along whichever ring's next vertex comes first in angle.
template <class Emit>
void band_triangles(uint32_t inner, uint32_t inner_n, uint32_t outer, uint32_t outer_n, Emit&& emit) {
  uint32_t i = 0, o = 0;
  while (i < inner_n || o < outer_n) {
    const bool step_outer =
        i == inner_n || (o < outer_n && uint64_t(o + 1) * inner_n <= uint64_t(i + 1) * outer_n);
    if (step_outer) {
      emit(outer + o, outer + (o + 1) % outer_n, inner + i % inner_n);
      ++o;
    } else {
      emit(inner + i, inner + (i + 1) % inner_n, outer + o % outer_n);
      ++i;
    }
  }
}

}  // namespace

BatchCanvas::BatchCanvas(BatchCanvasDesc desc) : desc_(desc) { unit_circles_.resize(MAX_SEGMENTS + 1); }

void BatchCanvas::begin_frame() {
  culled_ = 0;
  clears_ = false;
  vcount_ = 0;
  icount_ = 0;
  batches_.clear();
  discs_.clear();
  reset_state();
}

int BatchCanvas::circle_segments(float pixel_radius) const {
  float r = std::fabs(pixel_radius);
  if (r <= desc_.curve_error) return MIN_SEGMENTS;
  // acos(1 - e/r) is sqrt(2e/r) to within a fraction of a percent once the
  // radius is a few times the error, and far cheaper.
  const float q = desc_.curve_error / r;
  float step = q < 0.05f ? std::sqrt(2.0f * q) : std::acos(std::clamp(1.0f - q, -1.0f, 1.0f));
  int n = int(std::ceil(PI / std::max(step, 1e-4f)));
  return std::clamp(n, MIN_SEGMENTS, MAX_SEGMENTS);
}

int BatchCanvas::disc_segments(int requested, float pixel_radius) const {
  const int smooth = circle_segments(pixel_radius);
  // A count asked for is a most: more segments than a smooth outline needs
  // at this size only add slivers (a 2-pixel disc drawn with 16 of them).
  return requested > 0 ? std::min(std::clamp(requested, 3, MAX_SEGMENTS), smooth) : smooth;
}

const std::vector<Vec2>& BatchCanvas::unit_circle(int segments) {
  segments = std::clamp(segments, 3, MAX_SEGMENTS);
  auto& table = unit_circles_[segments];
  if (table.empty()) {
    table.resize(segments);
    for (int i = 0; i < segments; ++i) table[i] = Vec2::from_angle(TAU * float(i) / float(segments));
  }
  return table;
}

// --- culling ------------------------------------------------------------------

bool BatchCanvas::outside_view(Vec2 lo, Vec2 hi) {
  Rect2 view = viewport_;
  if (has_clip()) view = view.size.x > 0 ? view.intersection(target_clip()) : target_clip();
  if (!(view.size.x > 0) || !(view.size.y > 0)) return false;
  const bool out = hi.x < view.position.x || hi.y < view.position.y || lo.x > view.end().x || lo.y > view.end().y;
  culled_ += out;
  return out;
}

bool BatchCanvas::outside_view(std::span<const Vec2> points, float margin) {
  if (points.empty() || (viewport_.size.x <= 0 && !has_clip())) return false;
  Vec2 lo = points[0], hi = points[0];
  for (Vec2 p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return outside_view(lo - Vec2{margin, margin}, hi + Vec2{margin, margin});
}

bool BatchCanvas::covers_view(std::span<const Vec2> p, Color color) {
  if (!clears_ || has_clip() || !(color.a >= 1.0f) || p.size() < 3) return false;
  if (!(viewport_.size.x > 0) || !(viewport_.size.y > 0)) return false;
  if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b)) return false;
  for (Vec2 q : p)
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  const float area = signed_area(p);
  if (!(std::fabs(area) > 0)) return false;
  const float sign = area > 0 ? 1.0f : -1.0f;
  // Pixels are sampled at their centres, half a pixel inside the viewport's
  // edge; a quarter of a pixel absorbs rounding in transformed corners.
  const Rect2 inner = viewport_.grow(-0.25f);
  const Vec2 corners[4] = {inner.position, {inner.end().x, inner.position.y}, inner.end(),
                           {inner.position.x, inner.end().y}};
  const size_t n = p.size();
  float turning = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    const Vec2 edge = b - a;
    for (Vec2 q : corners)
      if (edge.cross(q - a) * sign < 0) return false;
    const Vec2 next = c - b;
    const float turn = edge.cross(next);
    if (turn * sign < -1e-6f) return false;
    turning += std::atan2(turn, edge.dot(next));
  }
  // Every turn the same way and once round in all: a convex outline, so
  // lying inside every edge means lying inside the shape.
  if (std::fabs(std::fabs(turning) - TAU) > 0.01f) return false;
  vcount_ = 0;
  icount_ = 0;
  batches_.clear();
  discs_.clear();
  clear_ = color.with_alpha(1.0f);
  return true;
}

bool BatchCanvas::clears_under(Vec2 corner, Vec2 opposite, Color color) {
  if (!clears_ || vcount_ > 0 || !discs_.empty() || has_clip() || !(color.a >= 1.0f)) return false;
  if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b)) return false;
  const Vec2 v0 = viewport_.position, v1 = viewport_.end();
  if (!(viewport_.size.x > 0) || !(viewport_.size.y > 0) || !on_pixel(v0.x) || !on_pixel(v0.y) || !on_pixel(v1.x) ||
      !on_pixel(v1.y))
    return false;
  // Whole pixels on both sides (the caller's rect is crisp), so the rect and
  // the strips round it share out the view's pixels exactly.
  const float vx0 = std::round(v0.x), vy0 = std::round(v0.y), vx1 = std::round(v1.x), vy1 = std::round(v1.y);
  const float x0 = std::max(std::round(std::min(corner.x, opposite.x)), vx0);
  const float x1 = std::min(std::round(std::max(corner.x, opposite.x)), vx1);
  const float y0 = std::max(std::round(std::min(corner.y, opposite.y)), vy0);
  const float y1 = std::min(std::round(std::max(corner.y, opposite.y)), vy1);
  if (!(x0 < x1) || !(y0 < y1)) return false;
  // Worth it only while the strips are the smaller part.
  if (2 * (x1 - x0) * (y1 - y0) < (vx1 - vx0) * (vy1 - vy0)) return false;
  const Color around = clear_.with_alpha(1.0f);
  clear_ = color.with_alpha(1.0f);
  auto strip = [&](float a, float b, float c, float d) {
    if (!(a < c) || !(b < d)) return;
    const Vec2 p[4] = {{a, b}, {c, b}, {c, d}, {a, d}};
    fill_target(p, std::span<const Color>(&around, 1), false);
  };
  strip(vx0, vy0, vx1, y0);
  strip(vx0, y1, vx1, vy1);
  strip(vx0, y0, x0, y1);
  strip(x1, y0, vx1, y1);
  return true;
}

// --- batching -----------------------------------------------------------------

uint32_t BatchCanvas::begin_shape(const Texture* texture, bool opaque, float pixel_area) {
  // Pixels an opaque shape needs to cover before drawing it unblended is
  // worth a draw call of its own.
  constexpr float OWN_BATCH_AREA = 4096.0f;
  const bool own = opaque && pixel_area >= OWN_BATCH_AREA;
  const bool clipped = has_clip();
  const Rect2 clip = target_clip();
  bool joins = !batches_.empty() && batches_.back().disc_count == 0 && batches_.back().texture == texture &&
               same_clip(batches_.back(), clipped, clip);
  // Blended shapes never join an unblended batch; small opaque ones join
  // whichever batch is open.
  if (joins && batches_.back().opaque != opaque) joins = !batches_.back().opaque && !own;
  if (!joins) {
    Batch b;
    b.texture = texture;
    b.clipped = clipped;
    b.clip = clip;
    b.opaque = own;
    b.first_vertex = uint32_t(vcount_);
    b.first_index = uint32_t(icount_);
    batches_.push_back(b);
  }
  shape_base_ = uint32_t(vcount_) - batches_.back().first_vertex;
  return shape_base_;
}

void BatchCanvas::push_disc(const Disc& disc) {
  const bool clipped = has_clip();
  const Rect2 clip = target_clip();
  if (batches_.empty() || batches_.back().disc_count == 0 || !same_clip(batches_.back(), clipped, clip)) {
    Batch b;
    b.clipped = clipped;
    b.clip = clip;
    b.first_vertex = uint32_t(vcount_);
    b.first_index = uint32_t(icount_);
    b.first_disc = uint32_t(discs_.size());
    batches_.push_back(b);
  }
  discs_.push_back(disc);
  ++batches_.back().disc_count;
}

void BatchCanvas::end_shape() {
  Batch& b = batches_.back();
  b.vertex_count = uint32_t(vcount_) - b.first_vertex;
  b.index_count = uint32_t(icount_) - b.first_index;
  // A batch that got nothing (degenerate input) is not worth a draw call.
  if (b.index_count == 0 && b.vertex_count == 0) batches_.pop_back();
}

const Texture* BatchCanvas::drawn_from(const Texture* texture, Vec2* uvs, size_t count) const {
  const Texture* page = texture ? texture->page() : nullptr;
  if (!page || page->width() <= 0 || page->height() <= 0) return texture;
  // Past the texture's edge the page holds its neighbours, not the texture's
  // clamped edge: such draws keep the texture itself.
  constexpr float SLACK = 1e-4f;
  for (size_t i = 0; i < count; ++i)
    if (!(uvs[i].x >= -SLACK && uvs[i].x <= 1 + SLACK && uvs[i].y >= -SLACK && uvs[i].y <= 1 + SLACK)) return texture;
  const PixelRect r = texture->page_rect();
  const Vec2 scale{float(r.w) / float(page->width()), float(r.h) / float(page->height())};
  const Vec2 offset{float(r.x) / float(page->width()), float(r.y) / float(page->height())};
  for (size_t i = 0; i < count; ++i) uvs[i] = offset + Vec2{uvs[i].x * scale.x, uvs[i].y * scale.y};
  return page;
}

// --- fills --------------------------------------------------------------------

bool BatchCanvas::triangulate(std::span<const Vec2> p, bool ccw) {
  const size_t n = p.size();
  if (n < 3) return false;
  const float sign = ccw ? 1.0f : -1.0f;
  bool convex = true;
  for (size_t i = 0; i < n && convex; ++i) {
    Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
    if ((b - a).cross(c - b) * sign < -1e-6f) convex = false;
  }
  if (convex) {
    uint32_t top = 0;
    for (uint32_t i = 1; i < n; ++i)
      if (p[i].y < p[top].y) top = i;
    zigzag_triangles(uint32_t(n), top, [&](uint32_t a, uint32_t b, uint32_t c) { push_triangle(a, b, c); });
    return true;
  }
  // Ear clipping: cut off a convex corner with no other vertex inside it
  // until a triangle is left.
  ear_ring_.resize(n);
  for (uint32_t i = 0; i < n; ++i) ear_ring_[i] = i;
  auto inside = [&](Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
    return (b - a).cross(q - a) * sign >= 0 && (c - b).cross(q - b) * sign >= 0 && (a - c).cross(q - c) * sign >= 0;
  };
  size_t cursor = 0;
  while (ear_ring_.size() > 3) {
    const size_t m = ear_ring_.size();
    bool cut = false;
    for (size_t step = 0; step < m && !cut; ++step) {
      size_t k = (cursor + step) % m;
      uint32_t ia = ear_ring_[(k + m - 1) % m], ib = ear_ring_[k], ic = ear_ring_[(k + 1) % m];
      Vec2 a = p[ia], b = p[ib], c = p[ic];
      float turn = (b - a).cross(c - b) * sign;
      if (turn <= 1e-7f) continue;
      bool blocked = false;
      for (size_t j = 0; j < m && !blocked; ++j) {
        uint32_t iq = ear_ring_[j];
        if (iq == ia || iq == ib || iq == ic) continue;
        Vec2 q = p[iq];
        if (q == a || q == b || q == c) continue;
        blocked = inside(q, a, b, c);
      }
      if (blocked) continue;
      push_triangle(ia, ib, ic);
      ear_ring_.erase(ear_ring_.begin() + long(k));
      cursor = k % ear_ring_.size();
      cut = true;
    }
    if (!cut) {
      // Only straight or folded corners are left: drop a straight one (it
      // adds no area), or give up on input that crosses itself.
      bool dropped = false;
      for (size_t k = 0; k < m; ++k) {
        Vec2 a = p[ear_ring_[(k + m - 1) % m]], b = p[ear_ring_[k]], c = p[ear_ring_[(k + 1) % m]];
        if (std::fabs((b - a).cross(c - b)) <= 1e-5f * std::max(1.0f, (c - a).length_squared())) {
          ear_ring_.erase(ear_ring_.begin() + long(k));
          dropped = true;
          break;
        }
      }
      if (!dropped) return false;
    }
  }
  if (ear_ring_.size() == 3) push_triangle(ear_ring_[0], ear_ring_[1], ear_ring_[2]);
  return true;
}

void BatchCanvas::fill_target(std::span<const Vec2> in_points, std::span<const Color> in_colors, bool feather) {
  if (in_colors.size() == 1 && invisible(in_colors[0])) return;
  // Drop repeated points (and a closing copy of the first): they have no edge direction.
  points_.clear();
  colors_.clear();
  const bool one_color = in_colors.size() == 1;
  for (size_t i = 0; i < in_points.size(); ++i) {
    Vec2 p = in_points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (!points_.empty() && points_.back().distance_squared_to(p) < 1e-8f) continue;
    points_.push_back(p);
    colors_.push_back(one_color ? in_colors[0] : in_colors[i]);
  }
  while (points_.size() > 1 && points_.front().distance_squared_to(points_.back()) < 1e-8f) {
    points_.pop_back();
    colors_.pop_back();
  }
  const size_t n = points_.size();
  if (n < 3) return;
  if (outside_view(points_, desc_.feather)) return;
  const float area = signed_area(points_);
  if (std::fabs(area) < 1e-6f) return;
  const bool ccw = area > 0;
  const bool feathered = feather && desc_.feather > 0;
  bool opaque = !feathered;
  for (const Color& c : colors_) opaque &= c.a >= 1.0f;

  begin_shape(nullptr, opaque, std::fabs(area));
  const size_t first_index = icount_;
  for (size_t i = 0; i < n; ++i) push_vertex(points_[i], colors_[i]);
  if (!triangulate(points_, ccw)) {
    // Self-crossing outline: draw nothing rather than garbage.
    vcount_ -= n;
    icount_ = first_index;
    end_shape();
    return;
  }
  if (feathered) {
    normals_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      Vec2 e0 = (points_[i] - points_[(i + n - 1) % n]).normalized();
      Vec2 e1 = (points_[(i + 1) % n] - points_[i]).normalized();
      Vec2 m = (outward(e0, ccw) + outward(e1, ccw)) * 0.5f;
      float d2 = m.length_squared();
      // Scale so the ring is a feather wide off both edges; sharp spikes are
      // capped so the ring does not shoot far out.
      normals_[i] = d2 > 1e-6f ? m * std::min(1.0f / d2, 4.0f) : outward(e1, ccw);
    }
    for (size_t i = 0; i < n; ++i) push_vertex(points_[i] + normals_[i] * desc_.feather, colors_[i].with_alpha(0.0f));
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t j = uint32_t((i + 1) % n);
      push_triangle(i, j, uint32_t(n) + j);
      push_triangle(i, uint32_t(n) + j, uint32_t(n) + i);
    }
  }
  end_shape();
}

void BatchCanvas::fill_circle_target(Vec2 c, float r, Color color, int segments) {
  if (!(r > 0) || !std::isfinite(r) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
  const Vec2 reach{r + desc_.feather, r + desc_.feather};
  if (outside_view(c - reach, c + reach)) return;
  if (invisible(color)) return;
  if (draws_discs_) {
    push_disc(Disc{c, r, desc_.feather, color});
    return;
  }
  const uint32_t n = uint32_t(disc_segments(segments, r));
  const Vec2* dirs = unit_circle(int(n)).data();
  const uint32_t base = begin_shape(nullptr);
  // The busiest primitive by far, so written straight into the buffers.
  Vertex* v = reserve_vertices(n * 2);
  const float ro = r + desc_.feather;
  const Color outer = color.with_alpha(0.0f);
  for (uint32_t i = 0; i < n; ++i) {
    v[i] = Vertex{c + dirs[i] * r, color, {}};
    v[n + i] = Vertex{c + dirs[i] * ro, outer, {}};
  }
  uint32_t* out = reserve_indices((n - 2) * 3 + n * 6);
  // The ring starts at angle 0 and turns clockwise on screen, so the topmost
  // vertex (angle -pi/2) sits three quarters of the way round.
  zigzag_triangles(n, (3 * n) / 4, [&](uint32_t a, uint32_t b, uint32_t c) {
    *out++ = base + a;
    *out++ = base + b;
    *out++ = base + c;
  });
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t j = i + 1 == n ? 0 : i + 1;
    *out++ = base + i;
    *out++ = base + j;
    *out++ = base + n + j;
    *out++ = base + i;
    *out++ = base + n + j;
    *out++ = base + n + i;
  }
  end_shape();
}

bool BatchCanvas::one_mesh_matches(std::span<const float> radii, std::span<const Color> colors,
                                   int segments) const {
  Color under = Color::transparent();
  for (size_t i = 0; i < radii.size(); ++i) {
    const float r = radii[i];
    if (!(r > 0) || !std::isfinite(r) || !in_unit_range(colors[i])) return false;
    if (i > 0) {
      if (r < layered_min_radius_) return false;
      // Between two feathers the walk joins rings of different counts: this
      // disc's feather must stay inside the chords of the disc under it, or
      // the band's triangles would overlap (and the feathers meet).
      const float chord_reach = radii[i - 1] * std::cos(PI / float(disc_segments(segments, radii[i - 1])));
      if (!(r + desc_.feather <= chord_reach)) return false;
      // Across this disc's feather its alpha falls linearly while the discs
      // under it stay whole. One vertex-coloured blend follows that exactly
      // when the combined colour keeps its RGB (the same RGB below) or its
      // alpha (an opaque ground, where the blend is a plain mix).
      if (!same_rgb(under, colors[i]) && under.a < 1.0f) return false;
    }
    under = over(under, colors[i]);
  }
  return true;
}

void BatchCanvas::fill_disc_layers_target(Vec2 c, std::span<const float> radii, std::span<const Color> colors,
                                          int segments) {
  if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
  const float f = desc_.feather;
  const Vec2 reach{radii[0] + f, radii[0] + f};
  if (outside_view(c - reach, c + reach)) return;
  const size_t k = radii.size();
  // Disc i owns two rings: at its radius in the colour of discs 0..i
  // combined, and a feather out in the colour of discs 0..i-1 (the
  // outermost fading to nothing). Its rings start at first[i].
  std::array<uint32_t, MAX_DISC_LAYERS> count{}, first{};
  std::array<Color, MAX_DISC_LAYERS + 1> under{};
  under[0] = colors[0].with_alpha(0.0f);
  uint32_t vertex_total = 0, triangle_total = 0;
  for (size_t i = 0; i < k; ++i) {
    count[i] = uint32_t(disc_segments(segments, radii[i]));
    first[i] = vertex_total;
    vertex_total += 2 * count[i];
    triangle_total += 2 * count[i] + (i > 0 ? count[i] + count[i - 1] : 0);
    under[i + 1] = over(under[i], colors[i]);
  }
  triangle_total += count[k - 1] - 2;

  const uint32_t base = begin_shape(nullptr);
  Vertex* v = reserve_vertices(vertex_total);
  for (size_t i = 0; i < k; ++i) {
    const uint32_t n = count[i];
    const Vec2* dirs = unit_circle(int(n)).data();
    const float ro = radii[i] + f;
    for (uint32_t j = 0; j < n; ++j) *v++ = Vertex{c + dirs[j] * radii[i], under[i + 1], {}};
    for (uint32_t j = 0; j < n; ++j) *v++ = Vertex{c + dirs[j] * ro, under[i], {}};
  }
  uint32_t* out = reserve_indices(size_t(triangle_total) * 3);
  auto emit = [&](uint32_t a, uint32_t b, uint32_t d) {
    *out++ = base + a;
    *out++ = base + b;
    *out++ = base + d;
  };
  // The innermost disc's body, cut as circle() cuts it.
  const uint32_t last = first[k - 1], last_n = count[k - 1];
  zigzag_triangles(last_n, (3 * last_n) / 4,
                   [&](uint32_t a, uint32_t b, uint32_t d) { emit(last + a, last + b, last + d); });
  for (size_t i = 0; i < k; ++i) {
    band_triangles(first[i], count[i], first[i] + count[i], count[i], emit);
    if (i > 0) band_triangles(first[i] + count[i], count[i], first[i - 1], count[i - 1], emit);
  }
  end_shape();
}

// --- strokes -------------------------------------------------------------------

void BatchCanvas::stroke_target(std::span<const Vec2> in_points, std::span<const Color> in_colors, float width,
                                bool closed) {
  if (!(width > 0) || !std::isfinite(width)) return;
  if (in_colors.size() == 1 && invisible(in_colors[0])) return;
  const float f = desc_.feather;
  // Lines thinner than the feather draw at feather width with less alpha,
  // which reads as the right weight and never vanishes between pixels.
  const float alpha_scale = width < f ? width / f : 1.0f;
  const float hw = std::max(width - f, 0.0f) * 0.5f;
  const float ho = hw + f;

  points_.clear();
  colors_.clear();
  const bool one_color = in_colors.size() == 1;
  for (size_t i = 0; i < in_points.size(); ++i) {
    Vec2 p = in_points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (!points_.empty() && points_.back().distance_squared_to(p) < 1e-8f) continue;
    points_.push_back(p);
    Color c = one_color ? in_colors[0] : in_colors[i];
    colors_.push_back(c.with_alpha(c.a * alpha_scale));
  }
  if (closed)
    while (points_.size() > 1 && points_.front().distance_squared_to(points_.back()) < 1e-8f) {
      points_.pop_back();
      colors_.pop_back();
    }
  const size_t n = points_.size();
  if (n < 2) return;
  if (closed && n < 3) closed = false;
  // Miters reach at most the limit in half-widths past a point.
  if (outside_view(points_, ho * std::max(desc_.miter_limit, 1.0f) + f)) return;

  auto normal_of = [](Vec2 d) { return Vec2{-d.y, d.x}; };
  auto add = [&](Vec2 p, Vec2 plus, Vec2 minus, Color c) {
    // plus and minus are unit-half-width offsets for each side.
    sections_.push_back(Section{p + plus * ho, p + plus * hw, p + minus * hw, p + minus * ho, c});
  };
  sections_.clear();
  // Segment i runs from point i to point i + 1 (wrapping when closed).
  normals_.resize(n);
  for (size_t i = 0; i < n; ++i) normals_[i] = (points_[i + 1 == n ? 0 : i + 1] - points_[i]).normalized();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = points_[i];
    const Color c = colors_[i];
    const bool has_prev = closed || i > 0;
    const bool has_next = closed || i + 1 < n;
    if (!has_prev) {
      Vec2 d = normals_[0], nn = normal_of(d);
      // Feathered butt cap: an all-transparent section one feather past the end.
      add(p - d * f, nn, -nn, c.with_alpha(0.0f));
      add(p, nn, -nn, c);
      continue;
    }
    if (!has_next) {
      Vec2 d = normals_[i - 1], nn = normal_of(d);
      add(p, nn, -nn, c);
      add(p + d * f, nn, -nn, c.with_alpha(0.0f));
      continue;
    }
    Vec2 d0 = normals_[i == 0 ? n - 1 : i - 1];
    Vec2 d1 = normals_[i];
    Vec2 n0 = normal_of(d0), n1 = normal_of(d1);
    Vec2 m = n0 + n1;
    float ml = m.length();
    float s = 0;
    if (ml > 1e-3f) {
      m = m / ml;
      s = 1.0f / std::max(m.dot(n0), 1e-4f);
    }
    if (ml > 1e-3f && s <= desc_.miter_limit) {
      add(p, m * s, -m * s, c);
      continue;
    }
    // Bevel: the outer side gets both segment normals, the inner side one
    // shared (limited) miter point so the two halves do not overlap there.
    Vec2 inner = ml > 1e-3f ? m * std::min(s, desc_.miter_limit) : Vec2{};
    if (d0.cross(d1) > 0) {
      add(p, inner, -n0, c);
      add(p, inner, -n1, c);
    } else {
      add(p, n0, -inner, c);
      add(p, n1, -inner, c);
    }
  }

  const uint32_t base = begin_shape(nullptr);
  const uint32_t count = uint32_t(sections_.size());
  Vertex* v = reserve_vertices(size_t(count) * 4);
  for (const Section& sec : sections_) {
    const Color clear = sec.color.with_alpha(0.0f);
    *v++ = Vertex{sec.plus_outer, clear, {}};
    *v++ = Vertex{sec.plus_core, sec.color, {}};
    *v++ = Vertex{sec.minus_core, sec.color, {}};
    *v++ = Vertex{sec.minus_outer, clear, {}};
  }
  const uint32_t joins = closed ? count : count - 1;
  uint32_t* out = reserve_indices(size_t(joins) * 18);
  for (uint32_t k = 0; k < joins; ++k) {
    uint32_t a = base + k * 4, b = base + (k + 1 == count ? 0 : k + 1) * 4;
    for (uint32_t j = 0; j < 3; ++j) {
      *out++ = a + j;
      *out++ = a + j + 1;
      *out++ = b + j + 1;
      *out++ = a + j;
      *out++ = b + j + 1;
      *out++ = b + j;
    }
  }
  end_shape();
}

// --- primitives --------------------------------------------------------------------

void BatchCanvas::circle(Vec2 center, float radius, Color color, int segments) {
  const Transform2D& t = transform();
  const Color c = color * modulate();
  float scale = 1;
  if (is_similarity(t, scale)) {
    fill_circle_target(t.xform(center), radius * scale, c, segments);
    return;
  }
  ellipse(center, {radius, radius}, 0.0f, color, segments);
}

void BatchCanvas::disc_layers(Vec2 center, std::span<const float> radii, std::span<const Color> colors,
                              int segments) {
  const size_t count = std::min(radii.size(), colors.size());
  const Transform2D& t = transform();
  float scale = 1;
  std::array<float, MAX_DISC_LAYERS> target_radii;
  std::array<Color, MAX_DISC_LAYERS> target_colors;
  size_t kept = 0, dropped = 0;
  if (count <= MAX_DISC_LAYERS && is_similarity(t, scale)) {
    for (size_t i = 0; i < count; ++i) {
      const Color c = colors[i] * modulate();
      // A disc that would leave every pixel as it was takes no part.
      if (c.a < 0.5f / 255.0f) {
        ++dropped;
        continue;
      }
      target_radii[kept] = radii[i] * scale;
      target_colors[kept++] = c;
    }
    const std::span<const float> rs(target_radii.data(), kept);
    const std::span<const Color> cs(target_colors.data(), kept);
    if (kept == 0 || one_mesh_matches(rs, cs, segments)) {
      culled_ += dropped;
      if (kept == 1)
        fill_circle_target(t.xform(center), rs[0], cs[0], segments);
      else if (kept > 1)
        fill_disc_layers_target(t.xform(center), rs, cs, segments);
      return;
    }
  }
  Canvas::disc_layers(center, radii, colors, segments);
}

void BatchCanvas::ellipse(Vec2 center, Vec2 radii, float rotation, Color color, int segments) {
  const Transform2D& t = transform();
  if (!(radii.x > 0) || !(radii.y > 0)) return;
  const float pixel_r = std::max(radii.x, radii.y) * std::max(t.x.length(), t.y.length());
  const int n = disc_segments(segments, pixel_r);
  const auto& dirs = unit_circle(n);
  auto& pts = input_points_;
  pts.resize(n);
  for (int i = 0; i < n; ++i) pts[i] = t.xform(center + Vec2{dirs[i].x * radii.x, dirs[i].y * radii.y}.rotated(rotation));
  const Color c = color * modulate();
  fill_target(pts, std::span<const Color>(&c, 1), true);
}

void BatchCanvas::arc(Vec2 center, float radius, float start_angle, float end_angle, Color color, float width,
                      int segments) {
  const Transform2D& t = transform();
  if (!(radius > 0)) return;
  float sweep = end_angle - start_angle;
  const bool full = std::fabs(sweep) >= TAU - 1e-4f;
  if (full) sweep = sweep < 0 ? -TAU : TAU;
  const float pixel_r = radius * std::max(t.x.length(), t.y.length());
  int n = segments > 0 ? segments : int(std::ceil(circle_segments(pixel_r) * std::fabs(sweep) / TAU));
  n = std::clamp(n, full ? 3 : 1, MAX_SEGMENTS);
  auto& pts = input_points_;
  pts.clear();
  const int count = full ? n : n + 1;
  for (int i = 0; i < count; ++i) {
    float a = start_angle + sweep * float(i) / float(n);
    pts.push_back(t.xform(center + Vec2::from_angle(a) * radius));
  }
  const Color c = color * modulate();
  stroke_target(pts, std::span<const Color>(&c, 1), width * t.uniform_scale(), full);
}

void BatchCanvas::line(Vec2 from, Vec2 to, Color color, float width) {
  const Vec2 pts[2] = {from, to};
  polyline(pts, color, width, false);
}

void BatchCanvas::polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
  const Transform2D& t = transform();
  const auto pts = transformed_into(input_points_, t, points);
  const Color c = color * modulate();
  stroke_target(pts, std::span<const Color>(&c, 1), width * t.uniform_scale(), closed);
}

void BatchCanvas::polyline_colors(std::span<const Vec2> points, std::span<const Color> colors, float width) {
  if (colors.size() != points.size() || points.empty()) {
    if (!colors.empty()) polyline(points, colors[0], width, false);
    return;
  }
  const Transform2D& t = transform();
  const auto pts = transformed_into(input_points_, t, points);
  const auto cols = modulated_into(input_colors_, colors, modulate());
  stroke_target(pts, cols, width * t.uniform_scale(), false);
}

void BatchCanvas::polygon(std::span<const Vec2> points, Color color) {
  const Transform2D& t = transform();
  const auto pts = transformed_into(input_points_, t, points);
  const Color c = color * modulate();
  if (covers_view(pts, c)) return;
  fill_target(pts, std::span<const Color>(&c, 1), true);
}

void BatchCanvas::polygon_colors(std::span<const Vec2> points, std::span<const Color> colors) {
  if (colors.size() != points.size()) {
    if (!colors.empty()) polygon(points, colors[0]);
    return;
  }
  const Transform2D& t = transform();
  const auto pts = transformed_into(input_points_, t, points);
  const auto cols = modulated_into(input_colors_, colors, modulate());
  fill_target(pts, cols, true);
}

void BatchCanvas::rect(Rect2 r, Color color) {
  const Transform2D& t = transform();
  const Vec2 pts[4] = {t.xform(r.position), t.xform({r.end().x, r.position.y}), t.xform(r.end()),
                       t.xform({r.position.x, r.end().y})};
  // Pixel-aligned rectangles (most UI panels) are already crisp; a feather
  // would only soften them.
  const bool crisp = is_axis_aligned(t) && on_pixel(pts[0].x) && on_pixel(pts[0].y) && on_pixel(pts[2].x) &&
                     on_pixel(pts[2].y);
  const Color c = color * modulate();
  if (covers_view(pts, c)) return;
  if (crisp && clears_under(pts[0], pts[2], c)) return;
  fill_target(pts, std::span<const Color>(&c, 1), !crisp);
}

void BatchCanvas::rect_outline(Rect2 r, Color color, float width) {
  const Vec2 pts[4] = {r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}};
  polyline(pts, color, width, true);
}

}  // namespace umbra
