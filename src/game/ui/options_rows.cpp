#include "game/ui/options_rows.h"

#include <algorithm>

#include "game/ui/ui.h"

namespace umbra::options_rows {

namespace {
constexpr float CONTROL_MIN = 330;
}  // namespace

std::unique_ptr<Control> row(std::string_view caption, std::unique_ptr<Control> control, std::string_view note,
                             float caption_min) {
  // Side by side; on a panel too narrow for that (caption_min 0) the caption
  // stands above a control that takes the whole width.
  bool stacked = caption_min <= 0;
  std::unique_ptr<BoxContainer> line;
  if (stacked) line = std::make_unique<VBoxContainer>(std::string(caption));
  else line = std::make_unique<HBoxContainer>(std::string(caption));
  line->set_separation(stacked ? 4 : 16);
  auto* cap = line->add_child(ui::label(std::string(caption), 21));
  cap->set_h_size_flags(SIZE_EXPAND_FILL);
  cap->set_v_size_flags(SIZE_SHRINK_CENTER);
  cap->set_custom_minimum_size({std::max(caption_min, 0.0f), 0});
  // Long captions wrap rather than push the control out of a narrow frame.
  cap->set_autowrap(true);
  if (!stacked) {
    Vec2 m = control->custom_minimum_size();
    control->set_custom_minimum_size({std::max(m.x, CONTROL_MIN), m.y});
    control->set_v_size_flags(SIZE_SHRINK_CENTER);
  }
  line->add_child(std::move(control));
  if (note.empty()) return line;
  auto col = std::make_unique<VBoxContainer>(std::string(caption) + " note");
  col->set_separation(2);
  col->add_child(std::move(line));
  col->add_child(ui::wrapped(std::string(note), 16, ui::MUTED, 300));
  return col;
}

std::string fill_int(std::string_view format, int v) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 'd') {
        out += std::to_string(v);
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

}  // namespace umbra::options_rows
