// A host with a display and a desktop window whose requests are recorded, so
// tests can see what the game asked of the machine.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/input_event.h"
#include "platform/node.h"

namespace umbra::testing {

// Stands in for the machine in tests. Setters write the request into public fields, and where a
// getter exists it reads the same field back, so a test can preset what the game sees and later
// check what it asked for. Lists and counters only grow here, so a test that cares about one step
// compares before and after. The free functions build input events by hand, and tap feeds a press
// and its release straight into a tree without going through the host.
class FakeHost : public NullHost {
 public:
  bool display = true;
  bool window = true;
  WindowMode mode = WindowMode::Windowed;
  Vec2 size{1600, 900};
  Vec2 position{0, 0};
  Rect2 usable{0, 0, 1920, 1040};
  bool vsync = true;
  // Stays -1 until set_max_fps is called, so a request for 0 can be told from no request.
  int max_fps = -1;
  std::string locale;
  std::vector<ScreenOrientation> orientations;
  // Counts calls, not changes: asking for the size already held still adds one, while a test that
  // writes size directly adds none.
  int size_requests = 0;
  int mode_requests = 0;
  struct Rumble {
    float weak, strong;
    int ms;
  };
  std::vector<Rumble> rumbles;
  std::vector<int> vibrations;
  std::vector<std::string> urls;

  bool has_display() const override { return display; }
  bool has_window() const override { return window; }
  WindowMode window_mode() const override { return mode; }
  void set_window_mode(WindowMode m) override {
    mode = m;
    ++mode_requests;
  }
  void set_vsync(bool on) override { vsync = on; }
  void set_max_fps(int fps) override { max_fps = fps; }
  Vec2 window_size() const override { return size; }
  void set_window_size(Vec2 s) override {
    size = s;
    ++size_requests;
  }
  // Stored as asked, with no clamping to usable, so a test sees the exact position requested.
  void set_window_position(Vec2 p) override { position = p; }
  Rect2 screen_usable_rect() const override { return usable; }
  void set_screen_orientation(ScreenOrientation o) override { orientations.push_back(o); }
  void set_locale(const std::string& l) override { locale = l; }
  void rumble_pads(float weak, float strong, int ms) override { rumbles.push_back({weak, strong, ms}); }
  void vibrate_handheld(int ms) override { vibrations.push_back(ms); }
  bool open_url(const std::string& url) override {
    urls.push_back(url);
    // Reports success for any address, so callers take the path where the link opened.
    return true;
  }
};

// Input events as the platform would deliver them.
inline InputEvent key_event(int32_t key, bool pressed, uint8_t mods = 0) {
  InputEvent e;
  e.type = InputType::Key;
  e.key = key;
  // Both key fields get the same value, so code reading either one sees the same key.
  e.logical_key = key;
  e.pressed = pressed;
  e.modifiers = mods;
  return e;
}
// Delivers a press and then its release through the tree, as a tap of a key
// or button arrives.
inline void tap(SceneTree& tree, const InputEvent& press) {
  tree.dispatch_input(press);
  InputEvent up = press;
  up.pressed = false;
  // The release starts as a copy of the press, so a handled mark on the press must be cleared or
  // it would carry over.
  up.handled = false;
  tree.dispatch_input(up);
}
inline InputEvent pad_button_event(int32_t button, bool pressed, int device = 0) {
  InputEvent e;
  e.type = InputType::PadButton;
  e.button = button;
  e.pressed = pressed;
  e.device = device;
  return e;
}
inline InputEvent pad_axis_event(int32_t axis, float value, int device = 0) {
  InputEvent e;
  e.type = InputType::PadAxis;
  e.axis = axis;
  e.axis_value = value;
  e.device = device;
  return e;
}
inline InputEvent mouse_motion(Vec2 position, Vec2 relative) {
  InputEvent e;
  e.type = InputType::MouseMotion;
  e.position = position;
  e.relative = relative;
  return e;
}
inline InputEvent mouse_click(Vec2 position, bool pressed = true) {
  InputEvent e;
  e.type = InputType::MouseButton;
  e.mouse_button = MouseButton::Left;
  e.position = position;
  e.pressed = pressed;
  return e;
}
inline InputEvent touch_event(int finger, Vec2 position, bool pressed) {
  InputEvent e;
  e.type = InputType::Touch;
  // The finger number travels in device, so a drag_event has to be given the same number as the
  // touch it continues.
  e.device = finger;
  e.position = position;
  e.pressed = pressed;
  return e;
}
inline InputEvent drag_event(int finger, Vec2 position) {
  InputEvent e;
  e.type = InputType::Drag;
  e.device = finger;
  e.position = position;
  return e;
}

}  // namespace umbra::testing
