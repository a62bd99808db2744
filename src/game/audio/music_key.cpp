#include "game/audio/music_key.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace umbra::music_key {
namespace {

// Records come from files anyone can edit: every read is checked, none throws.
int root_of(const Json& key) {
  if (!key.is_object()) return -1;
  auto it = key.find("root");
  if (it == key.end() || !it->is_number()) return -1;
  double root = it->get<double>();
  if (!(root >= 0.0 && root < 12.0)) return -1;
  return int(root);
}
bool is_minor(const Json& key) {
  auto it = key.find("mode");
  return it != key.end() && it->is_string() && it->get_ref<const std::string&>() == "minor";
}
bool is_unknown(const Json& key) {
  auto it = key.find("unknown");
  return it != key.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

double correlate(const Chroma& a, const Chroma& p, int root) {
  Chroma b{};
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
  return num / std::sqrt(std::max(da * db, 1e-12));
}

Json key_from_chroma(const Chroma& chroma) {
  double best = -2.0;
  int best_root = 0;
  bool best_minor = false;
  for (int root = 0; root < 12; ++root) {
    for (bool minor : {false, true}) {
      double r = correlate(chroma, minor ? MINOR : MAJOR, root);
      if (r > best) best = r, best_root = root, best_minor = minor;
    }
  }
  if (!(best > MIN_CONFIDENCE)) return Json::object();
  Json key = Json::object();
  key["root"] = best_root;
  key["mode"] = best_minor ? "minor" : "major";
  key["confidence"] = std::round(best * 1000.0) / 1000.0;
  return key;
}

KeyMeter::KeyMeter(const SongAudio* song, double mix_rate)
    : song_(song), measurable_(song && song->can_render() && song->length() >= MIN_SECONDS && mix_rate > 0) {
  if (!song_ || !(mix_rate > 0)) {
    next_ = SLICES;
    return;
  }
  const double rate = mix_rate / DOWNSAMPLE;
  for (int n = 0; n < NOTES; ++n) {
    double f = 440.0 * std::pow(2.0, (LOW_NOTE + n - 69) / 12.0);
    coeff_[size_t(n)] = 2.0 * std::cos(2.0 * std::numbers::pi * f / rate);
  }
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
  double at = song_->length() * (0.05 + 0.9 * s / double(SLICES));
  if (song_->render(at, rendered_.data(), frames) < frames) return true;  // ran off the end
  for (int i = 0; i < SLICE_SAMPLES; ++i) {
    double sum = 0;
    const float* f = &rendered_[size_t(i) * DOWNSAMPLE * 2];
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
    mag[size_t(n)] = std::sqrt(std::max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0));
    total += mag[size_t(n)];
  }
  if (total <= 0.0001) return true;  // silence
  for (int n = 0; n < NOTES; ++n) chroma_[size_t((LOW_NOTE + n) % 12)] += mag[size_t(n)] / total;
  return true;
}

Json KeyMeter::result() const { return measurable_ ? key_from_chroma(chroma_) : Json::object(); }

Chroma chroma_of(const SongAudio& song, double mix_rate) {
  KeyMeter meter(&song, mix_rate);
  while (meter.step()) {
  }
  return meter.chroma();
}

Json analyze(const SongAudio* song, double mix_rate) {
  if (!song || !song->can_render() || !(song->length() >= MIN_SECONDS) || !(mix_rate > 0)) return Json::object();
  KeyMeter meter(song, mix_rate);
  while (meter.step()) {
  }
  return meter.result();
}

std::string name_of(const Json& key) {
  int root = root_of(key);
  // The placeholder of a song that could not be measured names no key either.
  if (root < 0 || is_unknown(key)) return "unknown";
  return std::string(NAMES[size_t(root)]) + " " + (is_minor(key) ? "minor" : "major");
}

int shift_for(const Json& key) {
  int root = root_of(key);
  return root < 0 ? 0 : shift_for_root(root, is_minor(key));
}

int shift_for_root(int root, bool minor) {
  if (root < 0 || root > 11) return 0;
  int relative_minor = minor ? root : (root + 9) % 12;
  return relative_minor <= 5 ? relative_minor : relative_minor - 12;
}

}  // namespace umbra::music_key
