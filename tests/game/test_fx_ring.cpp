/*
 * Samples a ring's drawing at a hand-set time, then lets a scene tree age another until its
 * NodeRef empties.
 */
#include <gtest/gtest.h>

#include "game/entities/fx_ring.h"
#include "platform/recording_canvas.h"

using namespace umbra;

TEST(FxRing, GrowsAndFadesOverItsLife) {
  FxRing r;
  r.radius = 40.0f;
  r.color = Color{0.2f, 0.4f, 0.6f};
  r.t = 0.175f;  // half way
  RecordingCanvas c;
  r.draw(c);
  const DrawCall* disc = c.first(DrawKind::Circle);
  const DrawCall* ring = c.first(DrawKind::Arc);
  ASSERT_NE(disc, nullptr);
  ASSERT_NE(ring, nullptr);
  EXPECT_NEAR(disc->radius, 40.0f * 0.7f, 1e-3f);
  EXPECT_NEAR(disc->color.a, 0.25f * 0.5f, 1e-5f);
  EXPECT_NEAR(ring->radius, 40.0f * 0.775f, 1e-3f);
  EXPECT_NEAR(ring->color.a, 0.9f * 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(ring->width, 4.0f);
  EXPECT_FLOAT_EQ(ring->color.b, 0.6f);

  r.reduce_flashing = true;
  // A fresh canvas is needed because `first` would otherwise find the earlier arc. At the same
  // `t`, reduced flashing halves the arc's alpha from 0.45 to 0.225.
  RecordingCanvas dim;
  r.draw(dim);
  EXPECT_NEAR(dim.first(DrawKind::Arc)->color.a, 0.9f * 0.25f, 1e-5f);
}

TEST(FxRing, IsGoneAfterItsLife) {
  SceneTree tree;
  NodeRef<FxRing> r(tree.root()->add<FxRing>());
  // 34 steps reach 0.34 s, just inside the 0.35 s life; two more pass it.
  for (int i = 0; i < 34; ++i) tree.process(0.01f);
  EXPECT_TRUE(r);
  for (int i = 0; i < 2; ++i) tree.process(0.01f);
  EXPECT_FALSE(r);
}
