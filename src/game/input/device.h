// How the player is playing and what shape the screen has: the device in use
// (pad or keyboard and mouse), pointer or navigation mode, portrait or
// landscape, the cursor that hides while keys or a pad are used, held menu
// directions swallowed when a menu opens, and the window shaped for the
// chosen orientation. Owned by Settings for the life of the process; it keeps
// running during the game-wide pause. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/input_event.h"
#include "platform/input_map.h"
#include "platform/math.h"
#include "platform/signal.h"

namespace umbra {

inline constexpr float MOUSE_MOVE_MIN = 3.0f;
inline constexpr float PAD_AXIS_MIN = 0.3f;
inline constexpr Vec2 LANDSCAPE_BASE{1280, 720};
inline constexpr Vec2 PORTRAIT_BASE{720, 1280};

struct DeviceWatchDesc {
  Host* host = nullptr;            // never null once running; NullHost without a display
  InputMap* actions = nullptr;
  bool is_mobile = false;
  bool is_web = false;
};

class DeviceWatch {
 public:
  explicit DeviceWatch(const DeviceWatchDesc& desc);

  bool using_pad() const { return using_pad_; }
  bool pointer() const { return pointer_; }
  bool portrait() const { return portrait_; }

  Signal<bool> device_changed;       // pad
  Signal<bool> pointer_changed;      // pointer
  Signal<bool> orientation_changed;  // portrait
  // Turns the keyboard-focus highlight on (navigation) or off (pointer).
  std::function<void(bool)> show_focus;
  // Whether some control holds keyboard focus now.
  std::function<bool()> has_focus_owner;

  // Every input event, before the screens see it.
  void handle_input(const InputEvent& event);
  // Swallows the menu directions held right now until each is released.
  void block_held_nav();
  bool nav_blocked() const { return !nav_block_.empty(); }

  // The window's size is known or changed: sets the base layout size and the
  // portrait flag.
  void check_window();
  // Shapes the phone screen or the desktop window for "portrait",
  // "landscape" or "auto".
  void apply_orientation(const std::string& orientation);

  // The window size and place that fit `want` into the usable area: 90 % of
  // its width and 88 % of its height at most, centred.
  static Rect2 fit_window(Vec2 want, Rect2 usable);

 private:
  void set_device(bool pad);
  void set_pointer(bool pointer, const InputEvent* cause);
  void hide_cursor();
  bool is_nav_press(const InputEvent& event) const;

  Host* host_;
  InputMap* actions_;
  bool is_mobile_;
  bool is_web_;
  bool using_pad_ = false;
  bool pointer_ = true;
  bool portrait_ = false;
  std::vector<ActionId> nav_block_;
  std::array<ActionId, 4> nav_ids_{};  // the menu directions, resolved at construction
};

}  // namespace umbra
