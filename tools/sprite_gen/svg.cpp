/*
 * Turns shapes, colours and curves into SVG text. Path data is built first as a PathD, a paint is
 * made as a hex colour or by asking an Svg for a gradient, and a Style carries the paint to the
 * drawing calls. Svg gathers gradient definitions and shapes in two separate strings, which the
 * document step joins with the definitions first. Shapes come out in call order, so later ones
 * cover earlier ones.
 */
#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sprite_gen {

std::string num(float v) {
  // Round first so -0.001 and 0.001 both print as 0.
  float r = std::round(v * 100.0f) / 100.0f;
  // Negative zero compares equal to zero, so this swaps it for plain zero; otherwise -0.001 would
  // print as "-0".
  if (r == 0.0f) r = 0.0f;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(r));
  std::string s(buf);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point stops the zero stripping above, so 10.00 becomes "10." and then "10", not "1"; 2.50
  // becomes "2.5".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Alpha is dropped here; stops_xml writes it separately for gradient stops.
std::string hex(Color c) {
  // Clamping keeps each channel within two hex digits, so the text fits buf exactly with its
  // terminator. 0.5 gives 127.5, rounded to 128, or "80".
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

Style filled(const std::string& paint, float opacity) {
  Style s;
  s.fill = paint;
  s.opacity = opacity;
  return s;
}

Style outlined(const std::string& fill, Color outline, float width) {
  Style s;
  s.fill = fill;
  s.stroke = hex(outline);
  s.width = width;
  return s;
}

// Transparency comes from opacity alone, as hex ignores the alpha of c.
Style stroked(Color c, float width, float opacity) {
  Style s;
  s.stroke = hex(c);
  s.width = width;
  s.opacity = opacity;
  return s;
}

// --- path data ------------------------------------------------------------------

namespace {
std::string pt(Vec2 p) { return num(p.x) + "," + num(p.y); }
}  // namespace

PathD& PathD::move(Vec2 p) {
  d_ += (d_.empty() ? "M" : " M") + pt(p);
  return *this;
}
PathD& PathD::line(Vec2 p) {
  d_ += " L" + pt(p);
  return *this;
}
PathD& PathD::quad(Vec2 c, Vec2 p) {
  d_ += " Q" + pt(c) + " " + pt(p);
  return *this;
}
PathD& PathD::cubic(Vec2 c1, Vec2 c2, Vec2 p) {
  d_ += " C" + pt(c1) + " " + pt(c2) + " " + pt(p);
  return *this;
}
PathD& PathD::arc(float r, bool large, bool sweep, Vec2 p) {
  d_ += " A" + num(r) + "," + num(r) + " 0 " + (large ? "1" : "0") + "," + (sweep ? "1" : "0") + " " + pt(p);
  return *this;
}
PathD& PathD::close() {
  d_ += " Z";
  return *this;
}

PathD smooth_closed(const std::vector<Vec2>& p, float tension) {
  PathD d;
  size_t n = p.size();
  // Too few points to enclose an area give an empty path, which Svg::path skips.
  if (n < 3) return d;
  d.move(p[0]);
  for (size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
    Vec2 p0 = p[(i + n - 1) % n], p1 = p[i], p2 = p[(i + 1) % n], p3 = p[(i + 2) % n];
    // Each handle follows the line between a point's two neighbours, so adjoining segments share a
    // tangent. For the square (0,0), (6,0), (6,6), (0,6) at tension 1, the first segment gets
    // handles (1,-1) and (5,-1). Tension 0 puts the handles on the end points, giving straight
    // sides.
    d.cubic(p1 + (p2 - p0) * (tension / 6.0f), p2 - (p3 - p1) * (tension / 6.0f), p2);
  }
  return d.close();
}

PathD smooth_open(const std::vector<Vec2>& p, float tension) {
  PathD d;
  size_t n = p.size();
  if (n < 2) return d;
  d.move(p[0]);
  for (size_t i = 0; i + 1 < n; ++i) {
    // The ends have no outer neighbour, so the end point stands in for it.
    Vec2 p0 = p[i == 0 ? 0 : i - 1], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(i + 2, n - 1)];
    d.cubic(p1 + (p2 - p0) * (tension / 6.0f), p2 - (p3 - p1) * (tension / 6.0f), p2);
  }
  return d;
}

PathD polygon(const std::vector<Vec2>& p) {
  PathD d;
  for (size_t i = 0; i < p.size(); ++i) i == 0 ? d.move(p[i]) : d.line(p[i]);
  return d.close();
}

std::vector<Vec2> blob_points(Vec2 c, float r, int count, int bumps, float wobble, float phase) {
  std::vector<Vec2> out;
  out.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    // The quarter turn back starts at the top, since SVG's y grows downwards; a count of 4 gives
    // top, right, bottom, left.
    float a = umbra::TAU * static_cast<float>(k) / static_cast<float>(count) - umbra::PI / 2.0f;
    // A whole number of bumps makes the ripple meet itself after a full turn. With r 10 and wobble
    // 0.1 the radius stays between 9 and 11.
    float rr = r * (1.0f + wobble * std::cos(static_cast<float>(bumps) * a + phase));
    out.push_back(c + Vec2{std::cos(a), std::sin(a)} * rr);
  }
  return out;
}

// --- the document -------------------------------------------------------------------

std::string Svg::stops_xml(std::initializer_list<Stop> stops) const {
  std::string out;
  for (const Stop& s : stops) {
    out += "<stop offset=\"" + num(s.offset) + "\" stop-color=\"" + hex(s.color) + "\"";
    if (s.color.a < 1.0f) out += " stop-opacity=\"" + num(s.color.a) + "\"";
    out += "/>";
  }
  return out;
}

// Linear and radial gradients share this counter, so ids are unique within one Svg. Another Svg
// starts again at g0, so a paint belongs only with the Svg that made it.
std::string Svg::gradient_id() {
  // Appended rather than "g" + number, which GCC 12 warns about in error at -O3.
  std::string id = "g";
  id += std::to_string(next_id_++);
  return id;
}

std::string Svg::linear(Vec2 from, Vec2 to, std::initializer_list<Stop> stops) {
  std::string id = gradient_id();
  defs_ += "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + num(from.x) + "\" y1=\"" +
           num(from.y) + "\" x2=\"" + num(to.x) + "\" y2=\"" + num(to.y) + "\">" + stops_xml(stops) +
           "</linearGradient>\n";
  return "url(#" + id + ")";
}

std::string Svg::radial(Vec2 centre, float r, std::initializer_list<Stop> stops) {
  return radial(centre, r, centre, stops);
}

std::string Svg::radial(Vec2 centre, float r, Vec2 focus, std::initializer_list<Stop> stops) {
  std::string id = gradient_id();
  defs_ += "<radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"" + num(centre.x) + "\" cy=\"" +
           num(centre.y) + "\" r=\"" + num(r) + "\" fx=\"" + num(focus.x) + "\" fy=\"" + num(focus.y) + "\">" +
           stops_xml(stops) + "</radialGradient>\n";
  return "url(#" + id + ")";
}

std::string Svg::style_attrs(const Style& s) const {
  // Fill is written even when "none", because SVG fills a shape with black if the attribute is
  // absent.
  std::string out = " fill=\"" + s.fill + "\"";
  if (s.stroke != "none" && s.width > 0.0f) {
    out += " stroke=\"" + s.stroke + "\" stroke-width=\"" + num(s.width) +
           "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
  }
  if (s.opacity < 1.0f) out += " opacity=\"" + num(s.opacity) + "\"";
  return out;
}

void Svg::path(const PathD& d, const Style& s) {
  if (d.str().empty()) return;
  body_ += "<path d=\"" + d.str() + "\"" + style_attrs(s) + "/>\n";
}

void Svg::circle(Vec2 c, float r, const Style& s) {
  body_ += "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(r) + "\"" + style_attrs(s) + "/>\n";
}

void Svg::ellipse(Vec2 c, Vec2 radii, const Style& s) {
  body_ += "<ellipse cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" rx=\"" + num(radii.x) + "\" ry=\"" +
           num(radii.y) + "\"" + style_attrs(s) + "/>\n";
}

void Svg::glow(Vec2 c, float r, Color color, float alpha) {
  // With alpha 0.8 the stops use 0.8, 0.28 and 0. The last falls on the circle's own edge, so no
  // rim shows.
  std::string paint = radial(c, r, {{0.0f, color.faded(alpha)}, {0.55f, color.faded(alpha * 0.35f)}, {1.0f, color.faded(0.0f)}});
  circle(c, r, filled(paint));
}

std::string Svg::document(int out_w, int out_h) const {
  // The viewBox keeps the drawing's units apart from the output size, so the same drawing can be
  // written at several sizes.
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(out_w) + "\" height=\"" +
                    std::to_string(out_h) + "\" viewBox=\"0 0 " + num(w_) + " " + num(h_) + "\">\n";
  if (!defs_.empty()) out += "<defs>\n" + defs_ + "</defs>\n";
  out += body_;
  out += "</svg>\n";
  return out;
}

}  // namespace sprite_gen
