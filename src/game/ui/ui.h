// The game's UI kit: the palette, the one theme every menu and the HUD wear,
// the builders that make ready-styled controls, the focus display switch,
// and panel sizing. Buttons click through their tree's UI sound
// (set_ui_sound_player).
//
// No state but the theme (built on first use, lives for the process, only
// restyled through show_focus).
// Builders return new controls that the caller places and owns. Main thread only.
//
// A screen, in short:
//   auto sp = ui::screen_panel(ui::panel_size(ui::available_size(parent), {1060, 600}, 0.86f));
//   sp.body->add_child(ui::title("Paused"));
//   auto* resume = sp.body->add_child(ui::button("Resume", [this] { close(); }));
//   parent->add_child(std::move(sp.root));       // parent: a ScaledLayer's root or a screen under it
//   ui::link_column({resume, ...});               // neighbours at the frame's end
//   tree()->call_deferred(*this, [resume] { resume->grab_focus(); });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"
#include "platform/texture.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/theme.h"

namespace umbra {
class Settings;
}

namespace umbra::ui {

// --- palette -----------------------------------------------------------------
inline constexpr Color BG{0.06f, 0.04f, 0.1f, 0.97f};
inline constexpr Color BG_SOFT{0.1f, 0.07f, 0.15f};
inline constexpr Color BORDER{0.55f, 0.3f, 0.8f};
inline constexpr Color PINK{1.0f, 0.45f, 0.75f};
inline constexpr Color INDIGO{0.5f, 0.45f, 1.0f};
inline constexpr Color TEXT{0.94f, 0.9f, 1.0f};
inline constexpr Color MUTED{0.68f, 0.62f, 0.78f};
inline constexpr Color ACCENT{1.0f, 0.7f, 0.9f};
inline constexpr Color DANGER{0.95f, 0.3f, 0.4f};
inline constexpr Color GOOD{0.55f, 0.95f, 0.7f};
inline constexpr Color WHITE{1, 1, 1};

inline constexpr float DEFAULT_FONT_SIZE = 22;

// --- theme -----------------------------------------------------------------------
Theme& theme();
// Navigation look (focus ring, no hover change) when on; pointer look when off.
void show_focus(bool on);

// A flat style: fill, a border 2 units wide, all corners `corner`, content margin `margin`.
StyleBox box(Color fill, Color border, int corner, int margin);
// The focus ring: no fill, PINK border 3 wide, radius 12, 3 units outside the control.
StyleBox focus_box();

// --- builders ----------------------------------------------------------------------
std::unique_ptr<Label> label(std::string text, float size = DEFAULT_FONT_SIZE, Color color = TEXT,
                             HAlign align = HAlign::Left);
std::unique_ptr<Label> wrapped(std::string text, float size = 18, Color color = MUTED, float min_width = 0);
std::unique_ptr<Label> title(std::string text, float size = 40);
std::unique_ptr<Button> button(std::string text, std::function<void()> callback = {}, float size = DEFAULT_FONT_SIZE,
                               Vec2 min_size = {0, 56});
std::unique_ptr<Button> danger_button(std::string text, std::function<void()> callback, float size = DEFAULT_FONT_SIZE);
std::unique_ptr<ImageRect> icon_rect(TextureRef texture, float size, bool silhouette = false);
std::unique_ptr<ColorRect> backdrop(float alpha = 0.6f);
std::unique_ptr<HSeparator> hsep();

// The size of a screen's framed panel in `available` space (portrait fills
// the width and `tall` of the height; landscape keeps its own size inside margins).
Vec2 panel_size(Vec2 available, Vec2 landscape, float tall = 0.8f);
// The available size for a screen placed under `parent`: its size when it
// is a control, else (1280, 720).
Vec2 available_size(const Node* parent);

// Content margin of a framed panel, on every side.
inline constexpr float PANEL_MARGIN = 24;
// Room a vertical scroll bar takes beside its content.
inline constexpr float SCROLL_BAR = 12;
// Room kept around controls inside a clipping scroll area, so the focus ring
// (drawn 3 units outside a control) is not cut off.
inline constexpr float RING_ROOM = 4;

// The inner width of a screen's framed panel of `panel` size.
inline float panel_room(Vec2 panel) { return panel.x - 2 * PANEL_MARGIN; }

// Columns of cells for `room` units across: as many as fit (at most `most`),
// cells keeping `cell` width, or shrinking toward `least` before a column is
// dropped. With one column the cell is at most `room` wide.
struct GridFit {
  int columns = 1;
  float cell = 0;
};
GridFit fit_grid(float room, float cell, float least, float gap, int most);

// A label that stays one line where it fits in `room` and wraps at `room`
// where it does not (its minimum width is the smaller of the two).
std::unique_ptr<Label> fitted(std::string text, float size, Color color, float room, HAlign align = HAlign::Center);

// Lowers the font size of `control` from `size` by steps of 1, down to
// `least`, until its minimum width fits `width`.
void fit_font(Control& control, float width, float size, float least);

// Lowers the minimum widths of a row's items together (never below what
// their own content needs) until the row fits `room` with `gap` between items.
void squeeze_row(const std::vector<Control*>& items, float gap, float room);

// A scroll area that never scrolls sideways, fills what its parent gives it
// and keeps the focus ring of its content in view (a margin of RING_ROOM
// inside); returns the margin to add the content to.
MarginContainer* scroll_box(Control* parent, std::string name, ScrollContainer** area = nullptr);

struct ScreenPanel {
  std::unique_ptr<Control> root;  // fills its parent
  VBoxContainer* body = nullptr;  // spacing 12, inside the panel
  PanelContainer* panel = nullptr;
};
// Root (fills its parent) > backdrop > margin 16 > centre > framed panel of
// at least `size` > body.
ScreenPanel screen_panel(Vec2 size, float backdrop_alpha = 0.6f);
// The same, built into an existing root (dialogs that are their own root).
ScreenPanel screen_panel_into(std::unique_ptr<Control> root, Vec2 size, float backdrop_alpha = 0.6f);

// The action's prompt text; empty on mobile.
std::string binding_text(const Settings& settings, std::string_view action);

// Generated icons (texels as the theme uses them).
Image switch_icon(bool on, bool disabled);
Image check_icon(bool on, bool disabled);

}  // namespace umbra::ui
