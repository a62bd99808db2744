// The soundtrack's library: which songs exist (the game's own soundtrack
// folder and the player's music folder, treated alike), what each is for
// (read from its file name and, for MP3s, its tags), which key each is in
// (shipped in "keys.json", measured once in the background and cached in
// "music_keys.json"), and the player's own songs (the folder check, the
// browser's picker, removal). What plays is MusicPlayback's business.
//
// Records are shared TrackRefs: a rescan keeps the record of a song that is
// still there (updated in place), so whoever holds one (the song playing, the
// one loading) keeps holding the library's own. Every track carries the key
// stored for its file key, kept current as keys are measured.
//
// Main thread only, except the measuring task, which runs on the worker pool
// with its own copy of the (path, file key) list and the decode function, and
// hands every result back through a deferred main-thread call guarded by the
// library's life token. At most one measuring task exists; a request while it
// runs is served by step() once it has finished. The destructor waits for it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/audio/song_audio.h"
#include "game/audio/track.h"
#include "platform/signal.h"
#include "platform/worker_pool.h"

namespace umbra {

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

// Decodes the song at a path by its extension; nullptr when it cannot. Called
// from worker threads, so it must not touch shared state.
using SongDecoder = std::function<std::unique_ptr<SongAudio>(const std::string& path)>;

struct MusicLibraryDesc {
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

class MusicLibrary : public Trackable {
 public:
  // Scans both folders, loads the key files and starts measuring what is missing.
  explicit MusicLibrary(MusicLibraryDesc desc);
  ~MusicLibrary() override;
  MusicLibrary(const MusicLibrary&) = delete;
  MusicLibrary& operator=(const MusicLibrary&) = delete;

  // Built-in songs first, then the player's; then by album, track number, title.
  const std::vector<TrackRef>& tracks() const { return tracks_; }
  // Every stored key by track file key, the songs that are gone included.
  const std::map<std::string, SongKey, std::less<>>& keys() const { return keys_; }
  const SongKey* key_of(std::string_view file) const;

  // Rebuilds the list from both folders (check_for_new_music also reports
  // and measures what is new).
  void rescan();
  std::string user_music_dir() const;
  // The same folder as the player should read it ("" in a browser).
  std::string user_music_place() const;
  // Asks for permission (Android) or creates the player's folder and rescans;
  // new songs are measured and tracks_changed is raised.
  MusicCheck check_for_new_music();
  void open_user_music_folder();
  // Browser only: opens the page's file picker; web_music_added follows.
  void add_music_web();
  // Takes songs handed over by the browser's file picker.
  void take_web_files(const std::vector<MusicLibraryDesc::WebFile>& files);
  // Deletes one of the player's songs (others are ignored). `removing` comes
  // first, while the record is still in the library, then tracks_changed.
  void remove_user_track(const TrackRef& track);

  // Serves the measuring pass asked for while a task ran. Once per frame.
  void step();
  // Whether a measuring task is still running (tests and the options screen).
  bool measuring() const;
  // Blocks until the measuring task is done (tests, exit).
  void wait_for_measuring() const { task_.wait(); }

  Signal<> tracks_changed;
  Signal<const MusicCheck&> web_music_added;
  Signal<const TrackRef&> removing;

  // The record of one file, from its name and (MP3 only) tags.
  static Track describe_file(const std::string& path);
  // Contexts named by a text, each once, in order of first mention.
  static std::vector<std::string> contexts_from(std::string_view text);
  // Boss ids named by labels, in boss-table order of first naming.
  static std::vector<std::string> bosses_from(const std::vector<std::string>& labels);

 private:
  struct Missing {
    std::string path;
    std::string file;
  };
  void load_keys();
  // Gives every track the key stored for its file key.
  void attach_keys();
  void measure_missing_keys();
  void on_key_measured(const std::string& file, SongKey key);
  bool user_folder_readable() const;

  MusicLibraryDesc desc_;
  std::vector<TrackRef> tracks_;
  std::map<std::string, SongKey, std::less<>> keys_;
  TaskHandle task_;
  bool keys_again_ = false;
};

}  // namespace umbra
