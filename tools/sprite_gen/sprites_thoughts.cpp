// Thoughts: only where a picture reads better than the drawn shape. The kinds
// drawn as plain discs differ only by colour without art, so each gets a body
// and a feature that says what it does (cracks that split, spikes that burst,
// a fog that trails, a sniper's eye, a tongue); the bosses, drawn as plain
// hexagons, get a picture of their own. Kinds with a shape of their
// own keep it: the worm sways, the spiral spins, the triangle points at you,
// Denial's shield arc turns with it, and none of that survives a still picture.
//
// Design space 100 × 100 about (50, 50): the game fits a thought's sprite into
// 2.8 radii, so a body of radius 34 matches the thought's own radius. Eyes look
// to the right; the game mirrors the picture when the thought faces left.
#include <cmath>

#include "game/data/data.h"
#include "look.h"
#include "sprite_gen.h"

namespace sprite_gen {

namespace {

constexpr Vec2 MID{50, 50};
constexpr float BODY = 34.0f;
constexpr Vec2 LOOK{1, 0};

Color kind_color(std::string_view id) {
  if (const auto* e = umbra::data::enemy(id)) return e->color;
  return WHITE;
}

void body(Svg& s, const std::vector<Vec2>& outline, Color c) {
  soft_fill(s, smooth_closed(outline), MID, BODY, c, 3.5f);
  glint(s, MID + Vec2{-14, -17}, 6.0f, 0.55f);
}

void stray_thought(Svg& s) {
  Color c = kind_color("stray_thought");
  // A wisp trailing behind, like a thought that drifted in.
  s.path(smooth_open({{20, 66}, {10, 74}, {4, 70}}), stroked(OUTLINE, 9.0f));
  s.path(smooth_open({{20, 66}, {10, 74}, {4, 70}}), stroked(c.darkened(0.15f), 5.0f));
  body(s, blob_points(MID, BODY, 12, 3, 0.05f, 0.6f), c);
  eye(s, MID + Vec2{12, -4}, 12.0f, Color{0.3f, 0.35f, 0.5f}, LOOK);
}

void fragmented_thought(Svg& s) {
  Color c = kind_color("fragmented_thought");
  body(s, blob_points(MID, BODY, 12, 0, 0.0f), c);
  // Three cracks from the middle, where it will break apart.
  for (float a : {-1.9f, 0.3f, 2.3f}) {
    std::vector<Vec2> crack;
    for (int k = 0; k <= 4; ++k) {
      float t = static_cast<float>(k) / 4.0f;
      float side = (k % 2 == 0 ? 1.0f : -1.0f) * 4.0f * t;
      crack.push_back(MID + Vec2::from_angle(a) * (6.0f + 30.0f * t) + Vec2::from_angle(a).orthogonal() * side);
    }
    PathD d;
    for (size_t k = 0; k < crack.size(); ++k) k == 0 ? d.move(crack[k]) : d.line(crack[k]);
    s.path(d, stroked(OUTLINE, 3.0f));
    s.path(d, stroked(c.lightened(0.55f), 1.0f, 0.7f));
  }
  eye(s, MID + Vec2{10, -8}, 11.0f, Color{0.15f, 0.2f, 0.55f}, LOOK);
}

void panic_attack(Svg& s) {
  Color c = kind_color("panic_attack");
  std::vector<Vec2> spikes;
  for (int k = 0; k < 28; ++k) {
    float a = umbra::TAU * static_cast<float>(k) / 28.0f;
    spikes.push_back(MID + Vec2::from_angle(a) * (k % 2 == 0 ? 38.0f : 30.0f));
  }
  soft_fill(s, polygon(spikes), MID, BODY, c, 3.0f);
  s.circle(MID, 24.0f, filled(hex(c.lightened(0.2f)), 0.5f));
  // Wide eyes with pin-prick pupils, and a bead of sweat.
  s.circle(MID + Vec2{12, -4}, 12.0f, outlined(hex(SCLERA), OUTLINE, 2.6f));
  s.circle(MID + Vec2{15, -4}, 2.8f, filled(hex(PUPIL)));
  PathD sweat;
  sweat.move({30, 22}).quad({34, 30}, {33, 33}).arc(4.0f, false, true, {25, 32}).quad({26, 28}, {30, 22}).close();
  s.path(sweat, outlined(hex(Color{0.6f, 0.85f, 1.0f}), OUTLINE, 1.8f));
  s.path(PathD().move({52, 66}).quad({58, 60}, {64, 66}).quad({70, 72}, {76, 64}), stroked(OUTLINE, 2.8f));
}

void absent_mind(Svg& s) {
  Color c = kind_color("absent_mind");
  body(s, blob_points(MID, BODY, 12, 2, 0.06f, 0.0f), c);
  // A vacant, half-lidded stare and the dots of a thought that wandered off.
  Vec2 e = MID + Vec2{10, -2};
  s.circle(e, 12.0f, outlined(hex(SCLERA), OUTLINE, 2.6f));
  s.circle(e + Vec2{2, 3}, 5.5f, filled(hex(Color{0.2f, 0.4f, 0.4f})));
  PathD lid;
  lid.move(e + Vec2{-12, 0}).arc(12.0f, false, true, e + Vec2{12, 0}).close();
  s.path(lid, outlined(hex(c.darkened(0.15f)), OUTLINE, 2.6f));
  for (int k = 0; k < 3; ++k) s.circle({62.0f + 9.0f * static_cast<float>(k), 13.0f - 3.0f * static_cast<float>(k)}, 3.0f, outlined(hex(c.lightened(0.4f)), OUTLINE, 1.5f));
  // A pocket bulging with stolen memories.
  PathD gem = polygon({{30, 60}, {35, 67}, {30, 74}, {25, 67}});
  s.path(gem, outlined(hex(PINK), OUTLINE, 1.8f));
}

void brain_fog(Svg& s) {
  Color c = kind_color("brain_fog");
  for (int k = 0; k < 3; ++k) {
    float x = 12.0f + 9.0f * static_cast<float>(k);
    s.circle({x, 70.0f + 4.0f * static_cast<float>(k % 2)}, 9.0f - 2.0f * static_cast<float>(k), filled(hex(c.lightened(0.3f)), 0.45f));
  }
  // A puffed-up cloud of a body.
  std::vector<Vec2> puff;
  for (int k = 0; k < 7; ++k) {
    float a = umbra::TAU * static_cast<float>(k) / 7.0f - umbra::PI / 2.0f;
    for (int i = 0; i < 3; ++i) {
      float t = a + (static_cast<float>(i) - 1.0f) * 0.3f;
      float r = BODY * (i == 1 ? 1.04f : 0.88f);
      puff.push_back(MID + Vec2::from_angle(t) * r);
    }
  }
  soft_fill(s, smooth_closed(puff, 1.0f), MID, BODY, c, 3.5f);
  glint(s, MID + Vec2{-14, -17}, 6.0f, 0.5f);
  Vec2 e = MID + Vec2{10, -2};
  s.circle(e, 11.0f, outlined(hex(SCLERA), OUTLINE, 2.6f));
  s.circle(e + Vec2{3, 2}, 5.0f, filled(hex(Color{0.4f, 0.36f, 0.5f})));
  s.path(PathD().move(e + Vec2{-11, -1}).quad(e + Vec2{0, -6}, e + Vec2{11, -1}).line(e + Vec2{11, -11}).line(e + Vec2{-11, -11}).close(),
         filled(hex(c.darkened(0.1f))));
  s.path(PathD().move(e + Vec2{-11, -1}).quad(e + Vec2{0, -6}, e + Vec2{11, -1}), stroked(OUTLINE, 2.6f));
}

void guilt(Svg& s) {
  Color c = kind_color("guilt");
  // Hooks underneath, for latching on.
  for (float x : {36.0f, 50.0f, 64.0f}) {
    PathD hook = smooth_open({{x, 76}, {x + 1, 88}, {x + 6, 92}, {x + 8, 87}});
    s.path(hook, stroked(OUTLINE, 6.0f));
    s.path(hook, stroked(c.lightened(0.25f), 2.5f));
  }
  // A drooping, heavy body.
  body(s, {{50, 18}, {72, 28}, {82, 52}, {72, 76}, {50, 82}, {28, 76}, {18, 52}, {28, 28}}, c);
  Vec2 e = MID + Vec2{10, 0};
  s.circle(e, 11.0f, outlined(hex(SCLERA), OUTLINE, 2.6f));
  s.circle(e + Vec2{2, 4}, 5.5f, filled(hex(Color{0.4f, 0.05f, 0.12f})));
  // A brow slanting up toward the middle: a sorry look.
  s.path(PathD().move(e + Vec2{-12, -12}).line(e + Vec2{10, -17}), stroked(OUTLINE, 4.0f));
  PathD tear;
  tear.move(e + Vec2{-8, 10}).quad(e + Vec2{-5, 16}, e + Vec2{-6, 18}).arc(3.0f, false, true, e + Vec2{-12, 17}).quad(e + Vec2{-11, 14}, e + Vec2{-8, 10}).close();
  s.path(tear, outlined(hex(Color{0.6f, 0.8f, 1.0f}), OUTLINE, 1.4f));
}

void hindsight(Svg& s) {
  Color c = kind_color("hindsight");
  body(s, blob_points(MID, BODY, 12, 0, 0.0f), c);
  // One big eye with a red iris and a scope's cross.
  Vec2 e = MID + Vec2{6, -2};
  s.circle(e, 20.0f, outlined(hex(SCLERA), OUTLINE, 3.0f));
  s.circle(e + Vec2{5, 0}, 11.0f, filled(hex(Color{0.85f, 0.15f, 0.2f})));
  s.circle(e + Vec2{6, 0}, 5.0f, filled(hex(PUPIL)));
  s.path(PathD().move(e + Vec2{5, -15}).line(e + Vec2{5, 15}), stroked(Color{1.0f, 0.3f, 0.35f}, 1.4f, 0.8f));
  s.path(PathD().move(e + Vec2{-10, 0}).line(e + Vec2{20, 0}), stroked(Color{1.0f, 0.3f, 0.35f}, 1.4f, 0.8f));
  s.circle(e + Vec2{-1, -6}, 3.0f, filled(hex(WHITE), 0.9f));
  s.circle(e, 23.0f, stroked(OUTLINE, 2.0f, 0.7f));
}

void rumination(Svg& s) {
  Color c = kind_color("rumination");
  body(s, blob_points(MID, BODY, 16, 4, 0.04f, 0.3f), c);
  // The same thought going round and round on its brow.
  std::vector<Vec2> swirl;
  for (int k = 0; k <= 14; ++k) {
    float t = static_cast<float>(k) / 14.0f;
    swirl.push_back(Vec2{44, 32} + Vec2::from_angle(t * 2.4f * umbra::TAU) * (2.0f + 12.0f * t));
  }
  s.path(smooth_open(swirl), stroked(c.lightened(0.5f), 3.0f, 0.9f));
  eye(s, MID + Vec2{2, 12}, 8.5f, Color{0.3f, 0.35f, 0.1f}, LOOK);
  eye(s, MID + Vec2{22, 10}, 8.5f, Color{0.3f, 0.35f, 0.1f}, LOOK);
}

void tip_of_the_tongue(Svg& s) {
  Color c = kind_color("tip_of_the_tongue");
  body(s, blob_points(MID, BODY, 12, 3, 0.04f, 1.0f), c);
  // A mouth open on the word it can't quite find.
  PathD mouth;
  mouth.move({50, 60}).quad({66, 52}, {82, 58}).quad({70, 76}, {50, 60}).close();
  s.path(mouth, outlined(hex(Color{0.35f, 0.08f, 0.15f}), OUTLINE, 2.6f));
  PathD tongue = smooth_closed({{64, 64}, {80, 66}, {86, 74}, {78, 80}, {66, 72}}, 0.9f);
  s.path(tongue, outlined(hex(Color{0.95f, 0.4f, 0.5f}), OUTLINE, 2.2f));
  eye(s, MID + Vec2{12, -12}, 10.0f, Color{0.55f, 0.3f, 0.2f}, LOOK);
  for (int k = 0; k < 3; ++k) sparkle(s, {22.0f + 8.0f * static_cast<float>(k), 20.0f - 6.0f * static_cast<float>(k % 2)}, 4.0f, WHITE, 0.7f);
}

// The Blackout: a hole in the evening with moth wings, one pale eye, and the
// static it is made of. Its wing edges are pale so it reads on the dark floor
// and inside its own darkness.
void the_blackout(Svg& s) {
  Color c = kind_color("the_blackout");
  const Color pale{0.75f, 0.82f, 1.0f};
  struct Wing {
    Vec2 tip;
    float size;
  };
  for (Wing w : {Wing{{4, 10}, 1.0f}, Wing{{96, 10}, 1.0f}, Wing{{12, 92}, 0.75f}, Wing{{88, 92}, 0.75f}}) {
    // A curved leaf from the body out to the tip, fuller on its outer side.
    Vec2 root = MID + (w.tip - MID) * 0.2f;
    Vec2 along = w.tip - root;
    Vec2 side = along.orthogonal() * ((w.tip.x < 50.0f) == (w.tip.y < 50.0f) ? 0.55f : -0.55f);
    PathD wing;
    wing.move(root).quad(root + along * 0.35f + side * 1.3f, w.tip).quad(root + along * 0.75f - side * 0.5f, root).close();
    s.path(wing, outlined(s.linear(root, w.tip, {{0.0f, c.lightened(0.12f)}, {1.0f, c.lightened(0.3f)}}), pale, 2.0f * w.size));
    // An eye-spot on each wing, as moths have.
    Vec2 spot = root + along * 0.55f + side * 0.3f;
    s.circle(spot, 5.0f * w.size, outlined(hex(c), pale, 1.4f));
    s.circle(spot, 2.0f * w.size, filled(hex(pale), 0.8f));
  }
  s.circle(MID, 30.0f, outlined(s.radial(MID, 30.0f, {{0.0f, Color{0.02f, 0.02f, 0.04f}}, {0.8f, c}, {1.0f, c.lightened(0.2f)}}), pale, 2.4f));
  // Static: short broken strokes across the body.
  for (int k = 0; k < 9; ++k) {
    float a = 0.7f * static_cast<float>(k) + 0.3f;
    Vec2 p = MID + Vec2::from_angle(a) * (10.0f + 2.2f * static_cast<float>(k % 5));
    s.path(PathD().move(p).line(p + Vec2::from_angle(a + 1.7f) * 5.0f), stroked(pale, 1.2f, 0.45f));
  }
  s.glow(MID + Vec2{6, -4}, 16.0f, pale, 0.5f);
  s.circle(MID + Vec2{6, -4}, 9.0f, outlined(hex(Color{0.9f, 0.93f, 1.0f}), OUTLINE, 2.0f));
  s.circle(MID + Vec2{8, -4}, 3.6f, filled(hex(PUPIL)));
}

// The Unforgettable: a great crystal of kept memories, shards standing out
// of it, and eyes that will not close.
void the_unforgettable(Svg& s) {
  Color c = kind_color("the_unforgettable");
  const Color shard_pink{1.0f, 0.55f, 0.85f};
  for (int k = 0; k < 7; ++k) {
    float a = -umbra::PI / 2.0f + (static_cast<float>(k) - 3.0f) * 0.42f;
    Vec2 d = Vec2::from_angle(a), n = d.orthogonal();
    float len = k % 2 == 0 ? 46.0f : 40.0f;
    PathD shard = polygon({MID + d * 22.0f + n * 6.0f, MID + d * len, MID + d * 22.0f - n * 6.0f});
    s.path(shard, outlined(s.linear(MID + d * 22.0f, MID + d * len, {{0.0f, shard_pink.darkened(0.2f)}, {1.0f, shard_pink.lightened(0.4f)}}),
                           OUTLINE, 2.0f));
  }
  std::vector<Vec2> facets;
  for (int k = 0; k < 9; ++k) {
    float a = umbra::TAU * static_cast<float>(k) / 9.0f + 0.2f;
    facets.push_back(MID + Vec2::from_angle(a) * (k % 2 == 0 ? 33.0f : 29.0f));
  }
  soft_fill(s, polygon(facets), MID, BODY, c, 3.2f);
  for (size_t k = 0; k < facets.size(); k += 2)
    s.path(PathD().move(MID + (facets[k] - MID) * 0.35f).line(facets[k]), stroked(c.lightened(0.35f), 1.4f, 0.6f));
  // Eyes of every size, all on you.
  eye(s, MID + Vec2{8, 2}, 11.0f, Color{0.85f, 0.25f, 0.55f}, LOOK);
  eye(s, MID + Vec2{-12, -8}, 6.5f, Color{0.85f, 0.25f, 0.55f}, LOOK);
  eye(s, MID + Vec2{-10, 14}, 5.5f, Color{0.85f, 0.25f, 0.55f}, LOOK);
  eye(s, MID + Vec2{16, -16}, 5.0f, Color{0.85f, 0.25f, 0.55f}, LOOK);
  glint(s, MID + Vec2{-16, -20}, 5.0f, 0.5f);
}

}  // namespace

void add_thought_sprites(std::vector<SpriteRecipe>& out) {
  out.push_back({"enemies/stray_thought", 100, 100, stray_thought});
  out.push_back({"enemies/fragmented_thought", 100, 100, fragmented_thought});
  out.push_back({"enemies/panic_attack", 100, 100, panic_attack});
  out.push_back({"enemies/absent_mind", 100, 100, absent_mind});
  out.push_back({"enemies/brain_fog", 100, 100, brain_fog});
  out.push_back({"enemies/guilt", 100, 100, guilt});
  out.push_back({"enemies/hindsight", 100, 100, hindsight});
  out.push_back({"enemies/rumination", 100, 100, rumination});
  out.push_back({"enemies/tip_of_the_tongue", 100, 100, tip_of_the_tongue});
  out.push_back({"enemies/the_blackout", 100, 100, the_blackout});
  out.push_back({"enemies/the_unforgettable", 100, 100, the_unforgettable});
}

}  // namespace sprite_gen
