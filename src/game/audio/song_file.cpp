/*
 * Opens song files within the game's limits and adapts the decoder to SongAudio. open_song does
 * the checking, and decode_song_file wraps its result in a DecodedSong, so playback and key
 * measurement share the same limits.
 */
#include "game/audio/song_file.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sound.h"
#include "platform/files.h"
#include "platform/log.h"

namespace umbra {
namespace {

class DecodedSong : public SongAudio {
 public:
  explicit DecodedSong(OpenedSong song) : decoder_(std::move(song.decoder)), length_(song.length) {}
  double length() const override { return length_; }
  size_t render(double seconds, float* out, size_t frames) const override {
    // Written as a negation so that NaN is refused along with negative positions.
    if (!(seconds >= 0.0) || seconds >= length_) return 0;
    // The small addition below keeps a product just under a whole number from losing a frame:
    // 99.9999999 frames left still count as 100.
    const double left = (length_ - seconds) * AUDIO_MIX_RATE;
    // The decoder pads past the end with silence; report only the song's own frames.
    const size_t real = std::min(frames, size_t(std::floor(std::min(left, double(frames)) + 1e-6)));
    // The decoder is asked for the full count, so out must have room for all the frames requested
    // even when fewer are reported.
    if (real == 0 || !decoder_->render(seconds, int(frames), AUDIO_MIX_RATE, out)) return 0;
    return real;
  }

 private:
  std::unique_ptr<SoundDecoder> decoder_;  // rendering seeks, which is state of the decoder only
  double length_;
};

}  // namespace

// NaN fails the first comparison and infinity the second, so both become 0.
double plausible_length(double seconds) {
  return seconds > 0.0 && seconds <= PLAUSIBLE_SONG_SECONDS ? seconds : 0.0;
}

std::unique_ptr<OpenedSong> open_song(const std::string& path, const char* who) {
  std::optional<uint64_t> size = files::file_size(path);
  if (!size) return nullptr;
  // The size is checked before a decoder is created, so an oversized file is never opened for
  // decoding.
  if (*size > MAX_SONG_BYTES) {
    log_line("%s: skipping %s: %.0f MB is more than a song may be (%.0f MB)", who, path.c_str(),
             double(*size) / 1e6, double(MAX_SONG_BYTES) / 1e6);
    return nullptr;
  }
  auto song = std::make_unique<OpenedSong>();
  song->decoder = std::make_unique<SoundDecoder>();
  if (!song->decoder->open(path)) return nullptr;
  song->length = plausible_length(song->decoder->length());
  // An unknown length is 0 here and passes this limit.
  if (song->length > MAX_SONG_SECONDS) {
    log_line("%s: skipping %s: %.0f minutes is longer than a song may be (%.0f)", who, path.c_str(),
             song->length / 60.0, MAX_SONG_SECONDS / 60.0);
    return nullptr;
  }
  return song;
}

std::unique_ptr<SongAudio> decode_song_file(const std::string& path) {
  std::unique_ptr<OpenedSong> song = open_song(path, "Music");
  if (!song) return nullptr;
  return std::make_unique<DecodedSong>(std::move(*song));
}

double song_mix_rate() { return AUDIO_MIX_RATE; }

}  // namespace umbra
