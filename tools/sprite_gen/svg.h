// A small SVG writer for the sprite generator. It emits only what the game's
// SVG rasteriser (nanosvg, inside SDL_image) draws faithfully: paths, circles
// and ellipses with solid or gradient fills and strokes, group opacity per
// shape, and linear and radial gradients in user space, defined before use.
// No filters, masks, clip paths or text.
//
// Numbers are written with two decimals at most, so the same drawing always
// gives the same bytes.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/math.h"

namespace sprite_gen {

using umbra::Color;
using umbra::Vec2;

std::string num(float v);
std::string hex(Color c);

struct Stop {
  float offset;
  Color color;  // its alpha becomes the stop's opacity
};

// How a shape is filled and outlined. Paints are "none", a colour ("#rrggbb")
// or a gradient reference from Svg::linear / Svg::radial.
struct Style {
  std::string fill = "none";
  std::string stroke = "none";
  float width = 0.0f;
  float opacity = 1.0f;
};

Style filled(const std::string& paint, float opacity = 1.0f);
Style outlined(const std::string& fill, Color outline, float width);
Style stroked(Color c, float width, float opacity = 1.0f);

// Path data, built point by point.
class PathD {
 public:
  PathD& move(Vec2 p);
  PathD& line(Vec2 p);
  PathD& quad(Vec2 c, Vec2 p);
  PathD& cubic(Vec2 c1, Vec2 c2, Vec2 p);
  // Circular arc to p (SVG "A" with equal radii).
  PathD& arc(float r, bool large, bool sweep, Vec2 p);
  PathD& close();
  const std::string& str() const { return d_; }

 private:
  std::string d_;
};

// A closed smooth curve through the points (Catmull-Rom turned into cubics).
PathD smooth_closed(const std::vector<Vec2>& points, float tension = 1.0f);
// An open smooth curve through the points.
PathD smooth_open(const std::vector<Vec2>& points, float tension = 1.0f);
PathD polygon(const std::vector<Vec2>& points);
// Points on a circle-ish blob: radius r modulated by `bumps` lobes of depth `wobble`.
std::vector<Vec2> blob_points(Vec2 c, float r, int count, int bumps = 0, float wobble = 0.0f, float phase = 0.0f);

class Svg {
 public:
  Svg(float view_w, float view_h) : w_(view_w), h_(view_h) {}

  // Gradients in the drawing's own units; the result is the paint to use.
  std::string linear(Vec2 from, Vec2 to, std::initializer_list<Stop> stops);
  std::string radial(Vec2 centre, float r, std::initializer_list<Stop> stops);
  std::string radial(Vec2 centre, float r, Vec2 focus, std::initializer_list<Stop> stops);

  void path(const PathD& d, const Style& s);
  void circle(Vec2 c, float r, const Style& s);
  void ellipse(Vec2 c, Vec2 radii, const Style& s);
  // A soft glow: a radial fade from `c` at `alpha` to nothing at radius r.
  void glow(Vec2 c, float r, Color color, float alpha);

  // The finished document, `out_w` × `out_h` texels.
  std::string document(int out_w, int out_h) const;

 private:
  std::string style_attrs(const Style& s) const;
  std::string stops_xml(std::initializer_list<Stop> stops) const;
  std::string gradient_id();

  float w_, h_;
  int next_id_ = 0;
  std::string defs_;
  std::string body_;
};

}  // namespace sprite_gen
