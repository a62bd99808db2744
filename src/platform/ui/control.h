// The control tree of the UI toolkit. A Control is a Node with a rectangle
// (position from Node::position, size here), a cached minimum size, size
// flags for containers, anchors and offsets for plain parents, a mouse
// filter, focus with explicit neighbours, and a theme (its own or the nearest
// ancestor's) whose values it resolves into a cache on change.
//
// Layout contract: a control whose minimum size may have changed calls
// update_minimum_size(); that invalidates the cache and climbs to the parent,
// and each container on the way marks itself for sorting. Sorting runs at
// most once per frame per container (from update or draw, or at once through
// ui_flush_layout), only when something changed.
//
// Input: pointer events are hit-tested against each control's rectangle in
// window pixels (through its canvas layer's transform); a Stop control marks
// them handled, Pass lets them reach what lies below, Ignore never sees them.
// Key and pad events reach the focused control first (gui_input), then
// navigation actions move the focus. Per-tree focus, hover and pointer
// capture live in the tree's ui state.
//
// Subclasses draw in paint() (draw is final: it lays out and resolves the
// theme first) and call Control::update when they override update. Main
// thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_event.h"
#include "platform/node.h"
#include "platform/ui/style_box.h"
#include "platform/ui/theme.h"
#include "platform/ui/ui_actions.h"

namespace umbra {

class Font;

enum class MouseFilter : uint8_t { Stop, Pass, Ignore };
enum class FocusMode : uint8_t { None, Click, All };

// Size flags (bit set). Without FILL, SHRINK_CENTER or SHRINK_END the child
// sits at the start of its slot at its minimum size.
enum SizeFlag : uint8_t {
  SIZE_SHRINK_BEGIN = 0,
  SIZE_FILL = 1,
  SIZE_EXPAND = 2,
  SIZE_EXPAND_FILL = 3,
  SIZE_SHRINK_CENTER = 4,
  SIZE_SHRINK_END = 8,
};

enum class Side : uint8_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

enum class LayoutPreset : uint8_t {
  TopLeft, TopRight, BottomLeft, BottomRight, CenterLeft, CenterTop, CenterRight, CenterBottom,
  Center, LeftWide, TopWide, RightWide, BottomWide, FullRect,
};

class Control : public Node {
 public:
  Control();
  explicit Control(std::string name);
  ~Control() override;

  // --- rectangle -----------------------------------------------------------
  Vec2 size() const { return size_; }
  // Never below the combined minimum size.
  void set_size(Vec2 size);
  void set_position(Vec2 p) { position = p; }
  Rect2 rect() const { return {position, size_}; }
  // Rectangle in window pixels (through the canvas layer's transform).
  Rect2 screen_rect() const;
  Transform2D screen_transform() const;
  // focus_rect() in window pixels.
  Rect2 screen_focus_rect() const;

  // --- minimum size --------------------------------------------------------
  Vec2 custom_minimum_size() const { return custom_min_; }
  void set_custom_minimum_size(Vec2 s);
  // max(custom, own); cached until update_minimum_size().
  Vec2 combined_minimum_size() const;
  void update_minimum_size();

  // --- container hints -------------------------------------------------------
  uint8_t h_size_flags = SIZE_FILL;
  uint8_t v_size_flags = SIZE_FILL;
  float stretch_ratio = 1.0f;
  void set_h_size_flags(uint8_t f);
  void set_v_size_flags(uint8_t f);
  void set_stretch_ratio(float r);

  // --- anchors (for parents that are not containers) -------------------------
  // Fractions of the parent's size; offsets in units from those points. Only
  // controls given anchors (by the setters below or use_anchors) follow them;
  // others keep the position and size they were given by hand.
  std::array<float, 4> anchors{0, 0, 0, 0};
  std::array<float, 4> offsets{0, 0, 0, 0};
  void use_anchors(bool on = true) { anchored_ = on; }
  void set_anchors_preset(LayoutPreset preset, bool keep_offsets = false);
  void set_anchor(Side side, float value);
  void set_offset(Side side, float value);
  // Places this control from its anchors within `parent_size`.
  void apply_anchors(Vec2 parent_size);

  // --- visibility, look ------------------------------------------------------
  // Prefer these over writing Node::visible: they tell the parent to re-sort.
  void set_visible(bool v);
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  void set_opacity(float a) { modulate.a = a; }
  float opacity() const { return modulate.a; }
  bool clip_contents = false;
  bool clips_children(Rect2& local_rect) const override;

  // --- mouse -----------------------------------------------------------------
  MouseFilter mouse_filter = MouseFilter::Stop;
  bool is_hovered() const;
  std::string tooltip_text;
  Signal<> mouse_entered;
  Signal<> mouse_exited;

  // --- focus -----------------------------------------------------------------
  FocusMode focus_mode = FocusMode::None;
  bool has_focus() const;
  void grab_focus();
  void release_focus();
  // Neighbour in a direction; unset uses the spatial search. A neighbour that
  // is the control itself makes that move do nothing.
  void set_focus_neighbor(Side side, Control* c) { neighbors_[int(side)] = c; }
  Control* focus_neighbor(Side side) const { return neighbors_[int(side)].get(); }
  void set_focus_next(Control* c) { focus_next_ = c; }
  void set_focus_previous(Control* c) { focus_prev_ = c; }
  Control* focus_next() const { return focus_next_.get(); }
  Control* focus_previous() const { return focus_prev_.get(); }
  // Where a move would go (explicit, else spatial); null when nowhere.
  Control* find_focus_neighbor(Side side) const;
  Control* find_next_focus(bool forward) const;
  // Can take focus now (mode, visible in tree, in a tree).
  bool can_take_focus() const;
  Signal<> focus_entered;
  Signal<> focus_exited;
  // Focused control of this control's tree, or null.
  Control* focus_owner() const;

  // --- layers ------------------------------------------------------------------
  // A layer is a screen, pop-up or confirmation opened over what lies before
  // it. The top-most visible layer of a tree (highest canvas layer, then
  // latest in tree order) takes the keys and pad: the spatial search, the Tab
  // order and explicit neighbours stay inside it, and a tooltip of a control
  // below it closes when it opens (set it before the control enters the
  // tree, or before showing it). Trees without layers move focus freely.
  bool focus_layer = false;
  // True when this control lies in the top-most layer of its tree, or the tree has none.
  bool in_top_layer() const;

  // --- theme -----------------------------------------------------------------
  // The theme this control and its descendants wear (not owned); null inherits.
  void set_theme(Theme* theme);
  Theme* own_theme() const { return theme_; }
  // The theme in effect: own, nearest ancestor's, else Theme::fallback().
  Theme& effective_theme() const;
  // Overrides win over the theme for this control only.
  void add_style_override(std::string_view name, const StyleBox& box);
  void add_color_override(std::string_view name, Color c);
  void add_constant_override(std::string_view name, float v);
  void add_font_size_override(std::string_view name, float size);
  void remove_overrides();
  // Kind names looked up in order (most specific first).
  void set_theme_kind(std::string kind) { kind_variation_ = std::move(kind); theme_dirty(); }
  const std::string& theme_kind_variation() const { return kind_variation_; }
  StyleBox get_style(std::string_view name) const;
  Color get_color(std::string_view name, Color fallback = Color::white()) const;
  float get_constant(std::string_view name, float fallback = 0.0f) const;
  float get_font_size(std::string_view name = "font_size") const;
  const Font& get_font() const;
  TextureRef get_icon(std::string_view name) const;
  void add_icon_override(std::string_view name, TextureRef icon);

  Signal<> resized;
  Signal<> minimum_size_changed;

  // --- node hooks ------------------------------------------------------------
  void enter_tree() override;
  void exit_tree() override;
  void update(float delta) override;
  // Lays itself out if needed, resolves its theme, then paints.
  void draw(Canvas& canvas) final;
  void input(const InputEvent& event) override;
  void unhandled_input(const InputEvent& event) override;

  // Counts of layout passes and theme resolutions, for tests and profiling.
  int layout_count() const { return layout_count_; }

 protected:
  // Own minimum size (content); combined with the custom minimum.
  virtual Vec2 get_minimum_size() const { return {}; }
  // Pointer and focused-key events in local coordinates (`local` is the
  // pointer position for pointer events).
  virtual void gui_input(const InputEvent& event, Vec2 local) {}
  // Re-read theme values into the control's cache.
  virtual void theme_changed() {}
  // Kinds looked up after the variation, most specific first.
  virtual std::span<const std::string_view> theme_kinds() const;
  // Lay out children (containers); runs only when marked dirty.
  virtual void layout_children();
  virtual void size_changed() {}
  // Draws the control in local coordinates, rectangle (0, 0, size()).
  virtual void paint(Canvas& canvas) {}
  // A descendant took focus (scroll areas bring it into view).
  virtual void descendant_focused(Control* c) {}
  // The part of the control the spatial focus search measures from and to
  // (a tab container's bar, not the page under it); local coordinates.
  virtual Rect2 focus_rect() const { return {{0, 0}, size_}; }
  virtual void focus_changed(bool has) {}
  virtual void hover_changed(bool hovered) {}
  // Called when a child's minimum size or visibility changed.
  virtual void child_minimum_size_changed();
  // Hit test in local coordinates; defaults to the rectangle.
  virtual bool has_point(Vec2 local) const { return Rect2{{0, 0}, size_}.has_point(local); }
  // The control's local position of a window-pixel point.
  Vec2 to_local(Vec2 window_point) const;
  // Capture the pointer: releases and motion reach this control wherever they are.
  void capture_pointer();
  void release_pointer();
  bool has_pointer_capture() const;
  bool is_action(const InputEvent& e, UiAction action) const;
  void queue_layout();
  bool layout_dirty() const { return layout_dirty_; }

 public:
  // Runs the layout of this control if it was marked, then of its children.
  void flush_layout();
  bool needs_layout() const { return layout_dirty_ || child_count() != counted_children_; }
  // Marks the cached theme values stale; they are re-read before use.
  void theme_dirty();
  // Re-finds the theme in effect for this control and everything below it.
  void propagate_theme();
  void ensure_theme() const;

 private:
  friend struct GuiState;
  void visibility_changed();
  bool handle_navigation(const InputEvent& e);
  void connect_theme();
  void disconnect_theme();
  const Theme& current_theme() const;
  void check_children() const;

  Vec2 size_;
  Vec2 requested_size_;
  Vec2 custom_min_;
  mutable Vec2 min_cache_;
  mutable bool min_valid_ = false;
  mutable size_t counted_children_ = 0;
  bool layout_dirty_ = true;
  bool last_visible_ = true;
  bool anchored_ = false;
  int layout_count_ = 0;

  Theme* theme_ = nullptr;
  mutable uint64_t resolved_version_ = 0;
  mutable const Theme* resolved_theme_ = nullptr;
  ConnectionId theme_conn_ = 0;
  Theme* connected_theme_ = nullptr;
  std::string kind_variation_;
  struct Overrides {
    std::vector<std::pair<std::string, StyleBox>> styles;
    std::vector<std::pair<std::string, Color>> colors;
    std::vector<std::pair<std::string, float>> constants;
    std::vector<std::pair<std::string, float>> font_sizes;
    std::vector<std::pair<std::string, TextureRef>> icons;
  };
  Overrides overrides_;

  std::array<NodeRef<Control>, 4> neighbors_;
  NodeRef<Control> focus_next_;
  NodeRef<Control> focus_prev_;
};

// Lays out every dirty control under `root` now (tests, and code that needs
// positions in the frame it built them).
void ui_flush_layout(Node* root);
// The navigation actions of a tree (defaults until set).
void set_ui_actions(SceneTree& tree, UiActions actions);
const UiActions& ui_actions(SceneTree& tree);
// The control under the pointer, or null.
Control* ui_hovered(SceneTree& tree);
// The control holding keyboard focus in `tree`, or null.
Control* ui_focus_owner(SceneTree& tree);
// The top-most visible layer of `tree` (see Control::focus_layer), or null.
Control* ui_top_layer(SceneTree& tree);
// The sound a tree's controls make when used (a click, by id); the app points
// it at its sound effects, tests record it. Nothing plays until it is set, nor
// for a node outside a tree.
void set_ui_sound_player(SceneTree& tree, std::function<void(std::string_view id)> play);
void play_ui_sound(const Node& from, std::string_view id);

// Finds the nearest ancestor of type T.
template <class T>
T* find_ancestor(const Node* n) {
  for (Node* p = n ? n->parent() : nullptr; p; p = p->parent())
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

}  // namespace umbra
