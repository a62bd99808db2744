// A song of the soundtrack's library as a plain struct, with the musical key
// stored for it (SongKey, music_key.h). JSON appears only where these meet
// files and tools: the key files ("keys.json", "music_keys.json", through
// song_key_from_json / song_key_to_json) and the `--describe-music` output
// built in music_describe.cpp.
//
// Tracks are shared (TrackRef): the library owns the list, playback holds the
// song it plays and marks it with its length. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/audio/music_key.h"

namespace umbra {

// Where a song comes from: the game's own soundtrack, or the player's music.
enum class TrackSource { Game, Player };

struct Track {
  std::string path;    // where it loads from
  std::string file;    // track file key: the file name, "user/" + name for the player's songs
  std::string title;
  std::string artist;  // "" when none
  std::string album;   // "" when none
  int track_number = 0;
  std::string year;    // "" when none
  std::vector<std::string> contexts;  // each once, in order of first mention
  std::vector<std::string> bosses;    // boss ids, in boss-table order of first naming
  TrackSource source = TrackSource::Game;
  // The key stored for `file`, when there is one; the library keeps it current.
  std::optional<SongKey> key;
  // Seconds, set by playback when the song begins (0 when its file gives none).
  std::optional<double> length;

  bool is_players() const { return source == TrackSource::Player; }
  bool for_context(std::string_view context) const;
  bool for_boss(std::string_view boss) const;
};

using TrackRef = std::shared_ptr<Track>;

}  // namespace umbra
