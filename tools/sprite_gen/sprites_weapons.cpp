// The weapons: the icon each weapon tentacle carries (also the shop's and the
// Collection's picture of it), the shot it fires, the beam strip, and the hole
// and blast the lobbed orbs leave. Shots are told apart by shape, size and
// trail, not only by colour: a staring comet, a barbed hook on a whip line, a
// dripping glob, a needle with sparkles, a spinning crescent, a zigzag spark,
// a swirling orb and a fused bomb.
//
// Shot design space: the game fits a shot into a square of six radii centred
// one radius behind its head, so in a 120 × 40 drawing the head sits at
// (80, 20) with a radius of 20 and the trail runs off to the left.
#include <cmath>

#include "game/data/data.h"
#include "look.h"
#include "sprite_gen.h"

namespace sprite_gen {

namespace {

// Looks the id up in the game's weapon table, so a picture follows the weapon's colour when the
// data changes. An id that isn't in the table gives WHITE rather than an error, so a misspelt id
// shows up only as a white picture.
Color weapon_color(std::string_view id) {
  for (const auto& w : umbra::data::WEAPONS)
    if (w.id == id) return w.color;
  return WHITE;
}

// Holds only for the 120 × 40 shots. The crescent has a square canvas and sets its own head at
// (80, 60).
constexpr Vec2 HEAD{80.0f, 20.0f};

// --- icons (64 × 64) ------------------------------------------------------------------

void icon_gaze_bolt(Svg& s) {
  Color c = weapon_color("gaze_bolt");
  for (int k = 0; k < 3; ++k) {
    // Three rays at -0.5, 0 and 0.5 radians. The middle one runs from x = 54 to x = 62, just
    // inside the 64-wide icon.
    float a = -0.5f + 0.5f * static_cast<float>(k);
    Vec2 d = Vec2::from_angle(a);
    s.path(PathD().move(Vec2{44, 32} + d * 10.0f).line(Vec2{44, 32} + d * 18.0f), stroked(OUTLINE, 7.0f));
    s.path(PathD().move(Vec2{44, 32} + d * 10.0f).line(Vec2{44, 32} + d * 18.0f), stroked(c.lightened(0.3f), 3.5f));
  }
  PathD almond;
  // A quadratic curve rises only halfway to its control point, so the lids peak at y = 21 and y =
  // 43, not 10 and 54. That leaves just enough height for the iris of radius 9.5 around y = 32.
  almond.move({6, 32}).quad({26, 10}, {46, 32}).quad({26, 54}, {6, 32}).close();
  soft_fill(s, almond, {26, 32}, 20.0f, SCLERA, 3.0f);
  s.circle({28, 32}, 9.5f, filled(s.radial({26, 29}, 10.0f, {{0.0f, c.lightened(0.4f)}, {1.0f, c.darkened(0.35f)}})));
  s.ellipse({29, 32}, {3.0f, 6.5f}, filled(hex(PUPIL)));
  s.circle({25, 28}, 2.4f, filled(hex(WHITE), 0.9f));
}

void icon_barbed_lash(Svg& s) {
  Color c = weapon_color("barbed_lash");
  PathD whip = smooth_open({{10, 56}, {18, 40}, {32, 30}, {46, 22}, {54, 8}});
  // The dark stroke goes down first and wider: 11 under 6 leaves a rim of 2.5 on both sides.
  s.path(whip, stroked(OUTLINE, 11.0f));
  s.path(whip, stroked(c, 6.0f));
  s.path(smooth_open({{12, 52}, {20, 38}, {33, 28}}), stroked(c.lightened(0.45f), 2.0f, 0.8f));
  // Barbs hooked back along the whip.
  const Vec2 roots[3] = {{20, 38}, {33, 29}, {46, 21}};
  // The roots are typed in by hand to lie close to the whip's own points, such as (33, 29) beside
  // (32, 30). If the whip's curve moves, they have to move with it.
  for (Vec2 r : roots) {
    PathD barb = polygon({r + Vec2{-3, -3}, r + Vec2{-9, -11}, r + Vec2{4, -2}});
    s.path(barb, outlined(hex(c.lightened(0.25f)), OUTLINE, 2.2f));
  }
  // Covers the whip's end at (54, 8), so the bare end of the stroke stays hidden.
  PathD tip = polygon({{58, 3}, {48, 10}, {54, 14}});
  s.path(tip, outlined(hex(c.lightened(0.35f)), OUTLINE, 2.2f));
}

// The point lies 2.1 radii from the centre and the round end one radius the other way. With centre
// (80, 20), r = 14 and angle PI, the drop runs from x = 50.6 to x = 94.
PathD drop(Vec2 centre, float r, float angle) {
  // A teardrop: round end at the centre, point along `angle`.
  Vec2 d = Vec2::from_angle(angle), n = d.orthogonal();
  Vec2 tip = centre + d * (r * 2.1f);
  PathD p;
  // The arc joins two points a full diameter apart, so either half circle would fit and the flag
  // alone picks the one away from the point. That choice depends on which side orthogonal() turns
  // to; flip one without the other and the round end folds into the drop.
  p.move(tip)
      .quad(centre + d * r * 0.9f + n * r * 1.05f, centre + n * r)
      .arc(r, false, false, centre - n * r)
      .quad(centre + d * r * 0.9f - n * r * 1.05f, tip)
      .close();
  return p;
}

void icon_ichor_spit(Svg& s) {
  Color c = weapon_color("ichor_spit");
  // The three arrays are read by the same index. The angles lie around PI, so the points trail to
  // the left, and the outer two lean in toward the middle as if all three drops came from one
  // place.
  const float angles[3] = {2.6f, 3.05f, 3.5f};
  const Vec2 centres[3] = {{42, 16}, {44, 33}, {36, 49}};
  const float radii[3] = {7.5f, 10.0f, 7.5f};
  for (int k = 0; k < 3; ++k) {
    soft_fill(s, drop(centres[k], radii[k], angles[k]), centres[k], radii[k], c, 3.0f);
    // Offset and size are scaled by the drop's radius, so the highlight sits at the same spot on
    // big and small drops.
    glint(s, centres[k] + Vec2{-0.35f, -0.4f} * radii[k], radii[k] * 0.32f);
  }
}

void icon_dream_needle(Svg& s) {
  Color c = weapon_color("dream_needle");
  // The needle's axis is the line x + y = 64, and the side corners (18, 38) and (26, 46) mirror
  // each other across it. The gradient runs along the same axis, brightest at the point.
  PathD needle = polygon({{58, 6}, {18, 38}, {10, 54}, {26, 46}});
  s.path(needle, outlined(s.linear({12, 52}, {58, 6}, {{0.0f, c.darkened(0.2f)}, {1.0f, c.lightened(0.5f)}}), OUTLINE, 3.0f));
  s.ellipse({17.5f, 45.5f}, {2.2f, 2.2f}, filled(hex(OUTLINE)));
  sparkle(s, {44, 42}, 9.0f, c.lightened(0.4f));
  sparkle(s, {52, 28}, 5.0f, WHITE, 0.9f);
  sparkle(s, {34, 54}, 4.0f, WHITE, 0.8f);
}

void icon_tunnel_vision(Svg& s) {
  Color c = weapon_color("tunnel_vision");
  const float radii[4] = {26.0f, 19.0f, 12.5f, 6.5f};
  // Largest disc first, since the smaller ones are painted over it. The centres shift right by 4
  // while the radii shrink, so the left edges spread (4, 15, 25.5, 35.5) and the right edges bunch
  // (56, 53, 50.5, 48.5), which makes the tunnel seem to turn to the right. The inner discs are
  // also less darkened.
  for (int k = 0; k < 4; ++k) {
    Vec2 centre{30.0f + 4.0f * static_cast<float>(k), 32.0f};
    Color ring = c.darkened(0.5f - 0.14f * static_cast<float>(k));
    s.circle(centre, radii[k], outlined(hex(ring), OUTLINE, 2.5f));
  }
  s.path(PathD().move({36, 32}).line({62, 32}), stroked(c.lightened(0.2f), 9.0f, 0.5f));
  s.path(PathD().move({36, 32}).line({62, 32}), stroked(WHITE, 3.5f));
  s.circle({42, 32}, 3.5f, filled(hex(WHITE)));
}

// The two circles must cross: the offset's length has to lie between |r - inner| and r + inner,
// and a zero offset would divide by zero. The icon's 22, 18 and {10, -5} give a length of 11.2,
// between 4 and 40.
PathD crescent(Vec2 c, float r, float inner, Vec2 inner_offset) {
  // The lit part of a disc of radius r once a disc of radius `inner`, offset
  // by `inner_offset`, is taken away: the far side of the outer circle
  // between the two points where the circles meet, then back along the inner
  // circle. Sampled rather than drawn as arcs, so no arc flags can flip it.
  float d = inner_offset.length();
  // Distance from c, along the offset, to the line through the two meeting points. For the icon it
  // is (484 - 324 + 125) / 22.4, about 12.7.
  float a = (r * r - inner * inner + d * d) / (2.0f * d);
  // Half the angle, seen from c, between the meeting points: about 0.95 radians for the icon. The
  // floor of 1 keeps the square root from going negative and yielding NaN.
  float phi = std::atan2(std::sqrt(std::max(r * r - a * a, 1.0f)), a);
  float theta = std::atan2(inner_offset.y, inner_offset.x);
  Vec2 ci = c + inner_offset;
  std::vector<Vec2> pts;
  const int n = 28;
  // Both ends are included, so the first and last samples are the meeting points themselves; the
  // inner edge below starts and ends on them.
  for (int k = 0; k <= n; ++k) {
    float t = theta + phi + (umbra::TAU - 2.0f * phi) * static_cast<float>(k) / static_cast<float>(n);
    pts.push_back(c + Vec2::from_angle(t) * r);
  }
  Vec2 end = pts.back(), start = pts.front();
  // atan2 drops whole turns, so the difference of these two angles may describe either way round
  // the inner circle. The steps below settle which.
  float b0 = std::atan2(end.y - ci.y, end.x - ci.x), b1 = std::atan2(start.y - ci.y, start.x - ci.x);
  // Back along the inner circle through its side facing c (angle theta + pi),
  // whichever way round that is.
  float span = b1 - b0;
  while (span > 0.0f) span -= umbra::TAU;
  // Compares points on the unit circle rather than raw angles, so a difference of a whole turn
  // doesn't count as distance.
  auto off_middle = [&](float sp) {
    Vec2 mid = Vec2::from_angle(b0 + sp * 0.5f);
    return mid.distance_to(Vec2::from_angle(theta + umbra::PI));
  };
  // The loop left the span at zero or below, so adding a full turn gives the other way round. For
  // the icon the choice is between -3.32 and 2.97; the first has its middle exactly on the side
  // facing c, so it stays.
  if (off_middle(span + umbra::TAU) < off_middle(span)) span += umbra::TAU;
  // Starts at 1 and stops before n because both meeting points are already in the list. Repeating
  // them would add zero-length edges.
  for (int k = 1; k < n; ++k) pts.push_back(ci + Vec2::from_angle(b0 + span * static_cast<float>(k) / static_cast<float>(n)) * inner);
  return polygon(pts);
}

void icon_recurring_dream(Svg& s) {
  Color c = weapon_color("recurring_dream");
  // The return arrow curls around the crescent.
  s.path(PathD().move({50, 52}).arc(24.0f, false, false, {54, 18}), stroked(OUTLINE, 7.0f));
  s.path(PathD().move({50, 52}).arc(24.0f, false, false, {54, 18}), stroked(c.lightened(0.35f), 3.0f));
  // Centred on the arc's end at (54, 18), so the arrowhead hides where the stroke stops.
  s.path(polygon({{57, 12}, {58, 24}, {48, 19}}), outlined(hex(c.lightened(0.35f)), OUTLINE, 2.0f));
  // The offset takes the bite out of the upper right, leaving the lit part at the lower left. The
  // fill's centre is moved that way too, from (28, 32) to (24, 34).
  PathD moon = crescent({28, 32}, 22.0f, 18.0f, {10, -5});
  soft_fill(s, moon, {24, 34}, 22.0f, c, 3.0f);
  sparkle(s, {36, 30}, 4.0f, WHITE, 0.85f);
}

// The first and last points stay on the straight line and the corners between them swing to
// alternate sides, so the path meets its ends exactly. Needs at least one step, since zero would
// divide by zero, and two different end points to have a direction.
std::vector<Vec2> zigzag(Vec2 from, Vec2 to, int steps, float amplitude) {
  std::vector<Vec2> pts;
  Vec2 d = to - from, n = d.normalized().orthogonal();
  for (int k = 0; k <= steps; ++k) {
    float t = static_cast<float>(k) / static_cast<float>(steps);
    float side = (k == 0 || k == steps) ? 0.0f : (k % 2 == 0 ? 1.0f : -1.0f);
    pts.push_back(from + d * t + n * (amplitude * side));
  }
  return pts;
}

void icon_train_of_thought(Svg& s) {
  Color c = weapon_color("train_of_thought");
  PathD bolt = polygon({{38, 4}, {14, 36}, {29, 36}, {22, 60}, {50, 24}, {34, 24}, {44, 4}});
  soft_fill(s, bolt, {32, 30}, 26.0f, c, 3.0f);
  sparkle(s, {52, 44}, 7.0f, c.lightened(0.5f));
  sparkle(s, {12, 14}, 5.0f, WHITE, 0.85f);
}

// An arm winds outward from 0.12 r to r while turning 3.4 radians, a little over half a turn. The
// arms are spaced evenly round the circle, and `phase` turns the whole set, so a second call can
// lay highlights beside the first.
void spiral_arms(Svg& s, Vec2 c, float r, int arms, Color color, float width, float alpha, float phase) {
  for (int k = 0; k < arms; ++k) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 10; ++i) {
      float t = static_cast<float>(i) / 10.0f;
      float a = phase + umbra::TAU * static_cast<float>(k) / static_cast<float>(arms) + t * 3.4f;
      pts.push_back(c + Vec2::from_angle(a) * (r * (0.12f + 0.88f * t)));
    }
    s.path(smooth_open(pts), stroked(color, width * 1.0f, alpha));
  }
}

void icon_rabbit_hole(Svg& s) {
  Color c = weapon_color("rabbit_hole");
  s.circle({32, 32}, 26.0f, outlined(s.radial({32, 32}, 26.0f, {{0.0f, PUPIL}, {0.6f, c.darkened(0.65f)}, {1.0f, c.darkened(0.2f)}}),
                                     OUTLINE, 3.0f));
  spiral_arms(s, {32, 32}, 24.0f, 3, c.lightened(0.3f), 3.5f, 0.95f, 0.0f);
  // Painted last to cover the arms' inner ends, which start 2.9 from the middle.
  s.circle({32, 32}, 4.0f, filled(hex(PUPIL)));
}

// Sizes and offsets are multiples of r, so the icon and the shot share one drawing. The spark lies
// 1.17 r to the right of the centre and 0.92 r above it, so callers place the body low and left to
// leave room.
void bomb(Svg& s, Vec2 c, float r, Color color) {
  // The fuse nub and its spark sit on the upper right.
  Vec2 nub = c + Vec2{0.62f, -0.62f} * r;
  soft_circle(s, c, r, color, r * 0.14f);
  glint(s, c + Vec2{-0.38f, -0.4f} * r, r * 0.28f);
  Vec2 spark = nub + Vec2{0.55f, -0.3f} * r;
  s.path(PathD().move(nub).quad(nub + Vec2{0.2f, -0.45f} * r, spark), stroked(OUTLINE, r * 0.22f));
  s.path(PathD().move(nub).quad(nub + Vec2{0.2f, -0.45f} * r, spark), stroked(Color{0.85f, 0.7f, 0.55f}, r * 0.09f));
  // Painted after the fuse so that it covers the fuse's lower end.
  s.path(polygon({nub + Vec2{-0.2f, -0.05f} * r, nub + Vec2{0.05f, -0.22f} * r, nub + Vec2{0.22f, 0.05f} * r,
                  nub + Vec2{-0.03f, 0.22f} * r}),
         outlined(hex(color.darkened(0.55f)), OUTLINE, r * 0.08f));
  s.glow(spark, r * 0.55f, Color{1.0f, 0.85f, 0.4f}, 0.9f);
  sparkle(s, spark, r * 0.36f, Color{1.0f, 0.95f, 0.7f});
}

// With r = 22 the spark lands near (53.7, 15.8), inside the 64 × 64 icon.
void icon_outburst(Svg& s) { bomb(s, {28, 36}, 22.0f, weapon_color("outburst")); }

// --- shots -----------------------------------------------------------------------------------

void shot_gaze_bolt(Svg& s) {
  Color c = weapon_color("gaze_bolt");
  // A radius of 20 is half the canvas height, the largest glow that fits without being cut off at
  // the top and bottom.
  s.glow(HEAD, 20.0f, c, 0.55f);
  streak(s, {6, 20}, HEAD, 20.0f, c, 0.6f);
  streak(s, {34, 20}, HEAD, 9.0f, WHITE, 0.7f);
  soft_circle(s, HEAD, 11.0f, c, 2.0f);
  // The bolt looks where it flies: a slit pupil across its face.
  s.ellipse(HEAD + Vec2{3, 0}, {2.6f, 6.0f}, filled(hex(PUPIL), 0.85f));
  s.circle(HEAD + Vec2{-3, -4}, 2.4f, filled(hex(WHITE), 0.9f));
}

void shot_barbed_lash(Svg& s) {
  Color c = weapon_color("barbed_lash");
  // Ends at x = 52, just past the barb's back edge at x = 50. The barb is painted later, so line
  // and hook join without a gap.
  PathD line = smooth_open({{4, 20}, {16, 13}, {28, 26}, {40, 14}, {52, 20}});
  s.path(line, stroked(c, 3.0f, 0.55f));
  s.glow({78, 20}, 24.0f, c, 0.35f);
  // The corners mirror across y = 20, for example (62, 3) and (62, 37), so the hook flies
  // straight. Keep the pairs matched when changing it.
  PathD barb = polygon({{106, 20}, {84, 9}, {62, 3}, {72, 14}, {50, 17}, {50, 23}, {72, 26}, {62, 37}, {84, 31}});
  soft_fill(s, barb, {80, 20}, 26.0f, c, 2.2f);
  s.path(PathD().move({56, 20}).line({100, 20}), stroked(c.lightened(0.6f), 2.0f, 0.8f));
}

void shot_ichor_spit(Svg& s) {
  Color c = weapon_color("ichor_spit");
  const Vec2 drops[3] = {{44, 14}, {28, 25}, {12, 17}};
  const float radii[3] = {4.5f, 3.5f, 2.5f};
  // The drops shrink toward the left, and the nearest ends at x = 48.5, just short of the glob's
  // point at 50.6.
  for (int k = 0; k < 3; ++k) soft_circle(s, drops[k], radii[k], c, 1.2f);
  PathD glob = drop(HEAD, 14.0f, umbra::PI);
  // A wobbly tear: the point trails, the round end leads.
  soft_fill(s, glob, HEAD, 14.0f, c, 2.2f);
  glint(s, HEAD + Vec2{-2, -6}, 4.0f);
}

void shot_dream_needle(Svg& s) {
  Color c = weapon_color("dream_needle");
  s.path(PathD().move({10, 20}).line({100, 20}), stroked(c, 10.0f, 0.22f));
  PathD needle = polygon({{112, 20}, {56, 15}, {40, 20}, {56, 25}});
  s.path(needle, outlined(s.linear({40, 20}, {112, 20}, {{0.0f, c.darkened(0.1f)}, {1.0f, WHITE}}), OUTLINE, 1.6f));
  s.ellipse({50, 20}, {3.0f, 1.6f}, filled(hex(OUTLINE)));
  // The sparkles get smaller and fainter with distance from the needle, so the trail dies away to
  // the left.
  sparkle(s, {30, 12}, 7.0f, c.lightened(0.4f), 0.9f);
  sparkle(s, {14, 28}, 5.0f, c.lightened(0.4f), 0.7f);
  sparkle(s, {4, 16}, 3.0f, WHITE, 0.5f);
}

void shot_recurring_dream(Svg& s) {
  // Spins about its head, so the crescent is centred there and the trail is
  // a faint sweep of its own turn.
  Color c = weapon_color("recurring_dream");
  // Still 80 across, like HEAD, but centred in a canvas 120 high so there is room on all sides to
  // spin.
  Vec2 head{80, 60};
  // The two quarter arcs are the same shape turned by half a turn, so the trail stays balanced as
  // it spins. A radius of 36 plus half the stroke reaches x = 119, just inside the canvas.
  s.path(PathD().move(head + Vec2{0, -36}).arc(36.0f, false, false, head + Vec2{-36, 0}), stroked(c, 6.0f, 0.35f));
  s.path(PathD().move(head + Vec2{0, 36}).arc(36.0f, false, false, head + Vec2{36, 0}), stroked(c, 6.0f, 0.35f));
  PathD moon = crescent(head, 34.0f, 27.0f, {17, -9});
  soft_fill(s, moon, head + Vec2{-6, 4}, 34.0f, c, 3.5f);
  sparkle(s, head + Vec2{-14, 10}, 6.0f, WHITE, 0.8f);
}

void shot_train_of_thought(Svg& s) {
  Color c = weapon_color("train_of_thought");
  // Six steps give five corners, 7 off the centre line. The path ends at x = 70, beneath the
  // star's left spike, which starts at 64 and is painted over it.
  std::vector<Vec2> z = zigzag({2, 20}, {70, 20}, 6, 7.0f);
  PathD zz;
  for (size_t k = 0; k < z.size(); ++k) k == 0 ? zz.move(z[k]) : zz.line(z[k]);
  s.path(zz, stroked(c, 5.0f, 0.45f));
  s.path(zz, stroked(WHITE, 1.8f, 0.75f));
  s.glow(HEAD, 20.0f, c, 0.7f);
  std::vector<Vec2> star;
  // Sixteen points make eight spikes: even ones lie 16 out, odd ones 6.5.
  for (int k = 0; k < 16; ++k) {
    float a = umbra::TAU * static_cast<float>(k) / 16.0f;
    star.push_back(HEAD + Vec2::from_angle(a) * (k % 2 == 0 ? 16.0f : 6.5f));
  }
  s.path(polygon(star), outlined(hex(c), OUTLINE, 1.6f));
  s.circle(HEAD, 5.0f, filled(hex(WHITE)));
}

void shot_rabbit_hole(Svg& s) {
  Color c = weapon_color("rabbit_hole");
  const Vec2 dots[3] = {{50, 24}, {32, 14}, {14, 22}};
  const float radii[3] = {4.0f, 3.0f, 2.0f};
  // The dots fade as they shrink: 0.6, 0.45, then 0.3.
  for (int k = 0; k < 3; ++k) s.circle(dots[k], radii[k], filled(hex(c.lightened(0.3f)), 0.6f - 0.15f * static_cast<float>(k)));
  s.glow(HEAD, 20.0f, c, 0.45f);
  s.circle(HEAD, 15.0f,
           outlined(s.radial(HEAD, 15.0f, {{0.0f, PUPIL}, {0.55f, c.darkened(0.6f)}, {1.0f, c}}), OUTLINE, 2.2f));
  spiral_arms(s, HEAD, 13.0f, 2, c.lightened(0.45f), 2.4f, 0.9f, 0.4f);
}

// Unlike the other shots it has no trail and isn't drawn around HEAD; it is the upright bomb in a
// 64 × 64 square.
void shot_outburst(Svg& s) { bomb(s, {28, 32}, 20.0f, weapon_color("outburst")); }

// --- beam, hole, blast -------------------------------------------------------------------------

void beam_strip(Svg& s) {
  Color c = weapon_color("tunnel_vision");
  // The gradient runs across the strip: clear at both edges, coloured at y = 4.8 and 11.2, white
  // from 7.2 to 8.8. Nothing changes along its length, so stretching or repeating it lengthwise
  // shows no seam.
  std::string body = s.linear({0, 0}, {0, 16},
                              {{0.0f, c.faded(0.0f)},
                               {0.3f, c.faded(0.85f)},
                               {0.45f, WHITE},
                               {0.55f, WHITE},
                               {0.7f, c.faded(0.85f)},
                               {1.0f, c.faded(0.0f)}});
  s.path(polygon({{0, 0}, {256, 0}, {256, 16}, {0, 16}}), filled(body));
}

void vortex(Svg& s) {
  Color c = weapon_color("rabbit_hole");
  Vec2 m{96, 96};
  // Fades to nothing at radius 94, before the 192-wide canvas ends at 96, so no square edge shows.
  s.circle(m, 94.0f, filled(s.radial(m, 94.0f, {{0.0f, PUPIL.faded(0.95f)}, {0.35f, c.darkened(0.7f).faded(0.85f)},
                                               {0.8f, c.darkened(0.3f).faded(0.45f)}, {1.0f, c.faded(0.0f)}})));
  spiral_arms(s, m, 86.0f, 4, c, 9.0f, 0.55f, 0.0f);
  // A thinner, lighter set turned by 0.25 radians, so it runs along the side of the dark arms
  // instead of down their middle.
  spiral_arms(s, m, 80.0f, 4, c.lightened(0.5f), 3.5f, 0.8f, 0.25f);
  s.circle(m, 14.0f, filled(hex(PUPIL)));
}

void blast(Svg& s) {
  Color c = weapon_color("outburst");
  Vec2 m{96, 96};
  // The colour is strongest at 0.85 of the radius, about 81 out, which is where the ring of radius
  // 80 is drawn below.
  s.circle(m, 95.0f, filled(s.radial(m, 95.0f, {{0.0f, Color{1.0f, 0.95f, 0.8f, 0.5f}}, {0.55f, c.lightened(0.3f).faded(0.45f)},
                                               {0.85f, c.faded(0.85f)}, {1.0f, c.faded(0.0f)}})));
  std::vector<Vec2> spikes;
  for (int k = 0; k < 24; ++k) {
    float a = umbra::TAU * static_cast<float>(k) / 24.0f;
    // Even points are twelve spikes of 92. The valleys between them alternate between 62 and 70,
    // which keeps the burst from looking like a regular gear.
    float r = k % 2 == 0 ? 92.0f : (k % 4 == 1 ? 62.0f : 70.0f);
    spikes.push_back(m + Vec2::from_angle(a) * r);
  }
  s.path(polygon(spikes), filled(hex(Color{1.0f, 0.8f, 0.45f}), 0.35f));
  s.circle(m, 80.0f, stroked(c.lightened(0.4f), 6.0f, 0.8f));
}

}  // namespace

// The two numbers are the canvas its function draws on, so they must change together with the
// coordinates in that function.
void add_weapon_sprites(std::vector<SpriteRecipe>& out) {
  out.push_back({"icons/weapon_gaze_bolt", 64, 64, icon_gaze_bolt});
  out.push_back({"icons/weapon_barbed_lash", 64, 64, icon_barbed_lash});
  out.push_back({"icons/weapon_ichor_spit", 64, 64, icon_ichor_spit});
  out.push_back({"icons/weapon_dream_needle", 64, 64, icon_dream_needle});
  out.push_back({"icons/weapon_tunnel_vision", 64, 64, icon_tunnel_vision});
  out.push_back({"icons/weapon_recurring_dream", 64, 64, icon_recurring_dream});
  out.push_back({"icons/weapon_train_of_thought", 64, 64, icon_train_of_thought});
  out.push_back({"icons/weapon_rabbit_hole", 64, 64, icon_rabbit_hole});
  out.push_back({"icons/weapon_outburst", 64, 64, icon_outburst});

  out.push_back({"projectiles/gaze_bolt", 120, 40, shot_gaze_bolt});
  out.push_back({"projectiles/barbed_lash", 120, 40, shot_barbed_lash});
  out.push_back({"projectiles/ichor_spit", 120, 40, shot_ichor_spit});
  out.push_back({"projectiles/dream_needle", 120, 40, shot_dream_needle});
  // Square, unlike the other trailing shots, to match the head at (80, 60) and the turning
  // crescent.
  out.push_back({"projectiles/recurring_dream", 120, 120, shot_recurring_dream});
  out.push_back({"projectiles/train_of_thought", 120, 40, shot_train_of_thought});
  out.push_back({"projectiles/rabbit_hole", 120, 40, shot_rabbit_hole});
  out.push_back({"projectiles/outburst", 64, 64, shot_outburst});
  out.push_back({"projectiles/tunnel_vision", 256, 16, beam_strip});
  out.push_back({"projectiles/rabbit_hole_vortex", 192, 192, vortex});
  out.push_back({"projectiles/outburst_blast", 192, 192, blast});
}

}  // namespace sprite_gen
