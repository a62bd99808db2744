// The soundtrack: the library (which songs exist, from the game's own
// soundtrack folder and the player's music folder, treated alike; what each
// is for, read from its file name and, for MP3s, its tags; which key each is
// in, measured once in the background and cached in "music_keys.json") and
// playback (callers name a context, the service picks a fitting song, loads
// it in the background and crossfades into it on the second of two players).
// The library's half is music_library.cpp, playback's music.cpp.
//
// Song loads run on the worker pool too: each task owns its path and writes
// only its own slot, which the main thread reads once the task is finished.
// Players live on the mixer the service was given; without one nothing plays.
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
#include "platform/audio/sound.h"
#include "platform/rng.h"
#include "platform/signal.h"
#include "platform/worker_pool.h"

namespace umbra {

class AudioPlayer;
class Mixer;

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

inline constexpr float MUSIC_FADE = 1.5f;      // crossfade seconds
inline constexpr float MUSIC_DUCK_DB = -9.0f;  // music level while paused
inline constexpr float MUSIC_SILENT_DB = -80.0f;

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

// A song ready for playback: a decoder open on its file, which a player
// streams from, and its length in seconds (0 when unknown).
struct LoadedSong {
  std::unique_ptr<SoundDecoder> decoder;
  double length = 0.0;
};
// Opens and checks a song for playback; nothing when it cannot be played.
// Runs on worker threads.
using SongLoader = std::function<std::optional<LoadedSong>(const std::string& path)>;
// The platform's loader: the file opened for streaming, within the game's limits.
std::optional<LoadedSong> load_song_for_playback(const std::string& path);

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
  // Playback: the players' mixer (nullptr: nothing plays), how songs load,
  // and the chance behind each pick (nullptr: the service's own generator).
  Mixer* mixer = nullptr;
  SongLoader load_song = load_song_for_playback;
  Rng* rng = nullptr;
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

  // --- playback ------------------------------------------------------------
  // The context last asked for ("" at start) and the boss id asked with it.
  std::string context;
  std::string boss;
  void play_context(std::string_view context, std::string_view boss = "");
  // Nothing plays any more: every playing player fades out and stops.
  void stop(float fade = MUSIC_FADE);
  // Another song of the current context.
  void next_track();
  void set_paused_duck(bool on);
  // "Nothing playing", or the title (with the length when known) and, on a
  // second line, the artist.
  std::string describe(const TrackRef& track) const;
  // Seconds: the record's own length, else the key record's, else 0.
  double length_of(const TrackRef& track) const;
  Signal<const TrackRef&> track_changed;
  // The two players and which is in front (options screen, tests).
  const AudioPlayer* player(int index) const { return players_[size_t(index & 1)].get(); }
  int front_player() const { return active_; }

  // Once per frame, through the pause too, with unscaled seconds: fades,
  // songs that have finished loading, and the measuring pass asked for while
  // a task ran.
  void step(double dt = 0.0);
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

  enum class LoadStatus { Loading, Loaded, Failed };
  struct LoadSlot {
    std::optional<LoadedSong> song;  // written by the task only
  };
  struct LoadEntry {
    TaskHandle task;
    std::shared_ptr<LoadSlot> slot;
  };
  std::vector<TrackRef> pool(std::string_view context, std::string_view boss) const;
  TrackRef pick(const std::vector<TrackRef>& pool);
  void start(const TrackRef& track);
  void begin(const TrackRef& track, std::optional<LoadedSong> song);
  // Begins the pending song once its load has finished.
  void begin_pending_if_ready();
  void on_finished(int player);
  void request_load(const std::string& path);
  LoadStatus load_status(const std::string& path) const;
  std::optional<LoadedSong> take_load(const std::string& path);
  bool in_pool(const std::vector<TrackRef>& pool, const TrackRef& track) const;

  MusicDesc desc_;
  TaskHandle task_;
  bool keys_again_ = false;

  Rng own_rng_;
  std::array<std::unique_ptr<AudioPlayer>, 2> players_;
  std::array<float, 2> stop_in_ = {0.0f, 0.0f};  // > 0: fading out, stops when it runs out
  int active_ = 0;
  TrackRef pending_;
  std::string prefetch_;
  std::vector<std::string> recent_;
  float duck_ = 0.0f;
  bool follows_end_ = false;  // the song being started follows one that ended by itself
  std::vector<std::pair<std::string, LoadEntry>> loads_;
};

}  // namespace umbra
