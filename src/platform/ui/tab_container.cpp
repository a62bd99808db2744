/*
 * Shows one child page at a time below a bar of tabs that wraps onto further rows when the width
 * runs out. A tab is known by its page's position among the child controls, and titles and
 * disabled flags sit in separate lists under the same index. Clicks, touches and left/right keys
 * all change the page through set_current_tab, which updates visibility and layout before emitting
 * tab_changed. Measuring, hit testing and painting share bar_rows, so the tabs are drawn where
 * they are hit. Because wrapping makes the bar's height depend on the width, a width change asks
 * for a new minimum size.
 */
#include "platform/ui/tab_container.h"

#include "platform/font.h"

namespace umbra {

TabContainer::TabContainer(std::string name) : Container(std::move(name)) {
  focus_mode = FocusMode::All;
  mouse_filter = MouseFilter::Stop;
}

std::span<const std::string_view> TabContainer::theme_kinds() const {
  static constexpr std::string_view k[] = {"TabContainer"};
  return k;
}

void TabContainer::theme_changed() {
  panel_ = get_style("panel");
  sel_ = get_style("tab_selected");
  unsel_ = get_style("tab_unselected");
  hover_ = get_style("tab_hovered");
  dis_ = get_style("tab_disabled");
  focus_ = get_style("tab_focus");
  c_sel_ = get_color("font_selected_color");
  c_unsel_ = get_color("font_unselected_color");
  c_hover_ = get_color("font_hovered_color");
  c_dis_ = get_color("font_disabled_color");
  font_size_ = get_font_size();
  sep_ = get_constant("tab_separation", 2);
}

// Hidden controls count too, since every page but the current one is hidden. Must use the same
// test as page(), or indices and count would disagree.
int TabContainer::tab_count() const {
  int n = 0;
  for (size_t i = 0; i < child_count(); ++i)
    if (auto* c = dynamic_cast<Control*>(child(i)); c && !c->top_level) ++n;
  return n;
}

Control* TabContainer::page(int idx) const {
  int n = 0;
  for (size_t i = 0; i < child_count(); ++i)
    if (auto* c = dynamic_cast<Control*>(child(i)); c && !c->top_level) {
      if (n == idx) return c;
      ++n;
    }
  return nullptr;
}

// Titles may be set before their pages exist; the list grows to fit and the gaps stay empty. They
// belong to the index, so they do not follow a page that changes its place among the children.
void TabContainer::set_tab_title(int i, std::string title) {
  if (i < 0) return;
  if (size_t(i) >= titles_.size()) titles_.resize(size_t(i) + 1);
  titles_[size_t(i)] = std::move(title);
  update_minimum_size();
}

// An unset or empty title falls back to the page's name, and to an empty string when there is no
// such page.
std::string TabContainer::tab_title(int i) const {
  if (i >= 0 && size_t(i) < titles_.size() && !titles_[size_t(i)].empty()) return titles_[size_t(i)];
  Control* p = page(i);
  return p ? p->name() : std::string();
}

void TabContainer::set_tab_disabled(int i, bool d) {
  if (i < 0) return;
  if (size_t(i) >= disabled_.size()) disabled_.resize(size_t(i) + 1, false);
  disabled_[size_t(i)] = d;
}
bool TabContainer::is_tab_disabled(int i) const { return i >= 0 && size_t(i) < disabled_.size() && disabled_[size_t(i)]; }

void TabContainer::set_current_tab(int i) {
  int n = tab_count();
  if (n == 0 || i < 0 || i >= n || is_tab_disabled(i)) return;
  if (i == current_) {
    // Choosing the current tab again still refreshes visibility, as pages may have been added
    // since, but emits no signal.
    sync_visibility();
    return;
  }
  current_ = i;
  sync_visibility();
  queue_layout();
  update_minimum_size();
  // Emitted last, so listeners already find the new page current and visible.
  tab_changed.emit(i);
}

void TabContainer::select_next(bool forward) {
  int n = tab_count();
  for (int k = 1; k <= n; ++k) {
    // The second remainder keeps the index positive when going backwards: from tab 0 of 3, -1 % 3
    // is -1, and adding 3 gives 2. The search passes over disabled tabs and ends after one full
    // turn, so it changes nothing if all are disabled.
    int i = ((current_ + (forward ? k : -k)) % n + n) % n;
    if (!is_tab_disabled(i)) {
      set_current_tab(i);
      return;
    }
  }
}

void TabContainer::sync_visibility() {
  int n = tab_count();
  for (int i = 0; i < n; ++i) {
    Control* p = page(i);
    // Pages are shown and hidden by the container itself: no re-sort of ours needed.
    p->visible = (i == current_);
  }
}

float TabContainer::row_height() const {
  // Uses the larger margin of the selected and unselected styles, so the row does not change
  // height as the selection moves.
  return std::ceil(get_font().line_height(font_size_) + std::max(sel_.content_margin.size().y, unsel_.content_margin.size().y));
}

float TabContainer::tab_width(int i) const {
  return std::ceil(get_font().line_width(tab_title(i), font_size_) +
                   std::max(sel_.content_margin.size().x, unsel_.content_margin.size().x));
}

// Lays the tabs out left to right and returns the number of rows, also appending their rectangles
// if asked. With width 100, separation 2 and three tabs of 40, the first two start at 0 and 42;
// the third would end at 124, so it opens row 1. Without tabs it still returns 1, which keeps the
// height of one row.
int TabContainer::bar_rows(float width, std::vector<Rect2>* rects) const {
  int n = tab_count();
  float row_h = row_height();
  float x = 0;
  int row = 0;
  for (int i = 0; i < n; ++i) {
    float w = tab_width(i);
    // A tab that does not fit starts the next row (never leaving one empty).
    if (x > 0 && x + w > width) {
      x = 0;
      ++row;
    }
    if (rects) rects->push_back({{x, row * (row_h + sep_)}, {w, row_h}});
    x += w + sep_;
  }
  return n > 0 ? row + 1 : 1;
}

float TabContainer::bar_height_for(float width) const {
  int rows = bar_rows(width, nullptr);
  return rows * row_height() + (rows - 1) * sep_;
}

// Before the first sizing the width is taken as practically endless, which puts all tabs on one
// row.
float TabContainer::bar_height() const { return bar_height_for(size().x > 0 ? size().x : 1e9f); }

Rect2 TabContainer::tab_rect(int idx) const {
  // Tab widths depend on the themed font and margins, so the theme has to be resolved before
  // measuring.
  ensure_theme();
  rects_.clear();
  bar_rows(size().x > 0 ? size().x : 1e9f, &rects_);
  if (idx < 0 || size_t(idx) >= rects_.size()) return {};
  return rects_[size_t(idx)];
}

Vec2 TabContainer::get_minimum_size() const {
  Vec2 m;
  int n = tab_count();
  float widest_tab = 0;
  for (int i = 0; i < n; ++i) {
    // Every page's height, so switching never jumps; only the shown page's
    // width, so a wide hidden page cannot push the screen past the window.
    Vec2 pm = page(i)->combined_minimum_size();
    m.y = std::max(m.y, pm.y);
    if (i == current_) m.x = pm.x;
    widest_tab = std::max(widest_tab, tab_width(i));
  }
  m += panel_.content_margin.size();
  // The bar wraps onto more rows rather than widen the container.
  float w = std::max(m.x, widest_tab);
  // Wraps at the width the container will really have: the current one, or the minimum if that is
  // larger.
  float at = size().x > 0 ? std::max(size().x, w) : 1e9f;
  // Remembered so that size_changed asks for a new measurement only when the width differs; a
  // change of height alone does not start another round.
  measured_width_ = size().x;
  return {w, m.y + bar_height_for(at)};
}

void TabContainer::size_changed() {
  // The bar's height depends on the width.
  if (size().x != measured_width_) update_minimum_size();
}

void TabContainer::layout_children() {
  // Pages added since the last change get their visibility here, before the current one is fitted.
  sync_visibility();
  float bh = bar_height();
  Rect2 body{{0, bh}, {size().x, size().y - bh}};
  Rect2 inner = panel_.content_rect(body);
  if (Control* p = page(current_)) fit_child_in_rect(p, inner);
}

Rect2 TabContainer::focus_rect() const { return {{0, 0}, {size().x, bar_height()}}; }

// Searches depth first in child order for a control with full focus mode that can take the focus
// now. A hidden node or a canvas layer rules out its whole subtree, while a visible control that
// cannot take the focus is still searched for children that can.
static Control* first_focusable(Node* n) {
  if (auto* c = dynamic_cast<Control*>(n)) {
    if (!c->visible) return nullptr;
    if (c->focus_mode == FocusMode::All && c->can_take_focus()) return c;
  } else if (!n->visible || n->is_canvas_layer()) {
    return nullptr;
  }
  for (size_t i = 0; i < n->child_count(); ++i)
    if (Control* f = first_focusable(n->child(i))) return f;
  return nullptr;
}

Control* TabContainer::first_page_control() const {
  Control* p = page(current_);
  return p ? first_focusable(p) : nullptr;
}

void TabContainer::hover_changed(bool h) {
  // Pointer motion no longer arrives to clear the highlight once the pointer has left.
  if (!h) hovered_ = -1;
}

void TabContainer::gui_input(const InputEvent& e, Vec2 local) {
  if (e.is_pointer()) {
    int n = tab_count();
    int at = -1;
    for (int i = 0; i < n; ++i)
      if (tab_rect(i).has_point(local)) at = i;
    if (e.type == InputType::MouseMotion) hovered_ = at;
    bool press = (e.type == InputType::MouseButton && e.pressed && e.mouse_button == MouseButton::Left) ||
                 (e.type == InputType::Touch && e.pressed);
    if (press && at >= 0) set_current_tab(at);
    return;
  }
  if (is_action(e, UiAction::Left)) {
    select_next(false);
    e.set_handled();
  } else if (is_action(e, UiAction::Right)) {
    select_next(true);
    e.set_handled();
  } else if (is_action(e, UiAction::Down) && !focus_neighbor(Side::Bottom)) {
    if (Control* first = first_page_control()) first->grab_focus();
    // Handled even when the page has nothing to focus, so the key goes no further. With an
    // explicit bottom neighbour this branch is skipped and the event stays unhandled.
    e.set_handled();
  } else if (is_action(e, UiAction::Up) && !focus_neighbor(Side::Top)) {
    // Nothing above the bar but the screen's title.
    e.set_handled();
  }
}

void TabContainer::paint(Canvas& canvas) {
  float bh = bar_height();
  panel_.draw(canvas, {{0, bh}, {size().x, size().y - bh}});
  const Font& f = get_font();
  int n = tab_count();
  rects_.clear();
  bar_rows(size().x, &rects_);
  for (int i = 0; i < n && size_t(i) < rects_.size(); ++i) {
    Rect2 r = rects_[size_t(i)];
    bool dis = is_tab_disabled(i);
    // Disabled wins over current, and current over hovered; the font colour on the next line must
    // follow the same order.
    const StyleBox& b = dis ? dis_ : i == current_ ? sel_ : i == hovered_ ? hover_ : unsel_;
    Color c = dis ? c_dis_ : i == current_ ? c_sel_ : i == hovered_ ? c_hover_ : c_unsel_;
    b.draw(canvas, r);
    TextStyle ts;
    ts.size = font_size_;
    ts.color = c;
    ts.font = &f;
    ts.align = HAlign::Center;
    canvas.text({r.center().x, r.position.y + std::floor((r.size.y - f.line_height(font_size_)) * 0.5f)}, tab_title(i), ts);
    if (i == current_ && has_focus()) focus_.draw(canvas, r);
  }
}

}  // namespace umbra
