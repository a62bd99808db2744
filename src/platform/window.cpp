/*
 * Owns one SDL window and passes calls through to it. create must succeed first: until then the
 * handle is null, the setters do nothing and the getters return defaults. SDL failures in making
 * the window or changing its mode are logged, not thrown.
 */
#include "platform/window.h"

#include <SDL.h>

#include "platform/log.h"

namespace umbra {
namespace {
SDL_Window* sdl(void* h) { return static_cast<SDL_Window*>(h); }
}  // namespace

Window::~Window() {
  if (handle_) SDL_DestroyWindow(sdl(handle_));
}

bool Window::create(const WindowDesc& desc) {
  uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* w = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                                   desc.height, flags);
  if (!w) {
    log_line("Window: can't create the window: %s", SDL_GetError());
    return false;
  }
  // Stored before set_mode runs, since set_mode returns at once without a handle. A mode that
  // can't be set doesn't fail create; the window then stays windowed.
  handle_ = w;
  SDL_SetWindowMinimumSize(w, 320, 240);
  if (desc.mode != WindowMode::Windowed) set_mode(desc.mode);
  return true;
}

void Window::set_mode(WindowMode mode) {
  if (!handle_) return;
  // Zero asks SDL to leave fullscreen, so it serves for Windowed.
  uint32_t flag = 0;
  if (mode == WindowMode::Borderless) flag = SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (mode == WindowMode::Fullscreen) flag = SDL_WINDOW_FULLSCREEN;
  if (SDL_SetWindowFullscreen(sdl(handle_), flag) != 0) {
    log_line("Window: can't change the window mode: %s", SDL_GetError());
    return;
  }
  // Reached only when SDL accepted the change, so after a failure mode() still tells the mode in
  // force.
  mode_ = mode;
}

Vec2 Window::size() const {
  if (!handle_) return {};
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl(handle_), &w, &h);
  return {float(w), float(h)};
}

void Window::set_size(Vec2 size) {
  // Fractions are cut off: 1279.9 becomes 1279.
  if (handle_) SDL_SetWindowSize(sdl(handle_), int(size.x), int(size.y));
}

Vec2 Window::position() const {
  if (!handle_) return {};
  int x = 0, y = 0;
  SDL_GetWindowPosition(sdl(handle_), &x, &y);
  return {float(x), float(y)};
}

void Window::set_position(Vec2 p) {
  if (handle_) SDL_SetWindowPosition(sdl(handle_), int(p.x), int(p.y));
}

void Window::center_on_screen() {
  if (handle_) SDL_SetWindowPosition(sdl(handle_), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

Rect2 Window::screen_usable_rect() const {
  SDL_Rect r{0, 0, 1280, 720};
  // SDL answers a negative index on failure; the first display is then asked instead, and 1280x720
  // at the origin is the last resort.
  int display = handle_ ? SDL_GetWindowDisplayIndex(sdl(handle_)) : 0;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0) return {0, 0, 1280, 720};
  return {float(r.x), float(r.y), float(r.w), float(r.h)};
}

bool Window::focused() const {
  return handle_ && (SDL_GetWindowFlags(sdl(handle_)) & SDL_WINDOW_INPUT_FOCUS);
}

void Window::set_title(const std::string& title) {
  if (handle_) SDL_SetWindowTitle(sdl(handle_), title.c_str());
}

}  // namespace umbra
