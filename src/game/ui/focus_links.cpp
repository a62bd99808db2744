/*
 * Sets which control takes focus next in each direction for rows, columns, grids and chains. The
 * public link functions wrap their controls in NodeRefs and put the work off to the end of the
 * frame, when the *_now functions check what is on screen and write the neighbours. Links are a
 * snapshot: after items are shown, hidden or replaced, the caller must link again.
 * remember_focus() differs, changing links whenever an item gains focus.
 */
#include "game/ui/focus_links.h"

namespace umbra::ui {

namespace {

// The deferred work may run after a control has been freed, so it holds references it can test
// instead of raw pointers.
std::vector<NodeRef<Control>> refs(const std::vector<Control*>& items) {
  std::vector<NodeRef<Control>> out;
  out.reserve(items.size());
  for (Control* c : items) out.emplace_back(c);
  return out;
}

// Runs `fn` at the end of the frame of the first item's tree; at once when
// none of them is in a tree (nothing is on screen then, so nothing links).
template <class F>
void at_frame_end(const std::vector<Control*>& items, F fn) {
  // One item in a tree is enough to defer for the whole list; null entries are passed over.
  for (Control* c : items)
    if (c && c->tree()) {
      c->tree()->call_deferred(std::move(fn));
      return;
    }
  fn();
}

}  // namespace

bool on_screen(const Control* c) { return c && c->is_inside_tree() && c->is_visible_in_tree() && !c->is_queued_for_deletion(); }

namespace {

// `row` links left/right along the items, else up/down.
void link_line_now(std::vector<NodeRef<Control>> items, bool row, NodeRef<Control> side_a, NodeRef<Control> side_b,
                   bool wrap, NodeRef<Control> past_end) {
  // Items off screen are dropped before any index is used, so the neighbours on both sides of a
  // hidden item link straight to each other.
  std::erase_if(items, [](const NodeRef<Control>& r) { return !on_screen(r.get()); });
  size_t n = items.size();
  Control* a_ctl = on_screen(side_a.get()) ? side_a.get() : nullptr;
  Control* b_ctl = on_screen(side_b.get()) ? side_b.get() : nullptr;
  for (size_t i = 0; i < n; ++i) {
    Control* it = items[i].get();
    // Adding n first keeps the unsigned index from going below zero: with three items, the first
    // gets (0 + 3 - 1) % 3 = 2, the last. Without wrap the first item is its own neighbour, so
    // focus stops there.
    Control* prev = (wrap || i > 0) ? items[(i + n - 1) % n].get() : it;
    // past_end counts only when wrap is off, since a wrapping line has no end to leave by.
    Control* next = (wrap || i + 1 < n) ? items[(i + 1) % n].get() : (past_end.get() ? past_end.get() : it);
    // With no side control on screen, the item is linked to itself and focus stays put in that
    // direction.
    Control* a = a_ctl ? a_ctl : it;
    Control* b = b_ctl ? b_ctl : it;
    if (row) {
      it->set_focus_neighbor(Side::Left, prev);
      it->set_focus_neighbor(Side::Right, next);
      it->set_focus_neighbor(Side::Top, a);
      it->set_focus_neighbor(Side::Bottom, b);
    } else {
      it->set_focus_neighbor(Side::Top, prev);
      it->set_focus_neighbor(Side::Bottom, next);
      it->set_focus_neighbor(Side::Left, a);
      it->set_focus_neighbor(Side::Right, b);
    }
    it->set_focus_next(next);
    it->set_focus_previous(prev);
  }
}

void link_grid_now(const std::vector<NodeRef<Control>>& items, int columns, NodeRef<Control> up,
                   NodeRef<Control> down) {
  // Guards the division below against a column count of zero.
  if (columns < 1) columns = 1;
  int n = int(items.size());
  for (int i = 0; i < n; ++i) {
    Control* it = items[size_t(i)].get();
    if (!on_screen(it)) continue;  // skipped, but its index still counts
    // With 10 items in 4 columns, item 9 has row_start 8 and row_end min(12, 10) - 1 = 9, so right
    // wraps to item 8. Down would be 13, past the end, so it goes to the down control or stays.
    int row_start = (i / columns) * columns;
    int row_end = std::min(row_start + columns, n) - 1;
    auto at = [&](int k) { return items[size_t(k)].get(); };
    it->set_focus_neighbor(Side::Left, i > row_start ? at(i - 1) : at(row_end));
    it->set_focus_neighbor(Side::Right, i < row_end ? at(i + 1) : at(row_start));
    Control* u = i - columns >= 0 ? at(i - columns) : (up.get() ? up.get() : it);
    Control* d = i + columns < n ? at(i + columns) : (down.get() ? down.get() : it);
    it->set_focus_neighbor(Side::Top, u);
    it->set_focus_neighbor(Side::Bottom, d);
  }
}

// Sets only the up and down links and leaves left and right as they were, so a chain can run
// through controls that also belong to rows. It does not wrap: the ends lead to above and below.
void link_chain_now(std::vector<NodeRef<Control>> items, NodeRef<Control> above, NodeRef<Control> below) {
  std::erase_if(items, [](const NodeRef<Control>& r) { return !on_screen(r.get()); });
  Control* top = on_screen(above.get()) ? above.get() : nullptr;
  Control* bottom = on_screen(below.get()) ? below.get() : nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    items[i]->set_focus_neighbor(Side::Top, i > 0 ? items[i - 1].get() : top);
    items[i]->set_focus_neighbor(Side::Bottom, i + 1 < items.size() ? items[i + 1].get() : bottom);
  }
  // With nothing on screen to link, above and below keep the links they had.
  if (items.empty()) return;
  // The way back in: down from above enters at the first item, and up from below enters at the
  // last.
  if (top) top->set_focus_neighbor(Side::Bottom, items.front().get());
  if (bottom) bottom->set_focus_neighbor(Side::Top, items.back().get());
}

}  // namespace

void link_chain(std::vector<Control*> items, Control* above, Control* below) {
  auto r = refs(items);
  at_frame_end(items, [r, a = NodeRef<Control>(above), b = NodeRef<Control>(below)] { link_chain_now(r, a, b); });
}


void link_row(std::vector<Control*> items, Control* up, Control* down, bool wrap) {
  auto r = refs(items);
  at_frame_end(items, [r, a = NodeRef<Control>(up), b = NodeRef<Control>(down), wrap] {
    link_line_now(r, true, a, b, wrap, {});
  });
}

void link_column(std::vector<Control*> items, Control* left, Control* right, bool wrap, Control* past_end) {
  auto r = refs(items);
  at_frame_end(items, [r, a = NodeRef<Control>(left), b = NodeRef<Control>(right), wrap, p = NodeRef<Control>(past_end)] {
    link_line_now(r, false, a, b, wrap, p);
  });
}

void link_grid(std::vector<Control*> items, int columns, Control* up, Control* down) {
  auto r = refs(items);
  at_frame_end(items, [r, columns, u = NodeRef<Control>(up), d = NodeRef<Control>(down)] {
    link_grid_now(r, columns, u, d);
  });
}

// Each time an item gains focus, the buttons' link on the given side is pointed at it, so moving
// back from a button returns to the item last used. Until an item has been focused, the buttons
// keep their earlier links.
void remember_focus(std::vector<Control*> items, std::vector<Control*> buttons, Side side) {
  auto bs = refs(buttons);
  for (Control* item : items) {
    if (!item) continue;
    NodeRef<Control> self(item);
    item->focus_entered.connect(*item, [self, bs, side] {
      Control* it = self.get();
      if (!on_screen(it)) return;
      for (auto& b : bs)
        if (on_screen(b.get())) b->set_focus_neighbor(side, it);
    });
  }
}

}  // namespace umbra::ui
