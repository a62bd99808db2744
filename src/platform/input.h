// Raw input state and the translation of the platform's events into
// InputEvents. The app owns one Input and feeds it every event of a frame;
// screens and services query held keys, the mouse and the pads here.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/input_event.h"
#include "platform/math.h"

namespace umbra {

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Translates one platform event (an SDL_Event, passed untyped to keep the
  // platform library out of this header) into zero or more InputEvents.
  void feed_platform_event(const void* platform_event, std::vector<InputEvent>& out);
  // Updates the held state from an event (also for events made by tests).
  void note_event(const InputEvent& event);
  // Opens the game controllers already attached (at start).
  void open_attached_pads();

  bool is_key_pressed(int32_t physical_key) const { return held_keys_.count(physical_key) > 0; }
  bool is_mouse_button_pressed(MouseButton b) const { return (mouse_buttons_ >> int(b)) & 1u; }
  Vec2 mouse_position() const { return mouse_position_; }
  // Attached pads in the order they were opened.
  int pad_count() const { return int(pads_.size()); }
  bool is_pad_button_pressed(int pad, int button) const;
  // -1..1; 0 for a missing pad or axis.
  float pad_axis(int pad, int axis) const;
  // Strong and weak motor strengths 0..1 for `ms` milliseconds.
  void rumble(int pad, float weak, float strong, int ms);
  void set_cursor_visible(bool visible);
  // The pointing hand (true) or the arrow.
  void set_pointing_cursor(bool pointing);

  // Window size in pixels, for touch positions (normalised by the platform).
  void set_window_size(Vec2 size) { window_size_ = size; }

 private:
  struct Pad {
    void* controller = nullptr;  // SDL_GameController*
    int32_t instance_id = -1;
    uint32_t buttons = 0;
    std::array<float, 6> axes{};
  };
  Pad* pad_by_instance(int32_t id);
  void open_pad(int device_index);

  std::unordered_set<int32_t> held_keys_;
  uint32_t mouse_buttons_ = 0;
  Vec2 mouse_position_;
  Vec2 window_size_{1280, 720};
  std::vector<Pad> pads_;
  void* hand_cursor_ = nullptr;  // SDL_Cursor*, made on first use
  bool pointing_ = false;
};

}  // namespace umbra
