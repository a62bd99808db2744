#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/creature/player.h"
#include "game/menu/title_backdrop.h"
#include "platform/batch_canvas.h"
#include "platform/soft_raster.h"

#include "game/art_rig.h"

using namespace umbra;

namespace {

constexpr Vec2 VIEW{400, 260};

// A creature on the floor as the title shows it, and dust everywhere,
// drawn two ways through the software rasteriser: with everything layered
// (the floor, the dust, the creature, the vignette over all of it) and with
// the vignette baked in outside the cells round the creature.
struct TitleScene {
  std::unique_ptr<Art> art = umbra::testing::generated_art();
  Player oggle;
  std::vector<TitleBackdrop::Mote> dust;
  TitleBackdrop layered_everywhere;
  TitleBackdrop baked;
  SoftRaster raster;
  std::vector<Capsule> shapes;

  TitleScene() {
    oggle.art = art.get();
    oggle.set_size_scale(1.2f);
    oggle.size_scale = 1.2f;
    oggle.position = {10, 12};
    // Motes on a grid over the whole view, so that some straddle every edge.
    for (float y = -VIEW.y * 0.5f; y < VIEW.y * 0.5f; y += 9.0f)
      for (float x = -VIEW.x * 0.5f; x < VIEW.x * 0.5f; x += 11.0f)
        dust.push_back({{x + 0.37f * y, y}, 1.0f + std::fmod(std::fabs(x + y), 2.0f), Color{1.0f, 0.7f, 0.95f, 0.45f}});
    raster.resize(int(VIEW.x), int(VIEW.y));
  }

  TitleBackdrop::View view() const {
    return {.size = VIEW,
            .world = Transform2D::translation(VIEW * 0.5f),
            .halo_centre = oggle.position,
            .floor = art->tex("arena/floor_tile")};
  }

  // The frame's pixels, drawn over `backdrop` with `between` as the shapes laid between.
  std::vector<uint32_t> frame(TitleBackdrop& backdrop, std::span<const Capsule> between) {
    BatchCanvas canvas;
    canvas.begin_frame();
    const TitleBackdrop::View v = view();
    canvas.push_transform(v.world);
    backdrop.draw_floor(canvas, v, between, dust);
    canvas.push_transform(oggle.local_transform());
    oggle.draw(canvas);
    canvas.pop_transform();
    canvas.pop_transform();
    backdrop.draw_vignette(canvas);
    raster.clear(Color::black());
    raster.draw(canvas.vertices(), canvas.indices(), canvas.batches());
    return {raster.pixels(), raster.pixels() + size_t(raster.width()) * size_t(raster.height())};
  }

  // The creature's shapes in target pixels, with the two-pixel fringe the title adds.
  std::span<const Capsule> oggle_shapes() {
    oggle.drawn_shapes(shapes);
    const Transform2D world = view().world;
    for (Capsule& c : shapes) c = Capsule{world.xform(c.a), world.xform(c.b), c.radius + 2.0f};
    return shapes;
  }
};

int largest_channel_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
  return worst;
}

float area(std::span<const Rect2> rects) {
  float sum = 0.0f;
  for (const Rect2& r : rects) sum += r.size.x * r.size.y;
  return sum;
}

}  // namespace

// The baked floor with the layered cells round the creature gives the
// pixels of the floor, dust, creature and vignette drawn as layers, within
// the rounding of one 8-bit step, while the creature sways and reaches and
// motes cross the layered part's edges.
TEST(TitleBackdrop, BakedVignetteGivesTheLayeredPicture) {
  TitleScene scene;
  const Capsule everywhere{VIEW * 0.5f, VIEW * 0.5f, VIEW.length()};
  int frames_with_straddling_motes = 0;
  for (int frame = 0; frame < 90; ++frame) {
    if (frame == 10) scene.oggle.reach_toward(7, -0.5f, 3.5f);
    if (frame == 40) scene.oggle.reach_toward(3, 2.6f, 2.5f);
    scene.oggle.recall_glow = 0.6f;
    scene.oggle.look_override = Vec2::from_angle(0.1f * float(frame));
    scene.oggle.update(1.0f / 30.0f);
    for (TitleBackdrop::Mote& m : scene.dust) m.centre.y -= 0.7f;
    if (frame % 6 != 0) continue;
    SCOPED_TRACE(frame);

    const std::vector<uint32_t> reference = scene.frame(scene.layered_everywhere, std::span(&everywhere, 1));
    ASSERT_FLOAT_EQ(area(scene.layered_everywhere.layered()), VIEW.x * VIEW.y);
    const std::vector<uint32_t> baked = scene.frame(scene.baked, scene.oggle_shapes());
    // Most of the view is the baked floor.
    const float layered = area(scene.baked.layered());
    ASSERT_GT(layered, 0.0f);
    ASSERT_LT(layered, 0.6f * VIEW.x * VIEW.y);
    EXPECT_LE(largest_channel_difference(reference, baked), 2);

    int straddling = 0;
    for (const TitleBackdrop::Mote& m : scene.dust) {
      const Rect2 disc = Rect2{m.centre + VIEW * 0.5f, {}}.grow(m.radius);
      for (const Rect2& r : scene.baked.layered())
        if (r.intersects(disc) && r.intersection(disc) != disc) ++straddling;
    }
    if (straddling > 0) ++frames_with_straddling_motes;
  }
  EXPECT_GT(frames_with_straddling_motes, 5);
}

// Without anything laid between, the whole floor is the baked picture and
// the vignette layer draws nothing.
TEST(TitleBackdrop, NothingBetweenLeavesOnlyTheBakedFloor) {
  TitleScene scene;
  const Capsule everywhere{VIEW * 0.5f, VIEW * 0.5f, VIEW.length()};
  scene.oggle.visible = false;
  scene.oggle.art = nullptr;  // draws nothing, as a creature without art
  const std::vector<uint32_t> reference = scene.frame(scene.layered_everywhere, std::span(&everywhere, 1));
  const std::vector<uint32_t> baked = scene.frame(scene.baked, {});
  EXPECT_TRUE(scene.baked.layered().empty());
  EXPECT_LE(largest_channel_difference(reference, baked), 2);
}

// The pictures are painted once and again only when what they show changes.
TEST(TitleBackdrop, PaintsAgainOnlyWhenTheViewChanges) {
  TitleScene scene;
  scene.frame(scene.baked, scene.oggle_shapes());
  const int first = scene.baked.paints();
  EXPECT_EQ(first, 3);  // the plain floor, the vignette, the baked floor
  for (int k = 0; k < 5; ++k) {
    scene.oggle.update(1.0f / 60.0f);
    scene.frame(scene.baked, scene.oggle_shapes());
  }
  EXPECT_EQ(scene.baked.paints(), first);
  scene.oggle.position += Vec2{5, 0};  // the halo follows the creature
  scene.frame(scene.baked, scene.oggle_shapes());
  EXPECT_EQ(scene.baked.paints(), first + 2);  // both floors; the vignette stays
}
