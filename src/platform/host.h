// What the game asks of the machine it runs on, beyond drawing and input:
// whether there is a display, the desktop window (mode, size, place, vsync,
// frame-rate cap), phone screen orientation, the layout base size, the cursor,
// vibration, the measured frame rate and the system browser. The app owns one
// implementation for the life of the process; NullHost stands for a run with
// no display (headless) and is the base that tests record from.
// Main thread only.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/window.h"

namespace umbra {

enum class ScreenOrientation { SensorPortrait, SensorLandscape, Sensor };

class Host {
 public:
  virtual ~Host() = default;

  virtual bool has_display() const = 0;
  // A desktop window exists (false on phones, in a browser, headless).
  virtual bool has_window() const = 0;

  virtual WindowMode window_mode() const = 0;
  virtual void set_window_mode(WindowMode mode) = 0;
  virtual void set_vsync(bool on) = 0;
  // 0 removes the cap.
  virtual void set_max_fps(int fps) = 0;
  virtual Vec2 window_size() const = 0;
  virtual void set_window_size(Vec2 size) = 0;
  virtual void set_window_position(Vec2 position) = 0;
  // Usable area of the screen the window is on (without panels and docks).
  virtual Rect2 screen_usable_rect() const = 0;
  // Phones only.
  virtual void set_screen_orientation(ScreenOrientation orientation) = 0;
  // The size of the space screens lay out in; the platform scales it to the window.
  virtual void set_base_size(Vec2 size) = 0;
  virtual Vec2 base_size() const = 0;
  virtual void set_locale(const std::string& locale) = 0;

  virtual void set_cursor_visible(bool visible) = 0;
  virtual bool cursor_visible() const = 0;
  // The pointing hand over something that opens when clicked; the arrow otherwise.
  virtual void set_pointing_cursor(bool pointing) {}
  // Every connected pad, motor strengths 0..1.
  virtual void rumble_pads(float weak, float strong, int ms) = 0;
  // The handheld device itself (phones).
  virtual void vibrate_handheld(int ms) = 0;

  virtual double frames_per_second() const = 0;
  // Opens an address in the system browser, never through a shell.
  virtual bool open_url(const std::string& url) = 0;
};

// No display: every window request is ignored and the state reads back as a
// plain 1280 × 720 landscape screen.
class NullHost : public Host {
 public:
  bool has_display() const override { return false; }
  bool has_window() const override { return false; }
  WindowMode window_mode() const override { return WindowMode::Windowed; }
  void set_window_mode(WindowMode) override {}
  void set_vsync(bool) override {}
  void set_max_fps(int) override {}
  Vec2 window_size() const override { return {1280, 720}; }
  void set_window_size(Vec2) override {}
  void set_window_position(Vec2) override {}
  Rect2 screen_usable_rect() const override { return {0, 0, 1280, 720}; }
  void set_screen_orientation(ScreenOrientation) override {}
  void set_base_size(Vec2 size) override { base_size_ = size; }
  Vec2 base_size() const override { return base_size_; }
  void set_locale(const std::string&) override {}
  void set_cursor_visible(bool visible) override { cursor_visible_ = visible; }
  bool cursor_visible() const override { return cursor_visible_; }
  void rumble_pads(float, float, int) override {}
  void vibrate_handheld(int) override {}
  double frames_per_second() const override { return 0.0; }
  bool open_url(const std::string&) override { return false; }

 private:
  Vec2 base_size_{1280, 720};
  bool cursor_visible_ = true;
};

}  // namespace umbra
