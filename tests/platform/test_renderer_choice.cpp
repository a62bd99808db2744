// Which renderer a window gets: an OpenGL that runs on the CPU is left for
// our own software renderer, unless SDL_RENDER_DRIVER names a driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/renderer.h"

using namespace umbra;

namespace {

TEST(RendererChoice, CpuRasterisersAreToldFromGpuDrivers) {
  struct Case {
    std::string_view gl_renderer;
    bool on_cpu;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"SwiftShader Device (Subzero)", true},
      {"GDI Generic", true},
      {"Apple Software Renderer", true},
      // AMD's Mesa driver names LLVM too: only llvmpipe is the CPU one.
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"Apple M1", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_cpu_rasteriser(c.gl_renderer), c.on_cpu) << c.gl_renderer;
}

// The window a player gets on a machine without a GPU driver, stood in for
// by Mesa's CPU rasteriser.
std::string renderer_with(const char* driver) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  if (driver) setenv("SDL_RENDER_DRIVER", driver, 1);
  else unsetenv("SDL_RENDER_DRIVER");
  AppDesc desc;
  desc.window.width = 320;
  desc.window.height = 200;
  desc.vsync = false;
  App app(desc);
  if (!app.init()) return "none";
  return app.renderer().name();
}

TEST(RendererChoice, OpenGlOnTheCpuDrawsThroughOurRasteriserUnlessADriverIsNamed) {
  if (renderer_with("opengl") != "opengl") GTEST_SKIP() << "no OpenGL on this machine";
  EXPECT_EQ(renderer_with(nullptr), "software");
}

}  // namespace
