// Small value types shared by every layer: 2D vectors, rectangles, colours and
// affine transforms. World units, seconds and radians; y grows downward.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace umbra {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison of floats, so computed positions that differ by rounding are unequal.
  constexpr bool operator==(const Vec2&) const = default;

  constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
  // Positive when `o` lies clockwise from this vector on screen, as y grows downward: (1, 0) with
  // (0, 1) gives 1.
  constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
  constexpr float length_squared() const { return x * x + y * y; }
  float length() const { return std::sqrt(length_squared()); }
  float angle() const { return std::atan2(y, x); }
  float distance_to(Vec2 o) const { return (o - *this).length(); }
  constexpr float distance_squared_to(Vec2 o) const { return (o - *this).length_squared(); }
  float angle_to_point(Vec2 o) const { return (o - *this).angle(); }
  // Unit vector in the same direction; the zero vector stays zero.
  Vec2 normalized() const {
    float l = length();
    return l > 0.0f ? Vec2{x / l, y / l} : Vec2{};
  }
  // A positive angle turns clockwise on screen: (1, 0) by PI / 2 becomes about (0, 1).
  Vec2 rotated(float a) const {
    float c = std::cos(a), s = std::sin(a);
    return {x * c - y * s, x * s + y * c};
  }
  // A quarter turn counter-clockwise on screen: (1, 0), right, becomes (0, -1), up.
  constexpr Vec2 orthogonal() const { return {y, -x}; }
  // Shortens the vector to at most `len`.
  Vec2 limit_length(float len) const {
    float l = length();
    return (l > len && l > 0.0f) ? *this * (len / l) : *this;
  }
  Vec2 move_toward(Vec2 to, float delta) const {
    Vec2 d = to - *this;
    float l = d.length();
    // Returns the target itself once it is within `delta`, so a step does not overshoot; the 1e-6
    // test avoids dividing by a vanishing distance. From (0, 0) toward (10, 0) with delta 3 gives
    // (3, 0).
    return (l <= delta || l < 1e-6f) ? to : *this + d / l * delta;
  }
  // `t` is not clamped: 1.5 goes half the distance past `to`.
  constexpr Vec2 lerp(Vec2 to, float t) const { return *this + (to - *this) * t; }
  static Vec2 from_angle(float a) { return {std::cos(a), std::sin(a)}; }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Rect2 {
  Vec2 position;
  Vec2 size;

  constexpr Rect2() = default;
  constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
  constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

  constexpr Vec2 end() const { return position + size; }
  constexpr Vec2 center() const { return position + size * 0.5f; }
  // Left and top edges are inside, right and bottom edges are not, so a point on the border of two
  // adjoining rectangles belongs to one of them. A 10 by 10 rectangle at the origin has (0, 0) but
  // not (10, 0).
  constexpr bool has_point(Vec2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
  }
  // Strict comparisons: rectangles that merely share an edge do not intersect.
  constexpr bool intersects(const Rect2& o) const {
    return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
           position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
  }
  // Moves every side outward by `by`, so the centre stays and each dimension gains twice that; a
  // negative value shrinks.
  constexpr Rect2 grow(float by) const { return {position - Vec2{by, by}, size + Vec2{by * 2, by * 2}}; }
  Rect2 intersection(const Rect2& o) const {
    Vec2 a{std::max(position.x, o.position.x), std::max(position.y, o.position.y)};
    Vec2 b{std::min(end().x, o.end().x), std::min(end().y, o.end().y)};
    // Without an overlap the size is cut to zero on the separated axis instead of going negative.
    return {a, Vec2{std::max(0.0f, b.x - a.x), std::max(0.0f, b.y - a.y)}};
  }
  // The size must not be negative, since std::clamp needs low <= high. The far edges are allowed
  // results, so a clamped point may fail has_point.
  Vec2 clamp_point(Vec2 p) const {
    return {std::clamp(p.x, position.x, end().x), std::clamp(p.y, position.y, end().y)};
  }
  constexpr bool operator==(const Rect2&) const = default;
};

// RGBA in reals; a channel above 1 draws over-bright where the backend allows.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  // Multiplies the alpha already there, where with_alpha replaces it: alpha 0.5 faded by 0.5 is
  // 0.25.
  constexpr Color faded(float f) const { return {r, g, b, a * f}; }
  constexpr Color lerp(const Color& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  // Towards black or white by a factor, alpha kept.
  constexpr Color darkened(float f) const { return {r * (1 - f), g * (1 - f), b * (1 - f), a}; }
  constexpr Color lightened(float f) const { return {r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a}; }
  constexpr bool operator==(const Color&) const = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color transparent() { return {0, 0, 0, 0}; }
  static Color from_hsv(float h, float s, float v, float a = 1.0f);
};

// 2D affine transform: columns x, y and origin, as in most 2D engines.
struct Transform2D {
  Vec2 x{1, 0};
  Vec2 y{0, 1};
  Vec2 origin{0, 0};

  constexpr Transform2D() = default;
  constexpr Transform2D(Vec2 x_, Vec2 y_, Vec2 o) : x(x_), y(y_), origin(o) {}

  // Points are scaled first, then rotated, then moved. With scale (2, 1), rotation PI / 2 and
  // position (5, 5), the point (1, 0) goes to (2, 0), (0, 2) and then (5, 7).
  static Transform2D make(Vec2 position, float rotation = 0.0f, Vec2 scale = {1, 1}) {
    float c = std::cos(rotation), s = std::sin(rotation);
    return {Vec2{c, s} * scale.x, Vec2{-s, c} * scale.y, position};
  }
  static constexpr Transform2D translation(Vec2 p) { return {{1, 0}, {0, 1}, p}; }

  constexpr Vec2 xform(Vec2 v) const { return origin + x * v.x + y * v.y; }
  // Leaves the origin out, for directions and offsets that must not be moved.
  constexpr Vec2 basis_xform(Vec2 v) const { return x * v.x + y * v.y; }
  // The right-hand transform applies first, so a parent goes on the left: parent * local.
  constexpr Transform2D operator*(const Transform2D& o) const {
    return {basis_xform(o.x), basis_xform(o.y), xform(o.origin)};
  }
  Transform2D affine_inverse() const {
    float det = x.x * y.y - x.y * y.x;
    // A transform with no area, such as one with scale 0, has no inverse; the zero factor then
    // maps every point to (0, 0) instead of producing infinities.
    float idet = det != 0.0f ? 1.0f / det : 0.0f;
    Vec2 ix{y.y * idet, -x.y * idet};
    Vec2 iy{-y.x * idet, x.x * idet};
    // The origin is undone after the axes. For scale 2 and origin (10, 0), the inverse has scale
    // 0.5 and origin (-5, 0), which takes (10, 0) back to (0, 0).
    Vec2 io = -(ix * origin.x + iy * origin.y);
    return {ix, iy, io};
  }
  float rotation() const { return std::atan2(x.y, x.x); }
  // A mirrored transform reports its flip on y, whichever axis was mirrored: scale (-1, 1) reads
  // back as (1, -1) with a rotation of half a turn.
  Vec2 scale() const { return {x.length(), (x.cross(y) < 0 ? -1.0f : 1.0f) * y.length()}; }
  // Mean scale factor, for widths and radii drawn under the transform.
  float uniform_scale() const { return std::sqrt(std::fabs(x.cross(y))); }
  constexpr bool operator==(const Transform2D&) const = default;
};

inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }
inline float clampf(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
// The easing idiom: move toward a goal by min(rate * delta, 1).
inline float approach(float value, float goal, float rate, float delta) {
  // The cap makes a long frame land on the goal rather than pass it: rate 10 with delta 0.2 would
  // be 2 and counts as 1, while delta 0.016 covers 16% of the gap.
  return value + (goal - value) * std::min(rate * delta, 1.0f);
}
inline Vec2 approach(Vec2 value, Vec2 goal, float rate, float delta) {
  return value + (goal - value) * std::min(rate * delta, 1.0f);
}
// Timers run down by delta and stop at 0.
inline float tick_down(float timer, float delta) { return std::max(timer - delta, 0.0f); }
// Wraps an angle into (-PI, PI].
inline float wrap_angle(float a) {
  a = std::fmod(a + PI, TAU);
  // fmod keeps the sign of its first argument, so a negative remainder is raised by one turn: -4
  // gives -0.858, then 5.425, and finally 2.283.
  if (a < 0) a += TAU;
  return a - PI;
}
// The signed short way round: from 3 to -3 is about +0.283, not -6.
inline float angle_difference(float from, float to) { return wrap_angle(to - from); }
// Turns the short way; the result is not wrapped again, so going from 3 to -3 ends at about 3.283.
inline float lerp_angle(float from, float to, float t) { return from + angle_difference(from, to) * t; }
inline float deg_to_rad(float d) { return d * PI / 180.0f; }
inline float rad_to_deg(float r) { return r * 180.0f / PI; }

}  // namespace umbra
