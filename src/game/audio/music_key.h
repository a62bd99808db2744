// Estimates the musical key of a song (Krumhansl-Schmuckler: a chroma built
// from Goertzel filters over 48 windowed slices, correlated with the
// Krumhansl-Kessler profiles at all 24 keys), and turns a key into the
// semitone shift that moves tonal sound effects, authored for C minor, into it.
//
// Stateless. analyze is slow (about four million filter steps) and meant for a
// worker thread; it reads only its song, which must not be touched elsewhere
// meanwhile. The other functions are cheap and may run anywhere.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/audio/song_audio.h"

namespace umbra {

enum class KeyMode { Major, Minor };

// A key record: the tonic 0..11 (0 = C) and mode, with what the measurement
// or a shipped key file says besides. The placeholder of a song whose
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

// The key files' form of a key record. Reading checks every field, since the
// files are plain text anyone can edit: "root" a whole number 0..11, "mode"
// "major" or "minor", the flags booleans and the numbers finite; a record
// that fails gets nothing, with the reason in `fault`.
std::optional<SongKey> song_key_from_json(const nlohmann::ordered_json& record, std::string* fault = nullptr);
// Fields in the order the measurement writes them: "root", "mode", then
// "confidence", "unknown", "measured_in_game" and "length" where they are set.
nlohmann::ordered_json song_key_to_json(const SongKey& key);

}  // namespace umbra

namespace umbra::music_key {

using Chroma = std::array<double, 12>;

inline constexpr int SLICES = 48;
inline constexpr int SLICE_SAMPLES = 2048;
inline constexpr int DOWNSAMPLE = 8;     // stereo frames summed into one sample
inline constexpr int LOW_NOTE = 45;      // A2, 110 Hz
inline constexpr int HIGH_NOTE = 84;     // C6
inline constexpr double MIN_SECONDS = 5.0;
inline constexpr double MIN_CONFIDENCE = 0.3;

// Krumhansl-Kessler probe-tone profiles with C as tonic.
inline constexpr Chroma MAJOR = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
inline constexpr Chroma MINOR = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

inline constexpr std::array<std::string_view, 12> NAMES = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                           "F#", "G",  "Ab", "A",  "Bb", "B"};

// The measurement in steps, for a caller that spreads it over frames: each
// step renders and weighs one of the SLICES slices. The song must outlive it.
class KeyMeter {
 public:
  KeyMeter(const SongAudio* song, double mix_rate);
  // Counts the next slice; false once there is nothing left to count.
  bool step();
  bool done() const { return next_ >= SLICES; }
  const Chroma& chroma() const { return chroma_; }
  // What analyze answers, from the slices counted so far.
  std::optional<SongKey> result() const;

 private:
  static constexpr int NOTES = HIGH_NOTE - LOW_NOTE + 1;
  const SongAudio* song_;
  bool measurable_;
  int next_ = 0;
  Chroma chroma_{};
  std::array<double, NOTES> coeff_{};
  std::vector<double> window_;
  std::vector<float> rendered_;
  std::vector<double> samples_;
};

// The key with its confidence, or nothing when the song is missing, shorter
// than five seconds, cannot be rendered, or matches no key well. `mix_rate` is
// frames per second.
std::optional<SongKey> analyze(const SongAudio* song, double mix_rate);

// The 12-bin pitch-class profile of the song (all zero when no slice counted).
Chroma chroma_of(const SongAudio& song, double mix_rate);
// The best of the 24 keys for a chroma (nothing when weak).
std::optional<SongKey> key_from_chroma(const Chroma& chroma);
// Pearson's r of the chroma with `profile` moved so that its tonic is bin `root`.
double correlate(const Chroma& chroma, const Chroma& profile, int root);

// "F# minor", or "unknown" for no key or the placeholder.
std::string name_of(const std::optional<SongKey>& key);
// Semitones from -6 to 5; 0 for no key.
int shift_for(const std::optional<SongKey>& key);

}  // namespace umbra::music_key
