/*
 * Follows memories from the drop to the purse: how a value is split into pickups, when these fly
 * to the player, what is paid and how they sound and look. Most tests put pickups into a Screen
 * through drop_memories, step it by frames or seconds, and read positions or the run's totals.
 * Drawing is tested without a window, by handing a pickup a canvas that counts or records the
 * calls. Exact distances matter in the flight tests, which is why they place pickups by hand after
 * the drop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "economy_fixture.h"
#include "game/data/data.h"
#include "game/services/settings.h"
#include "platform/canvas.h"
#include "platform/image.h"

#include "platform/recording_canvas.h"
#include "platform/texture.h"

using namespace umbra;
using umbra::test::Screen;

namespace {

// Takes the last pickup of the drop, so value should be one that isn't split, such as 1, 5, 10 or
// 25. With 38 the result would be one of the ones, and the other four pieces would stay scattered.
Pickup* lay(Screen& s, Vec2 at, int value = 1, std::string_view kind = {}) {
  s.main->drop_memories(at, value, kind);
  Pickup* p = s.pickups().back();
  p->position = at;  // no scatter: distances are exact
  return p;
}

// Counts what is drawn, to see that drawing reaches the canvas.
struct CountingCanvas : NullCanvas {
  int polygons = 0, circles = 0;
  void circle(Vec2, float, Color, int) override { ++circles; }
  void polygon(std::span<const Vec2>, Color) override { ++polygons; }
};

}  // namespace

TEST(Pickup, ADropOf38BecomesFivePickupsScatteredAroundThePoint) {
  Screen s;
  s.main->drop_memories({500, 500}, 38, "stray_thought");
  // The split takes the largest values first: 38 is 25 and 10, and the remaining 3 is less than 5,
  // so it becomes three ones.
  auto ps = s.pickups();
  std::vector<int> values;
  for (Pickup* p : ps) {
    values.push_back(p->value);
    EXPECT_LE(std::fabs(p->position.x - 500.0f), 14.0f);
    EXPECT_LE(std::fabs(p->position.y - 500.0f), 14.0f);
  }
  EXPECT_EQ(values, (std::vector<int>{25, 10, 1, 1, 1}));
  EXPECT_EQ(ps[0]->shape, "crystal");
  EXPECT_FLOAT_EQ(ps[0]->draw_scale, 1.55f);
  EXPECT_EQ(ps[1]->shape, "cluster");
  EXPECT_EQ(ps[4]->shape, "shard");
  s.main->drop_memories({500, 500}, 0);
  EXPECT_EQ(s.pickups().size(), 5u) << "a drop of nothing makes nothing";
}

TEST(Pickup, StaysOutsideThePickupRangeAndFliesInsideIt) {
  Screen s;
  s.player().position = {900, 600};
  ASSERT_FLOAT_EQ(s.player().stats.pickup_range, 110.0f);
  // One unit outside the range of 110 on the right and one unit inside it on the left, so the pair
  // brackets the limit.
  Pickup* out = lay(s, {900 + 111, 600});
  Pickup* in = lay(s, {900 - 109, 600});
  s.frame(1.0f / 60.0f);
  EXPECT_EQ(out->position, Vec2(1011, 600));
  // The player stands to the right of this one, so flying toward them makes x grow from 791.
  EXPECT_GT(in->position.x, 900.0f - 109.0f);
  float v1 = in->velocity.length();
  s.frame(1.0f / 60.0f);
  EXPECT_GT(in->velocity.length(), v1) << "speeds up toward 1100";
  EXPECT_LT(in->velocity.length(), 1100.0f);
}

TEST(Pickup, ALeftBehindPickupStopsInMidFlight) {
  Screen s;
  s.player().position = {900, 600};
  Pickup* p = lay(s, {1000, 600});
  s.frame(1.0f / 60.0f);
  // The pickup was 100 away and already flying; now it is far outside the range. It must stop at
  // once and not coast on with the speed it had.
  s.player().position = {300, 600};
  Vec2 at = p->position;
  s.frame(1.0f / 60.0f);
  EXPECT_EQ(p->position, at);
}

TEST(Pickup, CollectedOnceWithinTwentyFourUnits) {
  Screen s;
  s.player().position = {900, 600};
  Pickup* p = lay(s, {924, 600}, 10);
  // Turns false when the pickup is freed, which makes it possible to ask about p after it may be
  // gone.
  NodeRef<Pickup> ref(p);
  s.frame(1.0f / 60.0f);
  // In this frame the pickup also flies closer, yet it isn't collected, so the distance is
  // measured before the move.
  EXPECT_TRUE(ref) << "24 is not less than 24";
  EXPECT_EQ(s.main->run().purse(), 0);
  s.run(0.5f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(s.main->run().purse(), 10);
  EXPECT_EQ(s.main->run().wave_stats().income, 10);
  // The purse, the wave's income, the run's total and the single sound would each show a pickup
  // that was collected twice.
  EXPECT_EQ(s.main->run().totals().memories, 10);
  EXPECT_EQ(s.sound_count("pickup"), 1);
}

TEST(Pickup, RecalledPickupsFlyHomeFromAcrossTheArena) {
  Screen s;
  s.player().position = {100, 100};
  Pickup* p = lay(s, {1700, 1100}, 5);
  p->recalled = true;
  // The way home is about 1890 units, far beyond the range of 110. At a top speed of 1100 it takes
  // under two seconds, plus the time to get up to speed.
  s.run(3.0f);
  EXPECT_EQ(s.main->run().purse(), 5);
}

TEST(Pickup, LargerMemoriesSoundLower) {
  EXPECT_FLOAT_EQ(Pickup::sound_pitch(1), 1.0f);
  EXPECT_FLOAT_EQ(Pickup::sound_pitch(25), 0.5f) << "an octave below";
  // Seven semitones down, a factor of about 0.667.
  EXPECT_NEAR(Pickup::sound_pitch(10), std::pow(2.0f, -7.0f / 12.0f), 1e-6f);
  EXPECT_EQ(Pickup::pips(5), 2);
  EXPECT_EQ(Pickup::pips(7), 1) << "a value outside the table shows one pip";
}

TEST(Pickup, KindsShareOneColourMaterialAndNoKindKeepsThePink) {
  Screen s;
  s.main->drop_memories({500, 500}, 2, "false_memory");
  s.main->drop_memories({500, 500}, 1);
  auto ps = s.pickups();
  // The value 2 is split into two ones, so the first two pickups are of the same kind and the
  // third has none.
  ASSERT_EQ(ps.size(), 3u);
  ASSERT_NE(ps[0]->material, nullptr);
  EXPECT_EQ(ps[0]->material, ps[1]->material);
  EXPECT_EQ(ps[0]->material, hue_material_for("false_memory"));
  EXPECT_NE(ps[0]->material, hue_material_for("stray_thought"));
  EXPECT_EQ(ps[2]->material, nullptr);
  EXPECT_EQ(ps[2]->gem_color, Pickup::DEFAULT_GEM);
  EXPECT_EQ(hue_material_for("no_such_thought"), nullptr);
  // The kind's colour at full value, at least 0.55 saturated.
  Color g = ps[0]->gem_color;
  EXPECT_FLOAT_EQ(std::max({g.r, g.g, g.b}), 1.0f);
  float sat = 1.0f - std::min({g.r, g.g, g.b}) / std::max({g.r, g.g, g.b});
  EXPECT_GE(sat, 0.55f - 1e-5f);
}

TEST(Pickup, DrawsItsGems) {
  Screen s;
  Pickup* crystal = lay(s, {500, 500}, 25);
  CountingCanvas c;
  crystal->draw(c);
  EXPECT_EQ(c.polygons, 6) << "three gems, each with its shine";
  EXPECT_EQ(c.circles, 0) << "no pips without the colour-blind marks";
}

// The pips follow the setting as it changes, on memories already lying on
// the floor too, so no memory stands out from the rest.
TEST(Pickup, ColourblindPipsFollowTheSettingOnMemoriesAlreadyDown) {
  SceneTree tree;
  Rng general{3};
  Settings settings{SettingsDesc{.carry_over = false}};
  GameContext ctx;
  ctx.headless = true;
  ctx.has_seed = true;
  ctx.seed = 42;
  ctx.rng = &general;
  ctx.settings = &settings;
  GameScreen* m = tree.root()->add<GameScreen>(ctx, GameScreenOptions{.autostart = false});
  // 26 is split into a 25 and a 1, which carry four pips and one.
  m->drop_memories({500, 500}, 25 + 1);
  ASSERT_EQ(m->pickups_layer->child_count(), 2u);
  // Draws each pickup on a canvas of its own and adds up the circles. The same pickups are drawn
  // before and after each change of the setting.
  auto pips_drawn = [&] {
    int circles = 0;
    for (const auto& c : m->pickups_layer->children()) {
      CountingCanvas canvas;
      c->draw(canvas);
      circles += canvas.circles;
    }
    return circles;
  };
  EXPECT_EQ(pips_drawn(), 0);
  settings.set_value(settings::COLORBLIND, true);
  EXPECT_EQ(pips_drawn(), 2 * (4 + 1)) << "four pips and one, each of two discs";
  settings.set_value(settings::COLORBLIND, false);
  EXPECT_EQ(pips_drawn(), 0);
}

TEST(Pickup, WithArtEachGemIsTheShardSpriteTintedByItsKind) {
  Screen s;
  TextureRef art = Texture::from_image(Image(16, 32, Color::white()));
  Pickup* plain = lay(s, {500, 500}, 10);
  plain->sprite = art.get();
  plain->time = 0.0f;  // no bob
  RecordingCanvas c;
  plain->draw(c);
  ASSERT_EQ(c.calls().size(), 3u) << "a cluster is three gems, no diamonds";
  for (const DrawCall& call : c.calls()) {
    EXPECT_EQ(call.kind, DrawKind::TextureRect);
    EXPECT_EQ(call.texture, art.get());
    EXPECT_EQ(call.color, Color::white()) << "no kind: the art keeps its own colour";
  }
  // The top gem of a cluster: size 0.8 s with s = 22 x 1.3, fitted by its longer side.
  const DrawCall& top = c.calls()[2];
  // Points 0 and 2 are opposite corners, so their y values give the height. The art is 16 by 32,
  // so the height is the side that is fitted: 0.8 x 22 x 1.3 = 22.88.
  float h = top.points[2].y - top.points[0].y;
  EXPECT_NEAR(h, 0.8f * 22.0f * 1.3f, 1e-3f);

  // A kind's memories are drawn through its colour effect: a recoloured copy
  // of the (pink) art in the kind's hue, not the art under a darkening tint.
  TextureRef pink = Texture::from_image(Image(16, 32, Pickup::DEFAULT_GEM));
  Pickup* shifted = lay(s, {500, 500}, 1, "stray_thought");
  shifted->sprite = pink.get();
  RecordingCanvas c2;
  shifted->draw(c2);
  ASSERT_EQ(c2.calls().size(), 1u);
  const DrawCall& gem = c2.calls()[0];
  EXPECT_EQ(gem.color, Color::white());
  ASSERT_NE(gem.texture, nullptr);
  EXPECT_NE(gem.texture, pink.get());
  // Comparing pointers also shows that applying the material to the same art again gives the same
  // texture back and not a new copy.
  EXPECT_EQ(gem.texture, shifted->material->apply(pink.get()));
  // The art is filled with one colour, so any texel inside it would serve.
  Color texel = gem.texture->image()->get_pixel(8, 8);
  EXPECT_NEAR(std::max({texel.r, texel.g, texel.b}), 1.0f, 1.0f / 255.0f) << "as bright as the art";
  EXPECT_GT(texel.b, texel.r) << "stray thoughts are blue-grey, so are their memories";
}

TEST(Pickup, WaveEndPaysTheFloorIntoThePurse) {
  Screen s;
  s.main->run().start_wave();
  s.main->drop_memories({100, 100}, 38);
  s.main->drop_memories({1700, 1100}, 4);
  // No frame runs between the drops and this call, so nothing can be collected in flight and all
  // of 38 + 4 = 42 is counted as uncollected.
  s.main->run().end_wave();
  EXPECT_EQ(s.main->run().wave_stats().uncollected, 42);
  EXPECT_EQ(s.main->run().purse(), 42);
  EXPECT_EQ(s.main->run().wave_stats().income, 42);
  EXPECT_EQ(s.main->run().totals().memories, 42);
  // The payment is checked before this frame; the pickups themselves are looked for after it.
  s.frame();
  EXPECT_TRUE(s.pickups().empty());
}
