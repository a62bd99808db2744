/*
 * Breaks a string into lines and draws them, with one cache of lines shared by measuring and
 * painting. rebuild_lines() fills the cache for a single width, where -1 means no wrapping. New
 * text, a switch of wrap mode, a theme change or a new width marks it stale, and the next reader
 * rebuilds it. A wrapped label can change height with its width, so it asks for layout again when
 * resized.
 */
#include "platform/ui/label.h"

#include "platform/font.h"

namespace umbra {

Label::Label(std::string text, std::string name) : Control(std::move(name)), text_(std::move(text)) {
  mouse_filter = MouseFilter::Ignore;
}

std::span<const std::string_view> Label::theme_kinds() const {
  static constexpr std::string_view k[] = {"Label"};
  return k;
}

void Label::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  lines_valid_ = false;
  update_minimum_size();
}

void Label::set_autowrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  lines_valid_ = false;
  update_minimum_size();
}

void Label::theme_changed() {
  font_size_ = get_font_size();
  color_ = get_color("font_color", Color::white());
  outline_ = get_constant("outline_size", 0);
  outline_color_ = get_color("font_outline_color", Color::black());
  lines_valid_ = false;
}

void Label::rebuild_lines(float width) const {
  if (lines_valid_ && lines_width_ == width) return;
  lines_valid_ = true;
  lines_width_ = width;
  lines_.clear();
  const Font& f = get_font();
  if (wrap_ && width > 0) {
    lines_ = f.wrap(text_, font_size_, width);
    auto lone = [](const std::vector<std::string>& lines) {
      return lines.size() >= 2 && lines.back().find(' ') == std::string::npos;
    };
    // Balancing narrows the width by 8 at a time until the last line holds a space. A width of 90
    // tries 82, 74, 66 and 58, then stops because 50 is under 54. If no try works within the same
    // line count, the full-width lines stay.
    if (balance_lines && lone(lines_)) {
      // The same number of lines, a little narrower, carries a word down.
      for (float w = width - 8; w >= width * 0.6f; w -= 8) {
        std::vector<std::string> tried = f.wrap(text_, font_size_, w);
        if (tried.size() > lines_.size()) break;
        if (!lone(tried)) {
          lines_ = std::move(tried);
          break;
        }
      }
    }
    return;
  }
  // An empty text yields one empty line, and a trailing line break adds one, so the unwrapped
  // height is never below one line.
  size_t start = 0;
  while (true) {
    size_t nl = text_.find('\n', start);
    lines_.emplace_back(text_.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

const std::vector<std::string>& Label::lines() const {
  ensure_theme();
  rebuild_lines(wrap_ ? size().x : -1);
  return lines_;
}

Vec2 Label::get_minimum_size() const {
  const Font& f = get_font();
  if (!wrap_) {
    rebuild_lines(-1);
    float w = 0;
    for (auto& l : lines_) w = std::max(w, f.line_width(l, font_size_));
    return {std::ceil(w + outline_), std::ceil(f.line_height(font_size_) * float(lines_.size()))};
  }
  // A wrapped label asks for no width of its own (containers give it one);
  // its height is what the text needs at the current width.
  float width = std::max(size().x, custom_minimum_size().x);
  // Before any width is known, one line's height is reserved.
  if (width <= 0) return {0, std::ceil(f.line_height(font_size_))};
  rebuild_lines(width);
  return {0, std::ceil(f.line_height(font_size_) * float(std::max<size_t>(1, lines_.size())))};
}

void Label::size_changed() {
  // Lines already broken at this width stay, and such a resize asks for no new layout.
  if (wrap_ && lines_width_ != size().x) {
    lines_valid_ = false;
    update_minimum_size();
  }
}

void Label::paint(Canvas& canvas) {
  if (text_.empty()) return;
  const Font& f = get_font();
  rebuild_lines(wrap_ ? size().x : -1);
  float lh = f.line_height(font_size_);
  float total = lh * float(lines_.size());
  float y = 0;
  if (vertical_alignment == VAlign::Center) y = std::floor((size().y - total) * 0.5f);
  else if (vertical_alignment == VAlign::Bottom) y = size().y - total;
  TextStyle ts;
  ts.size = font_size_;
  ts.color = color_;
  ts.outline = outline_;
  ts.outline_color = outline_color_;
  ts.font = &f;
  ts.align = horizontal_alignment;
  // Top, because y already carries the vertical alignment.
  ts.valign = VAlign::Top;
  float x = horizontal_alignment == HAlign::Left ? 0 : horizontal_alignment == HAlign::Center ? size().x * 0.5f : size().x;
  for (auto& l : lines_) {
    canvas.text({x, y}, l, ts);
    y += lh;
  }
}

}  // namespace umbra
