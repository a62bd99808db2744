// The soundtrack's records as plain structs: a song of the library (`Track`)
// and the musical key stored for it (`SongKey`). JSON appears only where these
// meet files and tools: the key files ("keys.json", "music_keys.json") read
// and written through song_key_from_json / song_key_to_json, and the
// `--describe-music` output built in music_describe.cpp.
//
// Tracks are shared (TrackRef): the library owns the list, playback holds the
// song it plays and marks it with its length. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace umbra {

enum class KeyMode { Major, Minor };

// A key record: the tonic 0..11 (0 = C) and mode, with what the measurement
// or the shipped key file says besides. The placeholder of a song whose
// measurement found no key is root 0, minor, `unknown`.
struct SongKey {
  int root = 0;
  KeyMode mode = KeyMode::Minor;
  std::optional<double> confidence;  // the winning correlation, when measured
  bool unknown = false;
  bool measured_in_game = false;
  double length = 0.0;  // seconds, from a shipped key file; 0 when it gives none

  static SongKey placeholder() { return SongKey{.unknown = true}; }
  bool operator==(const SongKey&) const = default;
};

// The key of a stored record, or nothing with the reason in `fault`. Key
// files are plain text anyone can edit, so every field is checked: "root" a
// whole number 0..11, "mode" "major" or "minor", the flags booleans and the
// numbers finite.
std::optional<SongKey> song_key_from_json(const nlohmann::ordered_json& record, std::string* fault = nullptr);
// The record as the key files hold it, fields in the order the measurement
// writes them: "root", "mode", then "confidence", "unknown",
// "measured_in_game" and "length" where they are set.
nlohmann::ordered_json song_key_to_json(const SongKey& key);
// The shift for the tonal sound effects (music_key::shift_for): -6..5.
int key_shift_of(const SongKey& key);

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
