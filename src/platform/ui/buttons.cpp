/*
 * Turns pointer and accept events into clicks and toggles, and paints the result. gui_input()
 * tracks a press through held_ and ends in press(), which flips the toggle state and emits;
 * draw_mode() folds the disabled, toggled, held and hovered states into one mode that picks the
 * box and the text colour. ButtonGroup listens to `toggled` and corrects its buttons through the
 * silent setter, so its handler does not set itself off again. theme_changed() caches the theme
 * values in styles_, which measuring and painting both read.
 */
#include "platform/ui/buttons.h"

#include "platform/font.h"
#include "platform/ui/scroll_container.h"

namespace umbra {

BaseButton::BaseButton(std::string name) : Control(std::move(name)) { focus_mode = FocusMode::All; }

// Disabling in the middle of a press drops the hold and the pointer capture without emitting
// button_up or pressed.
void BaseButton::set_disabled(bool d) {
  if (d == disabled_) return;
  disabled_ = d;
  if (d && held_) {
    held_ = false;
    release_pointer();
  }
}

// The state is stored before `toggled` goes out, so listeners such as ButtonGroup already read the
// new value from is_pressed().
void BaseButton::set_pressed(bool p) {
  if (p == pressed_) return;
  pressed_ = p;
  toggled.emit(p);
}
void BaseButton::set_pressed_no_signal(bool p) { pressed_ = p; }

// Disabled wins over the rest. A held button with the pointer slid off it shows Normal, as a
// release there would not click; Pressed therefore means toggled on and not hovered.
BaseButton::DrawMode BaseButton::draw_mode() const {
  if (disabled_) return DrawMode::Disabled;
  bool hover = is_hovered();
  // Held down and still over it, or toggled on.
  bool down = pressed_ || (held_ && hover);
  if (down) return hover ? DrawMode::HoverPressed : DrawMode::Pressed;
  return hover ? DrawMode::Hover : DrawMode::Normal;
}

// The toggle flips first, so the hook and the `pressed` listeners see the state after the click.
void BaseButton::press() {
  if (disabled_) return;
  if (toggle_mode_) set_pressed(!pressed_);
  pressed_hook();
  pressed.emit();
}

void BaseButton::gui_input(const InputEvent& e, Vec2 local) {
  // A finger that slides across a button in a scroll area scrolls instead.
  constexpr float DRAG_CANCEL = 12.0f;
  if (e.type == InputType::Drag && held_) {
    // Sums the length of the path, not the distance from the start, in the button's own units: at
    // a scale of 2, a movement of 30 adds 15 and passes the limit of 12. The lower bound keeps a
    // collapsed scale from dividing by zero.
    dragged_ += e.relative.length() / std::max(0.01f, screen_transform().uniform_scale());
    if (dragged_ > DRAG_CANCEL && find_ancestor<ScrollContainer>(this)) {
      // With held_ cleared, the later release is ignored: neither button_up nor a click follows.
      held_ = false;
      release_pointer();
    }
    return;
  }
  if (e.is_pointer()) {
    bool is_down = (e.type == InputType::MouseButton && e.mouse_button == MouseButton::Left) || e.type == InputType::Touch;
    if (!is_down) return;
    if (e.pressed) {
      if (disabled_) return;
      held_ = true;
      dragged_ = 0;
      capture_pointer();
      button_down.emit();
    } else if (held_) {
      // The hold ends before any signal, so handlers find the button already let go. A release
      // outside the button emits button_up but does not click, and press() checks disabled_ again
      // in case a button_up handler disabled it.
      held_ = false;
      release_pointer();
      button_up.emit();
      if (has_point(local)) press();
    }
    return;
  }
  if (disabled_) return;
  if (is_action(e, UiAction::Accept)) {
    e.set_handled();
    press();
  }
}

// ---------------------------------------------------------------- groups

void ButtonGroup::add(BaseButton* b) {
  if (!b) return;
  b->set_toggle_mode(true);
  buttons_.emplace_back(b);
  NodeRef<BaseButton> self(b);
  b->toggled.connect(*this, [this, self](bool on) {
    BaseButton* me = self.get();
    if (!me) return;
    // The button is already off here. If no other one is on, it was the group's choice and is
    // silently switched back on; this also holds for set_pressed(false) from code, while
    // set_pressed_no_signal(false) bypasses the group.
    if (!on) {
      // The one that is on stays on when pressed again.
      if (pressed_button() == nullptr) me->set_pressed_no_signal(true);
      return;
    }
    // The others go off without their own `toggled`, so a switch from A to B gives a single
    // `changed`, carrying B.
    for (auto& other : buttons_)
      if (BaseButton* o = other.get(); o && o != me) o->set_pressed_no_signal(false);
    changed.emit(me);
  });
}

BaseButton* ButtonGroup::pressed_button() const {
  for (auto& b : buttons_)
    if (BaseButton* p = b.get(); p && p->is_pressed()) return p;
  return nullptr;
}

// ---------------------------------------------------------------- Button

Button::Button(std::string text, std::string name) : BaseButton(std::move(name)), text_(std::move(text)) {}

std::span<const std::string_view> Button::theme_kinds() const {
  static constexpr std::string_view k[] = {"Button"};
  return k;
}

void Button::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  update_minimum_size();
}
void Button::set_icon(TextureRef icon) {
  icon_ = std::move(icon);
  update_minimum_size();
}
void Button::set_icon_size(float s) {
  icon_size_ = s;
  update_minimum_size();
}

// Order matters: the later colours fall back to earlier ones. Hover-pressed falls back to pressed,
// which itself falls back to the base colour, so font_color alone can serve all six.
void Button::theme_changed() {
  ButtonStyles& s = styles_;
  s.normal = get_style("normal");
  s.hover = get_style("hover");
  s.pressed = get_style("pressed");
  s.hover_pressed = get_style("hover_pressed");
  s.disabled = get_style("disabled");
  s.focus = get_style("focus");
  s.font = get_color("font_color");
  s.font_hover = get_color("font_hover_color", s.font);
  s.font_pressed = get_color("font_pressed_color", s.font);
  s.font_hover_pressed = get_color("font_hover_pressed_color", s.font_pressed);
  s.font_focus = get_color("font_focus_color", s.font);
  s.font_disabled = get_color("font_disabled_color", s.font);
  s.font_size = get_font_size();
  s.h_separation = get_constant("h_separation", 6);
}

// The reference points into styles_, so its contents change when the theme is read again. Focus is
// no case here because paint() draws it on top.
const StyleBox& Button::current_style() const {
  ensure_theme();
  switch (draw_mode()) {
    case DrawMode::Hover: return styles_.hover;
    case DrawMode::Pressed: return styles_.pressed;
    case DrawMode::HoverPressed: return styles_.hover_pressed;
    case DrawMode::Disabled: return styles_.disabled;
    default: return styles_.normal;
  }
}

Color Button::current_font_color() const {
  ensure_theme();
  switch (draw_mode()) {
    case DrawMode::Hover: return styles_.font_hover;
    case DrawMode::Pressed: return styles_.font_pressed;
    case DrawMode::HoverPressed: return styles_.font_hover_pressed;
    case DrawMode::Disabled: return styles_.font_disabled;
    // Focus changes the text colour only in the normal state; the other modes keep their own.
    default: return has_focus() ? styles_.font_focus : styles_.font;
  }
}

// Scales to the height `size` and keeps the aspect ratio: a 64 by 32 texture at 16 becomes 32 by
// 16. No texture takes no space.
static Vec2 icon_extent(const TextureRef& t, float size) {
  if (!t) return {};
  if (size <= 0) return t->size();
  return {size * t->size().x / std::max(1.0f, t->size().y), size};
}

Vec2 Button::get_minimum_size() const {
  const Font& f = get_font();
  Vec2 text = text_.empty() ? Vec2{} : f.measure(text_, styles_.font_size);
  Vec2 icon = icon_extent(icon_, icon_size_);
  Vec2 state = icon_extent(state_icon(), 0);
  float w = text.x + icon.x + state.x;
  // Separation counts only between parts that have a width: text of 50 and an icon of 16 with a
  // separation of 6 need 72.
  int parts = (text.x > 0) + (icon.x > 0) + (state.x > 0);
  if (parts > 1) w += styles_.h_separation * float(parts - 1);
  float h = std::max({text.y, icon.y, state.y});
  // The largest content margin of the states, so the size never jumps.
  const StyleBox* boxes[] = {&styles_.normal, &styles_.hover, &styles_.pressed, &styles_.hover_pressed, &styles_.disabled};
  Vec2 margin;
  for (auto* b : boxes) margin = {std::max(margin.x, b->content_margin.size().x), std::max(margin.y, b->content_margin.size().y)};
  return {std::ceil(w + margin.x), std::ceil(h + margin.y)};
}

void Button::paint(Canvas& canvas) {
  const StyleBox& box = current_style();
  Rect2 r{{0, 0}, size()};
  box.draw(canvas, r);
  Rect2 inner = box.content_rect(r);
  const Font& f = get_font();
  TextureRef state = state_icon();
  Vec2 state_ext = icon_extent(state, 0);
  if (state) {
    float sx = icon_on_right() ? inner.end().x - state_ext.x : inner.position.x;
    canvas.texture_rect(state.get(), {{sx, inner.position.y + std::floor((inner.size.y - state_ext.y) * 0.5f)}, state_ext});
    // Takes the state icon's strip out of the space for icon and text: from a width of 100, an
    // icon of 20 and a separation of 6 leave 74. On the left the start moves by the same 26.
    if (icon_on_right()) inner.size.x -= state_ext.x + styles_.h_separation;
    else {
      inner.position.x += state_ext.x + styles_.h_separation;
      inner.size.x -= state_ext.x + styles_.h_separation;
    }
  }
  Vec2 icon_ext = icon_extent(icon_, icon_size_);
  float text_w = text_.empty() ? 0 : f.line_width(text_, styles_.font_size);
  // Icon and text are aligned as one block, with a gap only when both are there.
  float content_w = text_w + icon_ext.x + (icon_ && text_w > 0 ? styles_.h_separation : 0);
  float x = inner.position.x;
  // Toggles with a state icon read left to right: text beside the icon.
  HAlign align = state ? HAlign::Left : alignment;
  if (align == HAlign::Center) x += std::floor((inner.size.x - content_w) * 0.5f);
  else if (align == HAlign::Right) x += inner.size.x - content_w;
  if (icon_) {
    // The plain icon has a single picture, so disabling fades it to half opacity; state icons have
    // disabled pictures of their own.
    canvas.texture_rect(icon_.get(), {{x, inner.position.y + std::floor((inner.size.y - icon_ext.y) * 0.5f)}, icon_ext},
                        TextureDraw{.tint = disabled() ? Color{1, 1, 1, 0.5f} : Color::white()});
    x += icon_ext.x + styles_.h_separation;
  }
  if (!text_.empty()) {
    TextStyle ts;
    ts.size = styles_.font_size;
    ts.color = current_font_color();
    ts.font = &f;
    Vec2 m = f.measure(text_, styles_.font_size);
    canvas.text({x, inner.position.y + std::floor((inner.size.y - m.y) * 0.5f)}, text_, ts);
  }
  if (has_focus()) styles_.focus.draw(canvas, r);
}

// ---------------------------------------------------------------- toggles

CheckBox::CheckBox(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
  set_toggle_mode(true);
  // Matters when there is no state icon; with one, paint() aligns left anyway.
  alignment = HAlign::Left;
}
std::span<const std::string_view> CheckBox::theme_kinds() const {
  static constexpr std::string_view k[] = {"CheckBox", "Button"};
  return k;
}
// `radio` only swaps the pictures; turning the others off is the work of a ButtonGroup.
TextureRef CheckBox::state_icon() const {
  bool on = is_pressed();
  if (radio)
    return get_icon(disabled() ? (on ? "radio_checked_disabled" : "radio_unchecked_disabled")
                               : (on ? "radio_checked" : "radio_unchecked"));
  return get_icon(disabled() ? (on ? "checked_disabled" : "unchecked_disabled") : (on ? "checked" : "unchecked"));
}

Switch::Switch(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
  set_toggle_mode(true);
  alignment = HAlign::Left;
}
std::span<const std::string_view> Switch::theme_kinds() const {
  static constexpr std::string_view k[] = {"Switch", "Button"};
  return k;
}
// paint() puts this icon at the right end because icon_on_right() returns true here.
TextureRef Switch::state_icon() const {
  bool on = is_pressed();
  return get_icon(disabled() ? (on ? "checked_disabled" : "unchecked_disabled") : (on ? "checked" : "unchecked"));
}

}  // namespace umbra
