// Fonts over SDL_ttf. A Font measures and wraps UTF-8 text at any size in the
// canvas's units (measuring works headless: no renderer is needed), and keeps
// a glyph atlas for drawing: glyphs are rasterised at a few bucketed pixel
// sizes (and with outlines, in the same atlas) on first use and drawn as
// textured quads scaled to the requested size.
//
// Sizes are em sizes: a 16-unit font is 16 units from em top to em bottom.
// The default fonts are process-wide and live until the process ends; set
// their path once at start-up. A missing font file logs one line and the font
// measures with rough fixed metrics and draws nothing. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/image.h"
#include "platform/math.h"
#include "platform/texture.h"

typedef struct _TTF_Font TTF_Font;

namespace umbra {

// A glyph as drawn: its texels in the atlas and where the quad sits.
struct AtlasGlyph {
  PixelRect atlas;   // empty for blank glyphs (space)
  Vec2 offset;       // quad top-left from the pen on the baseline, in bucket pixels
  float bucket = 0;  // pixel size it was rasterised at
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Null (after one log line) when the file cannot be opened.
  static std::unique_ptr<Font> load(const std::string& path);

  // The regular and bold default fonts; the bold one is looked for beside the
  // regular one as "<name>-Bold.ttf".
  static void set_default_path(const std::string& path);
  static const Font& default_font();
  static const Font& default_bold();

  bool valid() const { return metrics_font_ != nullptr; }
  const std::string& path() const { return path_; }

  // Width of the widest line and height of all lines.
  Vec2 measure(std::string_view utf8, float size) const;
  float line_width(std::string_view utf8_line, float size) const;
  float line_height(float size) const { return line_skip_ * size; }
  // Both positive: distance from the baseline up to the top and down to the bottom.
  float ascent(float size) const { return ascent_ * size; }
  float descent(float size) const { return descent_ * size; }
  float char_advance(char32_t codepoint, float size) const { return advance_unit(codepoint) * size; }
  // The font's kerning between two neighbours (negative pulls `next` closer
  // to `prev`); 0 when either is 0 or the font has no pair for them. Text is
  // laid out as pen += kerning(prev, c) + advance(c), measured and drawn alike.
  float kerning(char32_t prev, char32_t next, float size) const { return kerning_unit(prev, next) * size; }

  // Word wrap: breaks at spaces and newlines; a word wider than max_width is
  // broken between characters. No line is wider than max_width unless it is
  // one character.
  std::vector<std::string> wrap(std::string_view text, float size, float max_width) const;

  // --- drawing support (canvas backends) ----------------------------------
  // The bucket pixel size used to draw at `pixel_size` on screen.
  static int bucket_for(float pixel_size);
  // Rasterises on first use; null for a font that failed to load.
  const AtlasGlyph* glyph(char32_t codepoint, int bucket, int outline_px) const;
  const AtlasGlyph* rasterise(char32_t codepoint, int bucket, int outline_px) const;
  // The atlas texture (one for all buckets and outlines of this font).
  const TextureRef& atlas() const { return atlas_; }

 private:
  Font() = default;
  float advance_unit(char32_t cp) const;
  float kerning_unit(char32_t prev, char32_t next) const;
  // Width of a run of text in ems, kerning included; stops at a newline.
  float run_unit(std::string_view utf8) const;
  TTF_Font* bucket_font(int bucket) const;
  bool place(int w, int h, PixelRect& out) const;

  std::string path_;
  TTF_Font* metrics_font_ = nullptr;
  float ascent_ = 0.8f;
  float descent_ = 0.2f;
  float line_skip_ = 1.17f;
  std::array<float, 128> ascii_advance_{};
  mutable std::unordered_map<char32_t, float> advance_cache_;
  // Kerning of printable ASCII pairs, read once at load; others on first use.
  std::vector<float> ascii_kerning_;
  mutable std::unordered_map<uint64_t, float> kerning_cache_;

  mutable std::unordered_map<int, TTF_Font*> bucket_fonts_;
  mutable std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  // ASCII glyphs per (bucket, outline), so drawing plain text skips the hash
  // lookup; the entries point into glyphs_, whose nodes never move.
  using AsciiTable = std::array<const AtlasGlyph*, 128>;
  mutable std::unordered_map<uint32_t, AsciiTable> ascii_tables_;
  mutable uint32_t ascii_key_ = ~0u;
  mutable AsciiTable* ascii_table_ = nullptr;
  mutable TextureRef atlas_;
  // Shelf packer state.
  mutable int shelf_x_ = 1;
  mutable int shelf_y_ = 1;
  mutable int shelf_h_ = 0;
};

// UTF-8 decoding shared by the text code: the next code point at `i`,
// advancing `i`; malformed bytes decode as U+FFFD one byte at a time.
char32_t next_codepoint(std::string_view s, size_t& i);

}  // namespace umbra
