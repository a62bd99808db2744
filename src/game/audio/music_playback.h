// What plays: callers name a context ("menu", "wave", "shop", "boss" with a
// boss id, "victory", "defeat"), playback picks a fitting song from the
// library, avoiding recent ones, loads it in the background and crossfades
// into it on the second of two players; each song plays once and the next of
// the same context follows. It also ducks the music while the game is paused,
// describes songs for the menus and tells the sound effects the playing
// song's key.
//
// Song loads run on the worker pool: each task owns its path and writes only
// its own slot, which the main thread reads once the task is finished.
// Players live on the mixer playback was given; without one nothing plays.
// The library must outlive playback. Main thread only; the destructor waits
// for every load.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/audio/track.h"
#include "platform/audio/sound.h"
#include "platform/rng.h"
#include "platform/signal.h"
#include "platform/worker_pool.h"

namespace umbra {

class AudioPlayer;
class Mixer;
class MusicLibrary;

inline constexpr float MUSIC_FADE = 1.5f;      // crossfade seconds
inline constexpr float MUSIC_DUCK_DB = -9.0f;  // music level while paused
inline constexpr float MUSIC_SILENT_DB = -80.0f;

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

struct MusicPlaybackDesc {
  Mixer* mixer = nullptr;         // the players' mixer; nullptr: nothing plays
  SongLoader load_song = load_song_for_playback;
  Rng* rng = nullptr;             // the chance behind each pick; nullptr: playback's own generator
  WorkerPool* workers = nullptr;  // where songs load; nullptr: at once, on the caller's thread
};

class MusicPlayback : public Trackable {
 public:
  MusicPlayback(MusicLibrary& library, MusicPlaybackDesc desc);
  ~MusicPlayback() override;
  MusicPlayback(const MusicPlayback&) = delete;
  MusicPlayback& operator=(const MusicPlayback&) = delete;

  // The context last asked for ("" at start) and the boss id asked with it.
  const std::string& context() const { return context_; }
  const std::string& boss() const { return boss_; }
  // The song playing now; empty when nothing plays.
  const TrackRef& current() const { return current_; }

  // Makes sure a song of that context plays: one that fits goes on, else a
  // song is picked and started.
  void play_context(std::string_view context, std::string_view boss = "");
  // Nothing plays any more: every playing player fades out and stops.
  void stop(float fade = MUSIC_FADE);
  // Another song of the current context.
  void next_track();
  void set_paused_duck(bool on);
  // The semitone shift of the playing song's key, for tonal sound effects; 0
  // when nothing plays or its key is not known.
  int key_shift() const;
  Signal<const TrackRef&> track_changed;

  // "Nothing playing", or the title (with the length when known) and, on a
  // second line, the artist.
  static std::string describe(const Track* track);
  static std::string describe(const TrackRef& track) { return describe(track.get()); }
  // Seconds: the track's own length, else its key record's, else 0.
  static double length_of(const Track* track);
  static double length_of(const TrackRef& track) { return length_of(track.get()); }

  // The two players and which is in front (options screen, tests).
  const AudioPlayer* player(int index) const { return players_[size_t(index & 1)].get(); }
  int front_player() const { return active_; }

  // Once per frame, through the pause too, with unscaled seconds: fades and
  // songs that have finished loading.
  void step(double dt);

 private:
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
  // The library is about to lose `track`.
  void on_removing(const TrackRef& track);
  void request_load(const std::string& path);
  LoadStatus load_status(const std::string& path) const;
  std::optional<LoadedSong> take_load(const std::string& path);
  static bool in_pool(const std::vector<TrackRef>& pool, const TrackRef& track);

  MusicLibrary& library_;
  MusicPlaybackDesc desc_;
  std::string context_;
  std::string boss_;
  TrackRef current_;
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
