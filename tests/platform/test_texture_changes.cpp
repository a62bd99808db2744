/*
 * Follows one texture through a chain of changes and checks what a holder of an older version is
 * told: an empty box when nothing differs, one box around everything it missed, or nullopt when it
 * must take the whole image. Each expectation builds on the marks before it, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/image.h"
#include "platform/texture.h"

namespace umbra {
namespace {

TEST(TextureChanges, ChangedSinceNamesWhatChangedOrAsksForTheWhole) {
  TextureRef tex = Texture::from_image(Image(64, 32));
  const uint64_t start = tex->version();
  EXPECT_EQ(tex->changed_since(start), PixelRect{}) << "nothing changed";
  EXPECT_EQ(tex->changed_since(0), std::nullopt) << "a renderer that never took it takes it all";

  tex->mark_changed(PixelRect{4, 2, 8, 8});
  const uint64_t one = tex->version();
  EXPECT_EQ(tex->changed_since(start), (PixelRect{4, 2, 8, 8}));
  tex->mark_changed(PixelRect{40, 20, 30, 30});  // clipped to the texture
  EXPECT_EQ(tex->changed_since(one), (PixelRect{40, 20, 24, 12}));
  // The box runs from corner (4, 2) to (64, 32), so it also covers texels neither mark touched.
  EXPECT_EQ(tex->changed_since(start), (PixelRect{4, 2, 60, 30})) << "both changes, in one box";
  tex->mark_changed(PixelRect{70, 0, 5, 5});  // wholly outside: changes nothing
  // Even this mark takes a version number, so one step back finds only its empty box.
  EXPECT_EQ(tex->changed_since(tex->version() - 1), PixelRect{});
  EXPECT_EQ(tex->changed_since(tex->version() + 1), std::nullopt) << "a version not yet made";

  // More changes than are remembered: the oldest holder must take it all.
  const uint64_t before_many = tex->version();
  for (int i = 0; i < 40; ++i) tex->mark_changed(PixelRect{i % 60, 0, 1, 1});
  EXPECT_EQ(tex->changed_since(before_many), std::nullopt);
  // The last two marks sit at x = 38 and 39, giving a box two wide.
  EXPECT_EQ(tex->changed_since(tex->version() - 2), (PixelRect{38, 0, 2, 1}));

  // A change of unknown extent, or new pixels, forget what came before.
  const uint64_t before_whole = tex->version();
  tex->mark_changed();
  EXPECT_EQ(tex->changed_since(before_whole), std::nullopt);
  tex->mark_changed(PixelRect{0, 0, 1, 1});
  EXPECT_EQ(tex->changed_since(tex->version() - 1), (PixelRect{0, 0, 1, 1}));
  EXPECT_EQ(tex->changed_since(before_whole), std::nullopt);
  const uint64_t before_new = tex->version();
  tex->set_image(Image(64, 32));
  EXPECT_EQ(tex->changed_since(before_new), std::nullopt);
}

}  // namespace
}  // namespace umbra
