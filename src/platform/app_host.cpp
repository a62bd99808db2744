/*
 * Holds the host calls that need more than a plain forward: a headless run reports the layout base
 * size as its window size, and cursor visibility is remembered here too.
 */
#include "platform/app_host.h"

#include "platform/files.h"

namespace umbra {

Vec2 AppHost::window_size() const {
  if (app_.headless()) return app_.base_size();
  return app_.window().size();
}

void AppHost::set_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  app_.input().set_cursor_visible(visible);
}

void AppHost::rumble_pads(float weak, float strong, int ms) {
  for (int pad = 0; pad < app_.input().pad_count(); ++pad) app_.input().rumble(pad, weak, strong, ms);
}

bool AppHost::open_url(const std::string& url) { return files::open_url(url); }

}  // namespace umbra
