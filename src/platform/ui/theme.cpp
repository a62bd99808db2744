/*
 * Stores named style values in one map per value type and tells listeners when they change. A
 * setter writes its entry under the joined kind and name, then calls touch(), which raises the
 * version and either emits the signal or, inside a batch, leaves that to the outermost
 * end_batch(). The getters look up the same joined key and return an optional, so a caller can
 * tell a missing value from a stored one. fallback() fills one shared theme through the same
 * setters.
 */
#include "platform/ui/theme.h"

namespace umbra {

// Joins the two with a slash: "Button" and "hover" become "Button/hover", 6 + 5 + 1 characters,
// the reserved size. The slash keeps pairs such as "ab", "c" and "a", "bc" apart, as long as kinds
// contain no slash themselves.
std::string Theme::key(std::string_view kind, std::string_view name) {
  std::string k;
  k.reserve(kind.size() + name.size() + 1);
  k.append(kind).push_back('/');
  k.append(name);
  return k;
}

// Setters call this after the write, so a listener that reads the theme back finds the new value.
// The version rises on every edit, even inside a batch; only the signal is held back.
void Theme::touch() {
  ++version_;
  if (batch_ > 0) {
    batch_dirty_ = true;
    return;
  }
  changed.emit();
}

// Batches nest: after two begins, the first end takes the count from 2 to 1 and stays quiet, the
// second reaches 0 and emits if there was an edit. An end without a begin does nothing. The flag
// is cleared before emitting so that a batch opened by a listener starts fresh.
void Theme::end_batch() {
  if (batch_ > 0 && --batch_ == 0 && batch_dirty_) {
    batch_dirty_ = false;
    changed.emit();
  }
}

// Overwrites without comparing, so setting an equal value still counts as a change and notifies
// the listeners.
void Theme::set_style(std::string_view kind, std::string_view name, const StyleBox& box) {
  styles_[key(kind, name)] = box;
  touch();
}
void Theme::set_color(std::string_view kind, std::string_view name, Color c) {
  colors_[key(kind, name)] = c;
  touch();
}
void Theme::set_constant(std::string_view kind, std::string_view name, float v) {
  constants_[key(kind, name)] = v;
  touch();
}
void Theme::set_font_size(std::string_view kind, std::string_view name, float size) {
  font_sizes_[key(kind, name)] = size;
  touch();
}
void Theme::set_icon(std::string_view kind, std::string_view name, TextureRef icon) {
  icons_[key(kind, name)] = std::move(icon);
  touch();
}
void Theme::set_default_font_size(float size) {
  default_font_size_ = size;
  touch();
}
// Keeps the bare pointer and never frees it, so the font must live as long as the theme may hand
// it out.
void Theme::set_default_font(const Font* font) {
  default_font_ = font;
  touch();
}

template <class M>
static auto find_in(const M& m, const std::string& k) -> std::optional<typename M::mapped_type> {
  // find() does not add an entry for a missing key, as operator[] would.
  auto it = m.find(k);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

std::optional<StyleBox> Theme::style(std::string_view kind, std::string_view name) const {
  return find_in(styles_, key(kind, name));
}
std::optional<Color> Theme::color(std::string_view kind, std::string_view name) const {
  return find_in(colors_, key(kind, name));
}
std::optional<float> Theme::constant(std::string_view kind, std::string_view name) const {
  return find_in(constants_, key(kind, name));
}
std::optional<float> Theme::font_size(std::string_view kind, std::string_view name) const {
  return find_in(font_sizes_, key(kind, name));
}

std::optional<TextureRef> Theme::icon(std::string_view kind, std::string_view name) const {
  return find_in(icons_, key(kind, name));
}

Theme& Theme::fallback() {
  // The initialiser runs on the first call only; later calls return the same theme, so an edit
  // through the reference reaches all its users.
  static Theme* theme = [] {
    auto* t = new Theme();  // lives for the process: controls may outlive any owner
    Color text{0.9f, 0.9f, 0.9f};
    // Tooltips get this colour too: their kinds are "TooltipPanel", then "Label", and no
    // font_color is set here for the first.
    t->set_color("Label", "font_color", text);
    t->set_color("Button", "font_color", text);
    t->set_color("Button", "font_hover_color", Color::white());
    t->set_color("Button", "font_pressed_color", Color::white());
    t->set_color("Button", "font_hover_pressed_color", Color::white());
    t->set_color("Button", "font_focus_color", text);
    t->set_color("Button", "font_disabled_color", Color{0.5f, 0.5f, 0.5f});
    t->set_style("Button", "normal", StyleBox::flat({0.2f, 0.2f, 0.22f}, {0.35f, 0.35f, 0.4f}, 1, 3, 6));
    t->set_style("Button", "hover", StyleBox::flat({0.26f, 0.26f, 0.3f}, {0.5f, 0.5f, 0.55f}, 1, 3, 6));
    t->set_style("Button", "pressed", StyleBox::flat({0.14f, 0.14f, 0.16f}, {0.6f, 0.6f, 0.65f}, 1, 3, 6));
    t->set_style("Button", "hover_pressed", StyleBox::flat({0.14f, 0.14f, 0.16f}, {0.6f, 0.6f, 0.65f}, 1, 3, 6));
    t->set_style("Button", "disabled", StyleBox::flat({0.15f, 0.15f, 0.15f}, {0.25f, 0.25f, 0.25f}, 1, 3, 6));
    // A frame without fill, expanded by 2 on all sides, so it goes around the button's box without
    // hiding it.
    StyleBox focus = StyleBox::flat(Color::transparent(), {0.8f, 0.8f, 1.0f}, 2, 4, 0);
    focus.draw_fill = false;
    focus.expand_margin = Sides::all(2);
    t->set_style("Button", "focus", focus);
    t->set_style("PanelContainer", "panel", StyleBox::flat({0.12f, 0.12f, 0.14f}, {0.3f, 0.3f, 0.35f}, 1, 4, 8));
    t->set_style("Panel", "panel", StyleBox::flat({0.12f, 0.12f, 0.14f}, {0.3f, 0.3f, 0.35f}, 1, 4, 0));
    t->set_style("PopupList", "panel", StyleBox::flat({0.1f, 0.1f, 0.12f}, {0.35f, 0.35f, 0.4f}, 1, 3, 4));
    t->set_style("PopupList", "hover", StyleBox::flat({0.25f, 0.25f, 0.3f}, Color::transparent(), 0, 2, 4));
    t->set_style("TooltipPanel", "panel", StyleBox::flat({0.05f, 0.05f, 0.06f, 0.95f}, {0.4f, 0.4f, 0.45f}, 1, 3, 6));
    t->set_style("HSlider", "slider", StyleBox::flat({0.2f, 0.2f, 0.22f}, Color::transparent(), 0, 3, 0));
    t->set_style("HSlider", "grabber_area", StyleBox::flat({0.5f, 0.5f, 0.7f}, Color::transparent(), 0, 3, 0));
    t->set_style("ProgressBar", "background", StyleBox::flat({0.15f, 0.15f, 0.17f}, Color::transparent(), 0, 3, 0));
    t->set_style("ProgressBar", "fill", StyleBox::flat({0.4f, 0.6f, 0.9f}, Color::transparent(), 0, 3, 0));
    t->set_style("VScrollBar", "scroll", StyleBox::flat({0, 0, 0, 0.25f}, Color::transparent(), 0, 3, 2));
    t->set_style("VScrollBar", "grabber", StyleBox::flat({0.4f, 0.4f, 0.45f}, Color::transparent(), 0, 3, 2));
    t->set_style("VScrollBar", "grabber_highlight", StyleBox::flat({0.55f, 0.55f, 0.6f}, Color::transparent(), 0, 3, 2));
    t->set_style("VScrollBar", "grabber_pressed", StyleBox::flat({0.7f, 0.7f, 0.75f}, Color::transparent(), 0, 3, 2));
    t->set_style("TabContainer", "panel", StyleBox::flat({0.12f, 0.12f, 0.14f}, {0.3f, 0.3f, 0.35f}, 1, 0, 8));
    t->set_style("TabContainer", "tab_selected", StyleBox::flat({0.25f, 0.25f, 0.3f}, {0.5f, 0.5f, 0.6f}, 1, 3, 8));
    t->set_style("TabContainer", "tab_unselected", StyleBox::flat({0.15f, 0.15f, 0.17f}, {0.3f, 0.3f, 0.35f}, 1, 3, 8));
    t->set_style("TabContainer", "tab_hovered", StyleBox::flat({0.2f, 0.2f, 0.24f}, {0.4f, 0.4f, 0.45f}, 1, 3, 8));
    t->set_style("TabContainer", "tab_disabled", StyleBox::flat({0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, 1, 3, 8));
    t->set_color("TabContainer", "font_selected_color", Color::white());
    t->set_color("TabContainer", "font_unselected_color", Color{0.65f, 0.65f, 0.7f});
    t->set_color("TabContainer", "font_hovered_color", text);
    t->set_color("TabContainer", "font_disabled_color", Color{0.4f, 0.4f, 0.4f});
    t->set_color("HSeparator", "color", Color{0.35f, 0.35f, 0.4f});
    t->set_color("VSeparator", "color", Color{0.35f, 0.35f, 0.4f});
    return t;
  }();
  return *theme;
}

}  // namespace umbra
