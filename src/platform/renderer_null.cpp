/*
 * Serves runs that need a renderer but no output: every frame hands out the same canvas member,
 * presenting does nothing and reading pixels reports failure.
 */
#include "platform/renderer.h"

namespace umbra {
namespace {

class NullRenderer final : public Renderer {
 public:
  explicit NullRenderer(Vec2 size) : size_(size) {}
  Canvas& begin_frame(Color) override {
    // The canvas is reused, so state left by the previous frame is reset first.
    canvas_.reset_state();
    return canvas_;
  }
  void end_frame() override {}
  Vec2 output_size() const override { return size_; }
  bool read_pixels(Image&) override { return false; }
  void set_vsync(bool) override {}
  bool draws() const override { return false; }
  std::string name() const override { return "none"; }

 private:
  Vec2 size_;
  NullCanvas canvas_;
};

}  // namespace

std::unique_ptr<Renderer> make_null_renderer(Vec2 size) { return std::make_unique<NullRenderer>(size); }

}  // namespace umbra
