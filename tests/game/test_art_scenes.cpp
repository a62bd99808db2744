/*
 * Steps the scenes listed by art_scene_names and checks what they draw on a recording canvas. A
 * Rig supplies a context with a fixed seed, draw_frames builds the scene in a tree of its own and
 * runs it, and the tests then compare or count the draw calls left by the last frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/art/art.h"
#include "game/scenes/art_scenes.h"
#include "platform/recording_canvas.h"

#include "game/art_rig.h"

using namespace umbra;

namespace {

struct Rig {
  std::unique_ptr<Art> art;
  GameContext ctx;
  explicit Rig(bool headless) {
    art = umbra::testing::no_art(headless);
    ctx.art = art.get();
    ctx.headless = headless;
    ctx.has_seed = true;
    ctx.seed = 11;
  }
};

size_t draw_frames(std::string_view name, Rig& rig, int frames, RecordingCanvas& canvas) {
  SceneTree tree;
  auto scene = make_scene(name, rig.ctx);
  if (!scene) return 0;
  tree.root()->add_child(std::move(scene));
  for (int f = 0; f < frames; ++f) {
    tree.process(1.0f / 60.0f);
    // Emptied before every draw, so after 30 frames the canvas holds the calls of frame 30 alone
    // and the counts in the tests are for one frame, not a sum.
    canvas.clear();
    canvas.reset_state();
    tree.draw(canvas, {1280, 720});
  }
  return canvas.calls().size();
}

}  // namespace

TEST(ArtScenes, EveryNamedSceneDrawsTheSameFramesFromTheSameSeed) {
  for (std::string_view name : art_scene_names()) {
    SCOPED_TRACE(std::string(name));
    Rig a(false), b(false);
    RecordingCanvas ca, cb;
    size_t na = draw_frames(name, a, 30, ca);
    size_t nb = draw_frames(name, b, 30, cb);
    EXPECT_GT(na, 50u);
    ASSERT_EQ(na, nb);
    for (size_t k = 0; k < na; ++k) {
      ASSERT_EQ(ca.calls()[k].kind, cb.calls()[k].kind) << k;
      ASSERT_EQ(ca.calls()[k].points, cb.calls()[k].points) << k;
    }
  }
}

TEST(ArtScenes, HeadlessScenesDrawNothing) {
  for (std::string_view name : art_scene_names()) {
    Rig rig(true);
    RecordingCanvas canvas;
    draw_frames(name, rig, 3, canvas);
    EXPECT_TRUE(canvas.calls().empty()) << name;
  }
}

TEST(ArtScenes, UnknownNameGivesNoScene) {
  Rig rig(false);
  EXPECT_EQ(make_scene("no-such-scene", rig.ctx), nullptr);
}

TEST(ArtScenes, CrowdHoldsTheFullThoughtCap) {
  // 140 thoughts: each drawn thought has exactly one pupil.
  Rig rig(false);
  RecordingCanvas canvas;
  draw_frames("crowd", rig, 2, canvas);
  size_t pupils = 0, inks = 0;
  for (const DrawCall& c : canvas.calls()) {
    if (c.kind != DrawKind::Circle) continue;
    if (c.color.r == 0.05f && c.color.g == 0.02f && c.color.b == 0.08f) ++pupils;
    if (c.color.r == 1.0f && c.color.g == 0.15f && c.color.b == 0.2f) ++inks;  // two per ink thought
  }
  // An ink thought adds two circles of the ink colour, so that count is halved: 100 pupils and 80
  // ink circles would make 140 thoughts.
  EXPECT_EQ(pupils + inks / 2, 140u);
}
