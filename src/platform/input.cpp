/*
 * Translates SDL events into InputEvents and keeps the state that the query methods read.
 * feed_platform_event fills in one event, passes it to note_event for the held keys, mouse buttons
 * and mouse position, then appends it to the caller's list. Pad buttons and axes are recorded
 * during translation instead, since note_event does not handle them. Controllers being plugged in
 * or removed change the pad list and produce no event. SDL names a pad by instance id while
 * callers use its position in pads_, and pad_by_instance links the two.
 */
#include "platform/input.h"

#include <SDL.h>

#include "platform/keys.h"
#include "platform/log.h"

namespace umbra {
namespace {

// The physical code of the key that the layout maps a virtual key to.
int32_t logical_key(SDL_Keycode k) { return key_from_platform_scancode(SDL_GetScancodeFromKey(k)); }

// Each SDL mask covers the left and right key, so either one sets the bit.
uint8_t modifiers(uint16_t mod) {
  uint8_t m = 0;
  if (mod & KMOD_SHIFT) m |= MOD_SHIFT;
  if (mod & KMOD_CTRL) m |= MOD_CTRL;
  if (mod & KMOD_ALT) m |= MOD_ALT;
  if (mod & KMOD_GUI) m |= MOD_META;
  return m;
}

// Buttons beyond these three are reported as None; their events are still sent.
MouseButton mouse_button(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return MouseButton::None;
  }
}

// The 16-bit range is lopsided, so each side has its own divisor: -32768 gives exactly -1 and
// 32767 exactly 1.
float axis_value(int16_t v) { return v < 0 ? float(v) / 32768.0f : float(v) / 32767.0f; }

}  // namespace

Input::Input() = default;

// Makes SDL calls, so the object has to be destroyed before SDL shuts down.
Input::~Input() {
  if (hand_cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(hand_cursor_));
  for (auto& p : pads_)
    if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
}

void Input::open_attached_pads() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) open_pad(i);
}

// The device index is good just for opening, as it can change when pads come and go. The instance
// id stays with the pad while it is attached, so that is what gets stored.
void Input::open_pad(int device_index) {
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) {
    log_line("Input: can't open game controller %d: %s", device_index, SDL_GetError());
    return;
  }
  int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // A pad present at start can be found by open_attached_pads and also announced by an added
  // event. SDL counts opens, so closing here drops the extra reference and the first entry keeps
  // working.
  if (pad_by_instance(id)) {
    SDL_GameControllerClose(c);
    return;
  }
  pads_.push_back(Pad{c, id, 0, {}});
}

// The pointer goes into pads_ and is valid until a pad is added or removed.
Input::Pad* Input::pad_by_instance(int32_t id) {
  for (auto& p : pads_)
    if (p.instance_id == id) return &p;
  return nullptr;
}

bool Input::is_pad_button_pressed(int pad, int button) const {
  // The button mask has 32 bits, and shifting by 32 or more would be undefined.
  if (pad < 0 || pad >= int(pads_.size()) || button < 0 || button >= 32) return false;
  return (pads_[pad].buttons >> button) & 1u;
}

float Input::pad_axis(int pad, int axis) const {
  if (pad < 0 || pad >= int(pads_.size()) || axis < 0 || axis >= int(pads_[pad].axes.size())) return 0.0f;
  return pads_[pad].axes[axis];
}

void Input::rumble(int pad, float weak, float strong, int ms) {
  if (pad < 0 || pad >= int(pads_.size()) || !pads_[pad].controller) return;
  // Clamped before conversion so the 16-bit level cannot wrap; 0.5 gives 32767.
  auto level = [](float v) { return uint16_t(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
  SDL_GameControllerRumble(static_cast<SDL_GameController*>(pads_[pad].controller), level(weak), level(strong),
                           uint32_t(std::max(ms, 0)));
}

void Input::set_pointing_cursor(bool pointing) {
  // An unchanged request costs nothing, so this can be called every frame. Without video the flag
  // is left as it was, so the same request takes effect once video is running.
  if (pointing == pointing_ || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  pointing_ = pointing;
  if (pointing && !hand_cursor_) hand_cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  // If the hand cursor could not be created, the default arrow is used.
  SDL_SetCursor(pointing && hand_cursor_ ? static_cast<SDL_Cursor*>(hand_cursor_) : SDL_GetDefaultCursor());
}

void Input::set_cursor_visible(bool visible) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Input::note_event(const InputEvent& e) {
  switch (e.type) {
    case InputType::Key:
      if (e.pressed) held_keys_.insert(e.key);
      else held_keys_.erase(e.key);
      break;
    // The enum value is the bit index, which is_mouse_button_pressed relies on too.
    case InputType::MouseButton:
      if (e.pressed) mouse_buttons_ |= 1u << int(e.mouse_button);
      else mouse_buttons_ &= ~(1u << int(e.mouse_button));
      mouse_position_ = e.position;
      break;
    case InputType::MouseMotion: mouse_position_ = e.position; break;
    // Pad events end here without effect, so one made by hand does not change what the pad queries
    // return.
    default: break;
  }
}

void Input::feed_platform_event(const void* platform_event, std::vector<InputEvent>& out) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(platform_event);
  InputEvent e;
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.type = InputType::Key;
      e.pressed = ev.type == SDL_KEYDOWN;
      e.echo = ev.key.repeat != 0;
      e.key = key_from_platform_scancode(ev.key.keysym.scancode);
      e.logical_key = logical_key(ev.key.keysym.sym);
      e.modifiers = modifiers(ev.key.keysym.mod);
      // A key known by either its physical or its logical code is kept; it is dropped when both
      // are unknown.
      if (e.key == KEY_NONE && e.logical_key == KEY_NONE) return;
      break;
    case SDL_TEXTINPUT:
      e.type = InputType::Text;
      e.text = ev.text.text;
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;  // touches arrive as touch events too
      e.type = InputType::MouseMotion;
      e.position = {float(ev.motion.x), float(ev.motion.y)};
      e.relative = {float(ev.motion.xrel), float(ev.motion.yrel)};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also reports a tap as a mouse click, which would act a second time beside the touch
      // event.
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;
      e.type = InputType::MouseButton;
      e.pressed = ev.type == SDL_MOUSEBUTTONDOWN;
      e.mouse_button = mouse_button(ev.button.button);
      e.position = {float(ev.button.x), float(ev.button.y)};
      break;
    case SDL_MOUSEWHEEL:
      e.type = InputType::MouseWheel;
      e.wheel = {float(ev.wheel.x), float(ev.wheel.y)};
      // Uses the last mouse position noted, so the scroll applies where the pointer was last
      // reported.
      e.position = mouse_position_;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
      e.type = InputType::Touch;
      e.pressed = ev.type == SDL_FINGERDOWN;
      // For touches `device` holds the finger id, cut to 32 bits; for pad events it is the index
      // in pads_.
      e.device = int32_t(ev.tfinger.fingerId);
      // SDL gives 0..1 across the window: 0.5 on a width of 1280 is 640. set_window_size must
      // follow each resize or touches land in the wrong place.
      e.position = {ev.tfinger.x * window_size_.x, ev.tfinger.y * window_size_.y};
      break;
    case SDL_FINGERMOTION:
      e.type = InputType::Drag;
      e.device = int32_t(ev.tfinger.fingerId);
      e.position = {ev.tfinger.x * window_size_.x, ev.tfinger.y * window_size_.y};
      e.relative = {ev.tfinger.dx * window_size_.x, ev.tfinger.dy * window_size_.y};
      break;
    // On arrival `which` is a device index, but on removal it is an instance id, hence the
    // different lookups.
    case SDL_CONTROLLERDEVICEADDED: open_pad(ev.cdevice.which); return;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Erasing moves later pads down one place, so with two pads, removing index 0 turns index 1
      // into 0. An index kept from earlier may then mean another pad.
      std::erase_if(pads_, [&](Pad& p) {
        if (p.instance_id != ev.cdevice.which) return false;
        SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
        return true;
      });
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = pad_by_instance(ev.cbutton.which);
      if (!pad) return;
      e.type = InputType::PadButton;
      e.pressed = ev.type == SDL_CONTROLLERBUTTONDOWN;
      e.button = ev.cbutton.button;
      // The distance from the start of the list is the index that the pad queries take.
      e.device = int32_t(pad - pads_.data());
      if (e.pressed) pad->buttons |= 1u << e.button;
      else pad->buttons &= ~(1u << e.button);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = pad_by_instance(ev.caxis.which);
      // The axis number is checked against the array before it is used as an index below.
      if (!pad || ev.caxis.axis >= pad->axes.size()) return;
      e.type = InputType::PadAxis;
      e.axis = ev.caxis.axis;
      e.axis_value = axis_value(ev.caxis.value);
      e.device = int32_t(pad - pads_.data());
      pad->axes[e.axis] = e.axis_value;
      break;
    }
    default: return;
  }
  // Has to come before the move, which may leave the event's contents emptied.
  note_event(e);
  out.push_back(std::move(e));
}

}  // namespace umbra
