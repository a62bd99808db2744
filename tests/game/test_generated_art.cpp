// With the game's own sprites present (as the build draws them) the drawing
// takes the paths that only fallbacks took before: tentacle strips bent along
// the curves, tips fitted by measurement, weapon icons at the tips, the
// memories' colour shift, the thoughts' hit flash, and icons in the HUD and
// the shop (the Collection's are in its own tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/art/art.h"
#include "game/creature/player.h"
#include "game/creature/player_draw.h"
#include "game/data/data.h"
#include "game/entities/pickup.h"
#include "game/thoughts/boss.h"
#include "game/thoughts/enemy.h"
#include "game/thoughts/enemy_draw.h"
#include "platform/files.h"
#include "platform/rng.h"
#include "platform/ui/simple_controls.h"
#include "platform/recording_canvas.h"
#include "art_rig.h"
#include "screen_fixture.h"

namespace umbra {
namespace {

using testing::generated_art;

float value_of(Color c) { return std::max({c.r, c.g, c.b}); }
float saturation_of(Color c) {
  float mx = value_of(c), mn = std::min({c.r, c.g, c.b});
  return mx > 0.0f ? (mx - mn) / mx : 0.0f;
}
float hue_distance(float a, float b) {
  float d = std::fabs(a - b);
  return std::min(d, 1.0f - d);
}
float hue_of(Color c) {
  float mx = value_of(c), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
  if (d <= 0.0f) return 0.0f;
  float h = mx == c.r ? (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f) : mx == c.g ? (c.b - c.r) / d + 2.0f
                                                                                 : (c.r - c.g) / d + 4.0f;
  return h / 6.0f;
}

TEST(GeneratedArt, TentaclesBendTheStripAndFitTheMeasuredTips) {
  auto art = generated_art();
  ASSERT_NE(art->tex("oggle/tentacle_body"), nullptr);
  // The strip is drawn with a solid band over its middle 60 %.
  Vec2 band = art->band("oggle/tentacle_body");
  EXPECT_NEAR(band.x, 0.6f, 0.04f);
  EXPECT_NEAR(band.y, 0.5f, 0.02f);
  struct TipCase {
    const char* id;
    float stub;  // stub thickness share as drawn
  };
  for (TipCase t : {TipCase{"oggle/tentacle_pad", 10.0f / 32.0f}, TipCase{"oggle/spade_memetic", 10.0f / 40.0f},
                    TipCase{"oggle/spade_antimemetic", 10.0f / 40.0f}}) {
    TipMeasure m = measure_tip(*art, t.id);
    ASSERT_TRUE(m.valid) << t.id;
    EXPECT_NEAR(m.stem_share, t.stub, 0.05f) << t.id;
    EXPECT_NEAR(m.stem_center, 0.5f, 0.03f) << t.id;
    // The tip widens past its stub a fair way in, and is not skipped whole.
    EXPECT_GT(m.u0, 0.1f) << t.id;
    EXPECT_LT(m.u0, 0.5f) << t.id;
  }

  Player p;
  for (std::string_view id : {"gaze_bolt", "barbed_lash", "ichor_spit"}) p.add_weapon(id);
  p.time = 1.3f;
  RecordingCanvas canvas;
  PlayerPainter painter;
  painter.draw(canvas, *art, p, {});
  // Eight strips and eight tips, every one textured with the generated art.
  std::vector<const DrawCall*> strips, tips;
  for (const DrawCall& c : canvas.calls()) {
    if (c.kind != DrawKind::Mesh) continue;
    if (c.texture == art->tex("oggle/tentacle_body")) strips.push_back(&c);
    else tips.push_back(&c);
  }
  ASSERT_EQ(strips.size(), 8u);
  EXPECT_EQ(tips.size(), 8u);
  for (const DrawCall* c : tips) EXPECT_NE(c->texture, nullptr);
  // Each strip follows its bent curve: its centre line is no straight line,
  // and it narrows from the root width to the tip's stub.
  float most_bent = 0.0f;
  for (const DrawCall* c : strips) {
    ASSERT_EQ(c->points.size(), 2u * (TEX_BODY_SEGS + 1));
    Vec2 root = (c->points[0] + c->points[1]) * 0.5f;
    Vec2 end = (c->points[c->points.size() - 2] + c->points.back()) * 0.5f;
    Vec2 chord = (end - root).normalized();
    for (size_t k = 0; k < c->points.size(); k += 2) {
      Vec2 mid = (c->points[k] + c->points[k + 1]) * 0.5f;
      most_bent = std::max(most_bent, std::fabs((mid - root).cross(chord)));
    }
    float root_h = c->points[0].distance_to(c->points[1]);
    float end_h = c->points[c->points.size() - 2].distance_to(c->points.back());
    EXPECT_GT(root_h, end_h);
  }
  EXPECT_GT(most_bent, 1.0f) << "the strips should bend along the tentacle curves";

  // A glowing Recall tip is laid over with its white silhouette, since the
  // backend cannot draw the over-bright tint.
  {
    Player glowing;
    glowing.recall_glow = 0.9f;
    RecordingCanvas lit;
    PlayerPainter glow_painter;
    glow_painter.draw(lit, *art, glowing, {});
    const Texture* white = art->white_silhouette(art->tex("oggle/spade_memetic"));
    ASSERT_NE(white, nullptr);
    int overlays = 0;
    for (const DrawCall& c : lit.calls())
      if (c.kind == DrawKind::Mesh && c.texture == white) {
        ++overlays;
        EXPECT_NEAR(c.colors[c.colors.size() - 1].a, 0.5f, 1e-3f);
      }
    EXPECT_EQ(overlays, 1);
  }

  // Weapon icons sit at the measured tips' visual centres, fitted into 18.
  for (int slot = 0; slot < 3; ++slot) {
    int tentacle = p.weapons[static_cast<size_t>(slot)].tentacle;
    const Texture* icon = art->tex("icons/weapon_" + p.weapons[static_cast<size_t>(slot)].id);
    ASSERT_NE(icon, nullptr);
    Vec2 centre = painter.tip_visual_center(p, tentacle);
    EXPECT_NE(centre, p.tentacle_tip(tentacle)) << "the tip art moves the icon onto the pad";
    bool found = false;
    for (const DrawCall& c : canvas.calls()) {
      if (c.kind != DrawKind::TextureRect || c.texture != icon) continue;
      Vec2 mid = (c.points[0] + c.points[2]) * 0.5f;
      float longer = std::max(std::fabs(c.points[2].x - c.points[0].x), std::fabs(c.points[2].y - c.points[0].y));
      if (mid.distance_to(centre) < 0.01f && std::fabs(longer - 18.0f) < 0.01f) found = true;
    }
    EXPECT_TRUE(found) << p.weapons[static_cast<size_t>(slot)].id;
  }
}

TEST(GeneratedArt, MemoryColourEffectShiftsTheHueAndKeepsTheShading) {
  auto art = generated_art();
  const Texture* gem = art->tex("pickups/memory_shard");
  ASSERT_NE(gem, nullptr);
  ASSERT_NE(gem->image(), nullptr);
  struct Kind {
    std::string_view id;
    bool far_from_pink;  // a multiply by its colour would visibly darken the pink art
  };
  for (Kind k : {Kind{"guilt", false}, Kind{"anxious_spiral", true}, Kind{"nagging_doubt", true}, Kind{"deja_vu", true}}) {
    std::string_view kind = k.id;
    const HueShiftMaterial* m = hue_material_for(kind);
    ASSERT_NE(m, nullptr);
    const Texture* shifted = m->apply(gem);
    ASSERT_NE(shifted, nullptr);
    ASSERT_NE(shifted, gem);
    EXPECT_EQ(m->apply(gem), shifted) << "made once, then kept";
    // Beside the art in its atlas page, so memories of every kind share a draw call.
    ASSERT_NE(gem->page(), nullptr);
    EXPECT_EQ(shifted->page(), gem->page());
    const Image& before = *gem->image();
    const Image& after = *shifted->image();
    ASSERT_EQ(after.width(), before.width());
    double value_before = 0, value_after = 0, value_multiplied = 0;
    Color gem_color = Color::from_hsv(m->target_hue, 1.0f, 1.0f);
    int coloured = 0;
    for (int y = 0; y < before.height(); ++y) {
      for (int x = 0; x < before.width(); ++x) {
        Color a = before.get_pixel(x, y), b = after.get_pixel(x, y);
        ASSERT_EQ(before.alpha_at(x, y), after.alpha_at(x, y));
        if (before.alpha_at(x, y) < 32) continue;
        // Lightness is kept texel by texel; white glints stay white.
        EXPECT_NEAR(value_of(b), value_of(a), 2.5f / 255.0f);
        if (saturation_of(a) < 0.02f) {
          EXPECT_LT(saturation_of(b), 0.03f);
        }
        if (saturation_of(a) > 0.3f && value_of(a) > 0.3f) {
          EXPECT_LT(hue_distance(hue_of(b), m->target_hue), 0.02f) << kind;
          ++coloured;
        }
        value_before += value_of(a);
        value_after += value_of(b);
        value_multiplied += value_of(a * gem_color);
      }
    }
    EXPECT_GT(coloured, 50) << "the gem is drawn in colour, ready for the shift";
    EXPECT_NEAR(value_after, value_before, value_before * 0.01);
    // A plain multiply by the kind's colour would have darkened it.
    if (k.far_from_pink) {
      EXPECT_LT(value_multiplied, value_before * 0.9) << kind;
    }
  }

  // Pickups draw through their kind's material; two of a kind share it, and
  // one dropped without a kind shows the art as it is.
  auto drawn_texture = [&](std::string_view kind) {
    Pickup p;
    p.sprite = gem;
    p.set_tier(data::CURRENCY_TIERS.back(), kind);
    RecordingCanvas canvas;
    p.draw(canvas);
    for (const DrawCall& c : canvas.calls())
      if (c.kind == DrawKind::TextureRect) return c.texture;
    return static_cast<const Texture*>(nullptr);
  };
  EXPECT_EQ(drawn_texture("guilt"), hue_material_for("guilt")->apply(gem));
  EXPECT_EQ(drawn_texture("guilt"), drawn_texture("guilt"));
  EXPECT_NE(drawn_texture("guilt"), drawn_texture("deja_vu"));
  EXPECT_EQ(drawn_texture(""), gem);
}

TEST(GeneratedArt, AThoughtsSpriteFlashesWhiteWhenHit) {
  auto art = generated_art();
  const Texture* sprite = art->tex("enemies/stray_thought");
  ASSERT_NE(sprite, nullptr);
  auto texture_rects = [&](float flash) {
    Enemy e;
    Rng rng(3);
    e.setup(*data::enemy("stray_thought"), 1, nullptr, nullptr, data::level(0), false, rng);
    e.sprite = sprite;
    e.age = 1.0f;
    e.flash = flash;
    RecordingCanvas canvas;
    draw_thought(canvas, *art, e, {}, Vec2{});
    std::vector<DrawCall> out;
    for (const DrawCall& c : canvas.calls())
      if (c.kind == DrawKind::TextureRect) out.push_back(c);
    return out;
  };
  auto calm = texture_rects(0.0f);
  ASSERT_EQ(calm.size(), 1u);
  EXPECT_EQ(calm[0].texture, sprite);
  auto hit = texture_rects(1.0f);
  ASSERT_EQ(hit.size(), 2u);
  EXPECT_EQ(hit[0].texture, sprite);
  ASSERT_NE(hit[1].texture, nullptr);
  EXPECT_EQ(hit[1].texture, art->white_silhouette(sprite));
  // The overlay is the sprite's own shape in white, fully laid on at a full flash.
  const Image& white = *hit[1].texture->image();
  const Image& shape = *sprite->image();
  for (int y = 0; y < shape.height(); y += 7)
    for (int x = 0; x < shape.width(); x += 7) {
      EXPECT_EQ(white.alpha_at(x, y), shape.alpha_at(x, y));
      if (white.alpha_at(x, y) > 0) {
        EXPECT_EQ(white.get_pixel(x, y).with_alpha(1), Color::white());
      }
    }
  EXPECT_NEAR(hit[1].color.a, 1.0f, 1e-4f);
  EXPECT_NEAR(texture_rects(0.5f)[1].color.a, 0.5f, 1e-4f);
}

TEST(GeneratedArt, BossesWearTheirPicturesAndFlashWhite) {
  auto art = generated_art();
  for (const char* id : {"enemies/the_blackout", "enemies/the_unforgettable"}) {
    const Texture* sprite = art->tex(id);
    ASSERT_NE(sprite, nullptr) << id;
    Boss b;
    b.sprite = sprite;
    b.radius = 58.0f;
    b.age = 3.0f;
    b.flash = 1.0f;
    RecordingCanvas canvas;
    draw_boss(canvas, b, {}, art->white_silhouette(sprite));
    std::vector<const DrawCall*> rects;
    for (const DrawCall& c : canvas.calls())
      if (c.kind == DrawKind::TextureRect) rects.push_back(&c);
    ASSERT_EQ(rects.size(), 2u) << id;
    EXPECT_EQ(rects[0]->texture, sprite);
    EXPECT_EQ(rects[1]->texture, art->white_silhouette(sprite));
    EXPECT_NEAR(rects[1]->color.a, 1.0f, 1e-4f);
    // No hexagon: the picture replaces the drawn shape.
    EXPECT_EQ(canvas.count(DrawKind::Polygon), 0u);
  }
}

TEST(GeneratedArt, HudShopAndCollectionShowTheIcons) {
  auto art = generated_art();
  testing::ScreenRun r(false, false, /*start=*/false);
  r.ctx.art = art.get();
  r.begin(false);
  r.m->run().start_wave();
  r.frame();
  Hud& h = r.hud();
  ASSERT_NE(h.recall_btn, nullptr);
  EXPECT_EQ(h.recall_btn->icon().get(), art->tex("icons/ability_recall"));
  EXPECT_EQ(h.forget_btn->icon().get(), art->tex("icons/ability_forget"));
  EXPECT_NE(h.recall_btn->icon(), nullptr);

  r.shop_after(5, 100);
  r.m->run().shop().offers = {Offer{.kind = "weapon", .id = "ichor_spit", .cost = 30},
                      Offer{.kind = "item", .id = "thick_eyelid:3", .cost = 42},
                      Offer{.kind = "item", .id = "second_iris:1", .cost = 12},
                      Offer{.kind = "weapon", .id = "outburst", .cost = 20}};
  h.show_shop();
  r.frame();
  const char* icons[4] = {"icons/weapon_ichor_spit", "icons/item_thick_eyelid", "icons/item_second_iris",
                          "icons/weapon_outburst"};
  ASSERT_EQ(h.card_buttons.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    const Texture* want = art->tex(icons[k]);
    ASSERT_NE(want, nullptr) << icons[k];
    // The card's picture: an image rect somewhere in the card holding the icon.
    const Node* card = h.card_buttons[k];
    while (card->parent() && card->parent()->name() != "Cards") card = card->parent();
    bool shown = false;
    std::vector<const Node*> stack{card};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (auto* img = dynamic_cast<const ImageRect*>(n); img && img->texture().get() == want) shown = true;
      for (size_t c = 0; c < n->child_count(); ++c) stack.push_back(n->child(c));
    }
    EXPECT_TRUE(shown) << icons[k];
  }
}

}  // namespace
}  // namespace umbra
