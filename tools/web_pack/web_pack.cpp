// Build-time packer of the browser build's resources: copies a native build's
// resources folder (generated files included) and encodes the game's songs
// again, smaller, since a page downloads them all before it starts: at half
// the rate (24 kHz, filtered first so nothing folds back) and at a higher
// Vorbis compression. Everything else is copied as it is. Files already packed from an older source are
// packed again; newer ones are left alone, so a second run is quick.
//
// Usage: web_pack IN_DIR OUT_DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>
#include <string>
#include <system_error>

#include "platform/audio/sound.h"

namespace fs = std::filesystem;

namespace {

// Half the rate and Vorbis near its smallest setting (about 39 kbit/s) give
// under half the desktop songs' size; music under the game's effects stays clean.
constexpr double WEB_SONG_COMPRESSION = 0.95;
constexpr int TAPS = 47;  // odd, so the filter has a centre tap
constexpr const char* SONG_FOLDER = "audio/music/soundtrack";

// Every second frame of a low-passed copy (cut at 0.45 of the new rate's
// half, a windowed sinc), so the song keeps all it can at half the rate.
umbra::SoundData half_rate(const umbra::SoundData& in) {
  const double pi = 3.141592653589793;
  std::vector<double> h(TAPS);
  double sum = 0;
  const int mid = TAPS / 2;
  const double cut = 0.45 * 0.5;  // of the source rate
  for (int k = 0; k < TAPS; ++k) {
    int n = k - mid;
    double sinc = n == 0 ? 2 * cut : std::sin(2 * pi * cut * n) / (pi * n);
    double blackman = 0.42 - 0.5 * std::cos(2 * pi * k / (TAPS - 1)) + 0.08 * std::cos(4 * pi * k / (TAPS - 1));
    h[size_t(k)] = sinc * blackman;
    sum += h[size_t(k)];
  }
  for (double& v : h) v /= sum;

  umbra::SoundData out;
  out.channels = in.channels;
  out.sample_rate = in.sample_rate / 2;
  const int64_t frames = in.frames(), half = frames / 2;
  const int ch = in.channels;
  out.samples.resize(size_t(half * ch));
  for (int64_t i = 0; i < half; ++i) {
    for (int c = 0; c < ch; ++c) {
      double acc = 0;
      for (int k = 0; k < TAPS; ++k) {
        int64_t at = 2 * i + k - mid;
        if (at >= 0 && at < frames) acc += h[size_t(k)] * in.samples[size_t(at * ch + c)];
      }
      out.samples[size_t(i * ch + c)] = float(acc);
    }
  }
  return out;
}

bool is_song(const fs::path& relative) {
  return relative.parent_path() == fs::path(SONG_FOLDER) && relative.extension() == ".ogg";
}

bool up_to_date(const fs::path& from, const fs::path& to) {
  std::error_code a, b;
  auto source = fs::last_write_time(from, a), packed = fs::last_write_time(to, b);
  return !a && !b && packed >= source;
}

bool pack_song(const fs::path& from, const fs::path& to) {
  std::shared_ptr<const umbra::SoundData> song = umbra::load_sound(from.string(), "web_pack");
  return song && umbra::write_sound(to.string(), half_rate(*song), umbra::SoundFileFormat::Ogg, WEB_SONG_COMPRESSION);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: web_pack IN_DIR OUT_DIR\n");
    return 2;
  }
  const fs::path in = argv[1], out = argv[2];
  std::error_code ec;
  if (!fs::is_directory(in, ec)) {
    std::fprintf(stderr, "web_pack: %s is not a folder\n", in.c_str());
    return 1;
  }
  int failed = 0, changed = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(in, ec)) {
    if (!e.is_regular_file()) continue;
    const fs::path relative = fs::relative(e.path(), in);
    const fs::path target = out / relative;
    if (up_to_date(e.path(), target)) continue;
    fs::create_directories(target.parent_path(), ec);
    ++changed;
    bool ok = is_song(relative) ? pack_song(e.path(), target)
                                : fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec);
    if (!ok) {
      std::fprintf(stderr, "web_pack: can't pack %s\n", relative.c_str());
      ++failed;
    }
  }
  // Files gone from the source leave the packed copy too.
  for (auto it = fs::recursive_directory_iterator(out, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file() && !fs::exists(in / fs::relative(it->path(), out))) {
      fs::remove(it->path(), ec);
      ++changed;
    }
  }
  const fs::path stamp = out.string() + ".stamp";
  if (changed > 0 || !fs::exists(stamp)) {
    if (std::FILE* f = std::fopen(stamp.c_str(), "w")) std::fclose(f);
  }
  return failed == 0 ? 0 : 1;
}
