// One slice of the key measurement of a real song (the game's own first
// song, decoded from its Ogg file at a position, then filtered): the most a
// frame pays for the measurement where there are no threads and the slices
// run between frames. Target: below 2 ms here (a browser is about twice as
// slow), so a slice never stalls a frame by more than a few ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/audio/music.h"
#include "game/audio/music_key.h"
#include "game/audio/song_file.h"
#include "platform/files.h"

using namespace umbra;

namespace {

void BM_KeyMeterSlice(benchmark::State& state) {
  std::vector<files::Path> songs = files::list_files(files::resource_path(MUSIC_DIR), {.extensions = {".ogg"}});
  if (songs.empty()) {
    state.SkipWithError("no song in the build's soundtrack");
    return;
  }
  std::unique_ptr<SongAudio> song = decode_song_file(songs.front().string());
  if (!song) {
    state.SkipWithError("the song does not decode");
    return;
  }
  auto meter = std::make_unique<music_key::KeyMeter>(song.get(), song_mix_rate());
  for (auto _ : state) {
    if (meter->done()) {
      state.PauseTiming();
      meter = std::make_unique<music_key::KeyMeter>(song.get(), song_mix_rate());
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(meter->step());
  }
}
BENCHMARK(BM_KeyMeterSlice)->Unit(benchmark::kMillisecond);

}  // namespace
