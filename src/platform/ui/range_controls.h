// Value controls over a range: a horizontal slider with steps, a progress
// bar and a number box that takes typed digits, steps and clamps. Values are
// clamped to [min, max] and snapped to multiples of `step` from min (step 0
// means continuous). `value_changed` fires only when the value moves.
#pragma once

#include "platform/ui/control.h"

namespace umbra {

class Range : public Control {
 public:
  explicit Range(std::string name);
  void set_range(float min, float max);
  void set_step(float step);
  float min_value() const { return min_; }
  float max_value() const { return max_; }
  float step() const { return step_; }
  float value() const { return value_; }
  void set_value(float v);
  void set_value_no_signal(float v);
  // 0..1 along the range.
  float ratio() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }
  void set_ratio(float r) { set_value(min_ + std::clamp(r, 0.0f, 1.0f) * (max_ - min_)); }
  float snapped(float v) const;
  Signal<float> value_changed;

 protected:
  // One keyboard step: the step, or a 20th of the range when continuous.
  float key_step() const { return step_ > 0 ? step_ : (max_ - min_) / 20.0f; }

 private:
  float min_ = 0, max_ = 100, step_ = 1, value_ = 0;
};

// Styles "slider" (track), "grabber_area" (filled part left of the knob),
// "focus"; colour "grabber" for the knob (a circle).
class HSlider : public Range {
 public:
  explicit HSlider(std::string name = "HSlider");
  bool editable = true;

 protected:
  Vec2 get_minimum_size() const override;
  void gui_input(const InputEvent& e, Vec2 local) override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  float knob_radius() const { return std::max(6.0f, size().y * 0.35f); }
  void set_from_x(float x);
  StyleBox track_, fill_, focus_;
  Color knob_ = Color::white();
  bool dragging_ = false;
};

// Styles "background" and "fill"; shows nothing else.
class ProgressBar : public Range {
 public:
  explicit ProgressBar(std::string name = "ProgressBar");
  Color fill_tint = Color::white();

 protected:
  Vec2 get_minimum_size() const override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  StyleBox bg_, fill_;
};

// A number in a box with two step arrows. Typing digits while focused edits
// the text; accept (or losing focus) commits it clamped and snapped, cancel
// restores the value. Left/right, the arrows and (while focused) the wheel
// step it; up/down navigate.
class NumberBox : public Range {
 public:
  explicit NumberBox(std::string name = "NumberBox");
  std::string prefix, suffix;
  int decimals = 0;
  bool editing() const { return editing_; }
  const std::string& edit_text() const { return edit_; }
  std::string display_text() const;

 protected:
  Vec2 get_minimum_size() const override;
  void gui_input(const InputEvent& e, Vec2 local) override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  void focus_changed(bool has) override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  void commit();
  float arrows_width() const { return std::max(18.0f, size().y * 0.6f); }
  StyleBox normal_, focus_;
  Color font_color_;
  float font_size_ = 16;
  bool editing_ = false;
  std::string edit_;
};

}  // namespace umbra
