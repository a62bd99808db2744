// The sound-effect service: plays short effects by id from a fixed pool of
// 16 voices on the "SFX" bus. Each id has a level and a pitch rule: a small
// random spread so repeats differ, or, for tonal effects, a step from a short
// list of semitones moved by the playing song's key so they sit in tune.
// The same id cannot start twice within 45 ms; with every voice busy a new
// effect steals one in rotation. Sounds load on first use from
// "audio/sfx/<id>.<ogg|wav|mp3>" and stay cached for the process; a missing
// one warns once and stays silent.
//
// Lifetime: one per game, built after Profile; it must go before the mixer.
// It is not a node, so the game-wide pause does not stop it.
// Threads: main thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace umbra {

class AudioPlayer;
class Mixer;
class Rng;
struct SoundData;

// Where tonal effects take the key from: the music service answers the
// semitone shift of the playing song's key (0 when nothing plays or its key
// is not measured yet, else -6 to 5).
class KeyShiftSource {
 public:
  virtual ~KeyShiftSource() = default;
  virtual int key_shift() const = 0;
};

struct SfxDesc {
  Mixer* mixer = nullptr;  // nullptr: every effect is silent (headless runs)
  // Folder of the effect files, ending in '/'; empty: "audio/sfx/" under the resource root.
  std::string dir;
  Rng* rng = nullptr;  // pitch chance; nullptr: a generator of its own
  // Seconds since start; empty: a steady clock started with the service.
  std::function<double()> clock;
};

// One id's level and pitch rule.
struct SfxRule {
  std::string_view id;
  float volume_db;
  float spread;     // random pitch spread when step_count is 0
  int steps[4];     // tonal steps in semitones
  int step_count;   // 0: not tonal
};

class Sfx {
 public:
  static constexpr int VOICES = 16;
  static constexpr double MIN_GAP = 0.045;
  static constexpr float DEFAULT_DB = -3.0f;
  static constexpr float DEFAULT_PITCH = 0.06f;
  static constexpr std::array<std::string_view, 3> EXTENSIONS{"ogg", "wav", "mp3"};

  explicit Sfx(SfxDesc desc);
  ~Sfx();
  Sfx(const Sfx&) = delete;
  Sfx& operator=(const Sfx&) = delete;

  // Plays the effect once; "" does nothing.
  void play(std::string_view id, float pitch = 1.0f);
  // 2^(n / 12): the pitch factor of an interval of n semitones.
  static float semitones(float n);

  void set_enabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  void set_key_source(const KeyShiftSource* keys) { keys_ = keys; }

  // The rule of an id (the default level and spread for ids not in the table).
  static SfxRule rule(std::string_view id);
  // Every id the game plays, in table order.
  static std::span<const SfxRule> rules();

  const std::string& dir() const { return dir_; }
  // Pool voice i (nullptr without a mixer), for inspection.
  const AudioPlayer* voice(int i) const;
  // The voice the last accepted effect took, or -1.
  int last_voice() const { return last_voice_; }

 private:
  std::shared_ptr<const SoundData> stream_for(std::string_view id);
  int free_voice();

  std::string dir_;
  Mixer* mixer_;
  Rng* rng_;
  std::unique_ptr<Rng> own_rng_;
  std::function<double()> clock_;
  std::array<std::unique_ptr<AudioPlayer>, VOICES> players_;
  int steal_ = 0;
  int last_voice_ = -1;
  bool enabled_ = true;
  const KeyShiftSource* keys_ = nullptr;
  std::map<std::string, std::shared_ptr<const SoundData>, std::less<>> cache_;
  std::map<std::string, double, std::less<>> last_start_;
};

}  // namespace umbra
