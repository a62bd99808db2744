// The batching canvas's textured shapes and text: sprites cut to the
// texels that can show, quads, meshes and glyph runs (see batch_canvas.h).
#include "platform/batch_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"
#include "platform/texture.h"

namespace umbra {
namespace {

bool is_axis_aligned(const Transform2D& t) { return t.x.y == 0.0f && t.y.x == 0.0f; }

// Along one axis of a quad, texture coordinates run from u0 (at 0) to u1 (at
// 1), in texels; only texels from `lo` to `hi` can show. The part [s0, s1] of
// 0..1 whose samples reach them; false when none does.
bool visible_span(float u0, float u1, float lo, float hi, float& s0, float& s1) {
  s0 = 0;
  s1 = 1;
  if (u0 == u1) return u0 >= lo && u0 <= hi;
  float a = (lo - u0) / (u1 - u0), b = (hi - u0) / (u1 - u0);
  if (a > b) std::swap(a, b);
  s0 = std::max(a, 0.0f);
  s1 = std::min(b, 1.0f);
  return s0 < s1;
}

// The part of a quad, as a range of its two axes' parameters, whose texture
// coordinates (0..1, from `a` at the top-left corner to `b` at the bottom-
// right) can reach a texel that shows. That is the texture's visible box
// grown by one texel: bilinear filtering reaches half a texel past a texel's
// centre, so every pixel outside would have been left as it was. Quads that
// reach past the texture's edge, where clamping repeats it, are left whole.
// False when nothing can show.
bool visible_part(const Texture& texture, Vec2 a, Vec2 b, Vec2& s0, Vec2& s1) {
  s0 = {0, 0};
  s1 = {1, 1};
  constexpr float SLACK = 1e-4f;
  for (float u : {a.x, a.y, b.x, b.y})
    if (!(u >= -SLACK && u <= 1 + SLACK)) return true;
  const PixelRect box = texture.visible_bounds();
  if (box.empty()) return false;
  if (box.w == texture.width() && box.h == texture.height()) return true;
  const float w = float(texture.width()), h = float(texture.height());
  return visible_span(a.x * w, b.x * w, float(box.x - 1), float(box.x + box.w + 1), s0.x, s1.x) &&
         visible_span(a.y * h, b.y * h, float(box.y - 1), float(box.y + box.h + 1), s0.y, s1.y);
}

Vec2 lerp_each(Vec2 a, Vec2 b, Vec2 s) { return {a.x + (b.x - a.x) * s.x, a.y + (b.y - a.y) * s.y}; }

bool trimmed(Vec2 s0, Vec2 s1) { return s0.x > 0 || s0.y > 0 || s1.x < 1 || s1.y < 1; }

}  // namespace

// --- textures ------------------------------------------------------------------------

void BatchCanvas::quad_target(const Texture* texture, const Vec2 p[4], const Vec2 uv[4], const Color c[4]) {
  if (outside_view(std::span<const Vec2>(p, 4), 0.0f)) return;
  Vec2 at[4] = {uv[0], uv[1], uv[2], uv[3]};
  // Opaque texels under opaque colours paint over everything below.
  const bool opaque = texture && texture->all_opaque() && c[0].a >= 1.0f && c[1].a >= 1.0f && c[2].a >= 1.0f &&
                      c[3].a >= 1.0f;
  const float area = 0.5f * std::fabs((p[2] - p[0]).cross(p[3] - p[1]));
  begin_shape(drawn_from(texture, at, 4), opaque, area);
  for (int i = 0; i < 4; ++i) push_vertex(p[i], c[i], at[i]);
  push_triangle(0, 1, 2);
  push_triangle(0, 2, 3);
  end_shape();
}

void BatchCanvas::textured_quad(const Texture* texture, const Vec2 corners[4], const Vec2 uvs[4],
                                const Color colors[4]) {
  const Transform2D& t = transform();
  Vec2 p[4];
  Color c[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = t.xform(corners[i]);
    c[i] = colors[i] * modulate();
  }
  // A parallelogram with an upright texture rectangle and one colour maps
  // texels to pixels by one affine map across both triangles, so it can be
  // trimmed like a sprite; other quads bend the mapping and stay whole.
  const float span = std::max({std::fabs(p[2].x - p[0].x), std::fabs(p[2].y - p[0].y), std::fabs(p[3].x - p[1].x),
                               std::fabs(p[3].y - p[1].y), 1.0f});
  const bool affine = texture && (p[0] + p[2] - p[1] - p[3]).length() <= 1e-5f * span + 1e-3f &&
                      uvs[0].y == uvs[1].y && uvs[1].x == uvs[2].x && uvs[2].y == uvs[3].y && uvs[3].x == uvs[0].x &&
                      c[0] == c[1] && c[0] == c[2] && c[0] == c[3];
  if (!affine) {
    quad_target(texture, p, uvs, c);
    return;
  }
  Vec2 s0, s1;
  if (!visible_part(*texture, uvs[0], uvs[2], s0, s1)) return;
  if (!trimmed(s0, s1)) {
    quad_target(texture, p, uvs, c);
    return;
  }
  const Vec2 ex = p[1] - p[0], ey = p[3] - p[0];
  const Vec2 a = lerp_each(uvs[0], uvs[2], s0), b = lerp_each(uvs[0], uvs[2], s1);
  const Vec2 q[4] = {p[0] + ex * s0.x + ey * s0.y, p[0] + ex * s1.x + ey * s0.y, p[0] + ex * s1.x + ey * s1.y,
                     p[0] + ex * s0.x + ey * s1.y};
  const Vec2 uv[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
  quad_target(texture, q, uv, c);
}

void BatchCanvas::texture_rect(const Texture* texture, Rect2 dest, const TextureDraw& how) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
  if (!(dest.size.x > 0) || !(dest.size.y > 0)) return;
  const Vec2 tex_size = texture->size();
  Rect2 src = how.source;
  if (src.size.x <= 0 || src.size.y <= 0) src = Rect2{{0, 0}, tex_size};
  Vec2 uv0{src.position.x / tex_size.x, src.position.y / tex_size.y};
  Vec2 uv1{src.end().x / tex_size.x, src.end().y / tex_size.y};
  if (how.flip_h) std::swap(uv0.x, uv1.x);
  if (how.flip_v) std::swap(uv0.y, uv1.y);
  const Transform2D& t = transform();
  const Color c = how.tint * modulate();
  const Color cs[4] = {c, c, c, c};

  auto emit = [&](Rect2 r, Vec2 a, Vec2 b) {
    Vec2 s0, s1;
    if (!visible_part(*texture, a, b, s0, s1)) return;
    if (trimmed(s0, s1)) {
      const Vec2 lo = lerp_each(r.position, r.end(), s0), hi = lerp_each(r.position, r.end(), s1);
      r = Rect2{lo, hi - lo};
      const Vec2 trimmed_a = lerp_each(a, b, s0);
      b = lerp_each(a, b, s1);
      a = trimmed_a;
    }
    const Vec2 p[4] = {t.xform(r.position), t.xform({r.end().x, r.position.y}), t.xform(r.end()),
                       t.xform({r.position.x, r.end().y})};
    const Vec2 uv[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    quad_target(texture, p, uv, cs);
  };

  if (!how.tile) {
    if (how.keep_aspect) {
      float k = std::min(dest.size.x / src.size.x, dest.size.y / src.size.y);
      Vec2 size = src.size * k;
      dest = Rect2{dest.position + (dest.size - size) * 0.5f, size};
    }
    emit(dest, uv0, uv1);
    return;
  }
  Vec2 tile = how.tile_size;
  if (tile.x <= 0 || tile.y <= 0) tile = src.size;
  // Far too many tiles means a caller mistake; cap the work it can cause.
  const float max_tiles = 16384.0f;
  if ((dest.size.x / tile.x) * (dest.size.y / tile.y) > max_tiles) {
    float k = std::sqrt((dest.size.x / tile.x) * (dest.size.y / tile.y) / max_tiles);
    tile = tile * k;
  }
  for (float y = 0; y < dest.size.y; y += tile.y) {
    float h = std::min(tile.y, dest.size.y - y);
    float fy = h / tile.y;
    for (float x = 0; x < dest.size.x; x += tile.x) {
      float w = std::min(tile.x, dest.size.x - x);
      float fx = w / tile.x;
      // A tile cut by the edge shows only its leading part of the texture.
      Vec2 b{uv0.x + (uv1.x - uv0.x) * fx, uv0.y + (uv1.y - uv0.y) * fy};
      emit(Rect2{dest.position + Vec2{x, y}, {w, h}}, uv0, b);
    }
  }
}

void BatchCanvas::mesh(const Texture* texture, std::span<const Vertex> verts, std::span<const uint32_t> idx) {
  if (verts.empty()) return;
  for (uint32_t i : idx)
    if (i >= verts.size()) return;  // a broken mesh draws nothing rather than reading past its end
  const Transform2D& t = transform();
  const Color m = modulate();
  // Texture coordinates move into the atlas page as one set, or not at all.
  uv_scratch_.resize(verts.size());
  for (size_t i = 0; i < verts.size(); ++i) uv_scratch_[i] = verts[i].uv;
  begin_shape(texture ? drawn_from(texture, uv_scratch_.data(), uv_scratch_.size()) : nullptr);
  for (size_t i = 0; i < verts.size(); ++i) push_vertex(t.xform(verts[i].position), verts[i].color * m, uv_scratch_[i]);
  if (idx.empty()) {
    for (uint32_t i = 0; i + 2 < verts.size(); i += 3) push_triangle(i, i + 1, i + 2);
  } else {
    for (size_t i = 0; i + 2 < idx.size(); i += 3) push_triangle(idx[i], idx[i + 1], idx[i + 2]);
  }
  end_shape();
}

// --- text --------------------------------------------------------------------------------

void BatchCanvas::text(Vec2 position, std::string_view str, const TextStyle& style) {
  if (str.empty() || !(style.size > 0)) return;
  const Font& font = style.font ? *style.font : Font::default_font();
  if (!font.valid() || !font.atlas()) return;
  const float pixel_size = style.size * transform().uniform_scale();
  if (pixel_size < 1.0f) return;
  const int bucket = Font::bucket_for(pixel_size);
  if (style.outline > 0) {
    int outline_px = std::max(1, int(std::lround(style.outline * float(bucket) / style.size)));
    emit_text_pass(position, str, style, font, bucket, outline_px, style.outline_color * modulate());
  }
  emit_text_pass(position, str, style, font, bucket, 0, style.color * modulate());
}

void BatchCanvas::emit_text_pass(Vec2 position, std::string_view str, const TextStyle& style, const Font& font,
                                 int bucket, int outline_px, Color color) {
  const Transform2D& t = transform();
  const float size = style.size;
  const float k = size / float(bucket);
  const float line_h = font.line_height(size);
  int lines = 1;
  for (char ch : str) lines += ch == '\n';
  float top = position.y;
  switch (style.valign) {
    case VAlign::Top: break;
    case VAlign::Center: top -= lines * line_h * 0.5f; break;
    case VAlign::Baseline: top -= font.ascent(size); break;
    case VAlign::Bottom: top -= lines * line_h; break;
  }
  const bool snap = is_axis_aligned(t);
  const Texture* texture = font.atlas().get();
  size_t line_start = 0;
  bool began = false;
  for (int line = 0; line < lines; ++line) {
    size_t line_end = str.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = str.size();
    std::string_view text_line = str.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    float x = position.x;
    if (style.align != HAlign::Left) {
      float w = font.line_width(text_line, size);
      x -= style.align == HAlign::Center ? w * 0.5f : w;
    }
    // The baseline origin snaps to whole pixels when the text is not
    // rotated, which keeps small text crisp.
    Vec2 origin = t.xform({x, top + line * line_h + font.ascent(size)});
    if (snap) origin = {std::round(origin.x), std::round(origin.y)};
    float pen = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < text_line.size();) {
      char32_t cp = next_codepoint(text_line, i);
      pen += font.kerning(prev, cp, size);
      prev = cp;
      const AtlasGlyph* g = font.glyph(cp, bucket, outline_px);
      if (g && !g->atlas.empty()) {
        // Looked up per glyph: rasterising a new glyph may grow the atlas.
        const Vec2 inv_atlas{1.0f / float(font.atlas()->width()), 1.0f / float(font.atlas()->height())};
        Vec2 lo{pen + g->offset.x * k, g->offset.y * k};
        Vec2 hi = lo + Vec2{float(g->atlas.w), float(g->atlas.h)} * k;
        Vec2 a{float(g->atlas.x) * inv_atlas.x, float(g->atlas.y) * inv_atlas.y};
        Vec2 b{float(g->atlas.x + g->atlas.w) * inv_atlas.x, float(g->atlas.y + g->atlas.h) * inv_atlas.y};
        const Vec2 corners[4] = {origin + t.basis_xform(lo), origin + t.basis_xform({hi.x, lo.y}),
                                 origin + t.basis_xform(hi), origin + t.basis_xform({lo.x, hi.y})};
        if (outside_view(corners, 0.0f)) {
          pen += font.char_advance(cp, size);
          continue;
        }
        const uint32_t base = begin_shape(texture);
        began = true;
        Vertex* v = reserve_vertices(4);
        v[0] = Vertex{corners[0], color, a};
        v[1] = Vertex{corners[1], color, {b.x, a.y}};
        v[2] = Vertex{corners[2], color, b};
        v[3] = Vertex{corners[3], color, {a.x, b.y}};
        uint32_t* out = reserve_indices(6);
        out[0] = base;
        out[1] = base + 1;
        out[2] = base + 2;
        out[3] = base;
        out[4] = base + 2;
        out[5] = base + 3;
      }
      pen += font.char_advance(cp, size);
    }
  }
  // Only a shape this text opened: with every glyph culled, the open batch
  // is someone else's.
  if (began) end_shape();
}

}  // namespace umbra
