// The frame's output: a renderer hands out the canvas for a frame, presents
// it, makes textures from CPU images and reads the frame back for
// screenshots. The SDL renderer draws through SDL_RenderGeometry; the null
// renderer serves headless runs (no window, nothing drawn).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/math.h"

namespace umbra {

class Image;

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Starts a frame cleared to `clear`; the canvas lives until end_frame.
  virtual Canvas& begin_frame(Color clear) = 0;
  // Submits the frame's batches and presents.
  virtual void end_frame() = 0;
  // Output size in pixels.
  virtual Vec2 output_size() const = 0;
  // Copies the last presented frame into `out` (RGBA8); false when not possible.
  virtual bool read_pixels(Image& out) = 0;
  virtual void set_vsync(bool on) = 0;
  // False for the null renderer.
  virtual bool draws() const = 0;
  // The backend's name as SDL gives it ("software", "opengl"), "none" when nothing draws.
  virtual std::string name() const = 0;
  // How many draw calls (batches) the current or last frame takes.
  virtual size_t batches() const { return 0; }
};

// True when an OpenGL GL_RENDERER string names a rasteriser that runs on
// the CPU (Mesa's llvmpipe and softpipe, SwiftShader, Windows' and Apple's
// generic software renderers): the SDL renderer leaves those for ours.
bool is_cpu_rasteriser(std::string_view gl_renderer);

// A renderer that draws nothing and owns no GPU resources.
std::unique_ptr<Renderer> make_null_renderer(Vec2 size);

}  // namespace umbra
