// The software renderer: draws the batching canvas on the CPU into the
// window's surface (see soft_raster.h), for machines and sessions without a
// usable GPU. Platform-internal, like renderer_sdl.h. Main thread only; the
// window must outlive the renderer.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/renderer.h"

namespace umbra {

// Null, after one log line, when the window has no surface to draw into.
std::unique_ptr<Renderer> make_soft_renderer(SDL_Window* window, bool vsync);

}  // namespace umbra
