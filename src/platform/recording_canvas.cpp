/*
 * Turns each drawing call into one DrawCall appended to a list, so that a test can look at what
 * was drawn without any pixels. Each override starts with record(), which captures the canvas
 * state of that moment, then adds its points through add_points() and its own lengths scaled by
 * the transform. Later changes to the transform, clip or modulate colour therefore leave earlier
 * records as they were. Textures are kept as bare pointers, so they must outlive any use of them
 * through a record.
 */
#include "platform/recording_canvas.h"

#include <algorithm>

namespace umbra {

size_t RecordingCanvas::count(DrawKind kind) const {
  return size_t(std::count_if(calls_.begin(), calls_.end(), [&](const DrawCall& c) { return c.kind == kind; }));
}

// The pointer leads into the list itself, so the next recorded call or clear() can leave it
// dangling.
const DrawCall* RecordingCanvas::first(DrawKind kind) const {
  auto it = std::find_if(calls_.begin(), calls_.end(), [&](const DrawCall& c) { return c.kind == kind; });
  return it == calls_.end() ? nullptr : &*it;
}

// The returned reference holds only until the next record(), since growing the vector may move its
// elements. Only the main colour is modulated here; callers with per-point colours must modulate
// those themselves.
DrawCall& RecordingCanvas::record(DrawKind kind, Color color) {
  DrawCall& c = calls_.emplace_back();
  c.kind = kind;
  c.color = color * modulate();
  c.transform = transform();
  c.clipped = has_clip();
  c.clip = target_clip();
  return c;
}

void RecordingCanvas::add_points(DrawCall& call, std::span<const Vec2> points) const {
  for (Vec2 p : points) call.points.push_back(transform().xform(p));
}

void RecordingCanvas::circle(Vec2 center, float radius, Color color, int segments) {
  DrawCall& c = record(DrawKind::Circle, color);
  add_points(c, std::span<const Vec2>(&center, 1));
  c.radius = radius * transform().uniform_scale();
  c.segments = segments;
}

void RecordingCanvas::disc_layers(Vec2 center, std::span<const float> radii, std::span<const Color> colors,
                                  int segments) {
  // Remembers the position as an index because the base class's calls append to the list and may
  // reallocate it. Everything from there on belongs to this stack and gets flagged.
  const size_t first = calls_.size();
  Canvas::disc_layers(center, radii, colors, segments);
  for (size_t i = first; i < calls_.size(); ++i) calls_[i].layered = true;
}

void RecordingCanvas::ellipse(Vec2 center, Vec2 radii, float rotation, Color color, int segments) {
  DrawCall& c = record(DrawKind::Ellipse, color);
  add_points(c, std::span<const Vec2>(&center, 1));
  // Each axis scales separately, and the absolute value keeps radii positive under a mirroring
  // transform: radii (10, 5) at scale (-2, 3) become (20, 15), with 20 as the radius.
  Vec2 s = transform().scale();
  c.radii = {radii.x * std::fabs(s.x), radii.y * std::fabs(s.y)};
  c.radius = std::max(c.radii.x, c.radii.y);
  c.rotation = rotation + transform().rotation();
  c.segments = segments;
}

void RecordingCanvas::arc(Vec2 center, float radius, float start_angle, float end_angle, Color color, float width,
                          int segments) {
  DrawCall& c = record(DrawKind::Arc, color);
  add_points(c, std::span<const Vec2>(&center, 1));
  c.radius = radius * transform().uniform_scale();
  c.start_angle = start_angle;
  c.end_angle = end_angle;
  c.width = width * transform().uniform_scale();
  c.segments = segments;
  // A sweep in either direction counts as a full turn, with a small tolerance for float rounding
  // in the angles.
  c.closed = std::fabs(end_angle - start_angle) >= TAU - 1e-4f;
}

void RecordingCanvas::line(Vec2 from, Vec2 to, Color color, float width) {
  DrawCall& c = record(DrawKind::Line, color);
  const Vec2 pts[2] = {from, to};
  add_points(c, pts);
  c.width = width * transform().uniform_scale();
}

void RecordingCanvas::polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
  DrawCall& c = record(DrawKind::Polyline, color);
  add_points(c, points);
  c.width = width * transform().uniform_scale();
  c.closed = closed;
}

void RecordingCanvas::polyline_colors(std::span<const Vec2> points, std::span<const Color> colors, float width) {
  // The first colour stands for the whole line, or white when there are none; the full list
  // follows below, and its length isn't checked against the points.
  DrawCall& c = record(DrawKind::Polyline, colors.empty() ? Color::white() : colors[0]);
  add_points(c, points);
  for (Color col : colors) c.colors.push_back(col * modulate());
  c.width = width * transform().uniform_scale();
}

void RecordingCanvas::polygon(std::span<const Vec2> points, Color color) {
  DrawCall& c = record(DrawKind::Polygon, color);
  add_points(c, points);
}

void RecordingCanvas::polygon_colors(std::span<const Vec2> points, std::span<const Color> colors) {
  DrawCall& c = record(DrawKind::Polygon, colors.empty() ? Color::white() : colors[0]);
  add_points(c, points);
  for (Color col : colors) c.colors.push_back(col * modulate());
}

void RecordingCanvas::rect(Rect2 r, Color color) {
  DrawCall& c = record(DrawKind::Rect, color);
  // All four corners are kept, clockwise from the top left on a y-down canvas, so a rotated
  // rectangle survives the transform. Position (1, 2) and size (3, 4) give (1, 2), (4, 2), (4, 6),
  // (1, 6).
  const Vec2 pts[4] = {r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}};
  add_points(c, pts);
}

void RecordingCanvas::rect_outline(Rect2 r, Color color, float width) {
  DrawCall& c = record(DrawKind::RectOutline, color);
  const Vec2 pts[4] = {r.position, {r.end().x, r.position.y}, r.end(), {r.position.x, r.end().y}};
  add_points(c, pts);
  c.width = width * transform().uniform_scale();
  c.closed = true;
}

void RecordingCanvas::textured_quad(const Texture* texture, const Vec2 corners[4], const Vec2 uvs[4],
                                    const Color colors[4]) {
  DrawCall& c = record(DrawKind::TexturedQuad, colors[0]);
  add_points(c, std::span<const Vec2>(corners, 4));
  for (int i = 0; i < 4; ++i) c.colors.push_back(colors[i] * modulate());
  c.texture = texture;
}

void RecordingCanvas::texture_rect(const Texture* texture, Rect2 dest, const TextureDraw& how) {
  DrawCall& c = record(DrawKind::TextureRect, how.tint);
  const Vec2 pts[4] = {dest.position, {dest.end().x, dest.position.y}, dest.end(), {dest.position.x, dest.end().y}};
  add_points(c, pts);
  c.texture = texture;
  c.texture_draw = how;
}

void RecordingCanvas::mesh(const Texture* texture, std::span<const Vertex> vertices, std::span<const uint32_t> indices) {
  DrawCall& c = record(DrawKind::Mesh, Color::white());
  for (const Vertex& v : vertices) {
    c.points.push_back(transform().xform(v.position));
    c.colors.push_back(v.color * modulate());
  }
  c.texture = texture;
  // Only the number of indices is kept, so a test can't see which vertices form a triangle.
  c.index_count = indices.size();
}

void RecordingCanvas::text(Vec2 position, std::string_view text, const TextStyle& style) {
  DrawCall& c = record(DrawKind::Text, style.color);
  add_points(c, std::span<const Vec2>(&position, 1));
  c.text.assign(text);
  c.text_style = style;
  // The style stays as passed, while size and outline are also stored scaled: size 16 at scale 2
  // gives a text_size of 32.
  c.text_size = style.size * transform().uniform_scale();
  c.width = style.outline * transform().uniform_scale();
}

}  // namespace umbra
