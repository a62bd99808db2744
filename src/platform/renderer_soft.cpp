// The software renderer: the batching canvas's triangles are rasterised on
// the CPU (SoftRaster) and the framebuffer is copied into the window's
// surface, with no SDL_Renderer at all. Used when software drawing is asked
// for or no accelerated renderer can be made.
#include "platform/renderer_soft.h"

#include <cstring>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/soft_raster.h"

namespace umbra {
namespace {

// How often (in frames) copies of textures that died are released.
constexpr uint64_t SWEEP_INTERVAL = 120;

class SoftRenderer final : public Renderer {
 public:
  SoftRenderer(SDL_Window* window, bool vsync) : window_(window), vsync_(vsync) {
    canvas_.set_layered_min_radius(BatchCanvas::CPU_LAYERED_MIN_RADIUS);
    canvas_.set_draws_discs(true);
  }

  Canvas& begin_frame(Color clear) override {
    canvas_.begin_frame();
    canvas_.set_viewport(Rect2{{0, 0}, output_size()});
    canvas_.set_clear_color(clear);
    return canvas_;
  }

  void end_frame() override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    // Straight into the window's surface when it has our layout: copying a
    // frame there costs over a millisecond at 1280x720.
    const bool direct = !SDL_MUSTLOCK(surface) && surface->pixels && surface->pitch % 4 == 0 &&
                        (surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                         surface->format->format == SDL_PIXELFORMAT_RGB888);
    if (direct)
      raster_.set_target(static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4);
    else if (direct_ || raster_.width() != surface->w || raster_.height() != surface->h)
      raster_.resize(surface->w, surface->h);
    direct_ = direct;
    // An opaque fill over the whole view may have become the clear colour.
    raster_.clear(canvas_.clear_color());
    raster_.draw(canvas_);
    if (!direct_) copy_to(surface);
    SDL_UpdateWindowSurface(window_);
    if (++frame_ % SWEEP_INTERVAL == 0) raster_.sweep();
    if (vsync_) wait_for_refresh();
  }

  Vec2 output_size() const override {
    // The surface has the window's size in pixels (made anew after a resize).
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface ? Vec2{float(surface->w), float(surface->h)} : Vec2{};
  }

  bool read_pixels(Image& out) override {
    // The framebuffer (or the window's surface) still holds the last frame,
    // unless the surface has been made anew since.
    if (raster_.width() <= 0 || raster_.height() <= 0) return false;
    if (direct_) {
      SDL_Surface* surface = SDL_GetWindowSurface(window_);
      if (!surface || surface->pixels != raster_.pixels()) return false;
    }
    out = raster_.to_image();
    return true;
  }

  void set_vsync(bool on) override { vsync_ = on; }
  bool draws() const override { return true; }
  std::string name() const override { return "software"; }
  size_t batches() const override { return canvas_.batches().size(); }

 private:
  void copy_to(SDL_Surface* surface) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const Uint32 format = surface->format->format;
    const int row_bytes = raster_.width() * 4;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
      for (int y = 0; y < raster_.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                    raster_.pixels() + size_t(y) * size_t(raster_.width()), size_t(row_bytes));
    } else if (SDL_ConvertPixels(raster_.width(), raster_.height(), SDL_PIXELFORMAT_ARGB8888, raster_.pixels(),
                                 row_bytes, format, surface->pixels, surface->pitch) != 0 && !warned_) {
      log_line("Renderer: can't show frames on this window surface: %s", SDL_GetError());
      warned_ = true;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  // A window surface has no vsync; with it on, frames are paced to the
  // display's refresh rate instead, as SDL does for its own software renderer.
  void wait_for_refresh() {
    SDL_DisplayMode mode;
    int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 interval = freq / Uint64(hz);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (last_present_ != 0 && now - last_present_ < interval)
      SDL_Delay(Uint32((interval - (now - last_present_)) * 1000 / freq));
    last_present_ = SDL_GetPerformanceCounter();
  }

  SDL_Window* window_;
  bool vsync_;
  bool warned_ = false;
  bool direct_ = false;  // drawing straight into the window's surface
  BatchCanvas canvas_;
  SoftRaster raster_;
  uint64_t frame_ = 0;
  Uint64 last_present_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> make_soft_renderer(SDL_Window* window, bool vsync) {
  if (!window) return nullptr;
  // SDL would otherwise back the window surface with a GL texture, loading
  // the GL driver after all; the plain framebuffer is what is wanted here.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) {
    log_line("Renderer: no window surface for software drawing: %s", SDL_GetError());
    return nullptr;
  }
  return std::make_unique<SoftRenderer>(window, vsync);
}

}  // namespace umbra
