// The game's soundtrack: every song's description in one table, and the
// steps that turn a description into a finished Ogg file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "composer.h"
#include "platform/audio/sound.h"

namespace song {

std::span<const SongDef> soundtrack();

// The Ogg stream serial of the soundtrack's first song; each next song takes
// the next number.
inline constexpr uint32_t FIRST_SERIAL = 0x554d4201;

// Composed and mastered, as 48 kHz stereo.
umbra::SoundData render_song(const SongDef& def);

// The song's file name: its description's name with the Ogg extension.
std::string file_name(const SongDef& def);

// Writes `sound` as `file_name(def)` into `folder` with the fixed stream
// serial; false (and the reason on stderr) when it can't be written.
bool write_song(const SongDef& def, const umbra::SoundData& sound, const std::filesystem::path& folder,
                uint32_t serial);

}  // namespace song
