/*
 * Runs the engine scene in a scene tree against a canvas that records draw calls, checking that
 * each listed primitive is drawn, the camera moves and some colour is translucent.
 */
#include "app/engine_scene.h"

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/recording_canvas.h"

namespace umbra {
namespace {

TEST(EngineScene, DrawsEveryKindOfPrimitiveUnderAMovingCamera) {
  SceneTree tree;
  tree.root()->add_child(make_engine_scene());
  RecordingCanvas canvas;
  tree.process(1.0f / 60);
  tree.draw(canvas, {1280, 720});
  for (DrawKind kind : {DrawKind::Circle, DrawKind::Ellipse, DrawKind::Arc, DrawKind::Line, DrawKind::Polyline,
                        DrawKind::Polygon, DrawKind::Rect, DrawKind::RectOutline, DrawKind::TexturedQuad,
                        DrawKind::TextureRect, DrawKind::Text})
    EXPECT_GT(canvas.count(kind), 0u) << int(kind);
  ASSERT_NE(tree.current_camera(), nullptr);
  const Transform2D before = tree.world_view_transform();
  // 120 steps of 1/60 advance the scene two seconds. Nothing is drawn again, so the opacity check
  // below still looks at the calls of the first draw.
  for (int i = 0; i < 120; ++i) tree.process(1.0f / 60);
  EXPECT_NE(tree.world_view_transform().origin, before.origin) << "the camera drifts";
  // Some drawing happens at partial opacity.
  bool translucent = false;
  for (const DrawCall& call : canvas.calls()) translucent |= call.color.a > 0.05f && call.color.a < 0.95f;
  EXPECT_TRUE(translucent);
}

}  // namespace
}  // namespace umbra
