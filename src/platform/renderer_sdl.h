// The SDL renderer: draws the batching canvas's batches with one
// SDL_RenderGeometryRaw call each, uploads textures on first draw (keyed by
// texture id, freed when the texture dies or the renderer goes) and reads the
// frame back for screenshots. Platform-internal: only window and app code
// include this header. Main thread only; the window must outlive the renderer.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/renderer.h"

namespace umbra {

// Accelerated with a fallback to our software renderer (renderer_soft.h);
// `software`, or SDL_RENDER_DRIVER=software, asks for software drawing
// (what the offscreen video driver needs for screenshots). An OpenGL that
// turns out to run on the CPU is left for our software renderer too, unless
// SDL_RENDER_DRIVER names a driver. SDL's own software renderer is the last
// resort. Null, after one log line, when no renderer can be made.
std::unique_ptr<Renderer> make_sdl_renderer(SDL_Window* window, bool vsync, bool software);

// The software renderer drawing into a width x height picture of its own: no
// window and no video driver needed. Null, after one log line, on failure.
std::unique_ptr<Renderer> make_surface_renderer(int width, int height);

}  // namespace umbra
