// The Host the settings and screens talk to, served by the running App: the
// desktop window, vsync and frame-rate cap, the layout base size, the cursor,
// pad rumble, the measured frame rate and the system browser. Lives as long
// as the App it wraps. Main thread only.
#pragma once

#include "platform/app.h"
#include "platform/host.h"

namespace umbra {

class AppHost final : public Host {
 public:
  explicit AppHost(App& app) : app_(app) {}

  bool has_display() const override { return !app_.headless(); }
  bool has_window() const override { return !app_.headless() && !app_.flags().mobile && !app_.flags().web; }
  WindowMode window_mode() const override { return app_.window().mode(); }
  void set_window_mode(WindowMode mode) override { app_.window().set_mode(mode); }
  void set_vsync(bool on) override { app_.set_vsync(on); }
  void set_max_fps(int fps) override { app_.set_max_fps(fps); }
  Vec2 window_size() const override;
  void set_window_size(Vec2 size) override { app_.window().set_size(size); }
  void set_window_position(Vec2 position) override { app_.window().set_position(position); }
  Rect2 screen_usable_rect() const override { return app_.window().screen_usable_rect(); }
  // Desktop windows have no sensor; phones are out of this build's reach.
  void set_screen_orientation(ScreenOrientation) override {}
  void set_base_size(Vec2 size) override { app_.set_base_size(size); }
  Vec2 base_size() const override { return app_.base_size(); }
  void set_locale(const std::string& locale) override { locale_ = locale; }
  void set_cursor_visible(bool visible) override;
  bool cursor_visible() const override { return cursor_visible_; }
  void set_pointing_cursor(bool pointing) override { app_.input().set_pointing_cursor(pointing); }
  void rumble_pads(float weak, float strong, int ms) override;
  void vibrate_handheld(int) override {}
  double frames_per_second() const override { return app_.fps(); }
  bool open_url(const std::string& url) override;

 private:
  App& app_;
  std::string locale_;
  bool cursor_visible_ = true;
};

}  // namespace umbra
