// The application: platform start-up, one step() per frame (events, update,
// draw, present), the frame-rate cap, and the current screen, which is
// replaced as a whole at the end of a frame. Desktop builds loop over step()
// in run(); a browser build calls step() from the page's frame callback, so
// nothing here may block. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/input_map.h"
#include "platform/node.h"
#include "platform/renderer.h"
#include "platform/signal.h"
#include "platform/web_page.h"
#include "platform/window.h"
#include "platform/worker_pool.h"

namespace umbra {

class Image;

// What kind of run this is. Developer builds are a build option; the rest
// come from the command line or the platform.
struct AppFlags {
  bool developer = UMBRAKIN_DEVELOPER_BUILD;
  bool mobile = false;    // phone rules (also emulated with --mobile)
  bool web = web::in_browser();
  bool android = false;
  bool ios = false;
  bool windows = false;
  bool headless = false;  // no window, no audio device, nothing drawn
};

struct AppDesc {
  WindowDesc window;
  AppFlags flags;
  bool vsync = true;
  int max_fps = 0;            // 0: no cap beyond vsync
  bool software_renderer = false;
  // Headless and scripted runs advance by this fixed step so a seeded run
  // replays exactly, however fast the machine draws.
  float headless_step = 1.0f / 60.0f;
  // steady_ms() when the process started (first thing in main); 0 counts
  // from the App's construction. Start-up is measured from here.
  double start_ms = 0;
  bool fixed_step = false;  // also with a window (scripted frames, screenshots); never waits for vsync
};

using ScreenFactory = std::function<std::unique_ptr<Node>()>;

class App {
 public:
  explicit App(AppDesc desc);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Starts SDL (video only when not headless), the window and the renderer.
  // False with a log line when that fails.
  bool init();
  // One frame; false once the app should end.
  bool step();
  // Steps until quit, or `max_frames` frames when positive; `before_frame`
  // (when given) runs before each step with the frame's number. In a browser
  // the page drives the frames instead: this returns at once and keeps
  // going until the page closes, without a frame limit.
  void run(long max_frames = -1, std::function<void(long frame)> before_frame = {});
  void quit() { quitting_ = true; }
  bool quitting() const { return quitting_; }

  // --- screens -------------------------------------------------------------
  // Replaces the current screen at the end of the frame: the old one is
  // destroyed first, then the factory builds the new one from scratch.
  void switch_screen(ScreenFactory factory);
  // Replaces it now (start-up, tests).
  void set_screen_now(ScreenFactory factory);
  Node* screen() const { return screen_.get(); }
  // Long-lived nodes (services that update, such as music) sit beside the screen.
  Node* services_root() const { return services_root_; }

  // --- facilities ------------------------------------------------------------
  SceneTree& tree() { return tree_; }
  Input& input() { return input_; }
  // The named actions, fed with every event before the tree sees it.
  InputMap& actions() { return actions_; }
  // Background tasks; their results reach the main thread after the frame's updates.
  WorkerPool& workers() { return workers_; }
  Renderer& renderer() { return *renderer_; }
  // The mixer, fed by the sound card (or clocking itself when none opens);
  // nullptr in headless runs, which have no audio at all.
  Mixer* audio() { return mixer_.get(); }
  Window& window() { return window_; }
  const AppFlags& flags() const { return desc_.flags; }
  bool headless() const { return desc_.flags.headless; }

  // --- display ---------------------------------------------------------------
  // Layout space in view units: the base size widened to the window's shape.
  Vec2 view_size() const { return tree_.view_size(); }
  // The size screens lay out in (1280 x 720 or 720 x 1280); the window shows
  // it scaled to fit, widened along the longer side.
  void set_base_size(Vec2 size);
  Vec2 base_size() const { return base_size_; }
  void set_vsync(bool on);
  bool vsync() const { return desc_.vsync; }
  void set_max_fps(int fps) { desc_.max_fps = fps < 0 ? 0 : fps; }
  int max_fps() const { return desc_.max_fps; }
  float fps() const { return fps_; }
  void set_clear_color(Color c) { clear_color_ = c; }
  bool focused() const { return focused_; }
  // Copies the last drawn frame; false when headless.
  bool capture_frame(Image& out);
  // Records every drawn frame's timings from now on; `frames` sizes the
  // buffers so recording does not allocate.
  void record_frame_stats(size_t frames);
  const FrameStats& frame_stats() const { return frame_stats_; }

  // --- scripted input --------------------------------------------------------
  // Delivered with the next frame's events, after the platform's own, exactly
  // as if the player had pressed it (the services and the tree both see it).
  void queue_input(const InputEvent& event) { scripted_.push_back(event); }

  // --- notices ---------------------------------------------------------------
  Signal<bool> focus_changed;       // true on gaining focus
  Signal<bool> background_changed;  // true when sent to the background (phones)
  Signal<> close_requested;         // the window is closing; the app quits after it
  Signal<Vec2> resized;             // new view size in view units
  Signal<const InputEvent&> event_seen;  // every input event, before the tree

 private:
  void pump_events();
  void deliver_scripted();
  void emulate_touches();
  void apply_screen_switch();
  void cap_frame_rate(uint64_t frame_start_ticks);
  bool frame_due() const;
  void start_audio_on_input(const InputEvent& e);
  void update_view();

  // Declared first so it is destroyed last: SDL ends after everything using it.
  struct SdlSession {
    bool started = false;
    ~SdlSession();
  };
  SdlSession sdl_;
  AppDesc desc_;
  SceneTree tree_;
  Input input_;
  InputMap actions_;
  WorkerPool workers_;
  Window window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Mixer> mixer_;
  AudioDevice audio_device_;  // after the mixer: closed before it goes
  bool audio_waits_for_input_ = false;  // browsers let sound start only after the player acts
  bool drawn_a_frame_ = false;
  // The page's frame callback: the caller's hook and the frames run so far.
  std::function<void(long)> before_frame_;
  long frames_run_ = 0;
  Node* services_root_ = nullptr;
  NodeRef<Node> screen_;
  ScreenFactory pending_screen_;
  bool quitting_ = false;
  bool focused_ = true;
  Color clear_color_{0, 0, 0, 1};
  Vec2 base_size_{1280, 720};
  uint64_t last_ticks_ = 0;
  float fps_ = 0.0f;
  int fps_frames_ = 0;
  double fps_window_ = 0.0;
  std::vector<InputEvent> events_;
  std::vector<InputEvent> scripted_;
  bool recording_stats_ = false;
  FrameStats frame_stats_;
};

}  // namespace umbra
