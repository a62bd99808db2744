/*
 * Turns one song file into a JSON record. The file must first open as a song, which also gives its
 * length; then the library's static file description fills the track part, the ID3 reader the tag
 * part, and a full decode feeds the key measurement. A failure on opening ends early with an error
 * record.
 */
#include "game/audio/music_describe.h"

#include <filesystem>

#include "game/audio/id3.h"
#include "game/audio/music_library.h"
#include "game/audio/music_key.h"
#include "game/audio/song_file.h"
#include "platform/audio/sound.h"
#include "platform/files.h"

namespace umbra {
namespace {

using Json = nlohmann::ordered_json;

Json tag_record(const id3::Tags& tags) {
  Json out = Json::object();
  for (const auto& [key, text] : tags.texts) out[key] = text;
  if (!tags.extra.empty()) out["extra"] = tags.extra;
  return out;
}

Json failed(const std::string& path, const std::string& why) {
  // The three parts stay present as empty objects, so a reader can look inside them without
  // testing for "error" first.
  return Json{{"file", path}, {"error", why}, {"track", Json::object()}, {"tag", Json::object()}, {"key", Json::object()}};
}

}  // namespace

Json describe_music_file(const std::string& path) {
  if (!files::is_file(path)) return failed(path, "no such file");
  std::unique_ptr<OpenedSong> song = open_song(path, "Music");
  if (!song) return failed(path, "not a song the game can play");
  const double length = song->length;

  Track record = MusicLibrary::describe_file(path);
  Json track = Json::object();
  track["title"] = record.title;
  track["artist"] = record.artist;
  track["album"] = record.album;
  track["contexts"] = record.contexts;
  track["bosses"] = record.bosses;
  track["length"] = length;

  std::string ext = std::filesystem::path(path).extension().string();
  // The cast matters: std::tolower is undefined for negative values, which bytes above 127 can be
  // as plain char.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  Json tag = ext == ".mp3" ? tag_record(id3::read_file(path)) : Json::object();

  std::unique_ptr<SongAudio> audio = decode_song_file(path);
  // A failed decode is no error here; it ends in the placeholder, with shift 0.
  std::optional<SongKey> measured = audio ? music_key::analyze(audio.get(), song_mix_rate()) : std::nullopt;
  // As the library stores it: a song that names no key gets the placeholder.
  SongKey stored = measured.value_or(SongKey::placeholder());
  Json key = song_key_to_json(stored);
  key["name"] = music_key::name_of(stored);
  key["shift"] = music_key::shift_for(stored);

  return Json{{"file", path}, {"track", track}, {"tag", tag}, {"key", key}};
}

}  // namespace umbra
