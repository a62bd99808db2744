#include "platform/renderer_sdl.h"

#ifndef __EMSCRIPTEN__
#include <SDL_opengl.h>
#endif

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/batch_canvas.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/renderer_soft.h"
#include "platform/texture.h"

namespace umbra {
namespace {

// How often (in frames) GPU copies of textures that died are released.
constexpr uint64_t SWEEP_INTERVAL = 120;

uint8_t channel(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

class SdlRenderer final : public Renderer {
 public:
  // `surface`, when given, is the renderer's target and is freed with it.
  // `layered_min_radius`: see BatchCanvas::set_layered_min_radius.
  explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface = nullptr, float layered_min_radius = 0.0f)
      : renderer_(renderer), surface_(surface) {
    canvas_.set_layered_min_radius(layered_min_radius);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  ~SdlRenderer() override {
    for (auto& [id, entry] : textures_) SDL_DestroyTexture(entry.gpu);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  Canvas& begin_frame(Color clear) override {
    canvas_.begin_frame();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    size_ = {float(w), float(h)};
    canvas_.set_viewport(Rect2{{0, 0}, size_});
    canvas_.set_clear_color(clear);
    return canvas_;
  }

  void end_frame() override {
    submit();
    SDL_RenderPresent(renderer_);
    if (++frame_ % SWEEP_INTERVAL == 0) sweep();
  }

  Vec2 output_size() const override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
  }

  bool read_pixels(Image& out) override {
    // After a present the back buffer's content is undefined on most
    // backends, so the last frame is drawn again (its batches are still
    // held) and read before any present.
    submit();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return false;
    Image img(w, h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.data(), img.pitch()) != 0) {
      log_line("Renderer: can't read the frame: %s", SDL_GetError());
      return false;
    }
    // The window has no transparency; what shows is opaque.
    for (size_t i = 3; i < img.byte_size(); i += 4) img.data()[i] = 255;
    out = std::move(img);
    return true;
  }

  void set_vsync(bool on) override { SDL_RenderSetVSync(renderer_, on ? 1 : 0); }
  bool draws() const override { return true; }
  std::string name() const override {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
    return info.name;
  }
  size_t batches() const override { return canvas_.batches().size(); }

 private:
  struct GpuTexture {
    std::weak_ptr<const Texture> owner;
    SDL_Texture* gpu = nullptr;
    uint64_t version = 0;
    int width = 0, height = 0;
  };

  SDL_Texture* gpu_texture(const Texture* t) {
    auto it = textures_.find(t->id());
    if (it != textures_.end() && it->second.version == t->version()) return it->second.gpu;
    const Image* img = t->image();
    if (!img || img->empty()) return it != textures_.end() ? it->second.gpu : nullptr;
    if (it == textures_.end()) it = textures_.emplace(t->id(), GpuTexture{t->weak_from_this()}).first;
    GpuTexture& e = it->second;
    // A font atlas gains a glyph at a time: only the region that changed is
    // sent again, not the whole page.
    std::optional<PixelRect> changed;
    if (e.gpu && e.width == img->width() && e.height == img->height()) changed = t->changed_since(e.version);
    if (!e.gpu || e.width != img->width() || e.height != img->height()) {
      if (e.gpu) SDL_DestroyTexture(e.gpu);
      e.gpu = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img->width(),
                                img->height());
      if (!e.gpu) {
        log_line("Renderer: can't make a %dx%d texture: %s", img->width(), img->height(), SDL_GetError());
        textures_.erase(it);
        return nullptr;
      }
      e.width = img->width();
      e.height = img->height();
      SDL_SetTextureScaleMode(e.gpu, t->unfiltered() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    if (!changed) {
      SDL_UpdateTexture(e.gpu, nullptr, img->data(), img->pitch());
    } else if (!changed->empty()) {
      const SDL_Rect r{changed->x, changed->y, changed->w, changed->h};
      SDL_UpdateTexture(e.gpu, &r, img->data() + size_t(r.y) * size_t(img->pitch()) + size_t(r.x) * 4, img->pitch());
    }
    e.version = t->version();
    t->uploaded();
    return e.gpu;
  }

  void sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
      if (it->second.owner.expired()) {
        SDL_DestroyTexture(it->second.gpu);
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void submit() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // An opaque fill over the whole view may have become the clear colour.
    const Color clear = canvas_.clear_color();
    SDL_SetRenderDrawColor(renderer_, channel(clear.r), channel(clear.g), channel(clear.b), 255);
    SDL_RenderClear(renderer_);
    auto verts = canvas_.vertices();
    if (verts.empty()) return;
    // SDL takes 8-bit colours: over-bright tints clamp here, and only here.
    colors_.resize(verts.size());
    for (size_t i = 0; i < verts.size(); ++i) {
      const Color& c = verts[i].color;
      colors_[i] = SDL_Color{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    }
    const auto indices = canvas_.indices();
    bool clipping = false;
    bool blending = true;
    for (const Batch& b : canvas_.batches()) {
      if (b.index_count == 0) continue;
      // Batches that paint over every pixel they cover skip blending, which
      // costs CPU rasterisers most of a fill's time.
      const SDL_BlendMode blend = b.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
      SDL_Texture* tex = nullptr;
      if (b.texture) {
        tex = gpu_texture(b.texture);
        if (!tex) continue;
        SDL_SetTextureBlendMode(tex, blend);
      } else if (blending != !b.opaque) {
        SDL_SetRenderDrawBlendMode(renderer_, blend);
        blending = !b.opaque;
      }
      if (b.clipped) {
        SDL_Rect r{int(std::floor(b.clip.position.x)), int(std::floor(b.clip.position.y)),
                   int(std::ceil(b.clip.end().x)) - int(std::floor(b.clip.position.x)),
                   int(std::ceil(b.clip.end().y)) - int(std::floor(b.clip.position.y))};
        if (r.w <= 0 || r.h <= 0) continue;
        SDL_RenderSetClipRect(renderer_, &r);
        clipping = true;
      } else if (clipping) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipping = false;
      }
      const Vertex* v = verts.data() + b.first_vertex;
      SDL_RenderGeometryRaw(renderer_, tex, &v->position.x, sizeof(Vertex), colors_.data() + b.first_vertex,
                            sizeof(SDL_Color), &v->uv.x, sizeof(Vertex), int(b.vertex_count),
                            indices.data() + b.first_index, int(b.index_count), sizeof(uint32_t));
    }
    if (clipping) SDL_RenderSetClipRect(renderer_, nullptr);
    if (!blending) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;
  BatchCanvas canvas_;
  Vec2 size_;
  uint64_t frame_ = 0;
  std::unordered_map<uint64_t, GpuTexture> textures_;
  std::vector<SDL_Color> colors_;
};

}  // namespace

std::unique_ptr<Renderer> make_surface_renderer(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    log_line("Renderer: can't make a %dx%d picture: %s", width, height, SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (!r) {
    log_line("Renderer: can't draw into a picture: %s", SDL_GetError());
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::make_unique<SdlRenderer>(r, surface);
}

bool is_cpu_rasteriser(std::string_view gl_renderer) {
  static constexpr std::string_view CPU_RASTERISERS[] = {
      "llvmpipe", "softpipe", "software rasterizer", "swiftshader", "gdi generic", "apple software renderer"};
  std::string lower(gl_renderer);
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  for (std::string_view name : CPU_RASTERISERS)
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

namespace {

// The GL_RENDERER string of an OpenGL renderer's context (current right
// after SDL made the renderer); empty for other backends.
std::string gl_renderer_name(SDL_Renderer* r) {
#ifdef __EMSCRIPTEN__
  (void)r;
  return {};
#else
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0) return {};
  if (!SDL_GL_GetCurrentContext()) return {};
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get_string ? get_string(GL_RENDERER) : nullptr;
  return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
#endif
}

}  // namespace

std::unique_ptr<Renderer> make_sdl_renderer(SDL_Window* window, bool vsync, bool software) {
  if (!window) return nullptr;
  const Uint32 vsync_flag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // SDL_RENDER_DRIVER=software asks for the same thing from outside; any
  // other driver named there is taken as asked, whatever rasterises it.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (driver && SDL_strcasecmp(driver, "software") == 0) software = true;
  const bool driver_chosen = driver && *driver;
  SDL_Renderer* r = nullptr;
  if (!software) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync_flag);
  if (r && !driver_chosen) {
    // OpenGL without a GPU driver is a CPU rasteriser that shades every
    // pixel through general shader code; our own rasteriser draws the same
    // frames for about half the CPU.
    const std::string gl = gl_renderer_name(r);
    if (is_cpu_rasteriser(gl)) {
      log_line("Renderer: OpenGL here runs on the CPU (%s); the game draws with its own software renderer "
               "(SDL_RENDER_DRIVER=opengl keeps OpenGL)", gl.c_str());
      SDL_DestroyRenderer(r);
      r = nullptr;
      software = true;
    }
  }
  if (r) return std::make_unique<SdlRenderer>(r);
  // Without a GPU (or asked for software), our own rasteriser draws; SDL's
  // software renderer is the last resort for window surfaces it can't use.
  if (auto soft = make_soft_renderer(window, vsync)) return soft;
  r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    log_line("Renderer: can't create a renderer: %s", SDL_GetError());
    return nullptr;
  }
  return std::make_unique<SdlRenderer>(r, nullptr, BatchCanvas::CPU_LAYERED_MIN_RADIUS);
}

}  // namespace umbra
