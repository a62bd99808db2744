#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/art/art.h"
#include "game/creature/oggle_accessories.h"
#include "game/creature/player.h"
#include "game/creature/player_draw.h"
#include "platform/recording_canvas.h"

#include "game/art_rig.h"

using namespace umbra;

namespace {

using umbra::testing::no_art;

// Draws the creature as the tree would: under its node transform.
void draw_creature(RecordingCanvas& canvas, Art& art, Player& p, DrawOptions options = {}) {
  PlayerPainter painter;
  canvas.push_transform(Transform2D::make(p.position, p.body_rotation(), {p.size_scale, p.size_scale}));
  painter.draw(canvas, art, p, options);
  canvas.pop_transform();
}

bool same_color(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

// The largest circle of a colour (the ink sac's body), or 0.
float largest_circle(const RecordingCanvas& c, Color color) {
  float r = 0.0f;
  for (const DrawCall& call : c.calls())
    if (call.kind == DrawKind::Circle && same_color(call.color, color)) r = std::max(r, call.radius);
  return r;
}

constexpr Color INK{0.08f, 0.03f, 0.12f};

}  // namespace

TEST(PlayerDraw, ShadowStaysUprightBelowTheBodyWhateverTheFacing) {
  auto art = no_art();
  for (float facing : {0.0f, 0.9f, PI / 2.0f, PI, -2.2f}) {
    for (float scale : {1.0f, 1.5f}) {
      Player p;
      p.position = {400, 300};
      p.facing = facing;
      p.lean = 0.1f;
      p.size_scale = scale;
      RecordingCanvas canvas;
      draw_creature(canvas, *art, p);
      const DrawCall* shadow = canvas.first(DrawKind::Ellipse);
      ASSERT_NE(shadow, nullptr);
      SCOPED_TRACE(facing);
      EXPECT_NEAR(shadow->points[0].x, 400.0f, 1e-3f);
      EXPECT_NEAR(shadow->points[0].y, 300.0f + 56.0f * scale, 1e-3f);
      // Flattened vertically on screen: no leftover turn.
      EXPECT_NEAR(std::sin(shadow->rotation), 0.0f, 1e-4f);
      EXPECT_NEAR(shadow->radii.x, 31.2f * scale, 1e-3f);
      EXPECT_NEAR(shadow->radii.y, 31.2f * 0.35f * scale, 1e-3f);
      EXPECT_NEAR(shadow->color.a, 0.35f, 1e-5f);
    }
  }
}

TEST(OggleAccessories, AmountsSumTierMultipliers) {
  std::vector<std::string> items{"ink_sac", "ink_sac:3", "glass_eye:1", "no_such_item", "tear_ducts:9"};
  AccessoryAmounts a = oggle_accessories::amounts(items);
  EXPECT_FLOAT_EQ(a.get("ink_sac"), 2.75f);
  EXPECT_FLOAT_EQ(a.get("glass_eye"), 0.5f);
  EXPECT_FLOAT_EQ(a.get("tear_ducts"), 0.0f);
  EXPECT_FLOAT_EQ(a.get("thick_eyelid"), 0.0f);
}

TEST(PlayerDraw, InkSacGrowsWithTheAmountUpToFour) {
  auto art = no_art();
  struct Case {
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {{"ink_sac:1"}},                                      // 0.5
      {{"ink_sac"}},                                        // 1.0
      {{"ink_sac:3"}},                                      // 1.75
      {{"ink_sac", "ink_sac"}},                             // 2.0
      {{"ink_sac", "ink_sac", "ink_sac", "ink_sac"}},       // 4.0
      {{"ink_sac", "ink_sac", "ink_sac", "ink_sac:3", "ink_sac:3"}},  // 6.5, capped
  };
  std::vector<float> radii;
  for (const Case& c : cases) {
    Player p;
    p.items = c.items;
    RecordingCanvas canvas;
    draw_creature(canvas, *art, p);
    radii.push_back(largest_circle(canvas, INK));
  }
  for (size_t k = 1; k + 1 < radii.size(); ++k) EXPECT_GT(radii[k], radii[k - 1]) << k;
  EXPECT_FLOAT_EQ(radii[1], 0.62f * 26.0f * (0.5f + 0.22f));
  EXPECT_FLOAT_EQ(radii.back(), radii[radii.size() - 2]);
  // Without the item there is no sac at all.
  Player bare;
  RecordingCanvas canvas;
  draw_creature(canvas, *art, bare);
  EXPECT_EQ(largest_circle(canvas, INK), 0.0f);
}

TEST(PlayerDraw, EveryPieceHasAFallbackWithoutArt) {
  auto art = no_art();
  Player p;
  p.position = {200, 200};
  for (std::string_view w : {"gaze_bolt", "barbed_lash"}) p.add_weapon(w);
  for (std::string_view id : data::item_ids()) p.items.emplace_back(id);
  p.stats.shield_orbs = 2.0f;
  p.recall_glow = 0.9f;
  RecordingCanvas canvas;
  draw_creature(canvas, *art, p);
  // Body outline and sclera discs.
  EXPECT_NEAR(largest_circle(canvas, COL_OUTLINE), 29.0f, 1e-3f);
  EXPECT_GT(largest_circle(canvas, COL_SCLERA), 0.0f);
  EXPECT_NEAR(largest_circle(canvas, COL_IRIS), 13.0f, 1e-3f);
  // Fallback tentacles: nine tapering lines per tentacle.
  size_t tentacle_lines = 0;
  for (const DrawCall& c : canvas.calls())
    if (c.kind == DrawKind::Line && same_color(c.color, COL_TENTACLE)) ++tentacle_lines;
  EXPECT_EQ(tentacle_lines, 8u * 9u);
  // The two spades (filled halves) and the lid; no textures anywhere.
  EXPECT_GE(canvas.count(DrawKind::Polygon), 4u);
  EXPECT_EQ(canvas.count(DrawKind::TextureRect), 0u);
  EXPECT_EQ(canvas.count(DrawKind::Mesh), 0u);
  // Two orbs in the fallback violet.
  size_t orbs = 0;
  for (const DrawCall& c : canvas.calls())
    if (c.kind == DrawKind::Circle && same_color(c.color, Color{0.33f, 0.22f, 0.6f})) ++orbs;
  EXPECT_EQ(orbs, 2u);
}

// A glowing tip's two halo discs go to the canvas as one stack of one
// colour, largest first, and only while the tip glows.
TEST(PlayerDraw, TipGlowIsOneLayeredStack) {
  auto art = no_art();
  for (float glow : {0.0f, 0.9f}) {
    SCOPED_TRACE(glow);
    Player p;
    p.position = {200, 200};
    p.recall_glow = glow;
    RecordingCanvas canvas;
    draw_creature(canvas, *art, p);
    std::vector<const DrawCall*> layered;
    for (const DrawCall& c : canvas.calls())
      if (c.layered) layered.push_back(&c);
    if (glow == 0.0f) {
      EXPECT_TRUE(layered.empty());
      continue;
    }
    ASSERT_EQ(layered.size(), 2u);
    EXPECT_NEAR(layered[0]->radius, 30.0f + 8.0f, 1e-3f);
    EXPECT_NEAR(layered[1]->radius, 18.0f + 6.0f, 1e-3f);
    EXPECT_EQ(layered[0]->points[0], layered[1]->points[0]);
    EXPECT_TRUE(same_color(layered[0]->color.with_alpha(1), layered[1]->color.with_alpha(1)));
    EXPECT_LT(layered[0]->color.a, layered[1]->color.a);
  }
}

TEST(PlayerDraw, ReduceFlashingWeakensButKeepsTheHurtTint) {
  auto art = no_art();
  auto sclera_green = [&](bool reduce) {
    Player p;
    p.hurt_flash = 1.0f;
    RecordingCanvas canvas;
    draw_creature(canvas, *art, p, DrawOptions{.reduce_flashing = reduce});
    for (const DrawCall& c : canvas.calls())
      if (c.kind == DrawKind::Circle && std::fabs(c.radius - 26.0f) < 1e-3f) return c.color.g;
    return -1.0f;
  };
  float full = sclera_green(false), reduced = sclera_green(true);
  EXPECT_NEAR(full, 0.93f * 0.35f, 1e-4f);
  EXPECT_GT(reduced, full);
  EXPECT_LT(reduced, 0.93f);
}

TEST(PlayerDraw, ColorblindForgetPulseIsDashed) {
  auto art = no_art();
  auto arcs = [&](bool colorblind, Color pulse_color) {
    Player p;
    p.pulses.push_back({.t = 0.1f, .dur = 0.45f, .radius = 260.0f, .color = pulse_color});
    RecordingCanvas canvas;
    draw_creature(canvas, *art, p, DrawOptions{.colorblind = colorblind});
    return canvas.count(DrawKind::Arc);
  };
  size_t plain = arcs(false, COL_ANTIMEMETIC);
  EXPECT_EQ(arcs(true, COL_ANTIMEMETIC), plain + 23u);  // one ring becomes 24 dashes
  EXPECT_EQ(arcs(true, COL_MEMETIC), plain);            // Recall keeps its ring
}

TEST(PlayerDraw, TexturedTentaclesAndTipsFromMeasuredArt) {
  // A strip with an opaque middle half, and a tip that widens a third of the way in.
  class StripFiles final : public ArtFiles {
   public:
    bool exists(const std::string& p) override {
      return p == "assets/game_sprites/oggle/tentacle_body.png" || p == "assets/game_sprites/oggle/tentacle_pad.png";
    }
    bool is_directory(const std::string&) override { return false; }
    std::optional<int64_t> modified_time(const std::string&) override { return 1; }
    Image load_image(const std::string& p) override {
      if (p.find("tentacle_body") != std::string::npos) {
        Image img(200, 40);
        for (int y = 10; y < 30; ++y)
          for (int x = 0; x < 200; ++x) img.set_pixel(x, y, Color::white());
        return img;
      }
      Image img(64, 32);
      for (int x = 0; x < 64; ++x) {
        int half = x < 20 ? 4 : 14;
        for (int y = 16 - half; y < 16 + half; ++y) img.set_pixel(x, y, Color::white());
      }
      return img;
    }
    Image load_svg(const std::string&, int, int) override { return {}; }
    std::optional<std::string> read_text(const std::string&) override { return std::nullopt; }
  };
  ArtDesc d;
  d.developer = false;
  d.files = std::make_unique<StripFiles>();
  Art art(std::move(d));

  TipMeasure tip = measure_tip(art, "oggle/tentacle_pad");
  ASSERT_TRUE(tip.valid);
  EXPECT_FLOAT_EQ(tip.stem_share, 8.0f / 32.0f);
  EXPECT_FLOAT_EQ(tip.stem_center, 0.5f);
  EXPECT_FLOAT_EQ(tip.aspect, 2.0f);
  EXPECT_NEAR(tip.u0, 20.0f / 64.0f - 0.1f, 1e-5f);  // widens at profile column 20

  Player p;
  RecordingCanvas canvas;
  draw_creature(canvas, art, p);
  // Eight body strips plus six tips: tentacles 0 and 4 have no tip art here.
  EXPECT_EQ(canvas.count(DrawKind::Mesh), 8u + 6u);
  // The tip's icon centre sits 0.65 of the drawn tip past the blend point.
  PlayerPainter painter;
  painter.draw(canvas, art, p, {});
  float w = 20.0f * 2.0f * (1.0f - tip.u0);
  Vec2 centre = painter.tip_visual_center(p, 1);
  Vec2 tip_point = p.tentacle_tip(1);
  EXPECT_NEAR(centre.distance_to(tip_point), 0.65f * w - 8.0f, 0.6f);
}

TEST(PlayerDraw, HeadlessArtDrawsNothing) {
  auto art = no_art(/*headless=*/true);
  Player p;
  RecordingCanvas canvas;
  draw_creature(canvas, *art, p);
  EXPECT_TRUE(canvas.calls().empty());
}

// The fallback lid must cover exactly the top share of the eye: its fill
// hangs from the top of the rim down to its (slightly sagging) lower edge,
// never past it, and grows with the amount up to its cap.
TEST(OggleAccessories, ThickEyelidCoversTheTopShareOfTheEye) {
  auto art = no_art();
  constexpr Color LID{0.42f, 0.22f, 0.52f};
  constexpr float R = 26.0f;
  struct Case {
    std::vector<std::string> items;
    float share;
  };
  const std::vector<Case> cases = {
      {{"thick_eyelid"}, 0.32f},
      {{"thick_eyelid:3", "thick_eyelid:3"}, 0.57f},
      {{"thick_eyelid", "thick_eyelid", "thick_eyelid", "thick_eyelid", "thick_eyelid", "thick_eyelid"}, 0.62f},
  };
  for (const Case& c : cases) {
    Player p;
    p.items = c.items;
    RecordingCanvas canvas;
    draw_creature(canvas, *art, p);
    const DrawCall* lid = nullptr;
    for (const DrawCall& call : canvas.calls())
      if (call.kind == DrawKind::Polygon && same_color(call.color, LID)) lid = &call;
    ASSERT_NE(lid, nullptr) << c.share;
    Vec2 o = p.position + p.body_bob();
    float top = o.y - R;
    float edge = top + 2.0f * R * c.share;
    float lowest = -1e9f, highest = 1e9f;
    for (Vec2 q : lid->points) {
      lowest = std::max(lowest, q.y);
      highest = std::min(highest, q.y);
    }
    EXPECT_NEAR(highest, top - 1.0f, 0.5f) << c.share;    // hangs from the rim
    EXPECT_GE(lowest, edge - 0.01f) << c.share;           // reaches its edge
    EXPECT_LE(lowest, edge + 2.5f + 0.01f) << c.share;    // and only sags a little past it
  }
}
