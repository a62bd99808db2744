// Build-time generator of the game's own soundtrack: composes every song
// (composer.h), masters it (mix.h) and writes it into the folder given on
// the command line (the build tree's resources/audio/music/soundtrack/), as
// Ogg Vorbis, with the "keys.json" that tells the music library each song's
// key and length. File names carry the tags the library reads ([Wave],
// [Blackout]).
//
// Every song sits plainly in its stated key: the harmony leans on the tonic
// and the dominant, and a test checks that the game's own key detector
// agrees. The composer's chance comes from each song's seed and the Ogg
// serial numbers are fixed, so the same build always writes the same bytes.
//
// Usage: song_gen OUT_DIR [--report]   (--report prints each song's length,
// loudness and peak)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/audio/loudness.h"
#include "platform/json_file.h"
#include "soundtrack.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string_view(argv[2]) != "--report")) {
    std::fprintf(stderr, "usage: song_gen OUT_DIR [--report]\n");
    return 2;
  }
  const bool report = argc == 3;
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  nlohmann::ordered_json keys = nlohmann::ordered_json::object();
  int failures = 0;
  uint32_t serial = song::FIRST_SERIAL;
  for (const song::SongDef& def : song::soundtrack()) {
    const umbra::SoundData sound = song::render_song(def);
    if (!song::write_song(def, sound, out, serial++)) {
      ++failures;
      continue;
    }
    if (report) {
      const double lufs = umbra::loudness::integrated_lufs(sound.samples.data(), sound.frames(), 2, sound.sample_rate);
      const double peak = umbra::loudness::sample_peak_db(sound.samples.data(), sound.frames(), 2);
      std::printf("%-36s %6.1f s  %6.1f LUFS  peak %5.1f dBFS\n", song::file_name(def).c_str(), sound.length(), lufs,
                  peak);
    }
    keys[song::file_name(def)] = {{"root", def.root},
                                  {"mode", def.mode == song::Mode::Major ? "major" : "minor"},
                                  {"confidence", 1.0},
                                  {"length", std::round(sound.length() * 1000.0) / 1000.0}};
  }
  if (!umbra::write_json_file(out / "keys.json", keys, umbra::JsonStyle::tabs())) {
    std::fprintf(stderr, "song_gen: can't write keys.json\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
