#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/art/art.h"
#include "game/thoughts/enemy.h"
#include "game/thoughts/enemy_draw.h"
#include "platform/recording_canvas.h"
#include "platform/texture.h"

#include "game/art_rig.h"

using namespace umbra;

namespace {

using umbra::testing::no_art;

bool same_rgb(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

// A grown thought whose breathing is at zero, so its drawn radius is its radius.
void settle(Enemy& e, float radius = 20.0f) {
  e.radius = radius;
  e.age = 1.0f;
  e.wobble_seed = -8.0f;
  e.color = Color{0.4f, 0.6f, 0.8f};
}

size_t count_circles(const RecordingCanvas& c, float radius, Color color) {
  size_t n = 0;
  for (const DrawCall& call : c.calls())
    if (call.kind == DrawKind::Circle && std::fabs(call.radius - radius) < 1e-3f && same_rgb(call.color, color)) ++n;
  return n;
}

size_t count_polygons(const RecordingCanvas& c, Color color) {
  size_t n = 0;
  for (const DrawCall& call : c.calls())
    if (call.kind == DrawKind::Polygon && same_rgb(call.color, color)) ++n;
  return n;
}

constexpr Color HORN{0.95f, 0.85f, 0.7f};

}  // namespace

TEST(EnemyDraw, UnknownShapeIsADiscWithAnEye) {
  auto art = no_art();
  for (std::string_view shape : {"circle", "blob", ""}) {
    Enemy e;
    settle(e);
    e.shape = shape;
    e.facing = {0, 1};
    RecordingCanvas canvas;
    draw_thought(canvas, *art, e, {}, {});
    SCOPED_TRACE(std::string(shape));
    EXPECT_EQ(count_circles(canvas, 20.0f, e.color), 1u);
    EXPECT_EQ(canvas.count(DrawKind::Polygon), 0u);
    // Eye white along the facing, pupil a little further.
    const DrawCall* white = nullptr;
    for (const DrawCall& c : canvas.calls())
      if (c.kind == DrawKind::Circle && std::fabs(c.radius - 0.38f * 20.0f) < 1e-3f) white = &c;
    ASSERT_NE(white, nullptr);
    EXPECT_NEAR(white->points[0].y, 0.35f * 20.0f, 1e-3f);
    EXPECT_EQ(count_circles(canvas, 0.18f * 20.0f, Color{0.05f, 0.02f, 0.08f}), 1u);
  }
}

TEST(EnemyDraw, InkHasRedEyesInsteadOfTheStandardEye) {
  auto art = no_art();
  Enemy e;
  settle(e);
  e.shape = "ink";
  RecordingCanvas canvas;
  draw_thought(canvas, *art, e, {}, {});
  EXPECT_EQ(count_circles(canvas, 0.14f * 20.0f, Color{1.0f, 0.15f, 0.2f}), 2u);
  EXPECT_EQ(count_circles(canvas, 0.38f * 20.0f, Color{0.95f, 0.9f, 0.85f}), 0u);
}

TEST(EnemyDraw, EliteHornsOnlyWithoutOwnEliteArt) {
  auto art = no_art();
  TextureRef sprite = Texture::from_image(Image(16, 16, Color::white()));
  struct Case {
    const char* name;
    bool has_sprite;
    bool custom;
    size_t horns;
  };
  for (const Case& c : {Case{"drawn shape", false, false, 2}, Case{"shared sprite", true, false, 2},
                        Case{"own elite sprite", true, true, 0}}) {
    Enemy e;
    settle(e);
    e.elite = true;
    e.sprite = c.has_sprite ? sprite.get() : nullptr;
    e.custom_elite_art = c.custom;
    RecordingCanvas canvas;
    draw_thought(canvas, *art, e, {}, {});
    SCOPED_TRACE(c.name);
    EXPECT_EQ(count_polygons(canvas, HORN), c.horns);
    // The warm glow shows in every case.
    EXPECT_EQ(count_circles(canvas, 1.55f * 20.0f, Color{1.0f, 0.65f, 0.3f}), 1u);
    if (c.has_sprite) {
      // Warm as shown: the drawn texture's texel times the draw's tint.
      const DrawCall* tex = canvas.first(DrawKind::TextureRect);
      ASSERT_NE(tex, nullptr);
      ASSERT_NE(tex->texture, nullptr);
      ASSERT_NE(tex->texture->image(), nullptr);
      Color shown = tex->texture->image()->get_pixel(8, 8) * tex->texture_draw.tint;
      bool warm = shown.r > shown.b + 0.1f;
      EXPECT_EQ(warm, !c.custom);
    }
  }
}

// The two glow discs go to the canvas as one stack, largest first, so a
// batching canvas can blend them as one mesh.
TEST(EnemyDraw, EliteGlowIsOneLayeredStack) {
  auto art = no_art();
  Enemy e;
  settle(e);
  e.elite = true;
  RecordingCanvas canvas;
  draw_thought(canvas, *art, e, {}, {});
  std::vector<const DrawCall*> layered;
  for (const DrawCall& call : canvas.calls())
    if (call.layered) layered.push_back(&call);
  ASSERT_EQ(layered.size(), 2u);
  EXPECT_GT(layered[0]->radius, layered[1]->radius);
  EXPECT_NEAR(layered[0]->radius, 1.55f * 20.0f, 1e-3f);
  EXPECT_NEAR(layered[1]->radius, 1.25f * 20.0f, 1e-3f);
  EXPECT_TRUE(same_rgb(layered[0]->color, layered[1]->color));
  EXPECT_EQ(layered[0]->points[0], layered[1]->points[0]);
}

TEST(EnemyDraw, ColorblindEliteGetsADashedRing) {
  auto art = no_art();
  Enemy e;
  settle(e);
  e.elite = true;
  RecordingCanvas plain, marked;
  draw_thought(plain, *art, e, {}, {});
  draw_thought(marked, *art, e, DrawOptions{.colorblind = true}, {});
  EXPECT_EQ(marked.count(DrawKind::Arc), plain.count(DrawKind::Arc) + 16u);
}

TEST(EnemyDraw, DisguisedMimicShowsOnePipWithColorblind) {
  auto art = no_art();
  Enemy e;
  settle(e);
  e.shape = "shard";
  e.disguised = true;
  e.elite = true;  // a disguise hides even elite marks
  for (bool colorblind : {false, true}) {
    RecordingCanvas canvas;
    draw_thought(canvas, *art, e, DrawOptions{.colorblind = colorblind}, {});
    size_t black = count_circles(canvas, 2.6f, Color{0, 0, 0});
    size_t white = count_circles(canvas, 1.8f, Color::white());
    EXPECT_EQ(black, colorblind ? 1u : 0u);
    EXPECT_EQ(white, colorblind ? 1u : 0u);
    // Only the pink diamond: no body, no eye, no glow.
    EXPECT_EQ(count_polygons(canvas, Color{1.0f, 0.6f, 0.85f}), 1u);
    EXPECT_EQ(count_circles(canvas, 20.0f, e.color), 0u);
    EXPECT_EQ(count_polygons(canvas, HORN), 0u);
  }
}

TEST(EnemyDraw, SignsFollowTheThoughtsFields) {
  auto art = no_art();
  // Sniper aim: thin while tracking, thick once locked.
  Enemy s;
  settle(s);
  s.phase = Phase::Aim;
  s.aim_dir = {0, -1};
  s.phase_t = 0.8f;
  RecordingCanvas tracking;
  draw_thought(tracking, *art, s, {}, {});
  const DrawCall* line = tracking.first(DrawKind::Line);
  ASSERT_NE(line, nullptr);
  EXPECT_FLOAT_EQ(line->width, 1.5f);
  EXPECT_NEAR(line->points[1].y, -1100.0f, 1e-3f);
  s.phase_t = 0.2f;
  RecordingCanvas locked;
  draw_thought(locked, *art, s, {}, {});
  EXPECT_FLOAT_EQ(locked.first(DrawKind::Line)->width, 3.0f);

  // Leech tether: 0.6 of the way to the creature.
  Enemy l;
  settle(l);
  l.phase = Phase::Latched;
  RecordingCanvas tether;
  draw_thought(tether, *art, l, {}, Vec2{50, 0});
  ASSERT_NE(tether.first(DrawKind::Line), nullptr);
  EXPECT_NEAR(tether.first(DrawKind::Line)->points[1].x, 30.0f, 1e-3f);

  // Burst fuse: the blast area and a swollen body.
  Enemy b;
  settle(b);
  b.phase = Phase::Fuse;
  b.phase_t = 0.0f;  // fully elapsed
  RecordingCanvas fuse;
  draw_thought(fuse, *art, b, {}, {});
  EXPECT_EQ(count_circles(fuse, 110.0f, Color{1.0f, 0.45f, 0.2f}), 1u);
  bool swollen = false;
  for (const DrawCall& c : fuse.calls())
    if (c.kind == DrawKind::Circle && std::fabs(c.radius - 29.0f) < 1e-3f) swollen = true;
  EXPECT_TRUE(swollen);

  // Forgotten: a question mark and the body pulled toward blue.
  Enemy f;
  settle(f);
  f.forget_time = 2.0f;
  RecordingCanvas forgot;
  draw_thought(forgot, *art, f, {}, {});
  const DrawCall* q = forgot.first(DrawKind::Text);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->text, "?");
  EXPECT_EQ(count_circles(forgot, 20.0f, f.color.lerp(Color{0.35f, 0.3f, 0.9f}, 0.55f)), 1u);
}

TEST(EnemyDraw, ReduceFlashingSoftensTheHitFlash) {
  auto art = no_art();
  Enemy e;
  settle(e);
  e.flash = 1.0f;
  RecordingCanvas full, soft;
  draw_thought(full, *art, e, {}, {});
  draw_thought(soft, *art, e, DrawOptions{.reduce_flashing = true}, {});
  EXPECT_EQ(count_circles(full, 20.0f, Color::white()), 1u);
  EXPECT_EQ(count_circles(soft, 20.0f, e.color.lerp(Color::white(), 0.35f)), 1u);
}

// A calm elite wearing its kind's sprite is one draw of the sprite baked in
// the elite tint; whenever the tint or the blending differs (a flash, Forget,
// a broken shield, a fade) it is the sprite tinted, with the white
// silhouette over it while the tint is over-bright.
TEST(EnemyDraw, CalmEliteSpriteIsOneDrawOfItsBakedLook) {
  auto art = no_art();
  TextureRef sprite = Texture::from_image(Image(16, 16, Color{0.5f, 0.6f, 0.7f}));
  const Texture* baked = art->baked_tint(sprite.get(), ELITE_TINT);
  const Texture* white = art->white_silhouette(sprite.get());
  ASSERT_NE(baked, nullptr);
  ASSERT_NE(white, nullptr);
  struct Case {
    const char* name;
    std::function<void(Enemy&)> setup;
    float opacity;
    std::vector<const Texture*> drawn;
  };
  const Case cases[] = {
      {"calm elite", [](Enemy&) {}, 1.0f, {baked}},
      {"flashing elite", [](Enemy& e) { e.flash = 0.4f; }, 1.0f, {sprite.get(), white}},
      {"faded elite", [](Enemy&) {}, 0.5f, {sprite.get(), white}},
      {"forgotten elite", [](Enemy& e) { e.forget_time = 1.0f; }, 1.0f, {sprite.get()}},
      {"elite shield without blocks",
       [](Enemy& e) {
         e.behavior = Behavior::Shield;
         e.shield_left = 0;
       },
       1.0f,
       {sprite.get()}},
      {"elite with its own art", [](Enemy& e) { e.custom_elite_art = true; }, 1.0f, {sprite.get()}},
      {"plain thought", [](Enemy& e) { e.elite = false; }, 1.0f, {sprite.get()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enemy e;
    settle(e);
    e.elite = true;
    e.sprite = sprite.get();
    c.setup(e);
    RecordingCanvas canvas;
    canvas.push_opacity(c.opacity);
    draw_thought(canvas, *art, e, {}, {});
    canvas.pop_opacity();
    std::vector<const DrawCall*> rects;
    for (const DrawCall& call : canvas.calls())
      if (call.kind == DrawKind::TextureRect) rects.push_back(&call);
    ASSERT_EQ(rects.size(), c.drawn.size());
    for (size_t k = 0; k < rects.size(); ++k) EXPECT_EQ(rects[k]->texture, c.drawn[k]) << "draw " << k;
    if (c.drawn[0] == baked) {
      EXPECT_EQ(rects[0]->texture_draw.tint, Color::white());
    }
    // Baked or not, the sprite sits in the same place at the same size.
    EXPECT_NEAR(rects[0]->points[0].distance_to(Vec2{-28, -28}), 0.0f, 1e-3f);
    EXPECT_NEAR(rects[0]->points[2].distance_to(Vec2{28, 28}), 0.0f, 1e-3f);
  }
  // The flash's overlay carries the flash and the elite's own over-bright share.
  Enemy flashing;
  settle(flashing);
  flashing.elite = true;
  flashing.sprite = sprite.get();
  flashing.flash = 0.4f;
  RecordingCanvas canvas;
  draw_thought(canvas, *art, flashing, {}, {});
  Color tint = Color::white().lerp(Color{3, 3, 3, 1}, 0.4f) * ELITE_TINT;
  const DrawCall* overlay = nullptr;
  for (const DrawCall& call : canvas.calls())
    if (call.kind == DrawKind::TextureRect && call.texture == white) overlay = &call;
  ASSERT_NE(overlay, nullptr);
  EXPECT_NEAR(overlay->texture_draw.tint.a, Art::over_bright_share(tint), 1e-5f);
}
