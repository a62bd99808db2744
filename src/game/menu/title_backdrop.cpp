#include "game/menu/title_backdrop.h"

#include <algorithm>
#include <cmath>

#include "platform/texture.h"

namespace umbra {

namespace {

// A mote's square on the target, with the canvas's antialiasing fringe.
Rect2 mote_square(Vec2 centre, float radius) { return Rect2{centre, {}}.grow(radius + 2.0f); }

}  // namespace

TitleBackdrop::TitleBackdrop()
    : plain_(PictureDesc{.opaque = true, .texel_for_texel = true}),
      baked_(PictureDesc{.opaque = true, .texel_for_texel = true}),
      vignette_(PictureDesc{.texel_for_texel = true}) {}

float TitleBackdrop::strength(Vec2 fraction) {
  constexpr Vec2 centre{0.5f, 0.55f};
  const float edge = (Vec2{1.05f, 1.05f} - centre).length();
  return std::min((fraction - centre).length() / edge, 1.0f);
}

void TitleBackdrop::build_grid(Vec2 size) {
  grid_for_ = size;
  grid_.clear();
  grid_indices_.clear();
  for (int j = 0; j <= GRID_Y; ++j)
    for (int i = 0; i <= GRID_X; ++i) {
      Vec2 f{float(i) / GRID_X, float(j) / GRID_Y};
      grid_.push_back(Vertex{{f.x * size.x, f.y * size.y}, VIGNETTE_EDGE.faded(strength(f)), {}});
    }
  for (int j = 0; j < GRID_Y; ++j)
    for (int i = 0; i < GRID_X; ++i) {
      uint32_t a = uint32_t(j * (GRID_X + 1) + i), b = a + 1, c = a + GRID_X + 1, d = c + 1;
      grid_indices_.insert(grid_indices_.end(), {a, b, d, a, d, c});
    }
}

void TitleBackdrop::paint_floor(Canvas& c, const View& view, Vec2 corner) const {
  c.push_transform(Transform2D::translation(-corner) * view.world);
  Rect2 area{-view.size * 0.5f - Vec2{64, 64}, view.size + Vec2{128, 128}};
  if (view.floor) c.texture_rect(view.floor, area, TextureDraw{.tint = FLOOR_TINT, .tile = true});
  else c.rect(area, FLOOR_FILL);
  for (float r : HALO_RADII) c.circle(view.halo_centre, r, HALO);
  c.pop_transform();
}

void TitleBackdrop::paint_vignette(Canvas& c, Vec2 texel_scale) const {
  c.push_transform(Transform2D::make({}, 0.0f, texel_scale));
  c.mesh(nullptr, grid_, grid_indices_);
  c.pop_transform();
}

Color TitleBackdrop::vignette_at(Vec2 p) const {
  if (grid_.empty() || pixels_.x <= 0 || pixels_.y <= 0) return VIGNETTE_EDGE.with_alpha(0.0f);
  const float gx = std::clamp(p.x / pixels_.x, 0.0f, 1.0f) * GRID_X;
  const float gy = std::clamp(p.y / pixels_.y, 0.0f, 1.0f) * GRID_Y;
  const int i = std::min(int(gx), GRID_X - 1), j = std::min(int(gy), GRID_Y - 1);
  const float fx = gx - float(i), fy = gy - float(j);
  auto alpha = [&](int di, int dj) { return grid_[size_t((j + dj) * (GRID_X + 1) + i + di)].color.a; };
  const float a = alpha(0, 0), b = alpha(1, 0), c = alpha(0, 1), d = alpha(1, 1);
  // Each cell is the triangles (a, b, d) above its diagonal and (a, d, c) below.
  const float v = fx >= fy ? a + fx * (b - a) + fy * (d - b) : a + fy * (c - a) + fx * (d - c);
  // As the picture holds it: 8 bits a channel.
  auto stored = [](float x) { return std::round(std::clamp(x, 0.0f, 1.0f) * 255.0f) / 255.0f; };
  return Color{stored(VIGNETTE_EDGE.r), stored(VIGNETTE_EDGE.g), stored(VIGNETTE_EDGE.b), stored(v)};
}

void TitleBackdrop::draw_floor(Canvas& canvas, const View& view, std::span<const Capsule> between,
                               std::span<const Mote> dust) {
  const Vec2 size = view.size;
  const float scale = view.world.uniform_scale();
  const int w = int(std::lround(size.x * scale)), h = int(std::lround(size.y * scale));
  // The view (centred on the camera) from its top-left pixel, on whole pixels.
  const Vec2 view_corner = view.world.xform(-size * 0.5f);
  const Vec2 at{std::round(view_corner.x), std::round(view_corner.y)};
  if (size != grid_for_) build_grid(size);
  const Vec2 texel_scale{float(w) / size.x, float(h) / size.y};
  const float floor_key[] = {size.x, size.y, scale, view.halo_centre.x, view.halo_centre.y, at.x, at.y,
                             view.floor ? 1.0f : 0.0f};
  const float vignette_key[] = {size.x, size.y, scale};
  // The painters capture two pointers, which std::function holds without
  // allocating.
  struct Painting {
    const View& view;
    Vec2 at;
    Vec2 texel_scale;
  } painting{view, at, texel_scale};
  const Painting* job = &painting;
  const Texture* plain = plain_.get(floor_key, w, h, [this, job](Canvas& c) { paint_floor(c, job->view, job->at); });
  const Texture* vignette =
      vignette_.get(vignette_key, w, h, [this, job](Canvas& c) { paint_vignette(c, job->texel_scale); });
  const Texture* baked = baked_.get(floor_key, w, h, [this, job](Canvas& c) {
    paint_floor(c, job->view, job->at);
    // The vignette's picture lies at the target's origin, the floor's at `at`.
    c.push_transform(Transform2D::translation(-job->at));
    paint_vignette(c, job->texel_scale);
    c.pop_transform();
  });
  pixels_ = size * scale;
  texels_ = Vec2{float(w), float(h)};
  layered_.clear();
  if (!plain || !vignette || !baked) return;
  const Rect2 floor_rect{at, Vec2{float(w), float(h)}};
  cover_.cover(between, floor_rect, CELL, layered_);
  cover_.uncovered(rest_);

  // The baked floor where nothing lies between; the layered part gets the plain one below.
  canvas.push_absolute_transform(Transform2D{});
  for (const Rect2& r : rest_) canvas.texture_rect(baked, r, TextureDraw{.source = Rect2{r.position - at, r.size}});
  canvas.pop_transform();
  for (const Mote& m : dust) {
    const Vec2 centre = view.world.xform(m.centre);
    // One that the layered part redraws whole needn't be drawn here.
    if (cover_.holds(mote_square(centre, m.radius * scale))) continue;
    const Color v = vignette_at(centre);
    const Color shaded = Color{m.color.r, m.color.g, m.color.b}.lerp(Color{v.r, v.g, v.b}, v.a);
    canvas.circle(m.centre, m.radius, shaded.with_alpha(m.color.a));
  }
  if (layered_.empty()) return;

  // In the layered part the layers are drawn as they stack: the plain floor
  // and dust here, what lies between next, the vignette last. A mote across
  // the part's edge is cut to it; the rest need no clip (each clip costs a
  // draw call).
  canvas.push_absolute_transform(Transform2D{});
  for (const Rect2& r : layered_)
    canvas.texture_rect(plain, r, TextureDraw{.source = Rect2{r.position - at, r.size}});
  canvas.pop_transform();
  for (const Mote& m : dust)
    if (cover_.holds(mote_square(view.world.xform(m.centre), m.radius * scale))) canvas.circle(m.centre, m.radius, m.color);
  for (const Mote& m : dust) {
    const Rect2 square = mote_square(view.world.xform(m.centre), m.radius * scale);
    if (cover_.holds(square) || !cover_.meets(square)) continue;
    for (const Rect2& r : layered_) {
      if (!r.intersects(square)) continue;
      canvas.push_target_clip(r);
      canvas.circle(m.centre, m.radius, m.color);
      canvas.pop_clip();
    }
  }
}

void TitleBackdrop::draw_vignette(Canvas& canvas) const {
  if (layered_.empty() || pixels_.x <= 0 || pixels_.y <= 0) return;
  canvas.push_absolute_transform(Transform2D{});
  // The picture covers the view's pixels, about a texel for each.
  const Vec2 texels_per_pixel{texels_.x / pixels_.x, texels_.y / pixels_.y};
  for (const Rect2& r : layered_) {
    const Rect2 texels{Vec2{r.position.x * texels_per_pixel.x, r.position.y * texels_per_pixel.y},
                       Vec2{r.size.x * texels_per_pixel.x, r.size.y * texels_per_pixel.y}};
    vignette_.draw_within(canvas, Rect2{{0, 0}, pixels_}, texels);
  }
  canvas.pop_transform();
}

}  // namespace umbra
