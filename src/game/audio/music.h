// The soundtrack library: which songs exist (the game's own soundtrack folder
// and the player's music folder, treated alike), what each is for (read from
// its file name and, for MP3s, its tags), and which key each is in (measured
// once in the background, cached in "music_keys.json").
//
// One Music lives for the process, built by the game's owner. Main thread
// only, except the measuring task, which runs on the worker pool with its own
// copy of the (path, file key) list and the decode function, and hands every
// result back through a deferred main-thread call. `keys`, `tracks` and the
// cache file are touched on the main thread only. At most one measuring task
// exists; a request while it runs is served by step() once it has finished.
// The destructor waits for the task.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/audio/song_audio.h"
#include "platform/signal.h"
#include "platform/worker_pool.h"

namespace umbra {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view MUSIC_DIR = "audio/music/soundtrack/";
inline constexpr std::string_view MUSIC_KEYS_FILE = "keys.json";
inline constexpr std::string_view MUSIC_KEY_CACHE = "music_keys.json";
inline constexpr std::array<std::string_view, 3> MUSIC_EXTENSIONS = {"mp3", "ogg", "wav"};
inline constexpr std::array<std::string_view, 6> MUSIC_CONTEXTS = {"menu", "wave", "shop", "boss", "victory", "defeat"};
inline constexpr std::array<std::string_view, 3> MUSIC_GENERAL = {"menu", "wave", "shop"};
inline constexpr std::string_view MUSIC_USER_FOLDER = "Umbrakin";
inline constexpr std::string_view MUSIC_WEB_DIR = "music";
inline constexpr std::array<std::string_view, 2> ANDROID_MUSIC_PERMISSIONS = {
    "android.permission.READ_MEDIA_AUDIO", "android.permission.READ_EXTERNAL_STORAGE"};

struct MusicSynonym {
  std::string_view word;
  std::string_view context;
};
inline constexpr MusicSynonym MUSIC_SYNONYMS[] = {
    {"battle", "wave"},     {"combat", "wave"},  {"fight", "wave"}, {"title", "menu"},
    {"win", "victory"},     {"gameover", "defeat"}, {"death", "defeat"}, {"lose", "defeat"},
};

// A song of the library: {"path", "file", "title", "artist", "album",
// "track", "year", "contexts", "bosses"} and "user" for the player's songs.
// Shared, so that playback can mark the record it plays with "length".
using TrackRef = std::shared_ptr<Json>;

// Decodes the song at a path by its extension; nullptr when it cannot. Called
// from worker threads, so it must not touch shared state.
using SongDecoder = std::function<std::unique_ptr<SongAudio>(const std::string& path)>;

struct MusicDesc {
  std::string soundtrack_dir;  // the game's soundtrack folder, with its "keys.json"
  std::string data_dir;        // per-user data directory: the key cache and, in a browser, the songs
  // The system music folder; empty when the platform has none.
  std::optional<std::string> system_music_dir;
  bool has_display = true;     // without one nothing is measured and the summary is not logged
  bool web = false;
  bool android = false;
  bool windows = false;
  WorkerPool* workers = nullptr;  // needed for key measurement
  SongDecoder decode;
  double mix_rate = 44100.0;
  // Android: whether either permission is granted, and asking for both.
  std::function<bool()> android_permission_granted;
  std::function<void()> request_android_permissions;
  // Browser: opens the page's file picker; the callback gets the chosen files.
  struct WebFile {
    std::string name;
    std::optional<std::vector<uint8_t>> bytes;  // nothing when the page gave no byte buffer
  };
  std::function<void(std::function<void(std::vector<WebFile>)>)> open_web_picker;
};

// The record check_for_new_music answers with.
struct MusicCheck {
  bool asked = false;               // permission was requested instead of scanning
  std::vector<TrackRef> new_tracks;  // tracks not there before, in library order
  bool folder_ok = false;           // the player's folder exists after the check
};

class Music : public Trackable {
 public:
  explicit Music(MusicDesc desc);
  ~Music() override;
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  std::vector<TrackRef> tracks;
  // Track file key to key record.
  Json keys = Json::object();
  // The song playing now; playback sets it.
  TrackRef current;

  void rescan();
  std::string user_music_dir() const;
  std::string user_music_place() const;
  MusicCheck check_for_new_music();
  void open_user_music_folder();
  void add_music_web();
  void remove_user_track(const TrackRef& track);
  int key_shift() const;

  // Once per frame: starts the measuring pass asked for while a task ran.
  void step();
  // Whether a measuring task is still running (tests and the options screen).
  bool measuring() const;
  // Blocks until the measuring task is done (tests, exit).
  void wait_for_measuring() const { task_.wait(); }

  Signal<> tracks_changed;
  Signal<const MusicCheck&> web_music_added;

  // Takes songs handed over by the browser's file picker.
  void take_web_files(const std::vector<MusicDesc::WebFile>& files);

  // The record of one file, from its name and (MP3 only) tags.
  static Json describe_file(const std::string& path);
  // Contexts named by a text, each once, in order of first mention.
  static std::vector<std::string> contexts_from(std::string_view text);
  // Boss ids named by labels, in boss-table order of first naming.
  static std::vector<std::string> bosses_from(const std::vector<std::string>& labels);

 private:
  struct Pending {
    std::string path;
    std::string file;
  };
  void load_keys();
  void measure_missing_keys();
  void on_key_measured(const std::string& file, Json result);
  bool user_folder_readable() const;

  MusicDesc desc_;
  TaskHandle task_;
  bool keys_again_ = false;
};

}  // namespace umbra
