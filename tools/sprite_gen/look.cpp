/*
 * Builds small shapes out of gradients, paths and circles and adds them to the SVG it is given.
 * Bodies share one shading helper, so a free path and a circle get the same light and outline.
 * Later shapes cover earlier ones, so highlights go in after the body they sit on.
 */
#include "look.h"

#include <cmath>

namespace sprite_gen {

namespace {

// Lit from the upper left: lighter there, the colour itself in the middle,
// darker toward the far rim.
Style lit(Svg& svg, Vec2 centre, float radius, Color base, float outline) {
  Vec2 light = centre + Vec2{-0.35f, -0.4f} * radius;
  Style s = filled(svg.radial(centre, radius * 1.25f, light,
                              {{0.0f, base.lightened(0.35f)}, {0.55f, base}, {1.0f, base.darkened(0.45f)}}));
  if (outline > 0.0f) {
    s.stroke = hex(OUTLINE);
    s.width = outline;
  }
  return s;
}

}  // namespace

void soft_fill(Svg& svg, const PathD& shape, Vec2 centre, float radius, Color base, float outline) {
  svg.path(shape, lit(svg, centre, radius, base, outline));
}

void soft_circle(Svg& svg, Vec2 c, float r, Color base, float outline) { svg.circle(c, r, lit(svg, c, r, base, outline)); }

void glint(Svg& svg, Vec2 c, float r, float alpha) {
  // Two offset circles read as a soft crescent-shaped highlight.
  svg.ellipse(c, {r, r * 0.62f}, filled(hex(WHITE), alpha));
  svg.circle(c + Vec2{r * 0.9f, r * 0.55f}, r * 0.28f, filled(hex(WHITE), alpha * 0.8f));
}

void sparkle(Svg& svg, Vec2 c, float r, Color color, float alpha) {
  // The control points lie this close to the centre, which pulls the sides inward: r = 6 gives
  // 1.32.
  float k = r * 0.22f;
  PathD d;
  d.move(c + Vec2{0, -r})
      .quad(c + Vec2{k, -k}, c + Vec2{r, 0})
      .quad(c + Vec2{k, k}, c + Vec2{0, r})
      .quad(c + Vec2{-k, k}, c + Vec2{-r, 0})
      .quad(c + Vec2{-k, -k}, c + Vec2{0, -r})
      .close();
  svg.path(d, filled(hex(color), alpha));
}

void eye(Svg& svg, Vec2 c, float r, Color iris, Vec2 look) {
  svg.circle(c, r, outlined(hex(SCLERA), OUTLINE, r * 0.22f));
  // With a unit `look` the iris reaches 0.3r + 0.58r = 0.88r from the eye's centre, just inside
  // the outline, whose inner edge is at 0.89r.
  Vec2 ic = c + look * (r * 0.3f);
  svg.circle(ic, r * 0.58f, filled(hex(iris)));
  svg.circle(ic + look * (r * 0.08f), r * 0.3f, filled(hex(PUPIL)));
  // Placed from the iris without `look`, so the highlight stays at its upper left whichever way
  // the eye turns.
  svg.circle(ic + Vec2{-0.22f, -0.26f} * r, r * 0.15f, filled(hex(WHITE), 0.9f));
}

void streak(Svg& svg, Vec2 tail, Vec2 head, float width, Color color, float alpha) {
  Vec2 dir = (head - tail).normalized();
  Vec2 n = dir.orthogonal();
  float hw = width * 0.5f;
  std::string paint = svg.linear(tail, head, {{0.0f, color.faded(0.0f)}, {1.0f, color.faded(alpha)}});
  PathD d;
  // The head's edge is 2 * hw long, so an arc of radius hw closes it with a half circle.
  d.move(tail)
      .quad(tail + dir * ((head - tail).length() * 0.6f) + n * hw * 0.7f, head + n * hw)
      .arc(hw, false, true, head - n * hw)
      .quad(tail + dir * ((head - tail).length() * 0.6f) - n * hw * 0.7f, tail)
      .close();
  svg.path(d, filled(paint));
}

}  // namespace sprite_gen
