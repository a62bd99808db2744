/*
 * Reads and writes key records as JSON, and measures the key of a song. KeyMeter renders one slice
 * per step, sums it down to mono, weighs the strength of each note and folds the notes into a
 * 12-bin chroma that grows over the steps. key_from_chroma then compares that chroma with both
 * profiles at each tonic and keeps the best match, if it is strong enough. The result can be named
 * or turned into a semitone shift.
 */
#include "game/audio/music_key.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace umbra {

using Json = nlohmann::ordered_json;

std::optional<SongKey> song_key_from_json(const Json& v, std::string* fault) {
  auto fail = [fault](std::string why) -> std::optional<SongKey> {
    if (fault) *fault = std::move(why);
    return std::nullopt;
  };
  if (!v.is_object()) return fail("not a record");
  SongKey key;
  auto root = v.find("root");
  if (root == v.end()) return fail("no \"root\"");
  // JSON may hold the number as a float, so 3.0 passes and 3.5 fails. The range is tested before
  // the conversion to int, and in negated form so that NaN fails too.
  if (!root->is_number() || !(root->get<double>() >= 0.0 && root->get<double>() <= 11.0) ||
      root->get<double>() != std::floor(root->get<double>()))
    return fail("\"root\" is not a whole number from 0 to 11");
  key.root = int(root->get<double>());
  auto mode = v.find("mode");
  if (mode == v.end() || !mode->is_string() || (*mode != "major" && *mode != "minor"))
    return fail("\"mode\" is not \"major\" or \"minor\"");
  key.mode = *mode == "major" ? KeyMode::Major : KeyMode::Minor;
  for (auto [name, flag] : {std::pair{"unknown", &key.unknown}, std::pair{"measured_in_game", &key.measured_in_game}}) {
    auto it = v.find(name);
    if (it == v.end()) continue;
    if (!it->is_boolean()) return fail("\"" + std::string(name) + "\" is not true or false");
    *flag = it->get<bool>();
  }
  // The two targets have different types (an optional and a plain double), so the pairs carry a
  // number to choose by instead of a pointer.
  for (auto [name, number] : {std::pair{"confidence", 0}, std::pair{"length", 1}}) {
    auto it = v.find(name);
    if (it == v.end()) continue;
    if (!it->is_number() || !std::isfinite(it->get<double>())) return fail("\"" + std::string(name) + "\" is not a number");
    if (number == 0) key.confidence = it->get<double>();
    else key.length = it->get<double>();
  }
  // Cleared on success, so a string reused over many records holds no reason from an earlier one.
  if (fault) fault->clear();
  return key;
}

// Leaves out fields at their default, which reading fills in again.
Json song_key_to_json(const SongKey& key) {
  Json out = Json::object();
  out["root"] = key.root;
  out["mode"] = key.mode == KeyMode::Major ? "major" : "minor";
  if (key.confidence) out["confidence"] = *key.confidence;
  if (key.unknown) out["unknown"] = true;
  if (key.measured_in_game) out["measured_in_game"] = true;
  if (key.length != 0.0) out["length"] = key.length;
  return out;
}

}  // namespace umbra

namespace umbra::music_key {

double correlate(const Chroma& a, const Chroma& p, int root) {
  Chroma b{};
  // Moves the profile up by `root`: for root 9, bin 9 takes p[0], the tonic, and bin 0 takes p[3].
  // The added 12 is needed because % keeps the sign of a negative left side.
  for (int i = 0; i < 12; ++i) b[size_t(i)] = p[size_t(((i - root) % 12 + 12) % 12)];
  double ma = 0, mb = 0;
  for (int i = 0; i < 12; ++i) ma += a[size_t(i)], mb += b[size_t(i)];
  ma /= 12, mb /= 12;
  double num = 0, da = 0, db = 0;
  for (int i = 0; i < 12; ++i) {
    double x = a[size_t(i)] - ma, y = b[size_t(i)] - mb;
    num += x * y;
    da += x * x;
    db += y * y;
  }
  // The floor keeps a flat chroma from dividing by zero: an all-zero one gives 0, which
  // key_from_chroma then refuses as too weak.
  return num / std::sqrt(std::max(da * db, 1e-12));
}

std::optional<SongKey> key_from_chroma(const Chroma& chroma) {
  double best = -2.0;
  int best_root = 0;
  bool best_minor = false;
  for (int root = 0; root < 12; ++root) {
    for (bool minor : {false, true}) {
      double r = correlate(chroma, minor ? MINOR : MAJOR, root);
      // Strictly greater, so on a tie the lower root wins, and major before minor.
      if (r > best) best = r, best_root = root, best_minor = minor;
    }
  }
  if (!(best > MIN_CONFIDENCE)) return std::nullopt;
  // Rounded only after the threshold test, so a correlation of 0.3004 is accepted and stored as
  // 0.3.
  return SongKey{.root = best_root,
                 .mode = best_minor ? KeyMode::Minor : KeyMode::Major,
                 .confidence = std::round(best * 1000.0) / 1000.0};
}

KeyMeter::KeyMeter(const SongAudio* song, double mix_rate)
    : song_(song), measurable_(song && song->can_render() && song->length() >= MIN_SECONDS && mix_rate > 0) {
  // With no song or no rate the meter starts out done, so step() never reaches the null song or
  // the empty buffers. A song that is merely too short still steps and fills the chroma, but
  // result() gives nothing for it.
  if (!song_ || !(mix_rate > 0)) {
    next_ = SLICES;
    return;
  }
  const double rate = mix_rate / DOWNSAMPLE;
  for (int n = 0; n < NOTES; ++n) {
    // Equal temperament around note 69 at 440 Hz: n = 0 is note 45, two octaves below, so 110 Hz.
    double f = 440.0 * std::pow(2.0, (LOW_NOTE + n - 69) / 12.0);
    coeff_[size_t(n)] = 2.0 * std::cos(2.0 * std::numbers::pi * f / rate);
  }
  // A Hann window: it fades each slice to zero at both ends, so the cut edges do not smear into
  // other notes.
  window_.resize(SLICE_SAMPLES);
  for (int i = 0; i < SLICE_SAMPLES; ++i)
    window_[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (SLICE_SAMPLES - 1));
  rendered_.resize(size_t(SLICE_SAMPLES) * DOWNSAMPLE * 2);
  samples_.resize(SLICE_SAMPLES);
}

bool KeyMeter::step() {
  if (done()) return false;
  const int s = next_++;
  const size_t frames = size_t(SLICE_SAMPLES) * DOWNSAMPLE;
  // Slices start from 5% to about 93% of the length: in a 200 second song the first is at 10 s and
  // the last at 186.25 s.
  double at = song_->length() * (0.05 + 0.9 * s / double(SLICES));
  // The slice counts as done but adds nothing to the chroma.
  if (song_->render(at, rendered_.data(), frames) < frames) return true;  // ran off the end
  for (int i = 0; i < SLICE_SAMPLES; ++i) {
    double sum = 0;
    const float* f = &rendered_[size_t(i) * DOWNSAMPLE * 2];
    // Adds left and right of eight frames, 16 floats, into one sample. A sum serves as well as a
    // mean, since the slice is scaled by its total below.
    for (int k = 0; k < DOWNSAMPLE * 2; ++k) sum += f[k];
    samples_[size_t(i)] = sum * window_[size_t(i)];
  }
  std::array<double, NOTES> mag{};
  double total = 0;
  for (int n = 0; n < NOTES; ++n) {
    const double c = coeff_[size_t(n)];
    double s1 = 0, s2 = 0;
    for (double v : samples_) {
      double s0 = v + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    // Goertzel magnitude from the last two filter states; rounding can push the value just below
    // zero, which sqrt would turn into NaN.
    mag[size_t(n)] = std::sqrt(std::max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0));
    total += mag[size_t(n)];
  }
  if (total <= 0.0001) return true;  // silence
  // Dividing by the total gives loud and quiet slices equal weight. Octaves fold together: note 45
  // falls in bin 9 (A), note 48 in bin 0 (C).
  for (int n = 0; n < NOTES; ++n) chroma_[size_t((LOW_NOTE + n) % 12)] += mag[size_t(n)] / total;
  return true;
}

std::optional<SongKey> KeyMeter::result() const { return measurable_ ? key_from_chroma(chroma_) : std::nullopt; }

Chroma chroma_of(const SongAudio& song, double mix_rate) {
  KeyMeter meter(&song, mix_rate);
  while (meter.step()) {
  }
  return meter.chroma();
}

std::optional<SongKey> analyze(const SongAudio* song, double mix_rate) {
  // Checked before the meter is built, since a song that is too short would otherwise have its
  // slices rendered for a result that is thrown away.
  if (!song || !song->can_render() || !(song->length() >= MIN_SECONDS) || !(mix_rate > 0)) return std::nullopt;
  KeyMeter meter(song, mix_rate);
  while (meter.step()) {
  }
  return meter.result();
}

std::string name_of(const std::optional<SongKey>& key) {
  // The placeholder of a song that could not be measured names no key either.
  if (!key || key->unknown || key->root < 0 || key->root > 11) return "unknown";
  return std::string(NAMES[size_t(key->root)]) + " " + (key->mode == KeyMode::Minor ? "minor" : "major");
}

int shift_for(const std::optional<SongKey>& key) {
  if (!key || key->root < 0 || key->root > 11) return 0;
  // A major key counts as its relative minor, nine semitones up: C major gives 9, then 9 - 12 =
  // -3. Values above 5 go down instead of up, so G minor is -5 and F# minor -6.
  int relative_minor = key->mode == KeyMode::Minor ? key->root : (key->root + 9) % 12;
  return relative_minor <= 5 ? relative_minor : relative_minor - 12;
}

}  // namespace umbra::music_key
