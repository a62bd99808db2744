#include "game/audio/song_file.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sound.h"

namespace umbra {
namespace {

class DecodedSong : public SongAudio {
 public:
  bool open(const std::string& path) { return decoder_.open(path); }
  double length() const override { return decoder_.length(); }
  size_t render(double seconds, float* out, size_t frames) const override {
    const double left = (length() - seconds) * AUDIO_MIX_RATE;
    // The decoder pads past the end with silence; report only the song's own frames.
    const size_t real = left <= 0 ? 0 : std::min(frames, size_t(std::floor(left + 1e-6)));
    if (real == 0 || !decoder_.render(seconds, int(frames), AUDIO_MIX_RATE, out)) return 0;
    return real;
  }

 private:
  mutable SoundDecoder decoder_;  // rendering seeks, which is state of the decoder only
};

}  // namespace

std::unique_ptr<SongAudio> decode_song_file(const std::string& path) {
  auto song = std::make_unique<DecodedSong>();
  if (!song->open(path)) return nullptr;
  return song;
}

double song_mix_rate() { return AUDIO_MIX_RATE; }

}  // namespace umbra
