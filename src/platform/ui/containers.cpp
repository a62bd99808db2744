/*
 * Sizes and places the visible control children of each container in two steps. get_minimum_size()
 * combines the children's minimum sizes into the container's own, and layout_children() later
 * divides the actual size into slots and hands each to fit_child_in_rect(), which applies the
 * child's size flags; CenterContainer places its children directly. Both steps must count the same
 * children and separations, or the content would not fit the size that was asked for. Separations
 * and margins are cached by the theme_changed() overrides, so layout reads plain fields.
 */
#include "platform/ui/containers.h"

#include <algorithm>

namespace umbra {

// Expands to a whole block that returns, so it serves as a function body or as the branch of an
// if, without a semicolon. The array is static because the returned span does not own its
// elements.
#define UMBRA_KINDS(...)                                                   \
  {                                                                        \
    static constexpr std::string_view k[] = {__VA_ARGS__};                 \
    return k;                                                              \
  }

Container::Container(std::string name) : Control(std::move(name)) { mouse_filter = MouseFilter::Pass; }

// Both calls are needed: the siblings may have to move even when the container's own minimum stays
// the same.
void Container::child_minimum_size_changed() {
  queue_layout();
  update_minimum_size();
}

// One axis of fit_child_in_rect: the child's offset and length in the slot.
static void fit_axis(uint8_t flags, float slot_pos, float slot_len, float min_len, float& pos, float& len) {
  // Fill wins over the shrink flags. A child larger than its slot keeps its minimum and runs past
  // the slot's end.
  if (flags & SIZE_FILL) {
    pos = slot_pos;
    len = std::max(slot_len, min_len);
    return;
  }
  len = min_len;
  // A slot at 10 with length 100 and a minimum of 31 gives 10 + floor(34.5) = 44. When the minimum
  // is larger than the slot, the child starts before it.
  if (flags & SIZE_SHRINK_CENTER) pos = slot_pos + std::floor((slot_len - min_len) * 0.5f);
  else if (flags & SIZE_SHRINK_END) pos = slot_pos + slot_len - min_len;
  else pos = slot_pos;
}

// The axes are independent, so a child can fill the width and still sit centred in the height.
void Container::fit_child_in_rect(Control* child, Rect2 slot) {
  Vec2 m = child->combined_minimum_size();
  float x, w, y, h;
  fit_axis(child->h_size_flags, slot.position.x, slot.size.x, m.x, x, w);
  fit_axis(child->v_size_flags, slot.position.y, slot.size.y, m.y, y, h);
  child->position = {x, y};
  child->set_size({w, h});
}

// ------------------------------------------------------------------ boxes

BoxContainer::BoxContainer(bool vertical, std::string name) : Container(std::move(name)), vertical_(vertical) {}

std::span<const std::string_view> BoxContainer::theme_kinds() const {
  if (vertical_) UMBRA_KINDS("VBoxContainer", "BoxContainer")
  UMBRA_KINDS("HBoxContainer", "BoxContainer")
}

void BoxContainer::set_alignment(BoxAlign a) {
  if (a == align_) return;
  align_ = a;
  queue_layout();
}

// Lengths add up along the box and the largest one counts across it. Children of 20, 30 and 10
// with a separation of 4 need 60 + 8 = 68.
Vec2 BoxContainer::get_minimum_size() const {
  float along = 0, across = 0;
  int n = 0;
  for_each_visible([&](Control* c) {
    Vec2 m = c->combined_minimum_size();
    along += vertical_ ? m.y : m.x;
    across = std::max(across, vertical_ ? m.x : m.y);
    ++n;
  });
  if (n > 1) along += separation_ * float(n - 1);
  return vertical_ ? Vec2{across, along} : Vec2{along, across};
}

void BoxContainer::layout_children() {
  struct Slot {
    Control* c;
    float min;
    float final;
    bool expand;
    bool fixed;
  };
  // Few children per box: a fixed buffer keeps a steady frame free of allocation.
  constexpr int MAX_INLINE = 64;
  Slot inline_slots[MAX_INLINE];
  std::vector<Slot> heap;
  int n = 0;
  for_each_visible([&](Control*) { ++n; });
  Slot* slots = inline_slots;
  // The children are counted first so that the slot array has its full size before it is filled;
  // `slots` points to either buffer.
  if (n > MAX_INLINE) {
    heap.resize(size_t(n));
    slots = heap.data();
  }
  int i = 0;
  float total_min = 0, ratio_sum = 0;
  int expanders = 0;
  for_each_visible([&](Control* c) {
    Vec2 m = c->combined_minimum_size();
    float ml = vertical_ ? m.y : m.x;
    bool ex = ((vertical_ ? c->v_size_flags : c->h_size_flags) & SIZE_EXPAND) != 0;
    slots[i++] = Slot{c, ml, ml, ex, false};
    total_min += ml;
    if (ex) {
      ratio_sum += c->stretch_ratio;
      ++expanders;
    }
  });
  // Leaves before n - 1 turns negative in the separation sum.
  if (n == 0) return;
  float avail = vertical_ ? size().y : size().x;
  float across = vertical_ ? size().x : size().y;
  float seps = separation_ * float(n - 1);
  // May be negative when the box is smaller than its minimum; the children then keep their minimum
  // lengths and run past the end.
  float free_space = avail - total_min - seps;
  if (expanders > 0 && free_space > 0) {
    // Share the space of the expanding children by stretch ratio; a child
    // whose share is below its minimum keeps its minimum and leaves the share.
    float pool = free_space;
    // The pool is the full length of the expanding children, not just the surplus. Take a box of
    // 300 without separation, a plain child of 50 and expanders with minimums 150 and 20 at equal
    // ratios: free space is 80 and the pool 250.
    for (int k = 0; k < n; ++k)
      if (slots[k].expand) pool += slots[k].min;
    bool again = true;
    // Fixing a child shrinks the share of those that remain, so one that passed before may now
    // fall short and the scan starts over. In the example each share is 125; the first expander is
    // fixed at 150, which leaves 100 for the second. Each repeat fixes one more child, so the loop
    // ends.
    while (again) {
      again = false;
      for (int k = 0; k < n; ++k) {
        Slot& s = slots[k];
        if (!s.expand || s.fixed) continue;
        float share = ratio_sum > 0 ? pool * s.c->stretch_ratio / ratio_sum : 0;
        if (share < s.min) {
          s.fixed = true;
          s.final = s.min;
          pool -= s.min;
          ratio_sum -= s.c->stretch_ratio;
          again = true;
          break;
        }
      }
    }
    // Whole units with the rounding error given to the last expander.
    float given = 0;
    int last = -1;
    for (int k = 0; k < n; ++k) {
      Slot& s = slots[k];
      if (!s.expand || s.fixed) continue;
      s.final = ratio_sum > 0 ? std::floor(pool * s.c->stretch_ratio / ratio_sum) : s.min;
      given += s.final;
      last = k;
    }
    // Three equal children in a pool of 100 get 33 each, and the last one takes the missing unit
    // to become 34.
    if (last >= 0) slots[last].final += pool - given;
    free_space = 0;
  }
  float cursor = 0;
  // Alignment matters only without expanders, as these use up the free space themselves.
  if (free_space > 0 && expanders == 0) {
    if (align_ == BoxAlign::Center) cursor = std::floor(free_space * 0.5f);
    else if (align_ == BoxAlign::End) cursor = free_space;
  }
  for (int k = 0; k < n; ++k) {
    // The slot spans the full cross size, so the child's flags for that axis decide how it sits
    // there. An expanding child without the fill flag stays at its minimum inside the longer slot.
    Rect2 slot = vertical_ ? Rect2{0, cursor, across, slots[k].final} : Rect2{cursor, 0, slots[k].final, across};
    fit_child_in_rect(slots[k].c, slot);
    cursor += slots[k].final + separation_;
  }
}

// ------------------------------------------------------------------ grid

GridContainer::GridContainer(int columns, std::string name) : Container(std::move(name)), columns_(std::max(1, columns)) {}

std::span<const std::string_view> GridContainer::theme_kinds() const { UMBRA_KINDS("GridContainer") }

void GridContainer::theme_changed() {
  hsep_ = get_constant("h_separation", 4);
  vsep_ = get_constant("v_separation", 4);
}

void GridContainer::set_columns(int c) {
  c = std::max(1, c);
  if (c == columns_) return;
  columns_ = c;
  queue_layout();
  update_minimum_size();
}

// Child i goes to column i % columns_ and row i / columns_: with three columns, child 4 lands in
// column 1 of row 1. Hidden children take no cell, so later ones move up.
void GridContainer::measure(std::vector<float>& widths, std::vector<float>& heights) const {
  widths.assign(size_t(columns_), 0.0f);
  heights.clear();
  int i = 0;
  for_each_visible([&](Control* c) {
    int col = i % columns_, row = i / columns_;
    // The row index grows by at most one per child, so adding a single entry is enough.
    if (size_t(row) >= heights.size()) heights.push_back(0.0f);
    Vec2 m = c->combined_minimum_size();
    widths[size_t(col)] = std::max(widths[size_t(col)], m.x);
    heights[size_t(row)] = std::max(heights[size_t(row)], m.y);
    ++i;
  });
  // With fewer children than columns, the unused columns are dropped so that they add no
  // separation; without children the list is empty.
  if (i < columns_) widths.resize(size_t(std::max(i, 0)));
}

Vec2 GridContainer::get_minimum_size() const {
  measure(widths_, heights_);
  Vec2 s;
  for (float w : widths_) s.x += w;
  for (float h : heights_) s.y += h;
  if (widths_.size() > 1) s.x += hsep_ * float(widths_.size() - 1);
  if (heights_.size() > 1) s.y += vsep_ * float(heights_.size() - 1);
  return s;
}

void GridContainer::layout_children() {
  // Measures again instead of reusing the earlier result, since the sharing below widens these
  // same vectors.
  measure(widths_, heights_);
  size_t cols = widths_.size(), rows = heights_.size();
  if (cols == 0) return;
  // Columns and rows that hold an expanding child share the spare space equally.
  std::vector<bool>& ex_col = ex_col_;
  ex_col.assign(cols, false);
  std::vector<bool>& ex_row = ex_row_;
  ex_row.assign(rows, false);
  int i = 0;
  for_each_visible([&](Control* c) {
    // One expanding child is enough to make its whole column or row grow; stretch ratios play no
    // part in a grid.
    if (c->h_size_flags & SIZE_EXPAND) ex_col[size_t(i % columns_)] = true;
    if (c->v_size_flags & SIZE_EXPAND) ex_row[size_t(i / columns_)] = true;
    ++i;
  });
  // Adds spare space on top of the minimums. A spare of 11 for two columns gives 5 each and the
  // remaining 1 to the first, so 6 and 5. With nothing to spare the lengths stay at their minimum.
  auto share = [](std::vector<float>& lens, const std::vector<bool>& ex, float spare) {
    size_t n = size_t(std::count(ex.begin(), ex.end(), true));
    if (n == 0 || spare <= 0) return;
    float each = std::floor(spare / float(n));
    float rest = spare - each * float(n);
    for (size_t k = 0; k < lens.size(); ++k)
      if (ex[k]) {
        lens[k] += each + rest;
        rest = 0;
      }
  };
  float used_w = hsep_ * float(cols - 1), used_h = vsep_ * float(rows > 0 ? rows - 1 : 0);
  for (float w : widths_) used_w += w;
  for (float h : heights_) used_h += h;
  share(widths_, ex_col, size().x - used_w);
  share(heights_, ex_row, size().y - used_h);
  i = 0;
  float y = 0, x = 0;
  for_each_visible([&](Control* c) {
    size_t col = size_t(i % columns_), row = size_t(i / columns_);
    // A new row starts below the previous one, whose height by now includes its share of the spare
    // space.
    if (col == 0) {
      x = 0;
      if (row > 0) y += heights_[row - 1] + vsep_;
    }
    fit_child_in_rect(c, {x, y, widths_[col], heights_[row]});
    x += widths_[col] + hsep_;
    ++i;
  });
}

// ------------------------------------------------------------------ flow

FlowContainer::FlowContainer(std::string name) : Container(std::move(name)) {}

std::span<const std::string_view> FlowContainer::theme_kinds() const { UMBRA_KINDS("FlowContainer") }

void FlowContainer::theme_changed() {
  hsep_ = get_constant("h_separation", 4);
  vsep_ = get_constant("v_separation", 4);
}

void FlowContainer::set_alignment(BoxAlign a) {
  if (a == align_) return;
  align_ = a;
  queue_layout();
}

// Fills rows greedily. With a width of 100 and a separation of 4, children of 40, 40 and 30 reach
// 84 and would then need 118, so the third starts a second row. Measuring and placing share this
// walk so that both break the rows at the same children.
float FlowContainer::flow(float width, bool place) {
  float y = 0, row_h = 0;
  int rows = 0;
  size_t row_first = 0;
  float row_w = 0;
  size_t n = child_count();
  // Places the children [row_first, end) of a finished row.
  auto finish_row = [&](size_t end) {
    if (!place) return;
    // A single child wider than the row would make this negative.
    float spare = std::max(0.0f, width - row_w);
    float ratio = 0;
    for (size_t k = row_first; k < end; ++k)
      if (auto* c = dynamic_cast<Control*>(child(k)); c && c->visible && !c->top_level && (c->h_size_flags & SIZE_EXPAND))
        ratio += c->stretch_ratio;
    float x = 0;
    if (ratio <= 0) {
      if (align_ == BoxAlign::Center) x = std::floor(spare * 0.5f);
      else if (align_ == BoxAlign::End) x = spare;
    }
    for (size_t k = row_first; k < end; ++k) {
      auto* c = dynamic_cast<Control*>(child(k));
      if (!c || !c->visible || c->top_level) continue;
      float w = c->combined_minimum_size().x;
      // Unlike in a box, only the surplus is shared, on top of each minimum. A spare of 50 at
      // ratios 1 and 2 adds 16 and 33; the last unit stays empty at the row's end.
      if (ratio > 0 && (c->h_size_flags & SIZE_EXPAND)) w += std::floor(spare * c->stretch_ratio / ratio);
      fit_child_in_rect(c, {x, y, w, row_h});
      x += w + hsep_;
    }
  };
  bool any = false;
  for (size_t k = 0; k < n; ++k) {
    auto* c = dynamic_cast<Control*>(child(k));
    if (!c || !c->visible || c->top_level) continue;
    Vec2 m = c->combined_minimum_size();
    // `any` lets the first child of a row in whatever its width, so no row is left empty.
    if (any && row_w + hsep_ + m.x > width) {
      // Must run before the resets below, as the lambda reads y, row_first, row_w and row_h by
      // reference.
      finish_row(k);
      y += row_h + vsep_;
      row_first = k;
      row_w = 0;
      row_h = 0;
      any = false;
    }
    if (!any) ++rows;
    row_w += (any ? hsep_ : 0) + m.x;
    row_h = std::max(row_h, m.y);
    any = true;
  }
  // The last row is not closed by a wrap, so it is finished here.
  if (any) finish_row(n);
  // Stored by measuring calls as well as by placing ones.
  rows_ = rows;
  return rows > 0 ? y + row_h : 0;
}

Vec2 FlowContainer::get_minimum_size() const {
  float widest = 0;
  for_each_visible([&](Control* c) { widest = std::max(widest, c->combined_minimum_size().x); });
  // Before the first layout the width is 0, and the widest child stands in for it. The width
  // reported is just that child's, so the container may shrink and wrap more.
  float w = size().x > 0 ? std::max(size().x, widest) : widest;
  // Measuring shares the walk with placing, without moving anything.
  float h = const_cast<FlowContainer*>(this)->flow(w, false);
  // Remembered so that size_changed() can tell whether the height was worked out for the present
  // width.
  const_cast<FlowContainer*>(this)->measured_width_ = w;
  return {widest, h};
}

// Asking only when the width differs from the measured one keeps a change in height alone from
// starting another measurement.
void FlowContainer::size_changed() {
  // The height needed depends on the width.
  if (size().x != measured_width_) update_minimum_size();
}

void FlowContainer::layout_children() { flow(size().x, true); }

// ------------------------------------------------------------------ margin

MarginContainer::MarginContainer(std::string name) : Container(std::move(name)) {}

std::span<const std::string_view> MarginContainer::theme_kinds() const { UMBRA_KINDS("MarginContainer") }

void MarginContainer::set_margins(float all) { set_margins(Sides::all(all)); }
// Writes only the overrides; margins_ itself is filled when theme_changed() reads them back.
void MarginContainer::set_margins(Sides m) {
  add_constant_override("margin_left", m.left);
  add_constant_override("margin_top", m.top);
  add_constant_override("margin_right", m.right);
  add_constant_override("margin_bottom", m.bottom);
}

void MarginContainer::theme_changed() {
  margins_ = {get_constant("margin_left"), get_constant("margin_top"), get_constant("margin_right"),
              get_constant("margin_bottom")};
}

// The children share one area and overlap, so the largest counts on each axis. A child of 50 by 20
// with margins of 8 on each side needs 66 by 36.
Vec2 MarginContainer::get_minimum_size() const {
  Vec2 m;
  for_each_visible([&](Control* c) {
    Vec2 cm = c->combined_minimum_size();
    m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
  });
  return m + margins_.size();
}

void MarginContainer::layout_children() {
  Rect2 inner{{margins_.left, margins_.top}, size() - margins_.size()};
  for_each_visible([&](Control* c) { fit_child_in_rect(c, inner); });
}

// ------------------------------------------------------------------ centre

Vec2 CenterContainer::get_minimum_size() const {
  Vec2 m;
  for_each_visible([&](Control* c) {
    Vec2 cm = c->combined_minimum_size();
    m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
  });
  return m;
}

// Size flags are ignored here. A child larger than the container gets a negative offset and sticks
// out on both sides: 120 in a width of 100 starts at -10.
void CenterContainer::layout_children() {
  for_each_visible([&](Control* c) {
    Vec2 m = c->combined_minimum_size();
    c->position = {std::floor((size().x - m.x) * 0.5f), std::floor((size().y - m.y) * 0.5f)};
    c->set_size(m);
  });
}

// ------------------------------------------------------------------ panels

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) { mouse_filter = MouseFilter::Stop; }

std::span<const std::string_view> PanelContainer::theme_kinds() const { UMBRA_KINDS("PanelContainer") }

Vec2 PanelContainer::get_minimum_size() const {
  Vec2 m;
  for_each_visible([&](Control* c) {
    Vec2 cm = c->combined_minimum_size();
    m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
  });
  return m + panel_.content_margin.size();
}

// Uses the same content margins that get_minimum_size() adds, so at its minimum size the children
// just fit.
void PanelContainer::layout_children() {
  Rect2 inner = panel_.content_rect({{0, 0}, size()});
  for_each_visible([&](Control* c) { fit_child_in_rect(c, inner); });
}

// Derives from Control, not Container, so its children add nothing to a minimum size here and are
// not placed by slots.
Panel::Panel(std::string name) : Control(std::move(name)) {}

std::span<const std::string_view> Panel::theme_kinds() const { UMBRA_KINDS("Panel") }

}  // namespace umbra
