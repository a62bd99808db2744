// The row shape the options screen's tabs share: a caption and its control
// side by side, with an optional note below. Builders only; the caller owns
// what they return. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/control.h"

namespace umbra::options_rows {

// Caption (taking the free width, at least `caption_min` wide) and the
// control (at least 330 wide), spacing 16; the note below, spacing 2. With
// caption_min 0 (a panel too narrow for both side by side) the caption
// stands above the control, which then takes the row's whole width.
std::unique_ptr<Control> row(std::string_view caption, std::unique_ptr<Control> control, std::string_view note,
                             float caption_min);

// "%d" becomes the number and "%%" a percent sign.
std::string fill_int(std::string_view format, int v);

}  // namespace umbra::options_rows
