/*
 * Watches each input event to decide which device is in use and whether the player points or
 * navigates, and tells listeners when either changes. Held menu directions are filtered first, on
 * phones too; the switching after that is skipped on phones and without a display. The window part
 * is separate: check_window picks the layout base from the window's shape, and apply_orientation
 * asks the system for another shape.
 */
#include "game/input/device.h"

#include <algorithm>
#include <cmath>

namespace umbra {
namespace {

constexpr std::string_view NAV_ACTIONS[4] = {UI_UP, UI_DOWN, UI_LEFT, UI_RIGHT};

}  // namespace

DeviceWatch::DeviceWatch(const DeviceWatchDesc& desc)
    : host_(desc.host), actions_(desc.actions), is_mobile_(desc.is_mobile), is_web_(desc.is_web) {
  // The block holds at most the four menu directions, so filling it never has to allocate again.
  nav_block_.reserve(4);
  // The platform's menu actions exist from the map's start.
  for (size_t i = 0; i < nav_ids_.size(); ++i) nav_ids_[i] = actions_->find_id(NAV_ACTIONS[i]);
}

void DeviceWatch::handle_input(const InputEvent& event) {
  if (!nav_block_.empty()) {
    // Released directions leave the block before the event is tested, so only those still held
    // swallow it.
    std::erase_if(nav_block_, [&](ActionId dir) { return !actions_->is_action_pressed(dir); });
    for (ActionId dir : nav_block_)
      if (actions_->is_action(event, dir)) {
        event.set_handled();
        break;
      }
  }
  if (is_mobile_ || !host_->has_display()) return;

  switch (event.type) {
    case InputType::Key:
    case InputType::PadButton:
      set_device(event.type == InputType::PadButton);
      set_pointer(false, &event);
      hide_cursor();
      break;
    case InputType::PadAxis:
      // Returning before anything changes keeps the small readings of a resting stick from
      // switching the device or hiding the cursor.
      if (std::fabs(event.axis_value) <= PAD_AXIS_MIN) return;
      set_device(true);
      set_pointer(false, &event);
      hide_cursor();
      break;
    case InputType::MouseButton:
    case InputType::MouseMotion:
      // The distance test is for motion only; a mouse button switches the mode even when the mouse
      // stands still.
      if (event.type == InputType::MouseMotion && event.relative.length() <= MOUSE_MOVE_MIN) return;
      set_device(false);
      set_pointer(true, &event);
      if (!host_->cursor_visible()) host_->set_cursor_visible(true);
      break;
    default: break;
  }
}

void DeviceWatch::set_device(bool pad) {
  if (pad == using_pad_) return;
  using_pad_ = pad;
  device_changed.emit(pad);
}

// The flag is stored before show_focus and the signal, so a listener that asks pointer() gets the
// new mode. Focus is looked at last, after listeners have had their chance to move it.
void DeviceWatch::set_pointer(bool pointer, const InputEvent* cause) {
  if (pointer == pointer_) return;
  pointer_ = pointer;
  if (show_focus) show_focus(!pointer);
  pointer_changed.emit(pointer);
  // The first direction press after the mouse only reveals where the focus
  // is; moving it as well would jump past the control the player sees.
  if (!pointer && cause && has_focus_owner && has_focus_owner() && is_nav_press(*cause)) cause->set_handled();
}

bool DeviceWatch::is_nav_press(const InputEvent& event) const {
  // Key and button releases don't count as navigation. Axis events skip this test and are left to
  // the map.
  if (event.type != InputType::PadAxis && !event.is_press()) return false;
  for (ActionId dir : nav_ids_)
    if (actions_->is_action_pressed_event(event, dir)) return true;
  return false;
}

void DeviceWatch::hide_cursor() {
  if (host_->cursor_visible()) host_->set_cursor_visible(false);
}

void DeviceWatch::block_held_nav() {
  nav_block_.clear();
  for (ActionId dir : nav_ids_)
    if (actions_->is_action_pressed(dir)) nav_block_.push_back(dir);
}

void DeviceWatch::check_window() {
  Vec2 s = host_->has_display() ? host_->window_size() : LANDSCAPE_BASE;
  bool portrait = s.y > s.x;
  Vec2 base = portrait ? PORTRAIT_BASE : LANDSCAPE_BASE;
  // The base size is set before the signal goes out, so listeners lay out against the new one. A
  // square window counts as landscape.
  if (host_->base_size() != base) host_->set_base_size(base);
  if (portrait == portrait_) return;
  portrait_ = portrait;
  orientation_changed.emit(portrait);
}

Rect2 DeviceWatch::fit_window(Vec2 want, Rect2 usable) {
  // The tighter side decides. For 1280x720 in a usable 1920x1080 the factors are 1.35 and 1.32, so
  // 1.32 gives 1689x950, placed at (115, 65).
  double fit = std::min(double(usable.size.x) * 0.9 / want.x, double(usable.size.y) * 0.88 / want.y);
  int w = int(double(want.x) * fit);
  int h = int(double(want.y) * fit);
  int x = int(usable.position.x) + (int(usable.size.x) - w) / 2;
  int y = int(usable.position.y) + (int(usable.size.y) - h) / 2;
  return Rect2(float(x), float(y), float(w), float(h));
}

void DeviceWatch::apply_orientation(const std::string& o) {
  if (is_mobile_) {
    host_->set_screen_orientation(o == "portrait"    ? ScreenOrientation::SensorPortrait
                                  : o == "landscape" ? ScreenOrientation::SensorLandscape
                                                     : ScreenOrientation::Sensor);
    return;
  }
  if (is_web_ || !host_->has_window() || o == "auto") return;
  if (host_->window_mode() != WindowMode::Windowed) return;
  bool want_portrait = o == "portrait";
  Vec2 size = host_->window_size();
  // A window that already has the wanted shape keeps the size and place the player gave it.
  if ((size.y > size.x) == want_portrait) return;
  Rect2 r = fit_window(want_portrait ? PORTRAIT_BASE : LANDSCAPE_BASE, host_->screen_usable_rect());
  host_->set_window_size(r.size);
  host_->set_window_position(r.position);
}

}  // namespace umbra
