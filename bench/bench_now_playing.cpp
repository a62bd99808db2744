// A song whose ID3 title is a megabyte long, against one with a short title:
// the cost of the frames while its now-playing card fades in, holds and fades
// out (the first 240 frames of the song at 60 fps) and of a frame once the
// card has gone. Tag texts are capped and an idle card is out of layout and
// drawing, so both titles cost the same.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "game/audio/music.h"
#include "game/audio/now_playing.h"
#include "game/services/settings.h"
#include "platform/audio/mixer.h"
#include "platform/batch_canvas.h"
#include "platform/font.h"

#include "../tests/platform/font_path.h"

namespace {

using namespace umbra;
namespace fs = std::filesystem;

// An MP3 of a few seconds of tone behind an ID3v2.3 tag titled `title`.
void write_tagged_mp3(const fs::path& path, const std::string& title) {
  SoundData s;
  s.channels = 1;
  s.samples.resize(size_t(6 * s.sample_rate));
  for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = 0.2f * float(std::sin(double(i) * 0.05));
  fs::path plain = path.string() + ".plain.mp3";
  if (!write_sound(plain.string(), s, SoundFileFormat::Mp3)) std::abort();
  std::ifstream in(plain, std::ios::binary);
  std::string audio((std::istreambuf_iterator<char>(in)), {});
  fs::remove(plain);

  std::string frame = "TIT2";
  uint32_t n = uint32_t(title.size() + 1);
  frame += char(n >> 24), frame += char(n >> 16), frame += char(n >> 8), frame += char(n);
  frame += std::string(2, '\0') + '\0' + title;
  uint32_t size = uint32_t(frame.size());
  std::string tag = "ID3";
  tag += char(3), tag += char(0), tag += char(0);
  tag += char((size >> 21) & 0x7f), tag += char((size >> 14) & 0x7f), tag += char((size >> 7) & 0x7f),
      tag += char(size & 0x7f);
  std::ofstream(path, std::ios::binary) << tag << frame << audio;
}

struct Rig {
  fs::path dir;
  Mixer mixer{MixerDesc{.self_clocked = true}};
  WorkerPool workers{{.threads = 1}};  // songs open off the frame, as in the game
  std::unique_ptr<Settings> settings;
  std::unique_ptr<Music> music;
  SceneTree tree;
  BatchCanvas canvas;

  explicit Rig(size_t title_bytes) {
    Font::set_default_path(umbra::testing::resource_font("DejaVuSans.ttf"));
    std::string pattern = (fs::temp_directory_path() / "umbrakin-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
    write_tagged_mp3(dir / "Theme [Menu].mp3", std::string(title_bytes, 'W'));
    settings = std::make_unique<Settings>(SettingsDesc{.carry_over = false});
    MusicDesc d;
    d.soundtrack_dir = dir.string();
    d.has_display = false;
    d.mixer = &mixer;
    d.workers = &workers;
    music = std::make_unique<Music>(std::move(d));
    tree.set_view_size({1280, 720});
    tree.root()->add<NowPlaying>(music->playback(), *settings);
  }
  ~Rig() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void frame() {
    mixer.update(1.0 / 60.0);
    music->step(1.0 / 60.0);
    tree.process(1.0f / 60.0f);
    canvas.begin_frame();
    tree.draw(canvas, {1280, 720});
  }
  // From silence to the song's start, through its card.
  void song_start(int frames) {
    music->playback().stop(0.0f);
    music->playback().play_context("menu");
    // The song's load is the worker's; its card's frames are what is measured.
    while (!music->playback().current()) frame();
    for (int i = 0; i < frames; ++i) frame();
  }
};

void BM_NowPlayingCardFrames(benchmark::State& state) {
  Rig rig(size_t(state.range(0)));
  constexpr int FRAMES = 240;
  for (auto _ : state) rig.song_start(FRAMES);
  state.SetLabel(state.range(0) > 1000 ? "1 MB title" : "short title");
  state.counters["seconds_per_frame"] =
      benchmark::Counter(double(FRAMES), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NowPlayingCardFrames)->Arg(12)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_NowPlayingIdleFrame(benchmark::State& state) {
  Rig rig(size_t(state.range(0)));
  rig.song_start(330);  // the card has faded out
  for (auto _ : state) rig.frame();
  state.SetLabel(state.range(0) > 1000 ? "1 MB title" : "short title");
}
BENCHMARK(BM_NowPlayingIdleFrame)->Arg(12)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
