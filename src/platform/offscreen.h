// Pictures drawn without a window: the canvas's primitives rendered by the
// software renderer into a picture of its own, then read back as an Image.
// Works with any video driver, or none (headless tools, CI). Main thread only.
#pragma once

#include <functional>

#include "platform/canvas.h"
#include "platform/image.h"

namespace umbra {

// Clears a width x height picture to `clear`, lets `draw` paint it in pixel
// units (origin top left) and returns it opaque. Empty, after one log line,
// when no picture can be made.
Image draw_offscreen(int width, int height, Color clear, const std::function<void(Canvas&)>& draw);

}  // namespace umbra
