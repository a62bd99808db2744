/*
 * Tests how a sprite id becomes a texture: which file answers it, how source art is trimmed,
 * padded and scaled, how its opaque parts are measured and how tints are baked. Most tests fill a
 * FakeFiles by path, build an Art over it with make_art, ask for ids and then look at sizes, touch
 * counts or the order of loads. Sprites under assets/game_sprites are prepared and used as they
 * are; assets/sprites holds source art, which counts only when a developer build finds that
 * folder. prepare_sprite and SpriteSizes are also called directly, and one test reads a real
 * folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/art/art.h"
#include "game/temp_dir.h"
#include "platform/batch_canvas.h"
#include "platform/log.h"
#include "platform/soft_raster.h"

using namespace umbra;

namespace {

// In-memory files that count every touch, so tests can tell a cache hit from
// a disk read.
class FakeFiles final : public ArtFiles {
 public:
  // One entry serves every kind of read: image for load_image, time for modified_time and text for
  // read_text. Tests fill in only the part they need, and some rely on this member order in
  // braces.
  struct File {
    Image image;
    int64_t time = 0;
    std::string text;
  };
  std::map<std::string, File> files;
  std::vector<std::string> dirs;
  // Goes up on lookups that find nothing as well, so an unchanged count proves that an answer came
  // from memory.
  int touches = 0;
  std::vector<std::string> loads;

  bool exists(const std::string& p) override {
    ++touches;
    return files.count(p) > 0;
  }
  bool is_directory(const std::string& p) override {
    ++touches;
    // Names are compared exactly, so a folder must be listed with the same trailing slash that Art
    // asks with.
    return std::find(dirs.begin(), dirs.end(), p) != dirs.end();
  }
  std::optional<int64_t> modified_time(const std::string& p) override {
    ++touches;
    auto it = files.find(p);
    // A missing file has no time at all, which differs from a file whose time is 0.
    if (it == files.end()) return std::nullopt;
    return it->second.time;
  }
  Image load_image(const std::string& p) override {
    ++touches;
    // Recorded before the lookup, so failed loads show up in the order too.
    loads.push_back(p);
    auto it = files.find(p);
    return it == files.end() ? Image{} : it->second.image;
  }
  Image load_svg(const std::string& p, int w, int h) override {
    ++touches;
    loads.push_back(p + "@" + std::to_string(w) + "x" + std::to_string(h));
    auto it = files.find(p);
    if (it == files.end()) return Image{};
    // The result is plain white at exactly the size asked for, not the stored picture, so the
    // texture's size tells a test what Art requested.
    return Image(w, h, Color::white());
  }
  std::optional<std::string> read_text(const std::string& p) override {
    ++touches;
    auto it = files.find(p);
    if (it == files.end()) return std::nullopt;
    return it->second.text;
  }
};

// Art owns the files; the raw pointer only lets a test inspect or add to them, and it is valid
// only as long as art lives.
struct ArtRig {
  FakeFiles* files;
  std::unique_ptr<Art> art;
};

ArtRig make_art(std::function<void(FakeFiles&)> fill, bool developer, bool headless = false) {
  auto f = std::make_unique<FakeFiles>();
  fill(*f);
  // Taken before the move below, which hands over ownership but leaves the object at the same
  // address.
  FakeFiles* raw = f.get();
  ArtDesc desc;
  desc.developer = developer;
  desc.headless = headless;
  desc.files = std::move(f);
  return {raw, std::make_unique<Art>(std::move(desc))};
}

// Captures log lines for the duration of a test.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    set_log_sink([this](bool, const std::string& l) { lines.push_back(l); });
  }
  // The sink captured this object, so it must not outlive it.
  ~LogCapture() { set_log_sink({}); }
};

Image opaque(int w, int h) { return Image(w, h, Color{0.5f, 0.2f, 0.7f, 1.0f}); }

// A horizontal strip: transparent except rows [top, bottom) fully opaque.
Image strip(int w, int h, int top, int bottom) {
  Image img(w, h);
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < w; ++x) img.set_pixel(x, y, Color::white());
  return img;
}

}  // namespace

TEST(Art, MissingIdIsLookedUpOnceThenAnsweredFromTheCache) {
  auto rig = make_art([](FakeFiles&) {}, false);
  EXPECT_EQ(rig.art->tex("enemies/earworm"), nullptr);
  int after_first = rig.files->touches;
  EXPECT_GT(after_first, 0);
  // A miss is remembered like a hit: repeated questions must not go back to the files.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.art->tex("enemies/earworm"), nullptr);
  // Missing art measures as the full height centred halfway down, and its profile is empty.
  // Neither answer touches the files again.
  EXPECT_EQ(rig.art->band("enemies/earworm"), Vec2(1.0f, 0.5f));
  EXPECT_TRUE(rig.art->column_profile("enemies/earworm").empty());
  EXPECT_EQ(rig.files->touches, after_first);
}

TEST(Art, PreparedSpritesPreferPngThenSvgAndAreCached) {
  auto rig = make_art(
      [](FakeFiles& f) {
        // The two files differ in width, 40 against 10, so the width shows which one was taken.
        f.files["assets/game_sprites/oggle/body.png"].image = opaque(40, 30);
        f.files["assets/game_sprites/oggle/body.svg"].image = opaque(10, 10);
        f.files["assets/game_sprites/ui/pause.svg"].image = opaque(12, 8);
      },
      false);
  const Texture* body = rig.art->tex("oggle/body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->width(), 40);
  const Texture* pause = rig.art->tex("ui/pause");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->width(), 12);
  int touches = rig.files->touches;
  EXPECT_EQ(rig.art->tex("oggle/body"), body);
  EXPECT_EQ(rig.files->touches, touches);
  // Prepared sprites are used as they are: no trimming or scaling.
  EXPECT_EQ(body->height(), 30);
}

TEST(Art, SpritesAndTheirSilhouettesShareAtlasPagesUnlessHeadless) {
  auto fill = [](FakeFiles& f) {
    f.files["assets/game_sprites/enemies/guilt.svg"].image = opaque(40, 30);
    f.files["assets/game_sprites/enemies/rumination.svg"].image = opaque(24, 24);
  };
  // Not headless, so sprites are copied to an atlas page; being on one page is checked by
  // comparing page pointers.
  auto rig = make_art(fill, false);
  const Texture* guilt = rig.art->tex("enemies/guilt");
  const Texture* rumination = rig.art->tex("enemies/rumination");
  ASSERT_NE(guilt, nullptr);
  ASSERT_NE(rumination, nullptr);
  ASSERT_NE(guilt->page(), nullptr);
  EXPECT_EQ(guilt->page(), rumination->page());
  EXPECT_EQ(rig.art->atlas().pages().size(), 1u);
  const Texture* white = rig.art->white_silhouette(guilt);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->page(), guilt->page());
  // The sprite keeps its own pixels for measuring.
  EXPECT_EQ(guilt->width(), 40);
  EXPECT_NE(guilt->image(), nullptr);

  // Nothing is drawn headless, so nothing is copied.
  const ArtRig headless_rig = make_art(fill, false, true);
  Art& headless = *headless_rig.art;
  // The texture must still exist without a page, because measuring needs its pixels even when
  // nothing is drawn.
  ASSERT_NE(headless.tex("enemies/guilt"), nullptr);
  EXPECT_EQ(headless.tex("enemies/guilt")->page(), nullptr);
  EXPECT_TRUE(headless.atlas().pages().empty());
}

namespace {

// Opaque, translucent and clear texels in several colours.
Image tint_fixture() {
  // Low opacities such as 0.02 are the hard cases, since turning a premultiplied colour back into
  // a straight one divides by the opacity and magnifies rounding. The last texel is fully clear
  // but has a colour underneath.
  const Color texels[] = {{0.5f, 0.2f, 0.7f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                          {0.9f, 0.4f, 0.1f, 0.5f}, {0.2f, 0.8f, 0.6f, 0.1f}, {1.0f, 0.0f, 0.0f, 0.02f},
                          {0.3f, 0.3f, 0.3f, 0.75f}, {0.6f, 0.1f, 0.9f, 0.0f}};
  Image img(4, 2);
  for (int i = 0; i < 8; ++i) img.set_pixel(i % 4, i / 4, texels[i]);
  return img;
}

// The sprite drawn with `tint` clamped at 1, then its white silhouette at
// `share`, each laid over the last in premultiplied form: the straight texel
// those two layers leave on a clear ground.
Color two_layers(Color texel, Color tint, float share) {
  // The sprite layer can hold a tint only up to 1; a channel such as 1.15 counts as 1 here, and
  // the white layer stands for the excess.
  auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  float a1 = texel.a;
  Color p1{unit(tint.r) * texel.r * a1, unit(tint.g) * texel.g * a1, unit(tint.b) * texel.b * a1, a1};
  float a2 = share * texel.a;
  Color p2{a2, a2, a2, a2};
  // The upper layer hides a2 of what lies below. For an opaque white texel, a green tint of 0.9
  // and a share of 0.5 this gives 0.5 + 0.9 x 0.5 = 0.95.
  Color p{p2.r + p1.r * (1 - a2), p2.g + p1.g * (1 - a2), p2.b + p1.b * (1 - a2), p2.a + p1.a * (1 - a2)};
  // Guards the division below, which has no meaning for a clear texel.
  if (p.a <= 0.0f) return Color::transparent();
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

}  // namespace

TEST(Art, BakedTintHoldsTheTwoLayersOfAnOverBrightTint) {
  auto fill = [](FakeFiles& f) {
    f.files["assets/game_sprites/enemies/guilt.png"].image = tint_fixture();
    f.files["assets/game_sprites/enemies/rumination.png"].image = opaque(24, 24);
  };
  auto rig = make_art(fill, false);
  const Texture* sprite = rig.art->tex("enemies/guilt");
  ASSERT_NE(sprite, nullptr);
  const Image& source = *sprite->image();
  struct Case {
    const char* name;
    Color tint;
  };
  // A warm elite, a full flash (white), a tint that needs no overlay at all.
  for (const Case& c : {Case{"elite", Color{1.15f, 0.9f, 0.8f}}, Case{"flash", Color{3.0f, 3.0f, 3.0f}},
                        Case{"dim", Color{0.6f, 0.55f, 1.0f}}}) {
    SCOPED_TRACE(c.name);
    const Texture* baked = rig.art->baked_tint(sprite, c.tint);
    ASSERT_NE(baked, nullptr);
    ASSERT_NE(baked->image(), nullptr);
    const Image& got = *baked->image();
    ASSERT_EQ(got.width(), source.width());
    ASSERT_EQ(got.height(), source.height());
    // The share comes from Art itself, so this test checks how the layers are combined and not how
    // the share is worked out.
    float share = Art::over_bright_share(c.tint);
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) {
        Color want = two_layers(source.get_pixel(x, y), c.tint, share);
        // Reads the stored bytes, four to a texel, so that the tolerance is one step of 255 and
        // not a fraction of a float.
        const uint8_t* p = got.data() + (size_t(y) * size_t(got.width()) + size_t(x)) * 4;
        SCOPED_TRACE(::testing::Message() << "texel " << x << "," << y);
        // Opacity is compared for clear texels too, before the loop skips their colour.
        EXPECT_NEAR(p[3], want.a * 255.0f, 1.0f);
        if (want.a * 255.0f < 0.5f) continue;  // clear: its colour shows nowhere
        EXPECT_NEAR(p[0], want.r * 255.0f, 1.0f);
        EXPECT_NEAR(p[1], want.g * 255.0f, 1.0f);
        EXPECT_NEAR(p[2], want.b * 255.0f, 1.0f);
      }
    // Made once, and drawn from the sprites' atlas page like the sprite.
    EXPECT_EQ(rig.art->baked_tint(sprite, c.tint), baked);
    EXPECT_EQ(baked->page(), sprite->page());
  }
  // The cache has to tell both parts of the key apart: here one sprite with two tints, then two
  // sprites with one tint. A null sprite simply gives null.
  EXPECT_NE(rig.art->baked_tint(sprite, Color{1.15f, 0.9f, 0.8f}), rig.art->baked_tint(sprite, Color{3, 3, 3}));
  EXPECT_NE(rig.art->baked_tint(sprite, Color{1.15f, 0.9f, 0.8f}),
            rig.art->baked_tint(rig.art->tex("enemies/rumination"), Color{1.15f, 0.9f, 0.8f}));
  EXPECT_EQ(rig.art->baked_tint(nullptr, Color{3, 3, 3}), nullptr);

  // Nothing is drawn headless, so nothing is baked.
  const ArtRig headless_rig = make_art(fill, false, true);
  Art& headless = *headless_rig.art;
  ASSERT_NE(headless.tex("enemies/guilt"), nullptr);
  EXPECT_EQ(headless.baked_tint(headless.tex("enemies/guilt"), Color{1.15f, 0.9f, 0.8f}), nullptr);
}

// On the software rasteriser, texel for texel over a coloured ground, the
// baked texture drawn plainly leaves what the tinted sprite and its white
// silhouette leave.
TEST(Art, BakedTintDrawsLikeTheSpriteAndItsSilhouette) {
  Image fixture(16, 8);
  const Image small = tint_fixture();
  // Repeats the 4 x 2 texels over 16 x 8 with every row doubled: (y / 2) % 2 gives rows 0, 0, 1,
  // 1, 0, 0, 1, 1.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) fixture.set_pixel(x, y, small.get_pixel(x % 4, (y / 2) % 2));
  auto rig = make_art([&](FakeFiles& f) { f.files["assets/game_sprites/enemies/guilt.png"].image = fixture; }, false);
  const Texture* sprite = rig.art->tex("enemies/guilt");
  ASSERT_NE(sprite, nullptr);
  const Color tint{1.15f, 0.9f, 0.8f};
  const Texture* baked = rig.art->baked_tint(sprite, tint);
  const Texture* white = rig.art->white_silhouette(sprite);
  ASSERT_NE(baked, nullptr);
  ASSERT_NE(white, nullptr);
  // As large as the texture and at a whole position, so each texel lands on one pixel and no
  // scaling blurs the comparison.
  const Rect2 at{{4, 4}, {16, 8}};
  // Each picture gets its own canvas and a raster cleared to the same ground, so only the paint
  // calls can make them differ.
  auto frame = [&](const std::function<void(Canvas&)>& paint) {
    BatchCanvas canvas;
    canvas.begin_frame();
    paint(canvas);
    SoftRaster raster;
    raster.resize(24, 16);
    raster.clear(Color{0.2f, 0.45f, 0.3f});
    raster.draw(canvas);
    return raster.to_image();
  };
  Image two = frame([&](Canvas& c) {
    c.texture_rect(sprite, at, TextureDraw{.tint = tint});
    // Drawn second, over the tinted sprite; the share goes into the tint's opacity, as in
    // two_layers.
    c.texture_rect(white, at, TextureDraw{.tint = Color{1, 1, 1, Art::over_bright_share(tint)}});
  });
  Image one = frame([&](Canvas& c) { c.texture_rect(baked, at); });
  int worst = 0;
  // Every byte of every pixel is compared and the largest difference kept, so a single bad texel
  // fails the test.
  for (size_t i = 0; i < one.byte_size(); ++i) worst = std::max(worst, std::abs(int(one.data()[i]) - int(two.data()[i])));
  EXPECT_LE(worst, 1);
  // The ground shows through unchanged where the sprite is clear, and the
  // sprite does show.
  EXPECT_EQ(one.get_pixel(4 + 3, 4 + 2), one.get_pixel(0, 0));
  // Pixel (3, 2) of the fixture, checked above, maps to the clear last texel, while (0, 0) maps to
  // an opaque one. Without this check two blank pictures would match and pass.
  EXPECT_NE(one.get_pixel(4, 4), one.get_pixel(0, 0));
}

TEST(Art, ReleaseBuildIgnoresTheSourceFolder) {
  auto rig = make_art(
      [](FakeFiles& f) {
        // The folder and the file are both there, so only the developer flag keeps this art from
        // being used.
        f.dirs.push_back("assets/sprites/");
        f.files["assets/sprites/oggle/body.png"].image = opaque(40, 30);
      },
      false);
  EXPECT_FALSE(rig.art->live());
  EXPECT_EQ(rig.art->tex("oggle/body"), nullptr);
}

TEST(Art, LiveOpaqueSourceIsPaddedThenShrunk) {
  auto rig = make_art(
      [](FakeFiles& f) {
        f.dirs.push_back("assets/sprites/");
        f.files["assets/sprites/arena/floor_tile.png"] = {opaque(1024, 512), 10, ""};
      },
      true);
  ASSERT_TRUE(rig.art->live());
  const Texture* t = rig.art->tex("arena/floor_tile");
  ASSERT_NE(t, nullptr);
  // The pad is floor(1024 x 0.03) = 30 on each side, giving 1084 x 572, and shrinking that to 256
  // wide makes the height 572 x 256 / 1084 = 135. Shrinking without the pad would give 128.
  EXPECT_EQ(t->width(), 256);
  EXPECT_EQ(t->height(), 135);
}

TEST(PrepareSprite, PadIsAShareOfTheTrimmedLongerSide) {
  SpriteSizes big;
  big.default_size = 4096;  // no scaling, so the padded size shows
  Image out = prepare_sprite(opaque(1024, 512), "arena/floor_tile", big);
  // 1024 + 2 x 30 and 512 + 2 x 30. The art therefore covers columns 30 to 1053 and rows 30 to
  // 541, and the checks below read the pixels on both sides of those limits.
  EXPECT_EQ(out.width(), 1084);
  EXPECT_EQ(out.height(), 572);
  EXPECT_EQ(out.alpha_at(29, 100), 0);
  EXPECT_EQ(out.alpha_at(30, 30), 255);
  EXPECT_EQ(out.alpha_at(1053, 541), 255);
  EXPECT_EQ(out.alpha_at(1054, 541), 0);
}

TEST(PrepareSprite, TrimsTransparentMarginsBeforePadding) {
  Image src(100, 60);
  // The loops stop before 30 and 70, so the opaque block is 50 x 20 with clear margins on all
  // sides.
  for (int y = 10; y < 30; ++y)
    for (int x = 20; x < 70; ++x) src.set_pixel(x, y, Color::white());
  SpriteSizes s;
  Image out = prepare_sprite(src, "icons/lock", s);
  // 50 × 20 used, pad = floor(50 × 0.03) = 1.
  EXPECT_EQ(out.width(), 52);
  EXPECT_EQ(out.height(), 22);
  // Pixel (1, 1) is the first one of the art, just inside the one pixel border.
  EXPECT_EQ(out.alpha_at(1, 1), 255);
  EXPECT_EQ(out.alpha_at(0, 0), 0);
}

TEST(PrepareSprite, NeverEnlargesWhateverTheTarget) {
  // The targets lie below, at and above the source's longer side of 200; only 64 should change the
  // size.
  for (int target : {64, 200, 256, 2048}) {
    SpriteSizes s;
    s.default_size = target;
    // Padding would add to the width and hide the comparison with 200.
    s.pad = 0.0f;
    Image out = prepare_sprite(opaque(200, 100), "x/y", s);
    SCOPED_TRACE(target);
    EXPECT_EQ(out.width(), std::min(200, target));
    EXPECT_LE(out.height(), 100);
  }
}

TEST(PrepareSprite, NoTrimKeepsTransparentMargins) {
  Image src(100, 60);
  for (int y = 10; y < 30; ++y)
    for (int x = 20; x < 70; ++x) src.set_pixel(x, y, Color::white());
  // The list names a full id, so another sprite in the same folder is still trimmed.
  SpriteSizes s = SpriteSizes::parse(R"({"no_trim": ["oggle/tentacle_body"]})");
  Image kept = prepare_sprite(src, "oggle/tentacle_body", s);
  // The listed sprite is not padded either: a pad of floor(100 x 0.03) = 3 would make it 106 wide.
  EXPECT_EQ(kept.width(), 100);
  EXPECT_EQ(kept.height(), 60);
  Image trimmed = prepare_sprite(src, "oggle/tentacle_pad", s);
  // 50 trimmed columns plus a pad of 1 on each side.
  EXPECT_EQ(trimmed.width(), 52);
}

TEST(PrepareSprite, FullyTransparentSourceIsLeftUntrimmed) {
  SpriteSizes s;
  // With no opaque pixel there are no bounds to trim to. The size also stays free of padding,
  // which would add 2 on each side for a length of 80.
  Image out = prepare_sprite(Image(80, 40), "x/y", s);
  EXPECT_EQ(out.width(), 80);
  EXPECT_EQ(out.height(), 40);
}

TEST(SpriteSizes, TargetByIdThenFolderThenDefault) {
  SpriteSizes s = SpriteSizes::parse(
      R"({"sizes": {"oggle/body": 512, "icons": 96, "bad": "big"}, "default": 128, "pad": 0.1})");
  EXPECT_EQ(s.target_size("oggle/body"), 512);
  // Neither this id nor its folder has an entry; the size set for oggle/body does not spread to
  // its neighbours.
  EXPECT_EQ(s.target_size("oggle/iris"), 128);
  EXPECT_EQ(s.target_size("icons/lock"), 96);
  // The entry for this folder is text and not a number, so it is passed over and the default of
  // 128 holds.
  EXPECT_EQ(s.target_size("bad/x"), 128);
  EXPECT_FLOAT_EQ(s.pad, 0.1f);
}

TEST(SpriteSizes, BrokenOrNonObjectFilesGiveDefaults) {
  LogCapture log;
  // Text that does not parse and valid JSON that is not an object, like [1, 2] and 42, end the
  // same way: full defaults and one log line each.
  for (const char* text : {"{not json", "[1, 2]", "42", ""}) {
    SpriteSizes s = SpriteSizes::parse(text);
    EXPECT_TRUE(s.sizes.empty());
    EXPECT_EQ(s.default_size, 256);
    EXPECT_FLOAT_EQ(s.pad, 0.03f);
  }
  EXPECT_EQ(log.lines.size(), 4u);
}

TEST(Art, LiveSpriteUsesTheSizesFile) {
  auto rig = make_art(
      [](FakeFiles& f) {
        f.dirs.push_back("assets/sprites/");
        // The folder entry has to shrink the 128 wide source to 64. Under the default of 256 it
        // would stay at 128, so the width shows that the file was read.
        f.files["tools/sprite_sizes.json"].text = R"({"sizes": {"icons": 64}, "pad": 0})";
        f.files["assets/sprites/icons/lock.png"].image = opaque(128, 128);
      },
      true);
  const Texture* t = rig.art->tex("icons/lock");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 64);
}

TEST(Art, LiveSpriteIsRebuiltWhenItsSourceIsNewer) {
  LogCapture log;
  auto rig = make_art(
      [](FakeFiles& f) {
        f.dirs.push_back("assets/sprites/");
        // The source's time of 200 is later than the prepared copy's 100, so it is rebuilt. The
        // doubt pair below shares one time, which must keep the prepared copy: only a strictly
        // newer source wins.
        f.files["assets/sprites/enemies/earworm.png"] = {opaque(64, 32), 200, ""};
        f.files["assets/game_sprites/enemies/earworm.png"] = {opaque(10, 10), 100, ""};
        f.files["assets/sprites/enemies/doubt.webp"] = {opaque(64, 32), 100, ""};
        f.files["assets/game_sprites/enemies/doubt.png"] = {opaque(10, 10), 100, ""};
      },
      true);
  const Texture* newer = rig.art->tex("enemies/earworm");
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(newer->width(), 64 + 2 * 1);  // rebuilt: trimmed and padded by 1
  const Texture* same_age = rig.art->tex("enemies/doubt");
  ASSERT_NE(same_age, nullptr);
  // The prepared copies are 10 wide and the sources 64, so the width tells which was used.
  EXPECT_EQ(same_age->width(), 10);  // the prepared copy
  // One notice for the first sprite built from source only.
  rig.files->files["assets/sprites/enemies/shard.png"] = {opaque(8, 8), 1, ""};
  // The file was added after Art was made, which works here because no earlier call asked for this
  // id.
  rig.art->tex("enemies/shard");
  int notices = 0;
  // The comparison counts as 0 or 1, so this adds up the matching lines. Other log lines do not
  // matter.
  for (auto& l : log.lines) notices += l.find("using new art straight from assets/sprites") != std::string::npos;
  EXPECT_EQ(notices, 1);
}

TEST(Art, LiveRasterExtensionsAreTriedInOrder) {
  auto rig = make_art(
      [](FakeFiles& f) {
        f.dirs.push_back("assets/sprites/");
        f.files["assets/sprites/a/b.jpeg"].image = opaque(30, 30);
        f.files["assets/sprites/a/b.webp"].image = opaque(20, 20);
      },
      true);
  rig.art->tex("a/b");
  ASSERT_FALSE(rig.files->loads.empty());
  // Only real loads are listed, not checks for existence, so the first entry is the extension that
  // won.
  EXPECT_EQ(rig.files->loads.front(), "assets/sprites/a/b.webp");
}

TEST(Art, LiveVectorSourceIsRenderedAtTheTargetScale) {
  auto rig = make_art(
      [](FakeFiles& f) {
        f.dirs.push_back("assets/sprites/");
        // Vector sources sit in an svgs folder inside the id's own folder, which the id itself
        // leaves out.
        f.files["assets/sprites/enemies/svgs/earworm.svg"].image = opaque(1000, 500);
        f.files["assets/sprites/ui/svgs/dot.svg"].image = opaque(4, 2);
      },
      true);
  const Texture* t = rig.art->tex("enemies/earworm");
  ASSERT_NE(t, nullptr);
  // 1000 x 500 scaled to a longer side of 256 gives 256 x 128. No border is added, unlike for
  // raster sources.
  EXPECT_EQ(t->width(), 256);
  EXPECT_EQ(t->height(), 128);
  // A tiny drawing is enlarged at most eightfold.
  const Texture* dot = rig.art->tex("ui/dot");
  ASSERT_NE(dot, nullptr);
  // Reaching 256 from 4 would take a factor of 64; the limit of 8 gives 32 x 16.
  EXPECT_EQ(dot->width(), 32);
  EXPECT_EQ(dot->height(), 16);
}

TEST(Art, BandOfTransparentAndOpaqueStrips) {
  auto rig = make_art(
      [](FakeFiles& f) {
        f.files["assets/game_sprites/s/clear.png"].image = Image(64, 16);
        f.files["assets/game_sprites/s/mid.png"].image = strip(100, 20, 5, 15);
      },
      false);
  // A sprite without opaque pixels gets the same answer as a missing one, so callers never see a
  // band of height 0.
  EXPECT_EQ(rig.art->band("s/clear"), Vec2(1.0f, 0.5f));
  Vec2 b = rig.art->band("s/mid");
  EXPECT_FLOAT_EQ(b.x, 0.5f);   // rows 5..14 of 20
  EXPECT_FLOAT_EQ(b.y, 0.5f);   // (5 + 14 + 1) / 2 / 20
}

TEST(Art, BandMeasuresOnlyTheGivenColumns) {
  // Left tenth: rows 2..5 opaque; the rest: rows 0..19.
  Image img(100, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x)
      if (x >= 10 || (y >= 2 && y < 6)) img.set_pixel(x, y, Color::white());
  auto rig = make_art([&](FakeFiles& f) { f.files["assets/game_sprites/oggle/tip.png"].image = img; }, false);
  // Of 100 columns this range covers only the left tenth, where 4 of 20 rows are opaque. The
  // second value is the middle of rows 2 to 5 as a share of the height, 4 / 20.
  Vec2 stem = rig.art->band("oggle/tip", 0.02f, 0.10f);
  EXPECT_FLOAT_EQ(stem.x, 4.0f / 20.0f);
  EXPECT_FLOAT_EQ(stem.y, (2.0f + 5.0f + 1.0f) / 2.0f / 20.0f);
  Vec2 whole = rig.art->band("oggle/tip", 0.5f, 1.0f);
  // The right half is opaque from top to bottom, so the narrow rows on the left must not count
  // here.
  EXPECT_FLOAT_EQ(whole.x, 1.0f);
  // Cached per range: changing nothing on disk, the first answer stays.
  EXPECT_EQ(rig.art->band("oggle/tip", 0.02f, 0.10f), stem);
}

TEST(Art, ColumnProfileOfAGeneratedWedge) {
  // Column x has x + 1 opaque rows out of 8 (a wedge widening to the right).
  Image img(8, 8);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y <= x; ++y) img.set_pixel(x, y, Color{1, 1, 1, 0.9f});
  img.set_pixel(0, 7, Color{1, 1, 1, 0.3f});  // below the half-alpha line: not counted
  auto rig = make_art([&](FakeFiles& f) { f.files["assets/game_sprites/w/wedge.png"].image = img; }, false);
  const auto& p = rig.art->column_profile("w/wedge", 4);
  ASSERT_EQ(p.size(), 4u);
  // Samples at columns floor((k + 0.5) / 4 × 8) = 1, 3, 5, 7.
  EXPECT_FLOAT_EQ(p[0], 2.0f / 8.0f);
  EXPECT_FLOAT_EQ(p[1], 4.0f / 8.0f);
  EXPECT_FLOAT_EQ(p[2], 6.0f / 8.0f);
  EXPECT_FLOAT_EQ(p[3], 1.0f);
  // Without a count there are 64 samples, eight for each of the 8 columns: the first reads column
  // 0 and the last column 7.
  const auto& p64 = rig.art->column_profile("w/wedge");
  ASSERT_EQ(p64.size(), 64u);
  EXPECT_FLOAT_EQ(p64[0], 1.0f / 8.0f);
  EXPECT_FLOAT_EQ(p64[63], 1.0f);
  // The first answer is still valid and unchanged after the second was made.
  EXPECT_FLOAT_EQ(p[3], 1.0f);
  // Comparing addresses shows that the stored profile did not move when the second was added, so
  // callers may keep the reference.
  EXPECT_EQ(&rig.art->column_profile("w/wedge", 4), &p);
}

TEST(Art, RealFilesOnDiskRoundTrip) {
  // Declared before art, so the folder is removed only after art is destroyed.
  umbra::testing::TempDir temp;
  const std::filesystem::path& root = temp.root();
  std::filesystem::create_directories(root / "assets/game_sprites/icons");
  ASSERT_TRUE(opaque(24, 12).save_png((root / "assets/game_sprites/icons/lock.png").string()));
  ArtDesc desc;
  // With no files object in desc, Art reads the disk, and the usual asset paths are taken below
  // this folder.
  desc.resource_root = root.string();
  desc.developer = true;  // no assets/sprites folder: still not live
  Art art(std::move(desc));
  EXPECT_FALSE(art.live());
  const Texture* t = art.tex("icons/lock");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 24);
  EXPECT_EQ(t->height(), 12);
  EXPECT_EQ(art.tex("icons/missing"), nullptr);
}
