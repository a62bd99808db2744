// Containers: controls that place their control children. Each re-sorts its
// children only when marked (a child's minimum size, flags or visibility
// changed, or its own size changed) and at most once per frame. Children that
// are not controls (pop-up layers) and hidden children are left alone.
#pragma once

#include "platform/ui/control.h"

namespace umbra {

enum class BoxAlign : uint8_t { Begin, Center, End };

class Container : public Control {
 public:
  explicit Container(std::string name = "Container");
  // Places `child` in `slot` by its size flags (fill, or its minimum size at
  // the begin, centre or end of the slot).
  static void fit_child_in_rect(Control* child, Rect2 slot);

 protected:
  void child_minimum_size_changed() override;
  void layout_children() override = 0;
  // Visible control children in order.
  template <class F>
  void for_each_visible(F&& f) const {
    for (size_t i = 0; i < child_count(); ++i)
      if (auto* c = dynamic_cast<Control*>(child(i)); c && c->visible && !c->top_level) f(c);
  }
};

// Vertical or horizontal box. Theme constant "separation" (default 4).
class BoxContainer : public Container {
 public:
  explicit BoxContainer(bool vertical, std::string name = "BoxContainer");
  bool vertical() const { return vertical_; }
  void set_alignment(BoxAlign a);
  BoxAlign alignment() const { return align_; }
  // Sets the "separation" override.
  void set_separation(float s) { add_constant_override("separation", s); }

 protected:
  Vec2 get_minimum_size() const override;
  void layout_children() override;
  void theme_changed() override { separation_ = get_constant("separation", 4); }
  std::span<const std::string_view> theme_kinds() const override;

 private:
  bool vertical_;
  BoxAlign align_ = BoxAlign::Begin;
  float separation_ = 4;
};

class VBoxContainer : public BoxContainer {
 public:
  explicit VBoxContainer(std::string name = "VBoxContainer") : BoxContainer(true, std::move(name)) {}
};
class HBoxContainer : public BoxContainer {
 public:
  explicit HBoxContainer(std::string name = "HBoxContainer") : BoxContainer(false, std::move(name)) {}
};

// Rows of `columns` cells; column widths and row heights are the largest
// minimum in them; columns (rows) holding an expanding child share the rest.
// Theme constants "h_separation" and "v_separation" (default 4).
class GridContainer : public Container {
 public:
  explicit GridContainer(int columns = 1, std::string name = "GridContainer");
  void set_columns(int c);
  int columns() const { return columns_; }

 protected:
  Vec2 get_minimum_size() const override;
  void layout_children() override;
  void theme_changed() override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  void measure(std::vector<float>& widths, std::vector<float>& heights) const;
  int columns_;
  float hsep_ = 4, vsep_ = 4;
  // Reused between passes.
  mutable std::vector<float> widths_, heights_;
  std::vector<bool> ex_col_, ex_row_;
};

// Children left to right, wrapping to a new row when the next one does not
// fit. The minimum height follows the current width. Constants "h_separation"
// and "v_separation" (default 4).
class FlowContainer : public Container {
 public:
  explicit FlowContainer(std::string name = "FlowContainer");
  void set_alignment(BoxAlign a);
  // Number of rows of the last layout.
  int row_count() const { return rows_; }

 protected:
  Vec2 get_minimum_size() const override;
  void layout_children() override;
  void size_changed() override;
  void theme_changed() override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  // Lays out (or, with place false, only measures) for a given width; the height used.
  float flow(float width, bool place);
  BoxAlign align_ = BoxAlign::Begin;
  float hsep_ = 4, vsep_ = 4;
  int rows_ = 0;
  float measured_width_ = -1;
};

// Insets its children by "margin_left", "margin_top", "margin_right" and
// "margin_bottom" (theme constants or overrides).
class MarginContainer : public Container {
 public:
  explicit MarginContainer(std::string name = "MarginContainer");
  void set_margins(float all);
  void set_margins(Sides m);

 protected:
  Vec2 get_minimum_size() const override;
  void layout_children() override;
  void theme_changed() override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  Sides margins_;
};

// Keeps each child at its minimum size in the middle.
class CenterContainer : public Container {
 public:
  explicit CenterContainer(std::string name = "CenterContainer") : Container(std::move(name)) {}

 protected:
  Vec2 get_minimum_size() const override;
  void layout_children() override;
};

// Draws the "panel" style and fits its children inside the style's content
// margins; sizes to its content.
class PanelContainer : public Container {
 public:
  explicit PanelContainer(std::string name = "PanelContainer");

 protected:
  Vec2 get_minimum_size() const override;
  void layout_children() override;
  void theme_changed() override { panel_ = get_style("panel"); }
  void paint(Canvas& canvas) override { panel_.draw(canvas, {{0, 0}, size()}); }
  std::span<const std::string_view> theme_kinds() const override;

 private:
  StyleBox panel_;
};

// Draws the "panel" style; children place themselves by their anchors.
class Panel : public Control {
 public:
  explicit Panel(std::string name = "Panel");

 protected:
  void theme_changed() override { panel_ = get_style("panel"); }
  void paint(Canvas& canvas) override { panel_.draw(canvas, {{0, 0}, size()}); }
  std::span<const std::string_view> theme_kinds() const override;

 private:
  StyleBox panel_;
};

}  // namespace umbra
