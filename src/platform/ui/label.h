// Labels: text in one colour with an optional outline, aligned in the
// control's rectangle. Without wrapping the minimum size is the text's size;
// with wrapping the text breaks at word boundaries to the control's width
// and the minimum height follows that width. Line breaks always start new lines.
#pragma once

#include "platform/ui/control.h"

namespace umbra {

class Label : public Control {
 public:
  explicit Label(std::string text = {}, std::string name = "Label");
  void set_text(std::string text);
  const std::string& text() const { return text_; }
  void set_autowrap(bool on);
  bool autowrap() const { return wrap_; }
  HAlign horizontal_alignment = HAlign::Left;
  // Wrapped text: narrows its lines a little when that keeps a single word
  // from standing alone on the last line (short messages, dialogs).
  bool balance_lines = false;
  VAlign vertical_alignment = VAlign::Top;
  void set_horizontal_alignment(HAlign a) { horizontal_alignment = a; }
  // Lines as drawn (after wrapping).
  const std::vector<std::string>& lines() const;
  float font_size() const { return font_size_; }
  Color font_color() const { return color_; }

 protected:
  Vec2 get_minimum_size() const override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  void size_changed() override;
  std::span<const std::string_view> theme_kinds() const override;

 private:
  void rebuild_lines(float width) const;
  std::string text_;
  bool wrap_ = false;
  float font_size_ = 16;
  Color color_;
  float outline_ = 0;
  Color outline_color_;
  mutable std::vector<std::string> lines_;
  mutable float lines_width_ = -2;
  mutable bool lines_valid_ = false;
};

}  // namespace umbra
