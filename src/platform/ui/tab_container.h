// Tabs: each control child is one page; the bar above shows their titles and
// only the current page is visible. Clicking a title or, while the bar has
// focus, the left and right actions switch pages. Tabs that do not fit
// across wrap onto further rows of the bar; down goes to the first
// control of the shown page (an explicit down neighbour wins), up stays. The
// spatial focus search sees the container as its bar, so up from a page's
// top row comes back to it. The minimum height is the tallest page's (no
// jump on switching), the minimum width only the shown page's (a wide hidden
// page does not widen the screen). Styles "panel",
// "tab_selected", "tab_unselected", "tab_hovered", "tab_disabled",
// "tab_focus"; colours "font_selected_color", "font_unselected_color",
// "font_hovered_color", "font_disabled_color"; constant "tab_separation".
#pragma once

#include "platform/ui/containers.h"

namespace umbra {

class TabContainer : public Container {
 public:
  explicit TabContainer(std::string name = "TabContainer");
  int tab_count() const;
  int current_tab() const { return current_; }
  void set_current_tab(int i);
  // Titles default to the pages' names.
  void set_tab_title(int i, std::string title);
  std::string tab_title(int i) const;
  void set_tab_disabled(int i, bool d);
  bool is_tab_disabled(int i) const;
  Control* page(int i) const;
  // Steps to the next enabled tab (wrapping).
  void select_next(bool forward);
  // The bar's rectangle of tab i.
  Rect2 tab_rect(int i) const;
  // The first control of the shown page that can take focus, in tree order.
  Control* first_page_control() const;
  Signal<int> tab_changed;

 protected:
  Vec2 get_minimum_size() const override;
  void layout_children() override;
  void gui_input(const InputEvent& e, Vec2 local) override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  void hover_changed(bool h) override;
  Rect2 focus_rect() const override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  float row_height() const;
  float tab_width(int i) const;
  // Lays the tabs out in rows for a bar `width` wide (into `rects` when
  // given); the number of rows.
  int bar_rows(float width, std::vector<Rect2>* rects) const;
  float bar_height_for(float width) const;
  float bar_height() const;
  void size_changed() override;
  void sync_visibility();
  int current_ = 0;
  int hovered_ = -1;
  std::vector<std::string> titles_;
  std::vector<bool> disabled_;
  StyleBox panel_, sel_, unsel_, hover_, dis_, focus_;
  Color c_sel_, c_unsel_, c_hover_, c_dis_;
  float font_size_ = 16, sep_ = 2;
  mutable std::vector<Rect2> rects_;  // reused by tab_rect
  mutable float measured_width_ = -1;
};

}  // namespace umbra
