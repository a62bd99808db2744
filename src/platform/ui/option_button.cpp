/*
 * Runs a drop-down choice as two cooperating controls: the button owns the entries and the
 * selection, and the open list reads the entries through its owner reference. Pressing the button
 * opens or closes the list; opening adds a layer under the button, puts the list in it, places it
 * and gives it focus. The list tracks a highlight and reports back through choose() or
 * close_list(), never writing the selection itself. selected_ is -1 while there are no entries.
 */
#include "platform/ui/option_button.h"

#include "platform/font.h"
#include "platform/ui/popup.h"

namespace umbra {

OptionButton::OptionButton(std::string name) : Button({}, std::move(name)) { alignment = HAlign::Left; }
OptionButton::~OptionButton() = default;

std::span<const std::string_view> OptionButton::theme_kinds() const {
  static constexpr std::string_view k[] = {"OptionButton", "Button"};
  return k;
}

void OptionButton::add_item(std::string text, int id) {
  // A negative id is replaced by the entry's index, so the third entry added without an id gets 2.
  items_.push_back({std::move(text), id < 0 ? int(items_.size()) : id});
  if (selected_ < 0) select(0);
  update_minimum_size();
}

void OptionButton::clear_items() {
  close_list();
  items_.clear();
  selected_ = -1;
  set_text({});
}

void OptionButton::select(int i) {
  if (i < 0 || i >= int(items_.size())) return;
  selected_ = i;
  set_text(items_[size_t(i)].text);
}

Vec2 OptionButton::get_minimum_size() const {
  // Wide enough for its longest entry, plus the arrow.
  Vec2 m = Button::get_minimum_size();
  const Font& f = get_font();
  float longest = 0;
  for (auto& it : items_) longest = std::max(longest, f.line_width(it.text, styles_.font_size));
  float cur = text().empty() ? 0 : f.line_width(text(), styles_.font_size);
  // Button's minimum is taken to cover the current text, so just the excess of the longest entry
  // is added: a minimum of 80 with text 40 wide and a longest entry of 70 gives 80 + 30 + 24 =
  // 134.
  return {std::ceil(m.x + std::max(0.0f, longest - cur) + 24), m.y};
}

void OptionButton::paint(Canvas& canvas) {
  Button::paint(canvas);
  // The drop-down mark: a small chevron at the right edge.
  const StyleBox& box = current_style();
  float cx = size().x - box.content_margin.right - 8, cy = size().y * 0.5f;
  Vec2 mark[3] = {{cx - 6, cy - 3}, {cx, cy + 4}, {cx + 6, cy - 3}};
  canvas.polyline(mark, current_font_color(), 2.0f);
}

bool OptionButton::is_open() const { return list_.alive(); }
PopupList* OptionButton::list() const { return list_.alive() ? list_.get() : nullptr; }

void OptionButton::pressed_hook() {
  if (is_open()) close_list();
  else open_list();
}

void OptionButton::open_list() {
  if (is_open() || items_.empty() || !is_inside_tree()) return;
  // The layer goes in first: owner_rect() and view_rect() convert through the transform it copies
  // on entering the tree, and place() needs both.
  auto* layer = add<PopupLayer>("OptionPopup");
  auto* list = layer->add<PopupList>(this);
  layer_ = layer;
  list_ = list;
  list->place(layer->owner_rect(), layer->view_rect());
  list->grab_focus();
}

void OptionButton::close_list() {
  if (PopupLayer* l = layer_.get()) {
    // Focus returns to the button just when the list held it, so closing does not take it from
    // another control. Resetting the references below makes is_open() false at once, without
    // waiting for the queued free.
    bool had_focus = list_.get() && list_->has_focus();
    if (had_focus) grab_focus();
    l->queue_free();
  }
  layer_.reset();
  list_.reset();
}

void OptionButton::choose(int i) {
  // The list closes and the selection is stored before the signal, so handlers see the final
  // state. Choosing the current entry again closes the list without a signal.
  close_list();
  if (i < 0 || i >= int(items_.size()) || i == selected_) return;
  select(i);
  item_selected.emit(i);
}

// ---------------------------------------------------------------- the list

PopupList::PopupList(OptionButton* owner) : Control("PopupList"), owner_(owner) {
  focus_mode = FocusMode::All;
  mouse_filter = MouseFilter::Stop;  // the whole view: a click outside the list closes it
  highlighted_ = std::max(0, owner->selected());
}

std::span<const std::string_view> PopupList::theme_kinds() const {
  static constexpr std::string_view k[] = {"PopupList"};
  return k;
}

void PopupList::theme_changed() {
  panel_ = get_style("panel");
  hover_ = get_style("hover");
  font_ = get_color("font_color");
  font_hover_ = get_color("font_hover_color", Color::white());
  font_size_ = get_font_size();
}

float PopupList::entry_height() const {
  return std::ceil(get_font().line_height(font_size_) + hover_.content_margin.size().y);
}

void PopupList::place(Rect2 owner_rect, Rect2 view) {
  // The measuring below uses the font size and margins that theme_changed() fills in.
  ensure_theme();
  position = view.position;
  set_size(view.size);
  OptionButton* o = owner_.get();
  int n = o ? o->item_count() : 0;
  float w = owner_rect.size.x;
  const Font& f = get_font();
  for (int i = 0; i < n; ++i)
    w = std::max(w, f.line_width(o->item_text(i), font_size_) + hover_.content_margin.size().x + panel_.content_margin.size().x);
  float h = entry_height() * float(n) + panel_.content_margin.size().y;
  // Below the button, or above it when the space below is short.
  Vec2 at{owner_rect.position.x, owner_rect.end().y};
  // With a view from 0 to 720, a button from 600 to 640 and a list 200 high, the end at 840 is too
  // low and 400 is free above, so the list starts at 400. When neither side has room it stays
  // below.
  if (at.y + h > view.end().y && owner_rect.position.y - h >= view.position.y) at.y = owner_rect.position.y - h;
  // The inner max keeps the clamp's bounds in order when the list is wider than the view; the list
  // then starts at the left edge.
  at.x = std::clamp(at.x, view.position.x, std::max(view.position.x, view.end().x - w));
  list_rect_ = {at - position, {w, h}};
}

Rect2 PopupList::entry_rect(int i) const {
  float eh = entry_height();
  return {{list_rect_.position.x + panel_.content_margin.left, list_rect_.position.y + panel_.content_margin.top + eh * float(i)},
          {list_rect_.size.x - panel_.content_margin.size().x, eh}};
}

int PopupList::entry_at(Vec2 local) const {
  OptionButton* o = owner_.get();
  int n = o ? o->item_count() : 0;
  for (int i = 0; i < n; ++i)
    if (entry_rect(i).has_point(local)) return i;
  return -1;
}

void PopupList::gui_input(const InputEvent& e, Vec2 local) {
  OptionButton* o = owner_.get();
  if (!o) return;
  int n = o->item_count();
  if (e.is_pointer()) {
    if (e.type == InputType::MouseMotion) {
      int at = entry_at(local);
      if (at >= 0) highlighted_ = at;
      return;
    }
    bool press = (e.type == InputType::MouseButton && e.pressed) || (e.type == InputType::Touch && e.pressed);
    if (!press) return;
    if (!list_rect_.has_point(local)) {
      o->close_list();
      return;
    }
    int at = entry_at(local);
    // A press on the panel's padding hits no entry and leaves the list open.
    if (at >= 0) o->choose(at);
    return;
  }
  // The ends of the list stop the highlight, as the ends of a menu stop the focus.
  if (is_action(e, UiAction::Up)) {
    highlighted_ = std::max(0, highlighted_ - 1);
  } else if (is_action(e, UiAction::Down)) {
    highlighted_ = std::clamp(highlighted_ + 1, 0, std::max(0, n - 1));
  } else if (is_action(e, UiAction::Accept)) {
    o->choose(highlighted_);
  } else if (is_action(e, UiAction::Cancel)) {
    o->close_list();
  } else if (e.type == InputType::Key || e.type == InputType::PadButton) {
    // Other keys do not leak to the screen below while the list is open,
    // but left and right or Tab would move focus away: swallow them too.
    if (!(is_action(e, UiAction::Left) || is_action(e, UiAction::Right) || is_action(e, UiAction::FocusNext) ||
          is_action(e, UiAction::FocusPrev)))
      return;
  } else {
    return;
  }
  // Handled here, so navigation does not move the focus as well.
  e.set_handled();
}

void PopupList::paint(Canvas& canvas) {
  OptionButton* o = owner_.get();
  if (!o) return;
  panel_.draw(canvas, list_rect_);
  const Font& f = get_font();
  for (int i = 0; i < o->item_count(); ++i) {
    Rect2 r = entry_rect(i);
    bool hi = i == highlighted_;
    if (hi) hover_.draw(canvas, r);
    TextStyle ts;
    ts.size = font_size_;
    ts.color = hi ? font_hover_ : font_;
    ts.font = &f;
    // The text is inset by the hover margins whether highlighted or not, so it does not shift as
    // the highlight moves.
    canvas.text({r.position.x + hover_.content_margin.left, r.position.y + hover_.content_margin.top}, o->item_text(i), ts);
  }
}

}  // namespace umbra
