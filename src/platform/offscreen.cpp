#include "platform/offscreen.h"

#include "platform/renderer_sdl.h"

namespace umbra {

Image draw_offscreen(int width, int height, Color clear, const std::function<void(Canvas&)>& draw) {
  std::unique_ptr<Renderer> renderer = make_surface_renderer(width, height);
  if (!renderer) return {};
  Canvas& canvas = renderer->begin_frame(clear);
  draw(canvas);
  Image out;
  // read_pixels submits the frame's batches itself; nothing is presented.
  if (!renderer->read_pixels(out)) return {};
  return out;
}

}  // namespace umbra
