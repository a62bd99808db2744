// Button and axis numbers of the standard game-controller layout, as the
// input events carry them. Plain constants; any thread.
#pragma once

#include <cstdint>

namespace umbra {

// Button indices of the standard game-controller layout.
enum PadButton : int32_t {
  PAD_A = 0, PAD_B = 1, PAD_X = 2, PAD_Y = 3,
  PAD_BACK = 4, PAD_GUIDE = 5, PAD_START = 6,
  PAD_LEFT_STICK = 7, PAD_RIGHT_STICK = 8,
  PAD_LEFT_SHOULDER = 9, PAD_RIGHT_SHOULDER = 10,
  PAD_DPAD_UP = 11, PAD_DPAD_DOWN = 12, PAD_DPAD_LEFT = 13, PAD_DPAD_RIGHT = 14,
  PAD_MISC1 = 15, PAD_PADDLE1 = 16, PAD_PADDLE2 = 17, PAD_PADDLE3 = 18, PAD_PADDLE4 = 19,
  PAD_TOUCHPAD = 20,
};
// Pad axes of the standard layout.
enum PadAxis : int32_t {
  PAD_AXIS_LEFT_X = 0, PAD_AXIS_LEFT_Y = 1, PAD_AXIS_RIGHT_X = 2, PAD_AXIS_RIGHT_Y = 3,
  PAD_AXIS_TRIGGER_LEFT = 4, PAD_AXIS_TRIGGER_RIGHT = 5,
};

}  // namespace umbra
