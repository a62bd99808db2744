// Songs opened straight from their files by the platform's decoder: for
// playback (a decoder the music player streams from, never the whole file in
// memory) and for key measurement (seen as SongAudio). Also the limits of
// what the game plays: a file too large or a song too long is skipped with a
// log line, and a length nobody could believe (a damaged header) is unknown.
//
// Any thread may open a song; each opened song is then used by one thread at
// a time (a worker opens it, the main thread streams it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/audio/song_audio.h"

namespace umbra {

class SoundDecoder;

// Songs above these are not played or measured.
inline constexpr uint64_t MAX_SONG_BYTES = uint64_t(1) << 30;  // 1 GiB: over an hour of CD-quality WAV
inline constexpr double MAX_SONG_SECONDS = 60.0 * 60.0;
// A stored or decoded length above this, or not a finite positive number, is
// no length at all: shown as unknown, never converted to whole seconds.
inline constexpr double PLAUSIBLE_SONG_SECONDS = 24.0 * 60.0 * 60.0;

// `seconds` when it is a believable song length, else 0 (unknown).
double plausible_length(double seconds);

// A song opened for streaming, with its length in seconds (0: unknown).
struct OpenedSong {
  std::unique_ptr<SoundDecoder> decoder;
  double length = 0.0;
};
// Opens the song at `path` for playback; nothing (with one log line saying
// why, named by `who`) when the file is missing, not a sound, too large or too
// long.
std::unique_ptr<OpenedSong> open_song(const std::string& path, const char* who = "Music");

// The same song seen as SongAudio for key measurement; nullptr when it cannot
// be opened or is beyond the limits.
std::unique_ptr<SongAudio> decode_song_file(const std::string& path);

// The rate songs are rendered at.
double song_mix_rate();

}  // namespace umbra
