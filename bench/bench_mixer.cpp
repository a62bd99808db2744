// The audio callback's cost in a busy fight: eighteen effects and a streamed
// song through the master limiter, one 512-frame callback per iteration, and
// the heap allocations the callback makes (there must be none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/audio/mixer.h"
#include "platform/audio_bus.h"

#include "alloc_counter.h"

namespace {

using namespace umbra;
namespace fs = std::filesystem;

std::shared_ptr<SoundData> tone(double hz, float amp, int frames) {
  auto s = std::make_shared<SoundData>();
  s->channels = 2;
  s->samples.resize(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i)
    s->samples[size_t(i) * 2] = s->samples[size_t(i) * 2 + 1] = amp * float(std::sin(6.2831853 * hz * i / AUDIO_MIX_RATE));
  return s;
}

void BM_MixerCallbackBusyFight(benchmark::State& state) {
  const bool limited = state.range(0) != 0;
  AudioBuses buses;
  buses.add_bus("Music");
  buses.add_bus("SFX");
  Mixer mixer(MixerDesc{.voices = 24, .buses = &buses, .limit_output = limited});
  fs::path song = fs::temp_directory_path() / ("umbrakin-bench-mixer-" + std::to_string(::getpid()) + ".wav");
  write_sound(song.string(), *tone(110.0, 0.9f, AUDIO_MIX_RATE * 20));
  auto music = mixer.create_player("Music");
  music->open_stream(song.string());
  music->set_loop(true);
  music->play();
  std::vector<std::unique_ptr<AudioPlayer>> fx;
  for (int v = 0; v < 18; ++v) {
    auto p = mixer.create_player("SFX");
    p->set_sound(tone(220.0 + 37.0 * v, 0.9f, AUDIO_MIX_RATE / 3));
    p->set_loop(true);
    p->play();
    fx.push_back(std::move(p));
  }
  std::vector<float> out(512 * 2);
  mixer.update();
  size_t allocs = 0;
  for (auto _ : state) {
    size_t before = bench::allocation_count();
    mixer.mix(out.data(), 512);
    allocs += bench::allocation_count() - before;
    state.PauseTiming();
    mixer.update();  // the main thread's frame: refills the song's stream
    state.ResumeTiming();
  }
  state.SetLabel(limited ? "limited" : "unlimited");
  state.counters["allocs_per_callback"] = double(allocs) / double(state.iterations());
  fs::remove(song);
}
BENCHMARK(BM_MixerCallbackBusyFight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
