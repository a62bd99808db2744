/*
 * Checks the two shared glow textures, a gradient made from stops, and the fading, drawing and end
 * of a single glow. The fading test sets the fields of a bare AbilityGlow and records its draw
 * calls, with no scene tree; only the last test steps a tree, to see the glow removed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/entities/ability_glow.h"
#include "platform/image.h"
#include "platform/recording_canvas.h"
#include "platform/texture.h"

using namespace umbra;

namespace {

// The opacity of the shared image at a share of its radius, along its middle row.
float alpha_at(const Texture* t, float share) {
  const Image* img = t->image();
  int half = img->width() / 2;
  // Share 0 is the centre. For a 256 wide image, 0.4 reads column 128 + 51 = 179; a share of 1
  // would fall outside the row, so callers stay below it.
  return img->get_pixel(half + int(std::floor(share * float(half))), half).a;
}

}  // namespace

TEST(AbilityGlow, TheSharedImagesFollowTheirStops) {
  const Texture* area = AbilityGlow::area_image();
  const Texture* soft = AbilityGlow::soft_image();
  ASSERT_NE(area, nullptr);
  ASSERT_NE(soft, nullptr);
  EXPECT_EQ(area, AbilityGlow::area_image()) << "made once and shared";
  EXPECT_EQ(area->width(), 256);
  EXPECT_EQ(area->height(), 256);
  const float tol = 0.02f;
  EXPECT_NEAR(alpha_at(area, 0.0f), 0.28f, tol);
  EXPECT_NEAR(alpha_at(area, 0.4f), 0.30f, tol);
  EXPECT_NEAR(alpha_at(area, 0.95f), 0.6f, 0.05f) << "the bright rim";
  EXPECT_EQ(area->image()->get_pixel(0, 0).a, 0.0f) << "nothing past the edge";
  EXPECT_NEAR(alpha_at(soft, 0.0f), 0.45f, tol);
  EXPECT_NEAR(alpha_at(soft, 0.35f), 0.22f, tol);
  // 0.675 lies midway between 0.35 and the edge, and 0.11 is half of 0.22, as a straight fall to
  // zero gives.
  EXPECT_NEAR(alpha_at(soft, 0.675f), 0.11f, tol);
}

TEST(AbilityGlow, StopGradientsAreStraightBetweenStops) {
  const GradientStop stops[] = {{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}};
  Image img = make_stop_gradient(100, stops);
  EXPECT_NEAR(img.get_pixel(50, 50).a, 1.0f, 0.03f);
  // The radius is 50 pixels, so 62 lies about a quarter of the way out, halfway down from 1 to 0,
  // and 87 halfway back up.
  EXPECT_NEAR(img.get_pixel(62, 50).a, 0.5f, 0.03f);
  EXPECT_NEAR(img.get_pixel(75, 50).a, 0.0f, 0.03f);
  EXPECT_NEAR(img.get_pixel(87, 50).a, 0.5f, 0.03f);
  EXPECT_EQ(img.get_pixel(0, 0).a, 0.0f);
}

TEST(AbilityGlow, FadesByTheSquareAndTheSoftKindWidens) {
  AbilityGlow g;
  g.radius = 700.0f;
  g.area = false;
  g.color = Color{1.0f, 0.42f, 0.72f};
  // A quarter of the 0.45 s life is over, so the opacity is 0.75 squared, 0.5625.
  g.t = 0.45f * 0.25f;
  EXPECT_NEAR(g.opacity(), 0.5625f, 1e-5f);
  EXPECT_NEAR(g.draw_radius(), 700.0f * 0.8f, 1e-3f);
  RecordingCanvas c;
  g.draw(c);
  const DrawCall* quad = c.first(DrawKind::TextureRect);
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->texture, AbilityGlow::soft_image());
  EXPECT_NEAR(quad->texture_draw.tint.a, 0.5625f, 1e-5f);
  EXPECT_FLOAT_EQ(quad->texture_draw.tint.g, 0.42f);
  float w = 0.0f;
  for (Vec2 p : quad->points) w = std::max(w, std::fabs(p.x));
  EXPECT_NEAR(w, 560.0f, 1e-2f) << "a square of twice the radius, centred";

  g.area = true;
  g.reduce_flashing = true;
  EXPECT_FLOAT_EQ(g.draw_radius(), 700.0f) << "the area kind keeps its full radius";
  EXPECT_NEAR(g.opacity(), 0.5625f * 0.45f, 1e-5f);
  RecordingCanvas a;
  g.draw(a);
  EXPECT_EQ(a.first(DrawKind::TextureRect)->texture, AbilityGlow::area_image());
}

TEST(AbilityGlow, IsGoneAfterItsLife) {
  SceneTree tree;
  NodeRef<AbilityGlow> g(tree.root()->add<AbilityGlow>());
  // 0.44 s is just inside the life of 0.45 s, and two more steps reach 0.46 s.
  for (int i = 0; i < 44; ++i) tree.process(0.01f);
  EXPECT_TRUE(g);
  for (int i = 0; i < 2; ++i) tree.process(0.01f);
  EXPECT_FALSE(g);
}
