// Buttons: the pressable controls. BaseButton owns the states (hovered,
// held down, toggled, disabled) and turns pointer releases and the accept
// action into `pressed`; Button draws a text and an icon over one of six
// styles; CheckBox and Switch are toggle buttons with a state icon.
//
// Style states: "normal", "hover", "pressed" (held or toggled on),
// "hover_pressed" (both), "disabled", and "focus" drawn on top while focused.
#pragma once

#include "platform/texture.h"
#include "platform/ui/control.h"

namespace umbra {

class BaseButton : public Control {
 public:
  explicit BaseButton(std::string name);
  enum class DrawMode : uint8_t { Normal, Hover, Pressed, HoverPressed, Disabled };

  void set_disabled(bool d);
  bool disabled() const { return disabled_; }
  void set_toggle_mode(bool t) { toggle_mode_ = t; }
  bool toggle_mode() const { return toggle_mode_; }
  // Toggle state; emits `toggled` when it changes.
  void set_pressed(bool p);
  // Changes the toggle state without emitting.
  void set_pressed_no_signal(bool p);
  bool is_pressed() const { return pressed_; }
  // Holding the pointer down on it.
  bool is_held() const { return held_; }
  DrawMode draw_mode() const;
  // Acts as a click (ignored while disabled).
  void press();

  Signal<> pressed;
  Signal<bool> toggled;
  Signal<> button_down;
  Signal<> button_up;

 protected:
  void gui_input(const InputEvent& e, Vec2 local) override;
  void hover_changed(bool) override {}
  void focus_changed(bool) override {}
  virtual void pressed_hook() {}

 private:
  bool disabled_ = false;
  bool toggle_mode_ = false;
  bool pressed_ = false;
  bool held_ = false;
  Vec2 press_at_;
  float dragged_ = 0;
};

// Toggle buttons of which at most one is on (level choices, radio check
// boxes): turning one on turns the others off, and pressing the one that is
// on keeps it on. Holds its buttons by checked references; owned by the screen.
class ButtonGroup : public Trackable {
 public:
  void add(BaseButton* b);
  // The button that is on, or null.
  BaseButton* pressed_button() const;
  Signal<BaseButton*> changed;

 private:
  std::vector<NodeRef<BaseButton>> buttons_;
};

// A resolved set of button looks; filled from the theme.
struct ButtonStyles {
  StyleBox normal, hover, pressed, hover_pressed, disabled, focus;
  Color font, font_hover, font_pressed, font_hover_pressed, font_focus, font_disabled;
  float font_size = 16;
  float h_separation = 6;
};

class Button : public BaseButton {
 public:
  explicit Button(std::string text = {}, std::string name = "Button");
  void set_text(std::string text);
  const std::string& text() const { return text_; }
  void set_icon(TextureRef icon);
  const TextureRef& icon() const { return icon_; }
  // Icon height in units; 0 uses the texture's own size.
  void set_icon_size(float s);
  HAlign alignment = HAlign::Center;
  const ButtonStyles& styles() const { ensure_theme(); return styles_; }
  // The style and text colour of the current state.
  const StyleBox& current_style() const;
  Color current_font_color() const;

 protected:
  Vec2 get_minimum_size() const override;
  void paint(Canvas& canvas) override;
  void theme_changed() override;
  std::span<const std::string_view> theme_kinds() const override;
  // The state icon of check boxes and switches (none for plain buttons).
  virtual TextureRef state_icon() const { return {}; }
  virtual bool icon_on_right() const { return false; }

  ButtonStyles styles_;

 private:
  std::string text_;
  TextureRef icon_;
  float icon_size_ = 0;
};

// Toggle with a check mark icon on the left. Icons "checked", "unchecked",
// "checked_disabled", "unchecked_disabled" (and "radio_*" when radio is set).
class CheckBox : public Button {
 public:
  explicit CheckBox(std::string text = {}, std::string name = "CheckBox");
  bool radio = false;

 protected:
  std::span<const std::string_view> theme_kinds() const override;
  TextureRef state_icon() const override;
};

// Toggle with an on/off switch icon on the right. Icons "checked",
// "unchecked", "checked_disabled", "unchecked_disabled".
class Switch : public Button {
 public:
  explicit Switch(std::string text = {}, std::string name = "Switch");

 protected:
  std::span<const std::string_view> theme_kinds() const override;
  TextureRef state_icon() const override;
  bool icon_on_right() const override { return true; }
};

}  // namespace umbra
