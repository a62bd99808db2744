/*
 * Holds the interface's one shared theme and the builders that make labels, buttons, panels and
 * scroll areas to go with it. theme() fills the theme on first use, from the box helpers and from
 * icons computed pixel by pixel at the end. Later, show_focus rewrites just its focus and hover
 * entries to change between the pointer and the navigation look. Builders put individual sizes and
 * colours on the control as overrides, while the sizing helpers work out widths, columns and font
 * sizes from the room a caller has.
 */
#include "game/ui/ui.h"

#include <cmath>

#include "game/services/settings.h"
#include "platform/font.h"
#include "platform/ui/option_button.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/tab_container.h"

namespace umbra::ui {

namespace {

// Which kinds have a focus entry that show_focus switches.
constexpr std::string_view FOCUS_KINDS[] = {"Button",  "Switch",    "CheckBox",       "OptionButton",
                                            "HSlider", "NumberBox", "ScrollContainer"};

// Starts from an even margin of 10, then widens the sides to 18 and squares the bottom corners, so
// only the top of a tab is rounded.
StyleBox tab_box(Color fill, Color border) {
  StyleBox b = box(fill, border, 8, 10);
  b.content_margin.left = b.content_margin.right = 18;
  b.corners.bottom_left = b.corners.bottom_right = 0;
  return b;
}

// The entries that answer the pointer's hover. The theme is built with them;
// the navigation look blanks them and the pointer look puts them back.
struct HoverLook {
  StyleBox button_hover, button_hover_pressed, tab_hovered;
  StyleBox switch_hover, switch_hover_pressed, check_hover, check_hover_pressed;
  Color button_font_hover, tab_font_hovered;
};
// Switches and check boxes share one faint overlay. Its margin of 8 matches the empty boxes that
// build gives their other states, so hovering does not shift the content.
HoverLook pointer_hover_look() {
  StyleBox toggle_hover = box({1, 1, 1, 0.05f}, {0, 0, 0, 0}, 8, 8);
  return HoverLook{
      .button_hover = box({0.2f, 0.11f, 0.3f}, PINK.darkened(0.15f), 10, 12),
      .button_hover_pressed = box({0.3f, 0.13f, 0.38f}, PINK, 10, 12),
      .tab_hovered = tab_box({0.17f, 0.1f, 0.25f}, PINK.darkened(0.4f)),
      .switch_hover = toggle_hover,
      .switch_hover_pressed = toggle_hover,
      .check_hover = toggle_hover,
      .check_hover_pressed = toggle_hover,
      .button_font_hover = WHITE,
      .tab_font_hovered = TEXT,
  };
}

// Writes every entry a HoverLook holds, so each call fully replaces the look set before it. A
// field added to the struct needs its line here, or it would have no effect.
void set_hover_look(Theme& t, const HoverLook& h) {
  t.set_style("Button", "hover", h.button_hover);
  t.set_style("Button", "hover_pressed", h.button_hover_pressed);
  t.set_style("TabContainer", "tab_hovered", h.tab_hovered);
  t.set_style("Switch", "hover", h.switch_hover);
  t.set_style("Switch", "hover_pressed", h.switch_hover_pressed);
  t.set_style("CheckBox", "hover", h.check_hover);
  t.set_style("CheckBox", "hover_pressed", h.check_hover_pressed);
  t.set_color("Button", "font_hover_color", h.button_font_hover);
  t.set_color("TabContainer", "font_hovered_color", h.tab_font_hovered);
}

TextureRef icon_texture(Image img) { return Texture::from_image(std::move(img)); }

void build(Theme& t) {
  // All entries are set inside one batch; an early return before end_batch would leave it open.
  t.begin_batch();
  t.set_default_font_size(DEFAULT_FONT_SIZE);
  // Buttons.
  t.set_style("Button", "normal", box({0.13f, 0.08f, 0.2f}, {0.42f, 0.24f, 0.6f}, 10, 12));
  t.set_style("Button", "pressed", box({0.3f, 0.13f, 0.38f}, PINK, 10, 12));
  t.set_style("Button", "disabled", box({0.08f, 0.06f, 0.11f}, {0.22f, 0.18f, 0.28f}, 10, 12));
  t.set_style("Button", "focus", focus_box());
  t.set_color("Button", "font_color", TEXT);
  t.set_color("Button", "font_focus_color", TEXT);
  t.set_color("Button", "font_pressed_color", WHITE);
  t.set_color("Button", "font_hover_pressed_color", WHITE);
  t.set_color("Button", "font_disabled_color", {0.45f, 0.4f, 0.52f});
  // Switches and check boxes.
  for (std::string_view k : {std::string_view("Switch"), std::string_view("CheckBox")}) {
    // These states draw no box of their own: the icon alone tells on from off.
    t.set_style(k, "normal", StyleBox::empty(8));
    t.set_style(k, "pressed", StyleBox::empty(8));
    t.set_style(k, "disabled", StyleBox::empty(8));
  }
  t.set_icon("Switch", "checked", icon_texture(switch_icon(true, false)));
  t.set_icon("Switch", "unchecked", icon_texture(switch_icon(false, false)));
  t.set_icon("Switch", "checked_disabled", icon_texture(switch_icon(true, true)));
  t.set_icon("Switch", "unchecked_disabled", icon_texture(switch_icon(false, true)));
  // The plain and the radio_ names receive the same pictures, so both kinds of check box look
  // alike.
  for (std::string_view prefix : {std::string_view(""), std::string_view("radio_")}) {
    std::string p(prefix);
    t.set_icon("CheckBox", p + "checked", icon_texture(check_icon(true, false)));
    t.set_icon("CheckBox", p + "unchecked", icon_texture(check_icon(false, false)));
    t.set_icon("CheckBox", p + "checked_disabled", icon_texture(check_icon(true, true)));
    t.set_icon("CheckBox", p + "unchecked_disabled", icon_texture(check_icon(false, true)));
  }
  // Panels.
  t.set_style("PanelContainer", "panel", box(BG, BORDER, 16, 24));
  t.set_style("Panel", "panel", box(BG, BORDER, 16, 0));
  t.set_color("Label", "font_color", TEXT);
  // Tabs.
  t.set_style("TabContainer", "panel", box({0.08f, 0.05f, 0.12f, 0.9f}, BORDER.darkened(0.3f), 10, 18));
  t.set_style("TabContainer", "tab_selected", tab_box({0.22f, 0.12f, 0.32f}, PINK));
  t.set_style("TabContainer", "tab_unselected", tab_box({0.1f, 0.07f, 0.15f}, BORDER.darkened(0.4f)));
  t.set_style("TabContainer", "tab_disabled", tab_box({0.08f, 0.06f, 0.1f}, BORDER.darkened(0.6f)));
  t.set_style("TabContainer", "tab_focus", focus_box());
  t.set_color("TabContainer", "font_selected_color", WHITE);
  t.set_color("TabContainer", "font_unselected_color", MUTED);
  t.set_font_size("TabContainer", "font_size", 21);
  // Slider.
  StyleBox track = box({0.16f, 0.1f, 0.24f}, {0.385f, 0.21f, 0.56f}, 6, 0);
  // The box is made with margin 0 and then gets 6 above and below. The fill gets the same, which
  // keeps track and fill equally thick.
  track.content_margin.top = track.content_margin.bottom = 6;
  StyleBox fill = box(PINK.darkened(0.25f), PINK.darkened(0.25f), 6, 0);
  fill.content_margin.top = fill.content_margin.bottom = 6;
  t.set_style("HSlider", "slider", track);
  t.set_style("HSlider", "grabber_area", fill);
  t.set_style("HSlider", "grabber_area_highlight", fill);
  // Pop-up lists.
  t.set_style("PopupList", "panel", box(BG, BORDER, 8, 8));
  t.set_style("PopupList", "hover", box({0.25f, 0.12f, 0.34f}, PINK.darkened(0.2f), 6, 4));
  t.set_color("PopupList", "font_color", TEXT);
  t.set_color("PopupList", "font_hover_color", WHITE);
  t.set_font_size("PopupList", "font_size", 20);
  // Scroll bars.
  t.set_style("VScrollBar", "scroll", box({0, 0, 0, 0.25f}, {0, 0, 0, 0}, 6, 4));
  // Each grabber uses one colour for both fill and border, so no outline shows around it.
  Color g = BORDER.darkened(0.2f), gh = PINK.darkened(0.2f);
  t.set_style("VScrollBar", "grabber", box(g, g, 6, 4));
  t.set_style("VScrollBar", "grabber_highlight", box(gh, gh, 6, 4));
  t.set_style("VScrollBar", "grabber_pressed", box(PINK, PINK, 6, 4));
  for (auto k : FOCUS_KINDS) t.set_style(k, "focus", focus_box());
  t.set_style("TooltipPanel", "panel", box(BG, BORDER, 8, 8));
  t.set_font_size("TooltipPanel", "font_size", 18);
  // A fresh theme therefore has both the focus rings and the pointer hover; the first show_focus
  // call leaves only one of them.
  set_hover_look(t, pointer_hover_look());
  t.end_batch();
}

}  // namespace

StyleBox box(Color fill, Color border, int corner, int margin) {
  return StyleBox::flat(fill, border, 2, float(corner), float(margin));
}

// With no fill the control stays visible through the ring. The ring is drawn 3 units outside the
// control's edge, so a container that clips must leave space for it, as scroll_box does with
// RING_ROOM.
StyleBox focus_box() {
  StyleBox b = StyleBox::flat(Color::transparent(), PINK, 3, 12, 0);
  b.draw_fill = false;
  b.expand_margin = Sides::all(3);
  return b;
}

Theme& theme() {
  // Lives for the process: every screen's controls hold on to it.
  static Theme* t = [] {
    // Runs once, on the first call. Later calls return the same object, which is how the edits
    // made by show_focus reach the controls that use it.
    auto* th = new Theme();
    build(*th);
    return th;
  }();
  return *t;
}

// True shows the rings and copies the resting styles over the hover ones; false clears the rings
// and restores the pointer hover. The copied entries are ones this function does not write, so it
// can be called repeatedly and in any order with the same result.
void show_focus(bool on) {
  Theme& t = theme();
  t.begin_batch();
  StyleBox ring = on ? focus_box() : StyleBox::empty();
  for (auto k : FOCUS_KINDS) t.set_style(k, "focus", ring);
  t.set_style("TabContainer", "tab_focus", ring);
  if (on) {
    // Hover looks like nothing happened: the focus ring is the only highlight.
    set_hover_look(t, HoverLook{
                          .button_hover = *t.style("Button", "normal"),
                          .button_hover_pressed = *t.style("Button", "pressed"),
                          .tab_hovered = *t.style("TabContainer", "tab_unselected"),
                          .switch_hover = *t.style("Switch", "normal"),
                          .switch_hover_pressed = *t.style("Switch", "pressed"),
                          .check_hover = *t.style("CheckBox", "normal"),
                          .check_hover_pressed = *t.style("CheckBox", "pressed"),
                          .button_font_hover = TEXT,
                          .tab_font_hovered = MUTED,
                      });
  } else {
    set_hover_look(t, pointer_hover_look());
  }
  t.end_batch();
}

// --- builders --------------------------------------------------------------------

std::unique_ptr<Label> label(std::string text, float size, Color color, HAlign align) {
  auto l = std::make_unique<Label>(std::move(text));
  // Size and colour sit on the label itself, so they take precedence over the theme's Label
  // entries.
  l->add_font_size_override("font_size", size);
  l->add_color_override("font_color", color);
  l->horizontal_alignment = align;
  return l;
}

std::unique_ptr<Label> wrapped(std::string text, float size, Color color, float min_width) {
  auto l = label(std::move(text), size, color);
  l->set_autowrap(true);
  // A wrapping label needs a width to break its lines at. The height stays 0 here because it
  // follows from the number of lines.
  l->set_custom_minimum_size({min_width, 0});
  return l;
}

std::unique_ptr<Label> title(std::string text, float size) {
  auto l = label(std::move(text), size, {0.97f, 0.94f, 1.0f}, HAlign::Center);
  l->add_constant_override("outline_size", 6);
  l->add_color_override("font_outline_color", {0.45f, 0.15f, 0.6f});
  return l;
}

std::unique_ptr<Button> button(std::string text, std::function<void()> callback, float size, Vec2 min_size) {
  auto b = std::make_unique<Button>(std::move(text));
  b->add_font_size_override("font_size", size);
  b->set_custom_minimum_size(min_size);
  // The click comes first, also for buttons without an action.
  b->pressed.connect([raw = b.get()] { play_ui_sound(*raw, "ui_click"); });
  // An empty callback is left unconnected, since calling an empty std::function throws.
  if (callback) b->pressed.connect(std::move(callback));
  return b;
}

// Takes the click sound and the callback from button() and recolours three states; the others,
// such as disabled and focus, still come from the theme.
std::unique_ptr<Button> danger_button(std::string text, std::function<void()> callback, float size) {
  auto b = button(std::move(text), std::move(callback), size);
  b->add_style_override("normal", box({0.25f, 0.06f, 0.1f}, DANGER.darkened(0.3f), 10, 12));
  b->add_style_override("hover", box({0.38f, 0.08f, 0.14f}, DANGER, 10, 12));
  b->add_style_override("pressed", box({0.5f, 0.1f, 0.16f}, DANGER.lightened(0.3f), 10, 12));
  return b;
}

std::unique_ptr<ImageRect> icon_rect(TextureRef texture, float size, bool silhouette) {
  auto r = std::make_unique<ImageRect>(std::move(texture));
  r->set_custom_minimum_size({size, size});
  // The texture keeps its proportions inside the square, and ignoring the mouse leaves clicks to
  // the control beneath the icon.
  r->stretch = StretchMode::KeepAspectCentered;
  r->mouse_filter = MouseFilter::Ignore;
  if (silhouette) r->tint = {0.0f, 0.0f, 0.02f, 0.9f};
  return r;
}

std::unique_ptr<ColorRect> backdrop(float alpha) {
  auto r = std::make_unique<ColorRect>(Color{0.01f, 0.0f, 0.03f, alpha}, "Backdrop");
  r->set_anchors_preset(LayoutPreset::FullRect);
  // Takes the pointer events that miss the panel, so they do not reach whatever lies behind the
  // screen.
  r->mouse_filter = MouseFilter::Stop;
  return r;
}

std::unique_ptr<HSeparator> hsep() {
  auto s = std::make_unique<HSeparator>();
  s->add_constant_override("thickness", 2);
  s->add_constant_override("separation", 2);
  s->add_color_override("color", BORDER.darkened(0.35f));
  return s;
}

// A screen taller than wide gives nearly its full width and the share `tall` of its height: 720 x
// 1280 with 0.8 gives 688 x 1024. Otherwise the landscape size is used, cut to leave 40 free: 900
// x 800 wanted on 1280 x 720 gives 900 x 680. A square counts as landscape.
Vec2 panel_size(Vec2 available, Vec2 landscape, float tall) {
  float w = available.x, h = available.y;
  if (h > w) return {w - 32, std::min(h * tall, h - 40)};
  return {std::min(landscape.x, w - 40), std::min(landscape.y, h - 40)};
}

// Tries column counts from `most` downwards and takes the first whose cells reach `least`, never
// making them wider than `cell`. With cell 190, least 150, gap 10 and at most 3 columns, a room of
// 400 gives 126 for three, too narrow, and 195 for two, so the result is two columns of 190. A
// room of 350 gives two of 170.
GridFit fit_grid(float room, float cell, float least, float gap, int most) {
  for (int cols = std::max(most, 1); cols > 1; --cols) {
    float w = std::floor((room - gap * float(cols - 1)) / float(cols));
    if (w >= cell) return {cols, cell};
    if (w >= least) return {cols, w};
  }
  // A single column takes the room there is, even below `least`, but is never narrower than 1.
  return {1, std::max(1.0f, std::min(cell, std::floor(room)))};
}

std::unique_ptr<Label> fitted(std::string text, float size, Color color, float room, HAlign align) {
  float widest = 0;
  // The label does not exist yet, so the text is measured with the font of the shared theme, or
  // the built-in one when the theme has none.
  const Font& f = theme().default_font() ? *theme().default_font() : Font::default_font();
  size_t start = 0;
  // The <= admits one last empty line when the text is empty or ends in a line break; the break
  // below then ends the loop.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view line(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
    widest = std::max(widest, f.line_width(line, size));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // The extra unit keeps rounding from wrapping a line that fits. A widest line of 212.4 asks for
  // 214 in a room of 400, but for 180 in a room of 180, where it wraps. A negative room counts as
  // 0.
  auto l = wrapped(std::move(text), size, color, std::min(std::ceil(widest) + 1, std::max(room, 0.0f)));
  l->horizontal_alignment = align;
  return l;
}

void fit_font(Control& control, float width, float size, float least) {
  // Not yet under a scaled layer, a control measures in the toolkit's
  // fallback styles; it is measured in the ones it will show in.
  bool unthemed = &control.effective_theme() == &Theme::fallback();
  // Set only for the measuring and removed at the end, so the control can take its theme from the
  // layer it joins.
  if (unthemed) control.set_theme(&theme());
  // Stops at the first size that fits. If none does, the last one tried stays: from 20 with a
  // least of 17.5 that is 18. A size already below `least` sets no override at all.
  for (float f = size; f >= least; f -= 1) {
    control.add_font_size_override("font_size", f);
    if (control.combined_minimum_size().x <= width) break;
  }
  if (unthemed) control.set_theme(nullptr);
}

// Scales the custom minimum widths by one common factor and leaves gaps and heights alone. Widths
// of 170 and 190 with a gap of 16 in a room of 300 share 284, which gives 134 and 149; rounding
// down keeps the sum within the room.
void squeeze_row(const std::vector<Control*>& items, float gap, float room) {
  float wanted = 0;
  for (Control* c : items) wanted += c->custom_minimum_size().x;
  // The lower bound of 1 matters for an empty list, where the unsigned size minus one would wrap
  // to a huge number.
  float gaps = gap * float(std::max<size_t>(items.size(), 1) - 1);
  // Besides skipping rows that fit, this keeps the division below from having a zero divisor.
  if (wanted <= 0 || wanted + gaps <= room) return;
  float k = std::max(0.0f, room - gaps) / wanted;
  for (Control* c : items) {
    Vec2 m = c->custom_minimum_size();
    c->set_custom_minimum_size({std::floor(m.x * k), m.y});
  }
}

// Returns the inset, which is where the caller adds its content; the scroll area itself comes back
// through `area` unless that is null. Both belong to `parent`.
MarginContainer* scroll_box(Control* parent, std::string name, ScrollContainer** area) {
  auto* s = parent->add<ScrollContainer>(std::move(name));
  s->set_h_size_flags(SIZE_EXPAND_FILL);
  s->set_v_size_flags(SIZE_EXPAND_FILL);
  // The inset leaves the ring its room; following the focus shows that room.
  s->follow_margin = RING_ROOM;
  auto* m = s->add<MarginContainer>("Inset");
  m->set_margins(RING_ROOM);
  m->set_h_size_flags(SIZE_EXPAND_FILL);
  m->mouse_filter = MouseFilter::Pass;
  if (area) *area = s;
  return m;
}

Vec2 available_size(const Node* parent) {
  // A null parent also fails the cast and gets the fixed size below.
  if (auto* c = dynamic_cast<const Control*>(parent)) return c->size();
  return {1280, 720};
}

ScreenPanel screen_panel_into(std::unique_ptr<Control> root, Vec2 size, float backdrop_alpha) {
  ScreenPanel sp;
  root->set_anchors_preset(LayoutPreset::FullRect);
  root->mouse_filter = MouseFilter::Pass;
  // Added before the margin, so the panel is drawn over the backdrop and not under it.
  root->add_child(backdrop(backdrop_alpha));
  auto* margin = root->add<MarginContainer>("Margin");
  margin->set_anchors_preset(LayoutPreset::FullRect);
  margin->set_margins(16);
  margin->mouse_filter = MouseFilter::Pass;
  auto* center = margin->add<CenterContainer>("Center");
  center->mouse_filter = MouseFilter::Pass;
  sp.panel = center->add<PanelContainer>("Panel");
  // This is a minimum, so larger content can still make the panel grow.
  sp.panel->set_custom_minimum_size(size);
  sp.body = sp.panel->add<VBoxContainer>("Body");
  sp.body->set_separation(12);
  // Only ownership moves here: panel and body point to nodes inside this tree and stay valid for
  // as long as it keeps them.
  sp.root = std::move(root);
  return sp;
}

ScreenPanel screen_panel(Vec2 size, float backdrop_alpha) {
  return screen_panel_into(std::make_unique<Control>("ScreenPanel"), size, backdrop_alpha);
}

std::string binding_text(const Settings& settings, std::string_view action) {
  // Callers must expect an empty text on mobile, where no binding is shown.
  if (settings.is_mobile()) return {};
  return settings.prompt(action);
}

// --- generated icons ----------------------------------------------------------------

Image switch_icon(bool on, bool disabled) {
  constexpr int W = 52, H = 28;
  constexpr float R = 14;
  Image img(W, H);
  Color track = on ? PINK.darkened(0.1f) : Color{0.24f, 0.2f, 0.3f};
  Color rim = on ? PINK.lightened(0.2f) : Color{0.62f, 0.56f, 0.72f};
  Color knob = on ? WHITE : Color{0.78f, 0.74f, 0.85f};
  // The ends of the capsule's spine, which are also the knob's two resting places. With a radius
  // of 13.5 the shape spans 0.5 to 51.5 of the 52 across, leaving half a pixel for the soft edge.
  Vec2 a{14, 14}, b{38, 14};
  Vec2 knob_center = on ? b : a;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
      // Distance to the spine segment, less the capsule's radius.
      float t = std::clamp((p.x - a.x) / (b.x - a.x), 0.0f, 1.0f);
      float d = p.distance_to(a.lerp(b, t)) - 13.5f;
      if (d > 0.5f) continue;
      Color c = d > -2.0f ? rim : track;
      // The knob's radius is 10 and the rim begins 11.5 from the spine, so the knob never covers
      // the rim.
      if (p.distance_to(knob_center) < R - 4) c = knob;
      // The edge fades over one pixel: d of -0.5 is fully opaque, 0 is half and 0.5 is clear.
      float alpha = c.a * std::clamp(0.5f - d, 0.0f, 1.0f) * (disabled ? 0.45f : 1.0f);
      img.set_pixel(x, y, c.with_alpha(alpha));
    }
  return img;
}

// Edges fall on whole pixels, so no fading is needed. The rim is 2 wide, and the white mark of the
// checked state covers pixels 7 to 16, which leaves 7 on every side of the 24.
Image check_icon(bool on, bool disabled) {
  constexpr int S = 24;
  Image img(S, S);
  Color rim = on ? Color{1.0f, 0.56f, 0.8f} : Color{0.62f, 0.56f, 0.72f};
  float k = disabled ? 0.45f : 1.0f;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      bool edge = x < 2 || y < 2 || x >= S - 2 || y >= S - 2;
      Color c;
      if (edge) c = rim;
      else if (on) c = (x >= 7 && x < 17 && y >= 7 && y < 17) ? WHITE : Color{0.9f, 0.405f, 0.675f};
      else c = {0.16f, 0.12f, 0.22f};
      img.set_pixel(x, y, c.with_alpha(c.a * k));
    }
  return img;
}

}  // namespace umbra::ui
