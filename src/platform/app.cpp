#include "platform/app.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>

#include "platform/batch_canvas.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/renderer_sdl.h"

namespace umbra {
namespace {

// Longest frame the logic sees: a stall (a dragged window, a breakpoint)
// must not throw entities across the arena.
constexpr float MAX_FRAME_DELTA = 0.1f;

}  // namespace

App::App(AppDesc desc) : desc_(std::move(desc)) {
  if (desc_.start_ms <= 0) desc_.start_ms = steady_ms();
  auto services = std::make_unique<Node>("Services");
  services->set_process_mode(ProcessMode::Always);
  services_root_ = tree_.root()->add_child(std::move(services));
}

App::SdlSession::~SdlSession() {
  if (started) SDL_Quit();
}

App::~App() {
  // The screen and services go before the renderer they may hold textures of.
  if (Node* s = screen_.get()) tree_.root()->remove_child(s);
  tree_.root()->remove_child(services_root_);
  renderer_.reset();
}

bool App::init() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (desc_.flags.headless) {
    renderer_ = make_null_renderer(Vec2{float(desc_.window.width), float(desc_.window.height)});
    update_view();
    last_ticks_ = SDL_GetPerformanceCounter();
    return true;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log_line("App: can't start the video system: %s", SDL_GetError());
    return false;
  }
  sdl_.started = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log_line("App: game controllers unavailable: %s", SDL_GetError());
  // Sound is not worth failing the start over: without a card the mixer clocks itself.
  mixer_ = std::make_unique<Mixer>(MixerDesc{.limit_output = true, .self_clocked = true});
  // A page may not make a sound before the player's first key or click; the
  // mixer clocks itself until then.
  audio_waits_for_input_ = desc_.flags.web;
  if (!audio_waits_for_input_) audio_device_.open(*mixer_);
  if (!window_.create(desc_.window)) return false;
  renderer_ = make_sdl_renderer(static_cast<SDL_Window*>(window_.handle()), desc_.vsync, desc_.software_renderer);
  if (!renderer_) return false;
  input_.open_attached_pads();
  input_.set_window_size(window_.size());
  update_view();
  last_ticks_ = SDL_GetPerformanceCounter();
  return true;
}

void App::set_base_size(Vec2 size) {
  if (size.x <= 0 || size.y <= 0) return;
  base_size_ = size;
  update_view();
}

void App::update_view() {
  Vec2 pixels = renderer_ ? renderer_->output_size() : base_size_;
  if (pixels.x <= 0 || pixels.y <= 0) pixels = base_size_;
  float stretch = std::min(pixels.x / base_size_.x, pixels.y / base_size_.y);
  tree_.set_stretch(stretch);
  tree_.set_view_size(pixels / tree_.stretch());
}

void App::set_vsync(bool on) {
  desc_.vsync = on;
  // Scripted runs step fixed game time as fast as the machine draws: a
  // stored vsync setting must not hold them to the display (SDL's software
  // renderer would sleep out each refresh interval).
  if (renderer_ && !desc_.fixed_step) renderer_->set_vsync(on);
}

bool App::capture_frame(Image& out) { return renderer_ && renderer_->draws() && renderer_->read_pixels(out); }

void App::switch_screen(ScreenFactory factory) { pending_screen_ = std::move(factory); }

void App::set_screen_now(ScreenFactory factory) {
  if (Node* old = screen_.get()) tree_.root()->remove_child(old);
  screen_.reset();
  if (!factory) return;
  std::unique_ptr<Node> next = factory();
  if (next) screen_ = NodeRef<Node>(tree_.root()->add_child(std::move(next)));
}

void App::apply_screen_switch() {
  if (!pending_screen_) return;
  ScreenFactory factory = std::move(pending_screen_);
  pending_screen_ = nullptr;
  set_screen_now(factory);
}

// With phone rules emulated on a desktop, the left mouse button stands in for
// a finger: presses become touches and drags become finger motion.
void App::emulate_touches() {
  size_t n = events_.size();
  for (size_t i = 0; i < n; ++i) {
    const InputEvent& m = events_[i];
    InputEvent t;
    if (m.type == InputType::MouseButton && m.mouse_button == MouseButton::Left) {
      t.type = InputType::Touch;
      t.pressed = m.pressed;
    } else if (m.type == InputType::MouseMotion && input_.is_mouse_button_pressed(MouseButton::Left)) {
      t.type = InputType::Drag;
      t.relative = m.relative;
    } else {
      continue;
    }
    t.position = m.position;
    t.device = 0;
    t.emulated = true;
    events_.push_back(t);
  }
}

void App::pump_events() {
  if (!sdl_.started) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) {
      close_requested.emit();
      quitting_ = true;
      continue;
    }
    if (ev.type == SDL_WINDOWEVENT) {
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          focus_changed.emit(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          focus_changed.emit(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          input_.set_window_size(window_.size());
          update_view();
          resized.emit(view_size());
          break;
        default: break;
      }
      continue;
    }
    if (ev.type == SDL_APP_WILLENTERBACKGROUND || ev.type == SDL_APP_DIDENTERFOREGROUND) {
      background_changed.emit(ev.type == SDL_APP_WILLENTERBACKGROUND);
      continue;
    }
    events_.clear();
    input_.feed_platform_event(&ev, events_);
    // Window pixels to view units: the window may be high-DPI or scaled.
    float to_view = 1.0f / tree_.stretch();
    Vec2 window = window_.size(), output = renderer_->output_size();
    if (window.x > 0) to_view *= output.x / window.x;
    if (desc_.flags.mobile) emulate_touches();
    for (InputEvent& e : events_) {
      if (audio_waits_for_input_) start_audio_on_input(e);
      if (e.is_pointer()) {
        e.position *= to_view;
        e.relative *= to_view;
        input_.note_event(e);
      }
      // The services feed the actions (they also track the device in use).
      event_seen.emit(e);
      tree_.dispatch_input(e);
    }
  }
}

void App::record_frame_stats(size_t frames) {
  recording_stats_ = true;
  frame_stats_.reserve(frames);
}

void App::deliver_scripted() {
  // Moved out first: a handler may queue more for the next frame.
  std::vector<InputEvent> now;
  now.swap(scripted_);
  for (InputEvent& e : now) {
    event_seen.emit(e);
    tree_.dispatch_input(e);
  }
}

bool App::step() {
  if (quitting_) return false;
  uint64_t now = SDL_GetPerformanceCounter();
  const double tick_ms = 1000.0 / double(SDL_GetPerformanceFrequency());
  double real = double(now - last_ticks_) / double(SDL_GetPerformanceFrequency());
  last_ticks_ = now;
  bool fixed = desc_.flags.headless || desc_.fixed_step;
  float delta = fixed ? desc_.headless_step : std::clamp(float(real), 0.0f, MAX_FRAME_DELTA);

  actions_.begin_frame();
  pump_events();
  deliver_scripted();
  tree_.process(delta);
  workers_.run_main_thread_calls();
  if (mixer_) mixer_->update(std::min(real, 0.25));
  apply_screen_switch();

  FrameTimes times;
  uint64_t mark = SDL_GetPerformanceCounter();
  times.update_ms = double(mark - now) * tick_ms;
  if (renderer_ && renderer_->draws()) {
    Canvas& canvas = renderer_->begin_frame(clear_color_);
    tree_.draw(canvas);
    uint64_t drawn = SDL_GetPerformanceCounter();
    times.draw_ms = double(drawn - mark) * tick_ms;
    times.batches = double(renderer_->batches());
    if (const auto* batched = dynamic_cast<const BatchCanvas*>(&canvas)) times.triangles = double(batched->indices().size() / 3);
    renderer_->end_frame();
    mark = SDL_GetPerformanceCounter();
    times.present_ms = double(mark - drawn) * tick_ms;
    if (!drawn_a_frame_) {
      drawn_a_frame_ = true;
      web::first_frame_drawn();
    }
  }
  times.frame_ms = double(mark - now) * tick_ms;
  if (recording_stats_) {
    if (frame_stats_.frames() == 0) frame_stats_.set_first_frame_ms(steady_ms() - desc_.start_ms);
    frame_stats_.add(times);
  }

  ++fps_frames_;
  fps_window_ += desc_.flags.headless ? delta : real;
  if (fps_window_ >= 0.5) {
    fps_ = float(fps_frames_ / fps_window_);
    fps_frames_ = 0;
    fps_window_ = 0.0;
  }
  if (!desc_.flags.headless) cap_frame_rate(now);
  return !quitting_;
}

void App::cap_frame_rate(uint64_t frame_start) {
  if (desc_.max_fps <= 0 || desc_.flags.web) return;
  double budget = 1.0 / desc_.max_fps;
  double spent = double(SDL_GetPerformanceCounter() - frame_start) / double(SDL_GetPerformanceFrequency());
  if (spent < budget) SDL_Delay(uint32_t((budget - spent) * 1000.0));
}

void App::start_audio_on_input(const InputEvent& e) {
  bool acted = (e.type == InputType::Key || e.type == InputType::MouseButton || e.type == InputType::Touch ||
                e.type == InputType::PadButton) &&
               e.pressed;
  if (!acted) return;
  audio_waits_for_input_ = false;
  audio_device_.open(*mixer_);
  web::resume_audio();
}

// The page calls the frame back at the display's pace; a lower cap skips
// callbacks instead of sleeping, which a page must never do.
bool App::frame_due() const {
  if (desc_.max_fps <= 0) return true;
  double since = double(SDL_GetPerformanceCounter() - last_ticks_) / double(SDL_GetPerformanceFrequency());
  // A little early still counts, or a 60 cap on a 60 Hz display would halve.
  return since >= 0.9 / desc_.max_fps;
}

void App::run(long max_frames, std::function<void(long frame)> before_frame) {
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: each animation frame calls back for one step.
  // The caller's frame stays in place (nothing after this runs), so what it
  // built lives on.
  (void)max_frames;
  before_frame_ = std::move(before_frame);
  emscripten_set_main_loop_arg(
      [](void* self) {
        App& app = *static_cast<App*>(self);
        if (!app.frame_due()) return;
        if (app.before_frame_) app.before_frame_(app.frames_run_);
        ++app.frames_run_;
        if (!app.step()) emscripten_cancel_main_loop();
      },
      this, 0, true);
#else
  for (long frame = 0; max_frames <= 0 || frame < max_frames; ++frame) {
    if (before_frame) before_frame(frame);
    if (!step()) break;
  }
#endif
}

}  // namespace umbra
