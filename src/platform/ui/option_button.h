// A drop-down choice: a button showing the selected entry that opens a list
// of entries in a pop-up layer above everything. The list is driven by the
// pointer or by up, down, accept and cancel; a click outside it or cancel
// closes it without a change. `item_selected` fires when the choice changes
// through the list. The closed button wears "OptionButton" then "Button"
// styles; the list the "PopupList" kind ("panel", "hover", font colours
// "font_color" and "font_hover_color", font size).
#pragma once

#include "platform/ui/buttons.h"

namespace umbra {

class PopupLayer;
class PopupList;

class OptionButton : public Button {
 public:
  explicit OptionButton(std::string name = "OptionButton");
  ~OptionButton() override;
  void add_item(std::string text, int id = -1);
  void clear_items();
  int item_count() const { return int(items_.size()); }
  const std::string& item_text(int i) const { return items_[size_t(i)].text; }
  int item_id(int i) const { return items_[size_t(i)].id; }
  int selected() const { return selected_; }
  int selected_id() const { return selected_ >= 0 ? items_[size_t(selected_)].id : -1; }
  // Selects without emitting.
  void select(int i);
  bool is_open() const;
  void open_list();
  void close_list();
  // The open list (tests drive it), or null.
  PopupList* list() const;
  Signal<int> item_selected;

 protected:
  void pressed_hook() override;
  std::span<const std::string_view> theme_kinds() const override;
  Vec2 get_minimum_size() const override;
  void paint(Canvas& canvas) override;

 private:
  friend class PopupList;
  void choose(int i);
  struct Item {
    std::string text;
    int id;
  };
  std::vector<Item> items_;
  int selected_ = -1;
  NodeRef<PopupLayer> layer_;
  NodeRef<PopupList> list_;
};

class PopupList : public Control {
 public:
  explicit PopupList(OptionButton* owner);
  int highlighted() const { return highlighted_; }
  // The list's panel in this control's space.
  Rect2 list_rect() const { return list_rect_; }
  Rect2 entry_rect(int i) const;
  void place(Rect2 owner_rect, Rect2 view);

 protected:
  void gui_input(const InputEvent& e, Vec2 local) override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  float entry_height() const;
  int entry_at(Vec2 local) const;
  NodeRef<OptionButton> owner_;
  int highlighted_ = 0;
  Rect2 list_rect_;
  StyleBox panel_, hover_;
  Color font_, font_hover_;
  float font_size_ = 16;
};

}  // namespace umbra
