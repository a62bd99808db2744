// Items, abilities and small interface pictures: the shop's and Collection's
// item icons, the Recall and Forget buttons, the lock, and the memory gem.
//
// The memory gem is drawn in one hue only (the default pink of a memory), with
// its facets told apart by lightness and saturation and its glints in white:
// the pickups' colour shift replaces that hue with the colour of the thought
// that dropped it, so every facet keeps its shading in the new colour.
#include <cmath>

#include "look.h"
#include "sprite_gen.h"

namespace sprite_gen {

namespace {

// --- the memory gem (36 × 50) -----------------------------------------------------------

void memory_shard(Svg& s) {
  const Color pink{1.0f, 0.45f, 0.8f};
  const Color rim = pink.darkened(0.72f);
  // Neighbouring facets share these points, so moving one shifts every facet that meets there and
  // opens no gap. The corners stay 1.5 from the edges of the 36 by 50 space, leaving room for the
  // outer half of the 2.4-wide rim.
  const Vec2 top{18, 1.5f}, right{34.5f, 19}, bottom{18, 48.5f}, left{1.5f, 19};
  const Vec2 table_l{10, 19}, table_r{26, 19}, crown{18, 10};
  s.glow({18, 25}, 18.0f, pink, 0.35f);
  // Pavilion (lower) facets, darker toward the right.
  s.path(polygon({left, table_l, bottom}), filled(hex(pink.darkened(0.12f))));
  s.path(polygon({table_l, table_r, bottom}), filled(hex(pink.darkened(0.28f))));
  s.path(polygon({table_r, right, bottom}), filled(hex(pink.darkened(0.45f))));
  // Crown (upper) facets, lighter toward the upper left.
  s.path(polygon({left, top, crown, table_l}), filled(hex(pink.lightened(0.35f))));
  s.path(polygon({top, right, table_r, crown}), filled(hex(pink.lightened(0.1f))));
  s.path(polygon({table_l, crown, table_r}), filled(hex(pink.lightened(0.6f))));
  // Stroked after the facets, because their fills would otherwise cover the rim's inner half.
  s.path(polygon({top, right, bottom, left}), stroked(rim, 2.4f));
  s.path(PathD().move(left).line(right), stroked(rim, 1.0f, 0.6f));
  sparkle(s, {12, 12}, 6.0f, WHITE, 0.95f);
  s.circle({24, 30}, 1.6f, filled(hex(WHITE), 0.6f));
}

// --- abilities (64 × 64) ----------------------------------------------------------------

// The buttons are filled with the ability's own colour, so each glyph sits on a
// dark badge that keeps it readable on pink and on indigo alike.
void badge(Svg& s, Color rim) {
  // The radius of 30 plus half the 2.5 rim reaches 31.25, just inside the 64-unit square. The
  // gradient's centre is 6 above the badge's, so the lowest edge, 36 away, is plain OUTLINE.
  s.circle({32, 32}, 30.0f, outlined(s.radial({32, 26}, 32.0f, {{0.0f, OUTLINE.lightened(0.18f)}, {1.0f, OUTLINE}}), rim, 2.5f));
}

void ability_recall(Svg& s) {
  // Memories streaming home into a pink spade.
  const Color c = MEMETIC;
  badge(s, c.lightened(0.35f));
  soft_fill(s, smooth_closed({{32, 9}, {45, 24}, {48, 38}, {37, 36}, {32, 43}, {27, 36}, {16, 38}, {19, 24}}, 0.7f),
            {30, 26}, 20.0f, c, 2.6f);
  glint(s, {26, 21}, 3.8f);
  const Vec2 gems[3] = {{13, 51}, {32, 55}, {51, 51}};
  for (Vec2 g : gems) {
    Vec2 to = (Vec2{32, 36} - g).normalized();
    // Each dash points from its gem toward the spade. For the gem at (32, 55) `to` is (0, -1), so
    // the dash runs from y = 50 to y = 45; the gem, drawn next, covers its start.
    s.path(PathD().move(g + to * 5.0f).line(g + to * 10.0f), stroked(c.lightened(0.5f), 2.2f, 0.85f));
    PathD d = polygon({g + Vec2{0, -5.5f}, g + Vec2{4, 0}, g + Vec2{0, 5.5f}, g + Vec2{-4, 0}});
    s.path(d, outlined(hex(c.lightened(0.4f)), OUTLINE, 1.4f));
  }
}

void ability_forget(Svg& s) {
  // An indigo eye closing, with the thoughts' attention scattering off it.
  const Color c = ANTIMEMETIC;
  badge(s, c.lightened(0.45f));
  for (int k = 0; k < 8; ++k) {
    // The dashes start 45 degrees apart and each spans 0.42 rad, about 24 degrees, which leaves
    // gaps of about 21. A span of 0.785 or more would join them into a ring.
    float a = umbra::TAU * static_cast<float>(k) / 8.0f;
    s.path(PathD().move(Vec2{32, 32} + Vec2::from_angle(a) * 23.0f).arc(23.0f, false, true, Vec2{32, 32} + Vec2::from_angle(a + 0.42f) * 23.0f),
           stroked(c.lightened(0.55f), 3.0f, 0.9f));
  }
  PathD lid;
  // A quadratic curve gets halfway to its control point, so in the middle the lid's edges lie at y
  // = 23 and y = 38, not at 14 and 44.
  lid.move({12, 32}).quad({32, 14}, {52, 32}).quad({32, 44}, {12, 32}).close();
  soft_fill(s, lid, {30, 28}, 20.0f, c.lightened(0.2f), 2.6f);
  // The closed seam and its lashes.
  s.path(PathD().move({15, 33}).quad({32, 42}, {49, 33}), stroked(OUTLINE, 2.6f));
  for (float x : {21.0f, 32.0f, 43.0f}) {
    // The seam dips to y = 37.5 at x = 32 and is higher at the sides, so the outer lashes start at
    // 36.2. Their distance from x = 32 also tilts them outward, by 1.65 each.
    float y = 33.0f + (x == 32.0f ? 4.5f : 3.2f);
    s.path(PathD().move({x, y}).line({x + (x - 32.0f) * 0.15f, y + 5.0f}), stroked(c.lightened(0.6f), 2.2f));
  }
  glint(s, {25, 26}, 3.6f);
}

// --- the lock (64 × 64) ------------------------------------------------------------------

void lock(Svg& s) {
  const Color gold{1.0f, 0.78f, 0.4f};
  // The same path is stroked twice, 10 wide and then 5 wide, which leaves a dark edge of 2.5 on
  // both sides. The arc's ends are 24 apart, twice its radius, so it is a half circle up to y =
  // 10. The body comes later and covers the ends of the legs.
  s.path(PathD().move({20, 30}).line({20, 22}).arc(12.0f, false, true, {44, 22}).line({44, 30}), stroked(OUTLINE, 10.0f));
  s.path(PathD().move({20, 30}).line({20, 22}).arc(12.0f, false, true, {44, 22}).line({44, 30}), stroked({0.78f, 0.74f, 0.86f}, 5.0f));
  PathD body = smooth_closed({{12, 30}, {52, 30}, {54, 44}, {52, 58}, {12, 58}, {10, 44}}, 0.35f);
  soft_fill(s, body, {30, 40}, 22.0f, gold, 3.0f);
  s.circle({32, 42}, 4.5f, filled(hex(OUTLINE)));
  s.path(PathD().move({32, 44}).line({32, 51}), stroked(OUTLINE, 3.5f));
  glint(s, {20, 36}, 3.5f, 0.6f);
}

// --- items (64 × 64) ---------------------------------------------------------------------

void item_thick_eyelid(Svg& s) {
  const Color lid{0.42f, 0.22f, 0.52f};
  s.circle({32, 34}, 22.0f, outlined(hex(SCLERA), OUTLINE, 3.0f));
  s.circle({32, 40}, 11.0f, filled(hex(Color{0.55f, 0.2f, 0.75f})));
  s.circle({32, 41}, 5.0f, filled(hex(PUPIL)));
  PathD cover;
  // The arc is the upper half of a circle of radius 23 about (32, 36). The lower edge rises to y =
  // 32 in the middle, so the lid hides the top of the iris, which begins at y = 29, but leaves the
  // pupil, from y = 36, clear.
  cover.move({9, 36}).arc(23.0f, false, true, {55, 36}).quad({32, 28}, {9, 36}).close();
  soft_fill(s, cover, {30, 22}, 22.0f, lid, 3.0f);
  glint(s, {22, 20}, 4.0f, 0.5f);
}

void item_second_iris(Svg& s) {
  const Color iris{0.55f, 0.2f, 0.75f};
  s.circle({24, 34}, 18.0f, outlined(hex(SCLERA), OUTLINE, 3.0f));
  // Both whites come before either iris: this one reaches left to x = 26 and would otherwise cover
  // part of the first iris, which extends to x = 37.
  s.circle({42, 28}, 16.0f, outlined(hex(SCLERA), OUTLINE, 3.0f));
  s.circle({27, 35}, 10.0f, filled(hex(iris)));
  s.circle({44, 29}, 8.5f, filled(hex(Color{0.85f, 0.4f, 0.9f})));
  s.circle({28, 36}, 4.5f, filled(hex(PUPIL)));
  s.circle({45, 30}, 3.8f, filled(hex(PUPIL)));
  s.circle({24, 31}, 2.2f, filled(hex(WHITE), 0.9f));
  s.circle({41, 25}, 1.9f, filled(hex(WHITE), 0.9f));
}

void item_racing_pulse(Svg& s) {
  const Color red{0.92f, 0.28f, 0.4f};
  PathD heart;
  // The halves mirror about x = 32, with the control points in reverse order on the way back, so
  // both lobes must be changed together.
  heart.move({32, 56}).cubic({8, 40}, {4, 22}, {18, 14}).cubic({26, 10}, {32, 18}, {32, 22})
      .cubic({32, 18}, {38, 10}, {46, 14}).cubic({60, 22}, {56, 40}, {32, 56}).close();
  soft_fill(s, heart, {26, 28}, 26.0f, red, 3.0f);
  PathD ecg;
  ecg.move({4, 34}).line({18, 34}).line({23, 26}).line({29, 44}).line({35, 18}).line({41, 38}).line({45, 34}).line({60, 34});
  // The wide dark stroke under the white one leaves a border of 1.7 on each side, which keeps the
  // trace readable where it runs out past the heart.
  s.path(ecg, stroked(OUTLINE, 6.0f));
  s.path(ecg, stroked(WHITE, 2.6f));
  glint(s, {18, 22}, 4.0f, 0.6f);
}

void item_ink_sac(Svg& s) {
  const Color ink{0.2f, 0.1f, 0.3f};
  PathD sac = smooth_closed({{32, 6}, {48, 20}, {52, 36}, {42, 50}, {22, 50}, {12, 36}, {16, 20}}, 0.9f);
  soft_fill(s, sac, {30, 30}, 24.0f, ink, 3.0f);
  glint(s, {24, 20}, 5.0f, 0.55f);
  PathD d = smooth_closed({{32, 50}, {37, 57}, {32, 62}, {27, 57}}, 0.9f);
  soft_fill(s, d, {32, 57}, 5.0f, ink, 2.0f);
  s.circle({45, 38}, 2.0f, filled(hex(Color{0.6f, 0.45f, 0.75f}), 0.7f));
}

void item_long_suckers(Svg& s) {
  PathD arm = smooth_open({{8, 56}, {20, 40}, {36, 32}, {50, 20}, {56, 6}});
  s.path(arm, stroked(OUTLINE, 17.0f));
  s.path(arm, stroked(TENTACLE.lightened(0.15f), 12.0f));
  s.path(smooth_open({{10, 52}, {21, 38}, {36, 29}, {48, 18}}), stroked(TENTACLE.lightened(0.45f), 3.0f, 0.7f));
  // Listed in order along the arm and paired by index with `radii`, which shrink the same way.
  const Vec2 suckers[4] = {{14, 50}, {25, 40}, {38, 33}, {49, 22}};
  const float radii[4] = {4.6f, 4.2f, 3.6f, 3.0f};
  for (int k = 0; k < 4; ++k) {
    s.circle(suckers[k], radii[k], outlined(hex(Color{0.85f, 0.6f, 0.9f}), OUTLINE, 1.6f));
    s.circle(suckers[k], radii[k] * 0.4f, filled(hex(PAD.darkened(0.35f))));
  }
}

void item_weightless_drift(Svg& s) {
  const Color c{0.78f, 0.72f, 1.0f};
  PathD feather = smooth_closed({{52, 6}, {46, 26}, {30, 44}, {14, 52}, {18, 40}, {28, 22}}, 0.9f);
  soft_fill(s, feather, {34, 28}, 24.0f, c, 3.0f);
  s.path(smooth_open({{10, 58}, {22, 44}, {36, 30}, {52, 6}}), stroked(OUTLINE, 2.4f));
  for (int k = 0; k < 4; ++k) {
    float t = 0.25f + 0.18f * static_cast<float>(k);
    // Steps up the line between the feather's two ends: t = 0.25 gives (23.5, 40.5), and the last,
    // t = 0.79, stops short of the point at (52, 6).
    Vec2 p = Vec2{14, 52}.lerp({52, 6}, t);
    s.path(PathD().move(p).line(p + Vec2{8, 4}), stroked(c.darkened(0.35f), 1.6f, 0.8f));
  }
  for (float y : {14.0f, 24.0f}) s.path(PathD().move({4, y + 30}).quad({10, y + 26}, {16, y + 30}), stroked(c, 2.0f, 0.6f));
}

void item_lodestone_memory(Svg& s) {
  const Color stone{0.45f, 0.42f, 0.55f};
  PathD rock = smooth_closed({{20, 20}, {42, 14}, {56, 30}, {50, 52}, {26, 56}, {10, 40}}, 0.6f);
  soft_fill(s, rock, {30, 34}, 24.0f, stone, 3.0f);
  s.path(PathD().move({22, 30}).line({32, 36}).line({40, 28}), stroked(stone.darkened(0.5f), 2.0f, 0.8f));
  // A pulled memory and the lines of the pull.
  PathD gem = polygon({{50, 2}, {56, 10}, {50, 18}, {44, 10}});
  s.path(gem, outlined(hex(PINK), OUTLINE, 1.8f));
  for (int k = 0; k < 2; ++k) {
    float r = 14.0f + 7.0f * static_cast<float>(k);
    s.path(PathD().move(Vec2{50, 10} + Vec2{-r, 0.3f * r}).quad(Vec2{50, 10} + Vec2{-0.7f * r, -0.4f * r}, Vec2{50, 10} + Vec2{-0.2f * r, -0.8f * r}),
           stroked(PINK, 2.0f, 0.7f - 0.25f * static_cast<float>(k)));
  }
}

void item_tear_ducts(Svg& s) {
  const Color tear{0.5f, 0.75f, 1.0f};
  PathD big;
  // The ends of the arc are 40 apart, twice the radius, so it is a half circle. It runs from right
  // to left, so the same flags as in the lock's shackle take it through the bottom, to y = 60.
  big.move({30, 4}).cubic({36, 18}, {50, 28}, {50, 40}).arc(20.0f, false, true, {10, 40}).cubic({10, 28}, {24, 18}, {30, 4}).close();
  soft_fill(s, big, {28, 38}, 22.0f, tear, 3.0f);
  glint(s, {21, 34}, 5.0f);
  PathD small;
  small.move({52, 36}).cubic({54, 42}, {60, 46}, {60, 51}).arc(8.0f, false, true, {44, 51}).cubic({44, 46}, {50, 42}, {52, 36}).close();
  soft_fill(s, small, {52, 50}, 8.0f, tear, 2.2f);
}

void item_defense_mechanism(Svg& s) {
  const Color c{0.45f, 0.36f, 0.9f};
  // The glow goes behind the bubble, whose fill is partly transparent, so it tints the inside as
  // well as the edge.
  s.glow({32, 32}, 31.0f, Color{0.65f, 0.49f, 1.0f}, 0.45f);
  s.circle({32, 32}, 22.0f, outlined(s.radial({32, 32}, 22.0f, {24, 22},
                                              {{0.0f, c.lightened(0.55f).faded(0.9f)}, {0.7f, c.faded(0.85f)}, {1.0f, c.darkened(0.35f)}}),
                                     Color{0.72f, 0.58f, 1.0f}, 3.0f));
  PathD shield = smooth_closed({{32, 18}, {42, 22}, {41, 34}, {32, 44}, {23, 34}, {22, 22}}, 0.5f);
  s.path(shield, outlined(hex(Color{0.85f, 0.8f, 1.0f}), OUTLINE, 2.4f));
  glint(s, {24, 22}, 4.5f, 0.7f);
}

void item_glass_eye(Svg& s) {
  // The gradient's focus (24, 22) is about 12.8 from the centre, well inside the radius of 25, so
  // the white spot moves to the upper left while the shading still ends at the rim.
  s.circle({32, 32}, 25.0f, outlined(s.radial({32, 32}, 25.0f, {24, 22},
                                              {{0.0f, WHITE}, {0.75f, Color{0.86f, 0.9f, 1.0f}}, {1.0f, Color{0.6f, 0.68f, 0.85f}}}),
                                     OUTLINE, 3.0f));
  s.circle({35, 34}, 12.0f, filled(hex(Color{0.3f, 0.6f, 0.85f})));
  s.circle({36, 35}, 5.5f, filled(hex(PUPIL)));
  s.path(PathD().move({14, 24}).arc(20.0f, false, true, {26, 12}), stroked(WHITE, 3.5f, 0.9f));
  s.path(PathD().move({44, 10}).line({48, 18}).line({44, 22}).line({50, 28}), stroked(OUTLINE, 1.8f));
}

}  // namespace

void add_item_sprites(std::vector<SpriteRecipe>& out) {
  // The two numbers are the design space the function draws in. The drawings use fixed
  // coordinates, so a new size here needs new coordinates there. The id becomes the file's path
  // below the output folder.
  out.push_back({"pickups/memory_shard", 36, 50, memory_shard});
  out.push_back({"icons/ability_recall", 64, 64, ability_recall});
  out.push_back({"icons/ability_forget", 64, 64, ability_forget});
  out.push_back({"icons/lock", 64, 64, lock});
  out.push_back({"icons/item_thick_eyelid", 64, 64, item_thick_eyelid});
  out.push_back({"icons/item_second_iris", 64, 64, item_second_iris});
  out.push_back({"icons/item_racing_pulse", 64, 64, item_racing_pulse});
  out.push_back({"icons/item_ink_sac", 64, 64, item_ink_sac});
  out.push_back({"icons/item_long_suckers", 64, 64, item_long_suckers});
  out.push_back({"icons/item_weightless_drift", 64, 64, item_weightless_drift});
  out.push_back({"icons/item_lodestone_memory", 64, 64, item_lodestone_memory});
  out.push_back({"icons/item_tear_ducts", 64, 64, item_tear_ducts});
  out.push_back({"icons/item_defense_mechanism", 64, 64, item_defense_mechanism});
  out.push_back({"icons/item_glass_eye", 64, 64, item_glass_eye});
  // The shield orbs circling the creature wear the same picture.
  out.push_back({"oggle/items/defense_mechanism", 64, 64, item_defense_mechanism});
}

}  // namespace sprite_gen
