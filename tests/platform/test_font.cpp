#include "platform/font.h"

#include <gtest/gtest.h>

#include "platform/batch_canvas.h"
#include "platform/canvas.h"
#include "platform/font_path.h"
#include "platform/log.h"

namespace umbra {
namespace {

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = Font::load(testing::resource_font("DejaVuSans.ttf")).release(); }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(font_, nullptr) << "the build should copy DejaVuSans.ttf next to the tests"; }
  static Font* font_;
};
Font* FontTest::font_ = nullptr;

TEST_F(FontTest, WiderTextMeasuresWiderAndScalesWithSize) {
  Vec2 short_text = font_->measure("Hello", 16);
  Vec2 long_text = font_->measure("Hello, world", 16);
  EXPECT_GT(short_text.x, 0.0f);
  EXPECT_GT(long_text.x, short_text.x);
  EXPECT_FLOAT_EQ(short_text.y, long_text.y);
  // Measuring is linear in size, so layout at any zoom agrees.
  Vec2 doubled = font_->measure("Hello", 32);
  EXPECT_NEAR(doubled.x, short_text.x * 2, 1e-3f);
  EXPECT_NEAR(doubled.y, short_text.y * 2, 1e-3f);
  // "W" is a wide glyph in any sane font, "i" a narrow one.
  EXPECT_GT(font_->char_advance('W', 16), font_->char_advance('i', 16));
}

TEST_F(FontTest, MultiLineMeasureUsesWidestLineAndAllLines) {
  Vec2 one = font_->measure("abc", 20);
  Vec2 wide = font_->measure("abcdefgh", 20);
  Vec2 both = font_->measure("abc\nabcdefgh\nab", 20);
  EXPECT_FLOAT_EQ(both.x, wide.x);
  EXPECT_NEAR(both.y, one.y * 3, 1e-3f);
  EXPECT_NEAR(one.y, font_->line_height(20), 1e-4f);
  EXPECT_GT(font_->ascent(20), font_->descent(20));
  EXPECT_GT(font_->descent(20), 0.0f);
  EXPECT_GE(font_->line_height(20), font_->ascent(20) + font_->descent(20) - 1e-3f);
}

TEST_F(FontTest, Utf8IsDecodedNotCountedAsBytes) {
  // "é" is two bytes but one glyph, about as wide as "e".
  EXPECT_NEAR(font_->measure("\xC3\xA9", 16).x, font_->measure("e", 16).x, 0.5f);
  // Broken sequences do not crash or swallow the rest of the text.
  EXPECT_GT(font_->measure("a\xC3", 16).x, font_->measure("a", 16).x);
  size_t i = 0;
  std::string_view s = "\xE2\x82\xAC!";
  EXPECT_EQ(next_codepoint(s, i), U'\u20AC');
  EXPECT_EQ(next_codepoint(s, i), U'!');
  EXPECT_EQ(i, s.size());
}

TEST_F(FontTest, WrapBreaksAtSpacesWithinWidth) {
  const std::string text = "the quick brown fox jumps over the lazy dog again and again";
  const float size = 16, max_width = 120;
  auto lines = font_->wrap(text, size, max_width);
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const auto& line : lines) {
    EXPECT_LE(font_->line_width(line, size), max_width) << line;
    EXPECT_FALSE(line.empty());
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ');
    if (!joined.empty()) joined += ' ';
    joined += line;
  }
  EXPECT_EQ(joined, text);
  // Greedy: the next line's first word would not have fitted on this one.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    std::string first_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
    EXPECT_GT(font_->line_width(lines[i] + " " + first_word, size), max_width);
  }
}

TEST_F(FontTest, WrapCutsOverlongWordsAndKeepsNewlines) {
  const float size = 16, max_width = 60;
  auto lines = font_->wrap("a supercalifragilistic word\nnext", size, max_width);
  std::string all;
  for (const auto& line : lines) {
    // Only a single character may be wider than the limit.
    if (line.size() > 1) {
      EXPECT_LE(font_->line_width(line, size), max_width) << line;
    }
    all += line;
  }
  EXPECT_NE(all.find("supercalifragilistic"), std::string::npos) << "pieces keep every character in order";
  EXPECT_EQ(lines.back(), "next");
  // Empty paragraphs survive as empty lines.
  auto blank = font_->wrap("one\n\ntwo", size, 500);
  ASSERT_EQ(blank.size(), 3u);
  EXPECT_EQ(blank[1], "");
  // A width below one character still makes progress.
  auto tiny = font_->wrap("abc", size, 1);
  EXPECT_EQ(tiny, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FontTest, GlyphsLandInTheAtlasOncePerBucketAndOutline) {
  int bucket = Font::bucket_for(18);
  EXPECT_GE(bucket, 17);
  const AtlasGlyph* a = font_->glyph('A', bucket, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->atlas.empty());
  EXPECT_EQ(font_->glyph('A', bucket, 0), a) << "cached, not rasterised again";
  const AtlasGlyph* outlined = font_->glyph('A', bucket, 2);
  ASSERT_NE(outlined, nullptr);
  EXPECT_GT(outlined->atlas.w, a->atlas.w);
  EXPECT_LT(outlined->offset.x, a->offset.x);
  // Glyph tops are above the baseline.
  EXPECT_LT(a->offset.y, 0.0f);
  EXPECT_TRUE(font_->glyph(' ', bucket, 0)->atlas.empty());
  // The atlas holds real coverage where the glyph was put.
  const Image* atlas = font_->atlas()->image();
  ASSERT_NE(atlas, nullptr);
  EXPECT_FALSE(Image(atlas->cropped(a->atlas)).used_rect().empty());
}

// Kerned pairs sit closer than their advances, and the canvas lays glyphs out
// exactly as the font measures them, so centred and right-aligned text, wrap
// and widget sizes agree with what is drawn.
TEST_F(FontTest, KerningPairsTightenTextAndMeasureAsDrawn) {
  const float size = 64;
  struct Pair {
    const char* text;
    bool kerned;
  };
  for (Pair p : {Pair{"AV", true}, Pair{"To", true}, Pair{"LT", true}, Pair{"ab", false}}) {
    float loose = font_->char_advance(p.text[0], size) + font_->char_advance(p.text[1], size);
    float kerned = font_->measure(p.text, size).x;
    if (p.kerned) {
      EXPECT_LT(kerned, loose - 0.02f * size) << p.text;
    } else {
      EXPECT_FLOAT_EQ(kerned, loose) << p.text;
    }
    EXPECT_FLOAT_EQ(font_->line_width(p.text, size), kerned) << p.text;
  }
  EXPECT_FLOAT_EQ(font_->kerning('A', 'V', size), font_->measure("AV", size).x - font_->char_advance('A', size) -
                                                      font_->char_advance('V', size));
  EXPECT_EQ(font_->kerning(0, 'V', size), 0.0f);
  // Across a line break there is no pair.
  EXPECT_FLOAT_EQ(font_->measure("A\nV", size).x, std::max(font_->char_advance('A', size), font_->char_advance('V', size)));

  // Drawn: in "AVA" (two kerned pairs) the second A starts exactly the
  // measured width of the whole text less its own advance after the first
  // (both have the same glyph offset).
  BatchCanvas canvas;
  canvas.text({0, 0}, "AVA", TextStyle{.size = size, .font = font_});
  auto v = canvas.vertices();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_NEAR(v[8].position.x - v[0].position.x, font_->line_width("AVA", size) - font_->char_advance('A', size), 1e-3f);
  EXPECT_LT(font_->kerning('V', 'A', size), 0.0f);
  EXPECT_NEAR(v[4].position.x - v[0].position.x,
              font_->line_width("A", size) + font_->kerning('A', 'V', size) +
                  (font_->glyph('V', Font::bucket_for(size), 0)->offset.x - font_->glyph('A', Font::bucket_for(size), 0)->offset.x) *
                      size / float(Font::bucket_for(size)),
              1e-3f);
}

TEST_F(FontTest, WrapKeepsEveryKernedLineWithinTheWidth) {
  const std::string text = "To Vault AVAVA Tomorrow We Try Lovely Yarns";
  for (float width : {60.0f, 110.0f, 170.0f, 260.0f}) {
    for (const std::string& line : font_->wrap(text, 20, width)) {
      if (line.size() > 1) {
        EXPECT_LE(font_->line_width(line, 20), width + 1e-3f) << line;
      }
    }
  }
  // A line exactly as wide as its kerned text still fits on one line.
  EXPECT_EQ(font_->wrap("To Yarn", 20, font_->line_width("To Yarn", 20)).size(), 1u);
}

TEST(FontLoad, MissingFileGivesNullAndOneLogLine) {
  std::vector<std::string> lines;
  set_log_sink([&](bool, const std::string& l) { lines.push_back(l); });
  auto f = Font::load("/nonexistent/font.ttf");
  set_log_sink({});
  EXPECT_EQ(f, nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Font: can't load /nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace umbra
