/*
 * Holds a number within a range and presents it as a slider, a progress bar or a box for typing.
 * Key and wheel steps and typed numbers pass through set_value(), which clamps and snaps, then
 * stores and emits only on a real change. The slider uses the same mapping between ratio and
 * pixels for drawing and dragging. The number box keeps typed text in edit_, apart from the value,
 * until commit() parses it on Accept, on loss of focus or before a step by arrow or key.
 */
#include "platform/ui/range_controls.h"

#include <cstdio>
#include <cstdlib>

#include "platform/font.h"
#include "platform/keys.h"

namespace umbra {

Range::Range(std::string name) : Control(std::move(name)) {}

float Range::snapped(float v) const {
  v = std::clamp(v, min_, max_);
  if (step_ > 0) {
    // Steps count from min_, not from zero. With a range of 0 to 10 and a step of 4, a value of 10
    // rounds to 12, passes the end and drops to 8, so 8 is the highest value reachable.
    v = min_ + std::round((v - min_) / step_) * step_;
    // A last step that overshoots max snaps back inside.
    if (v > max_ + 1e-4f) v -= step_;
    // An overshoot within the 1e-4 tolerance counts as rounding error and ends exactly at max_.
    v = std::clamp(v, min_, max_);
  }
  return v;
}

void Range::set_range(float min, float max) {
  min_ = min;
  // std::clamp needs its low bound at or below its high one. The current value is then snapped to
  // the new range, which may emit.
  max_ = std::max(min, max);
  set_value(value_);
}
void Range::set_step(float step) {
  step_ = std::max(0.0f, step);
  set_value(value_);
}
void Range::set_value(float v) {
  // Snapping before the comparison keeps a request that lands on the same step silent. Storing
  // before the emit lets handlers read the new value.
  v = snapped(v);
  if (v == value_) return;
  value_ = v;
  value_changed.emit(v);
}
void Range::set_value_no_signal(float v) { value_ = snapped(v); }

// ---------------------------------------------------------------- slider

HSlider::HSlider(std::string name) : Range(std::move(name)) { focus_mode = FocusMode::All; }

std::span<const std::string_view> HSlider::theme_kinds() const {
  static constexpr std::string_view k[] = {"HSlider"};
  return k;
}

void HSlider::theme_changed() {
  track_ = get_style("slider");
  fill_ = get_style("grabber_area");
  focus_ = get_style("focus");
  knob_ = get_color("grabber", Color::white());
}

Vec2 HSlider::get_minimum_size() const {
  float h = std::max(track_.content_margin.size().y, 8.0f);
  return {knob_radius() * 2, std::max(h, 16.0f)};
}

void HSlider::set_from_x(float x) {
  float r = knob_radius();
  // The knob's centre travels from r to the width less r: with width 120 and r 10, x = 60 gives 50
  // / 100 = 0.5. The floor of 1 avoids a division by zero on a narrow slider.
  float span = std::max(1.0f, size().x - 2 * r);
  set_ratio((x - r) / span);
}

void HSlider::gui_input(const InputEvent& e, Vec2 local) {
  // When not editable, left and right stay unhandled and are left to focus navigation.
  if (!editable) return;
  if (e.is_pointer()) {
    bool button = (e.type == InputType::MouseButton && e.mouse_button == MouseButton::Left) || e.type == InputType::Touch;
    if (button && e.pressed) {
      dragging_ = true;
      // Capture keeps motion and the release coming after the pointer leaves the slider; without
      // it dragging_ could stay set.
      capture_pointer();
      set_from_x(local.x);
    } else if (button && !e.pressed && dragging_) {
      dragging_ = false;
      release_pointer();
    } else if (dragging_ && (e.type == InputType::MouseMotion || e.type == InputType::Drag)) {
      set_from_x(local.x);
    }
    return;
  }
  if (is_action(e, UiAction::Left)) {
    set_value(value() - key_step());
    e.set_handled();
  } else if (is_action(e, UiAction::Right)) {
    set_value(value() + key_step());
    e.set_handled();
  }
}

void HSlider::paint(Canvas& canvas) {
  float r = knob_radius();
  float th = std::max(4.0f, track_.content_margin.top + track_.content_margin.bottom);
  float cy = size().y * 0.5f;
  Rect2 track{{r * 0.5f, cy - th * 0.5f}, {size().x - r, th}};
  track_.draw(canvas, track);
  // The inverse of set_from_x(): a ratio of 0.5 at width 120 and r 10 gives 60.
  float kx = r + ratio() * (size().x - 2 * r);
  if (kx > track.position.x) fill_.draw(canvas, {track.position, {kx - track.position.x, th}});
  canvas.circle({kx, cy}, r, knob_);
  if (has_focus()) focus_.draw(canvas, {{0, 0}, size()});
}

// ---------------------------------------------------------------- progress

ProgressBar::ProgressBar(std::string name) : Range(std::move(name)) {
  mouse_filter = MouseFilter::Ignore;
  set_step(0);
}
std::span<const std::string_view> ProgressBar::theme_kinds() const {
  static constexpr std::string_view k[] = {"ProgressBar"};
  return k;
}
void ProgressBar::theme_changed() {
  bg_ = get_style("background");
  fill_ = get_style("fill");
}
Vec2 ProgressBar::get_minimum_size() const { return bg_.minimum_size(); }
void ProgressBar::paint(Canvas& canvas) {
  bg_.draw(canvas, {{0, 0}, size()});
  float w = std::floor(size().x * ratio());
  if (w <= 0) return;
  canvas.push_modulate(fill_tint);
  // A fill narrower than its rounding would draw a blob; limit the corners.
  StyleBox f = fill_;
  // A fill 6 wide on a bar 20 high limits each corner to 3.
  float lim = std::min(w, size().y) * 0.5f;
  f.corners = {std::min(f.corners.top_left, lim), std::min(f.corners.top_right, lim),
               std::min(f.corners.bottom_right, lim), std::min(f.corners.bottom_left, lim)};
  f.draw(canvas, {{0, 0}, {w, size().y}});
  canvas.pop_modulate();
}

// ---------------------------------------------------------------- number box

NumberBox::NumberBox(std::string name) : Range(std::move(name)) { focus_mode = FocusMode::All; }

std::span<const std::string_view> NumberBox::theme_kinds() const {
  static constexpr std::string_view k[] = {"NumberBox", "LineEdit", "Button"};
  return k;
}

void NumberBox::theme_changed() {
  normal_ = get_style("normal");
  focus_ = get_style("focus");
  font_color_ = get_color("font_color");
  font_size_ = get_font_size();
}

std::string NumberBox::display_text() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, double(value()));
  return prefix + buf + suffix;
}

Vec2 NumberBox::get_minimum_size() const {
  const Font& f = get_font();
  // Wide enough for the longest of the range's ends.
  char a[64], b[64];
  std::snprintf(a, sizeof a, "%.*f", decimals, double(min_value()));
  std::snprintf(b, sizeof b, "%.*f", decimals, double(max_value()));
  float w = std::max(f.line_width(prefix + a + suffix, font_size_), f.line_width(prefix + b + suffix, font_size_));
  float h = f.line_height(font_size_);
  return {std::ceil(w + normal_.content_margin.size().x + 20), std::ceil(h + normal_.content_margin.size().y)};
}

void NumberBox::commit() {
  if (!editing_) return;
  editing_ = false;
  if (edit_.empty() || edit_ == "-" || edit_ == ".") return;
  char* end = nullptr;
  // strtof() stops at the first character that does not fit, so "1.2.3" gives 1.2 and "5-3" gives
  // 5. For "--5" it reads nothing, end stays at the start and the value is kept.
  float v = std::strtof(edit_.c_str(), &end);
  if (end && end != edit_.c_str()) set_value(v);
}

void NumberBox::focus_changed(bool has) {
  if (!has) commit();
}

void NumberBox::gui_input(const InputEvent& e, Vec2 local) {
  if (e.is_pointer()) {
    // Only a focused box takes the wheel: scrolling a list of settings past
    // it must not change it.
    if (e.type == InputType::MouseWheel && e.wheel.y != 0 && has_focus()) {
      set_value(value() + (e.wheel.y > 0 ? key_step() : -key_step()));
      e.set_handled();
      return;
    }
    bool press = (e.type == InputType::MouseButton && e.pressed && e.mouse_button == MouseButton::Left) ||
                 (e.type == InputType::Touch && e.pressed);
    if (press && local.x >= size().x - arrows_width()) {
      // A pending edit is stored first, so the step starts from the typed number.
      commit();
      set_value(value() + (local.y < size().y * 0.5f ? key_step() : -key_step()));
    }
    return;
  }
  if (e.type == InputType::Text) {
    for (char ch : e.text) {
      bool ok = (ch >= '0' && ch <= '9') || (ch == '-' && (min_value() < 0)) || (ch == '.' && decimals > 0);
      if (!ok) continue;
      // The first accepted character starts an empty edit, so typing replaces the old value rather
      // than extending it.
      if (!editing_) {
        editing_ = true;
        edit_.clear();
      }
      if (edit_.size() < 24) edit_.push_back(ch);
    }
    e.set_handled();
    return;
  }
  if (e.type == InputType::Key && e.pressed && e.key == KEY_BACKSPACE) {
    if (!editing_) {
      editing_ = true;
      // The edit starts from the shown number without prefix and suffix: with suffix "px", "12px"
      // becomes "12", and the removal below leaves "1".
      edit_ = display_text().substr(prefix.size(), display_text().size() - prefix.size() - suffix.size());
    }
    if (!edit_.empty()) edit_.pop_back();
    e.set_handled();
    return;
  }
  // Cancel drops the typed text and is taken here just while editing; otherwise it stays
  // unhandled.
  if (editing_ && is_action(e, UiAction::Cancel)) {
    editing_ = false;
    e.set_handled();
    return;
  }
  if (is_action(e, UiAction::Accept)) {
    if (editing_) commit();
    e.set_handled();
    return;
  }
  if (is_action(e, UiAction::Left) || is_action(e, UiAction::Right)) {
    commit();
    set_value(value() + (is_action(e, UiAction::Right) ? key_step() : -key_step()));
    e.set_handled();
  }
}

void NumberBox::paint(Canvas& canvas) {
  Rect2 r{{0, 0}, size()};
  normal_.draw(canvas, r);
  Rect2 inner = normal_.content_rect(r);
  const Font& f = get_font();
  TextStyle ts;
  ts.size = font_size_;
  ts.color = font_color_;
  ts.font = &f;
  std::string shown = editing_ ? edit_ + "_" : display_text();
  canvas.text({inner.position.x, inner.position.y + std::floor((inner.size.y - f.line_height(font_size_)) * 0.5f)},
              shown, ts);
  // Step arrows: two small triangles at the right edge.
  float aw = arrows_width(), cx = size().x - aw * 0.5f, h = size().y;
  // The gap between the triangles centres on half the height, the same line that splits up from
  // down in gui_input().
  Vec2 up[3] = {{cx - 5, h * 0.42f}, {cx + 5, h * 0.42f}, {cx, h * 0.42f - 6}};
  Vec2 down[3] = {{cx - 5, h * 0.58f}, {cx, h * 0.58f + 6}, {cx + 5, h * 0.58f}};
  canvas.polygon(up, font_color_);
  canvas.polygon(down, font_color_);
  if (has_focus()) focus_.draw(canvas, r);
}

}  // namespace umbra
