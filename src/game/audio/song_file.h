// Songs decoded straight from their files by the platform's decoder, seen as
// SongAudio for key measurement. Built and used on one thread at a time (the
// measuring task); each song keeps its own decoder open until it goes.
#pragma once

#include <memory>
#include <string>

#include "game/audio/song_audio.h"

namespace umbra {

// nullptr when the file is missing or not a sound this build decodes.
std::unique_ptr<SongAudio> decode_song_file(const std::string& path);

// The rate songs are rendered at.
double song_mix_rate();

}  // namespace umbra
