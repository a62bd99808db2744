// The sprite generator: the same settings give the same bytes, only in the
// SVG subset the game's rasteriser draws, for every id the game asks for by
// name; and the build wrote each sprite at its prepared size.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "game/art/art.h"
#include "game/data/data.h"
#include "platform/files.h"
#include "platform/image.h"
#include "sprite_gen.h"

namespace umbra {
namespace {

std::string read_resource(const std::string& rel) {
  std::ifstream in(files::resource_path(rel), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

SpriteSizes build_sizes() { return SpriteSizes::parse(read_resource(std::string(SIZES_FILE))); }

TEST(SpriteGen, SameSettingsGiveTheSameBytesInTheSupportedSubset) {
  SpriteSizes sizes = build_sizes();
  auto first = sprite_gen::generate_sprites(sizes);
  auto second = sprite_gen::generate_sprites(sizes);
  ASSERT_EQ(first.size(), second.size());
  ASSERT_FALSE(first.empty());
  std::set<std::string> ids;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].id, second[i].id);
    EXPECT_EQ(first[i].svg, second[i].svg) << first[i].id;
    EXPECT_TRUE(ids.insert(first[i].id).second) << "drawn twice: " << first[i].id;
    // Nothing the game's SVG rasteriser would skip or get wrong.
    for (const char* unsupported : {"<filter", "<mask", "<clipPath", "<text", "<image", "<use", "<pattern"})
      EXPECT_EQ(first[i].svg.find(unsupported), std::string::npos) << first[i].id << " uses " << unsupported;
  }
  // Every id the drawing code asks for by name is among them.
  for (const auto& w : data::WEAPONS) {
    EXPECT_TRUE(ids.count("icons/weapon_" + std::string(w.id))) << w.id;
    EXPECT_TRUE(ids.count("projectiles/" + std::string(w.id))) << w.id;
  }
  for (std::string_view item : data::item_ids()) EXPECT_TRUE(ids.count("icons/item_" + std::string(item))) << item;
  for (const char* id : {"pickups/memory_shard", "icons/ability_recall", "icons/ability_forget", "oggle/tentacle_body",
                         "oggle/tentacle_pad", "oggle/spade_memetic", "oggle/spade_antimemetic",
                         "projectiles/rabbit_hole_vortex", "projectiles/outburst_blast"})
    EXPECT_TRUE(ids.count(id)) << id;
}

TEST(SpriteGen, TheBuildWroteEverySpriteAtItsPreparedSize) {
  SpriteSizes sizes = build_sizes();
  for (const sprite_gen::SpriteRecipe& r : sprite_gen::all_recipes()) {
    std::string on_disk = read_resource(std::string(GAME_DIR) + r.id + ".svg");
    ASSERT_FALSE(on_disk.empty()) << r.id;
    Image img = Image::load_svg_from_memory(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(on_disk.data()), on_disk.size()), 0, 0);
    ASSERT_FALSE(img.empty()) << r.id;
    auto [w, h] = sprite_gen::pixel_size(r.view_w, r.view_h, sizes.target_size(r.id));
    EXPECT_EQ(img.width(), w) << r.id;
    EXPECT_EQ(img.height(), h) << r.id;
    EXPECT_EQ(std::max(w, h), sizes.target_size(r.id)) << r.id;
    // Something is drawn, and it stays inside the picture.
    EXPECT_FALSE(img.used_rect(8).empty()) << r.id;
  }
  // The sizes follow the settings: a different default redraws the unlisted ones.
  SpriteSizes small = sizes;
  small.sizes.clear();
  small.default_size = 40;
  for (const auto& s : sprite_gen::generate_sprites(small)) {
    bool longer_is_40 = s.svg.find("width=\"40\"") != std::string::npos || s.svg.find("height=\"40\"") != std::string::npos;
    EXPECT_TRUE(longer_is_40) << s.id;
  }
}

}  // namespace
}  // namespace umbra
