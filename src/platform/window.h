// The game window: mode (windowed, borderless, exclusive fullscreen), size,
// position, focus. Not created in headless runs. Main thread only.
#pragma once

#include <string>

#include "platform/math.h"

namespace umbra {

enum class WindowMode { Windowed, Borderless, Fullscreen };

struct WindowDesc {
  std::string title = "UMBRAKIN";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  WindowMode mode = WindowMode::Windowed;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False (with a log line) when no window can be made.
  bool create(const WindowDesc& desc);
  bool valid() const { return handle_ != nullptr; }
  // The SDL_Window*, for platform code only.
  void* handle() const { return handle_; }

  void set_mode(WindowMode mode);
  WindowMode mode() const { return mode_; }
  // Size in pixels of the drawable area.
  Vec2 size() const;
  void set_size(Vec2 size);
  Vec2 position() const;
  void set_position(Vec2 position);
  void center_on_screen();
  // Usable area of the screen the window is on.
  Rect2 screen_usable_rect() const;
  bool focused() const;
  void set_title(const std::string& title);

 private:
  void* handle_ = nullptr;
  WindowMode mode_ = WindowMode::Windowed;
};

}  // namespace umbra
