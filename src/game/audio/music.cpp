/*
 * Builds the library from a copy of the description's base part, then playback over it, both
 * sharing one worker pool.
 */
#include "game/audio/music.h"

namespace umbra {

Music::Music(MusicDesc desc)
    : library_(static_cast<MusicLibraryDesc>(desc)),
      playback_(library_, MusicPlaybackDesc{.mixer = desc.mixer,
                                            .load_song = std::move(desc.load_song),
                                            .rng = desc.rng,
                                            .workers = desc.workers}) {}

}  // namespace umbra
