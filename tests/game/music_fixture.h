// A Music service over a folder of short real WAV songs, playing on a mixer
// that clocks itself (no sound card), for the screens that ask for music.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/music.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound.h"
#include "temp_dir.h"

namespace umbra::testing {

struct SongShelf {
  TempDir dir;
  std::filesystem::path soundtrack = dir.root() / "soundtrack";
  Mixer mixer{MixerDesc{.self_clocked = true}};
  Rng rng{77};
  std::unique_ptr<Music> music;

  // Songs are written first, then the service is built over them.
  explicit SongShelf(const std::vector<std::string>& names, double seconds = 5.0) {
    std::filesystem::create_directories(soundtrack);
    for (const std::string& name : names) {
      SoundData s;
      s.channels = 1;
      s.samples.resize(size_t(seconds * s.sample_rate));
      for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = 0.2f * float(std::sin(double(i) * 0.05));
      write_sound((soundtrack / name).string(), s);
    }
    MusicDesc d;
    d.soundtrack_dir = soundtrack.string();
    d.has_display = false;
    d.mixer = &mixer;
    d.rng = &rng;
    music = std::make_unique<Music>(std::move(d));
  }
  // One frame of the audio side: ends and loads are seen, songs begin.
  void frame(double dt = 0.02) {
    mixer.update(dt);
    music->step(dt);
  }
  MusicPlayback& playback() const { return music->playback(); }
  std::string playing() const { return playback().current() ? playback().current()->title : "-"; }
  float front_level() const { return playback().player(playback().front_player())->volume_db(); }
};

}  // namespace umbra::testing
