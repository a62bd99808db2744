#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace umbra {
namespace {

// Metrics are read once at a large size without hinting and scaled, so a
// measurement is the same at every size and matches the scaled atlas glyphs.
constexpr int METRICS_PX = 128;
constexpr int ATLAS_START = 1024;
constexpr int ATLAS_MAX = 4096;
constexpr int BUCKETS[] = {10, 13, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};
constexpr int MAX_OUTLINE_PX = 16;
// Rough metrics for a font that could not be loaded, so layout still works.
constexpr float FALLBACK_ADVANCE = 0.55f;

bool ensure_ttf() {
  static bool ok = [] {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    log_line("Font: can't start the font library: %s", TTF_GetError());
    return false;
  }();
  return ok;
}

std::string& default_path() {
  static std::string path;
  return path;
}

std::string bold_path_for(const std::string& regular) {
  auto dot = regular.rfind(".ttf");
  if (dot == std::string::npos) return regular;
  return regular.substr(0, dot) + "-Bold" + regular.substr(dot);
}

// Defaults are deliberately never destroyed: they are used from static
// destructors and outlive every renderer, and closing them after the font
// library shut down would be worse than leaving it to the process's end.
const Font& load_default(const std::string& path) {
  std::unique_ptr<Font> f;
  if (!path.empty()) f = Font::load(path);
  else log_line("Font: no default path set; text measures roughly and does not draw");
  if (!f) f = Font::load("");
  return *f.release();
}

uint64_t glyph_key(char32_t cp, int bucket, int outline) {
  return (uint64_t(cp) << 24) | (uint64_t(bucket & 0xfff) << 12) | uint64_t(outline & 0xfff);
}

}  // namespace

char32_t next_codepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    uint8_t cc = byte(i + k);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += len;
  return cp;
}

Font::~Font() {
  if (!TTF_WasInit()) return;
  for (auto& [size, f] : bucket_fonts_) TTF_CloseFont(f);
  if (metrics_font_) TTF_CloseFont(metrics_font_);
}

std::unique_ptr<Font> Font::load(const std::string& path) {
  std::unique_ptr<Font> font(new Font());
  font->path_ = path;
  // An empty path makes the rough stand-in used when the default is missing.
  if (path.empty()) {
    font->ascii_advance_.fill(FALLBACK_ADVANCE);
    return font;
  }
  if (!ensure_ttf()) return nullptr;
  TTF_Font* f = TTF_OpenFont(path.c_str(), METRICS_PX);
  if (!f) {
    log_line("Font: can't load %s", path.c_str());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_NONE);
  font->metrics_font_ = f;
  font->ascent_ = float(TTF_FontAscent(f)) / METRICS_PX;
  font->descent_ = float(-TTF_FontDescent(f)) / METRICS_PX;
  font->line_skip_ = float(TTF_FontLineSkip(f)) / METRICS_PX;
  for (char32_t c = 0; c < 128; ++c) {
    int minx, maxx, miny, maxy, adv = 0;
    if (c >= 32 && TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &adv) == 0)
      font->ascii_advance_[c] = float(adv) / METRICS_PX;
  }
  // Kerning pairs are read without hinting at the metrics size like the
  // advances, so kerned text measures the same at every size.
  font->ascii_kerning_.assign(128 * 128, 0.0f);
  if (TTF_GetFontKerning(f)) {
    for (char32_t a = 32; a < 127; ++a)
      for (char32_t b = 32; b < 127; ++b)
        font->ascii_kerning_[a * 128 + b] = float(TTF_GetFontKerningSizeGlyphs32(f, a, b)) / METRICS_PX;
  }
  font->atlas_ = Texture::from_image(Image(ATLAS_START, ATLAS_START), TextureDesc{.keep_image = true});
  return font;
}

void Font::set_default_path(const std::string& path) { default_path() = path; }

const Font& Font::default_font() {
  static const Font& f = load_default(default_path());
  return f;
}

const Font& Font::default_bold() {
  static const Font& f = load_default(default_path().empty() ? std::string() : bold_path_for(default_path()));
  return f;
}

float Font::advance_unit(char32_t cp) const {
  if (cp < 128) return ascii_advance_[cp];
  if (!metrics_font_) return FALLBACK_ADVANCE;
  auto it = advance_cache_.find(cp);
  if (it != advance_cache_.end()) return it->second;
  int minx, maxx, miny, maxy, adv = 0;
  float a = TTF_GlyphMetrics32(metrics_font_, cp, &minx, &maxx, &miny, &maxy, &adv) == 0 ? float(adv) / METRICS_PX : 0;
  advance_cache_.emplace(cp, a);
  return a;
}

float Font::kerning_unit(char32_t prev, char32_t next) const {
  if (!metrics_font_ || prev == 0 || next == 0) return 0;
  if (prev < 128 && next < 128) return ascii_kerning_[prev * 128 + next];
  uint64_t key = (uint64_t(prev) << 32) | uint64_t(next);
  auto it = kerning_cache_.find(key);
  if (it != kerning_cache_.end()) return it->second;
  float k = TTF_GetFontKerning(metrics_font_)
                ? float(TTF_GetFontKerningSizeGlyphs32(metrics_font_, prev, next)) / METRICS_PX
                : 0.0f;
  kerning_cache_.emplace(key, k);
  return k;
}

float Font::run_unit(std::string_view run) const {
  float w = 0;
  char32_t prev = 0;
  for (size_t i = 0; i < run.size();) {
    char32_t cp = next_codepoint(run, i);
    if (cp == '\n') break;
    w += kerning_unit(prev, cp) + advance_unit(cp);
    prev = cp;
  }
  return w;
}

float Font::line_width(std::string_view line, float size) const { return run_unit(line) * size; }

Vec2 Font::measure(std::string_view text, float size) const {
  float widest = 0, current = 0;
  int lines = 1;
  char32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = next_codepoint(text, i);
    if (cp == '\n') {
      widest = std::max(widest, current);
      current = 0;
      prev = 0;
      ++lines;
      continue;
    }
    current += kerning_unit(prev, cp) + advance_unit(cp);
    prev = cp;
  }
  widest = std::max(widest, current);
  return {widest * size, float(lines) * line_height(size)};
}

namespace {
char32_t first_codepoint(std::string_view s) {
  size_t i = 0;
  return s.empty() ? 0 : next_codepoint(s, i);
}
char32_t last_codepoint(std::string_view s) {
  if (s.empty()) return 0;
  size_t start = s.size() - 1;
  while (start > 0 && (uint8_t(s[start]) & 0xC0) == 0x80) --start;
  return next_codepoint(s, start);
}
}  // namespace

std::vector<std::string> Font::wrap(std::string_view text, float size, float max_width) const {
  std::vector<std::string> out;
  const float space = advance_unit(' ') * size;
  size_t para_start = 0;
  while (para_start <= text.size()) {
    size_t para_end = text.find('\n', para_start);
    if (para_end == std::string_view::npos) para_end = text.size();
    std::string_view para = text.substr(para_start, para_end - para_start);

    std::string line;
    float line_w = 0;
    bool any_word = false;
    size_t pos = 0;
    while (pos < para.size()) {
      size_t ws = para.find_first_not_of(' ', pos);
      if (ws == std::string_view::npos) break;
      size_t we = para.find(' ', ws);
      if (we == std::string_view::npos) we = para.size();
      std::string_view word = para.substr(ws, we - ws);
      pos = we;
      any_word = true;
      float word_w = line_width(word, size);
      // Joining kerns the space against both of its neighbours, as drawing will.
      float join = line.empty() ? 0.0f
                                : (kerning_unit(last_codepoint(line), ' ') + kerning_unit(' ', first_codepoint(word))) * size;
      if (!line.empty() && line_w + join + space + word_w <= max_width) {
        line += ' ';
        line += word;
        line_w += join + space + word_w;
        continue;
      }
      if (!line.empty()) {
        out.push_back(std::move(line));
        line.clear();
        line_w = 0;
      }
      if (word_w <= max_width) {
        line.assign(word);
        line_w = word_w;
        continue;
      }
      // An overlong word is cut between characters; each piece holds at
      // least one character so the loop always advances.
      size_t i = 0;
      while (i < word.size()) {
        size_t piece_start = i;
        float piece_w = 0;
        char32_t prev = 0;
        while (i < word.size()) {
          size_t next = i;
          char32_t cp = next_codepoint(word, next);
          float a = (kerning_unit(prev, cp) + advance_unit(cp)) * size;
          if (i > piece_start && piece_w + a > max_width) break;
          piece_w += a;
          prev = cp;
          i = next;
        }
        std::string_view piece = word.substr(piece_start, i - piece_start);
        if (i < word.size()) {
          out.emplace_back(piece);
        } else {
          line.assign(piece);
          line_w = piece_w;
        }
      }
    }
    if (!line.empty() || !any_word) out.push_back(std::move(line));
    if (para_end == text.size()) break;
    para_start = para_end + 1;
  }
  return out;
}

int Font::bucket_for(float pixel_size) {
  for (int b : BUCKETS)
    if (float(b) >= pixel_size * 0.95f) return b;
  return BUCKETS[std::size(BUCKETS) - 1];
}

TTF_Font* Font::bucket_font(int bucket) const {
  auto it = bucket_fonts_.find(bucket);
  if (it != bucket_fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path_.c_str(), bucket);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  bucket_fonts_.emplace(bucket, f);
  return f;
}

bool Font::place(int w, int h, PixelRect& out) const {
  Image* atlas = atlas_->edit_image();
  if (!atlas) return false;
  // One texel of gutter keeps linear filtering from bleeding neighbours in.
  const int pad = 1;
  for (;;) {
    if (shelf_x_ + w + pad > atlas->width()) {
      shelf_x_ = pad;
      shelf_y_ += shelf_h_ + pad;
      shelf_h_ = 0;
    }
    if (shelf_y_ + h + pad <= atlas->height()) break;
    if (atlas->height() >= ATLAS_MAX) return false;
    Image bigger(atlas->width(), atlas->height() * 2);
    bigger.blit(*atlas, 0, 0);
    // Atlas coordinates are kept in texels, so growing only changes the
    // divisor used when vertices are made.
    atlas_->set_image(std::move(bigger));
    atlas = atlas_->edit_image();
  }
  out = {shelf_x_, shelf_y_, w, h};
  shelf_x_ += w + pad;
  shelf_h_ = std::max(shelf_h_, h);
  return true;
}

const AtlasGlyph* Font::glyph(char32_t cp, int bucket, int outline_px) const {
  if (!metrics_font_) return nullptr;
  outline_px = std::clamp(outline_px, 0, MAX_OUTLINE_PX);
  if (cp >= 128) return rasterise(cp, bucket, outline_px);
  const uint32_t key = (uint32_t(bucket) << 8) | uint32_t(outline_px);
  if (key != ascii_key_) {
    auto [it, fresh] = ascii_tables_.try_emplace(key);
    if (fresh) it->second.fill(nullptr);
    ascii_key_ = key;
    ascii_table_ = &it->second;
  }
  const AtlasGlyph*& slot = (*ascii_table_)[cp];
  if (!slot) slot = rasterise(cp, bucket, outline_px);
  return slot;
}

const AtlasGlyph* Font::rasterise(char32_t cp, int bucket, int outline_px) const {
  uint64_t key = glyph_key(cp, bucket, outline_px);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return &it->second;

  AtlasGlyph g;
  g.bucket = float(bucket);
  TTF_Font* f = bucket_font(bucket);
  if (f && cp != ' ' && cp != '\t') {
    // The ascent is read without outline: SDL_ttf grows it with the outline,
    // but the outline box is already shifted by the outline width below.
    TTF_SetFontOutline(f, 0);
    const int ascent = TTF_FontAscent(f);
    TTF_SetFontOutline(f, outline_px);
    int minx = 0, maxx, miny, maxy, adv;
    TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv);
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (s) {
      Image img = Image::from_surface(s);
      SDL_FreeSurface(s);
      PixelRect used = img.used_rect();
      PixelRect slot;
      if (!used.empty() && place(used.w, used.h, slot)) {
        atlas_->edit_image()->blit(img.cropped(used), slot.x, slot.y);
        atlas_->mark_changed(slot);
        g.atlas = slot;
        // The rendered box starts at the pen (or left of it for glyphs that
        // overhang) and at the line top; outlines grow it on every side.
        // Kept relative to the baseline so every bucket lines up.
        g.offset = {float(std::min(0, minx) - outline_px + used.x), float(-outline_px + used.y - ascent)};
      }
    }
  }
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace umbra
