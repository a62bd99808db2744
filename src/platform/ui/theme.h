// Themes: named style values per control kind ("Button" / "hover"), shared by
// many controls. A control resolves the values it needs once, when it enters
// a tree or the theme changes, and keeps them in its own cache; it never
// looks them up per frame. Every set_* emits `changed`, which restyles every
// control wearing the theme at once (their minimum sizes are invalidated).
//
// Lookup order for a control: its own overrides, then each of its kinds in
// turn (e.g. "CheckBox" then "Button") in the theme, then the toolkit's
// defaults. Themes are owned by whoever made them and must outlive the
// controls that wear them. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/math.h"
#include "platform/signal.h"
#include "platform/texture.h"
#include "platform/ui/style_box.h"

namespace umbra {

class Font;

class Theme {
 public:
  Theme() = default;
  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

  void set_style(std::string_view kind, std::string_view name, const StyleBox& box);
  void set_color(std::string_view kind, std::string_view name, Color c);
  void set_constant(std::string_view kind, std::string_view name, float v);
  void set_font_size(std::string_view kind, std::string_view name, float size);
  void set_icon(std::string_view kind, std::string_view name, TextureRef icon);
  void set_default_font_size(float size);
  void set_default_font(const Font* font);

  std::optional<StyleBox> style(std::string_view kind, std::string_view name) const;
  std::optional<Color> color(std::string_view kind, std::string_view name) const;
  std::optional<float> constant(std::string_view kind, std::string_view name) const;
  std::optional<float> font_size(std::string_view kind, std::string_view name) const;
  std::optional<TextureRef> icon(std::string_view kind, std::string_view name) const;
  float default_font_size() const { return default_font_size_; }
  const Font* default_font() const { return default_font_; }

  // Several edits as one change: `changed` fires once at the end.
  void begin_batch() { ++batch_; }
  void end_batch();

  // Bumped by every change; controls compare it to their cache.
  uint64_t version() const { return version_; }
  Signal<> changed;

  // A neutral theme for controls that wear none (flat greys).
  static Theme& fallback();

 private:
  static std::string key(std::string_view kind, std::string_view name);
  void touch();

  std::unordered_map<std::string, StyleBox> styles_;
  std::unordered_map<std::string, Color> colors_;
  std::unordered_map<std::string, float> constants_;
  std::unordered_map<std::string, float> font_sizes_;
  std::unordered_map<std::string, TextureRef> icons_;
  float default_font_size_ = 16.0f;
  const Font* default_font_ = nullptr;
  uint64_t version_ = 1;
  int batch_ = 0;
  bool batch_dirty_ = false;
};

}  // namespace umbra
