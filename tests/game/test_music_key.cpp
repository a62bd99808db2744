#include "game/audio/music_key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace umbra {
namespace {

using Json = nlohmann::ordered_json;

SongKey major_at(int root, double confidence) { return {.root = root, .mode = KeyMode::Major, .confidence = confidence}; }
SongKey minor_at(int root, double confidence) { return {.root = root, .mode = KeyMode::Minor, .confidence = confidence}; }

constexpr double MIX_RATE = 44100.0;

// A song of sine tones: chords (MIDI notes) that follow each other every
// `chord_seconds`, cycling until the song ends.
class SynthSong : public SongAudio {
 public:
  SynthSong(double seconds, std::vector<std::vector<int>> chords, double chord_seconds = 1.5)
      : seconds_(seconds), chords_(std::move(chords)), chord_seconds_(chord_seconds) {}

  double length() const override { return seconds_; }
  bool can_render() const override { return renderable; }
  size_t render(double at, float* out, size_t frames) const override {
    ++renders;
    size_t total = size_t(std::llround(seconds_ * MIX_RATE));
    size_t first = size_t(std::llround(at * MIX_RATE));
    size_t n = first >= total ? 0 : std::min(frames, total - first);
    for (size_t i = 0; i < n; ++i) {
      double t = double(first + i) / MIX_RATE;
      float v = 0;
      if (!chords_.empty()) {
        const auto& chord = chords_[size_t(t / chord_seconds_) % chords_.size()];
        for (int m : chord) v += float(0.2 * std::sin(2 * std::numbers::pi * 440.0 * std::pow(2.0, (m - 69) / 12.0) * t));
      }
      out[2 * i] = v * gain;
      out[2 * i + 1] = v * gain;
    }
    return n;
  }

  bool renderable = true;
  float gain = 1.0f;
  mutable int renders = 0;

 private:
  double seconds_;
  std::vector<std::vector<int>> chords_;
  double chord_seconds_;
};

// I IV V I (major) or i iv V i (minor) around the tonic `root` (0 = C), in
// the octave from middle C up.
std::vector<std::vector<int>> cadence(int root, bool minor) {
  int t = 60 + root;
  int third = minor ? 3 : 4;
  return {
      {t, t + third, t + 7, t - 12},
      {t + 5, t + 5 + (minor ? 3 : 4), t + 12},
      {t + 7, t + 11, t + 14},
      {t, t + third, t + 7, t + 12},
  };
}

TEST(MusicKey, CadencesInEveryKeyAreFound) {
  for (int root = 0; root < 12; ++root) {
    for (bool minor : {false, true}) {
      SynthSong song(30.0, cadence(root, minor));
      std::optional<SongKey> key = music_key::analyze(&song, MIX_RATE);
      ASSERT_TRUE(key) << root << (minor ? " minor" : " major");
      EXPECT_EQ(key->root, root) << (minor ? "minor" : "major");
      EXPECT_EQ(key->mode, minor ? KeyMode::Minor : KeyMode::Major) << root;
      ASSERT_TRUE(key->confidence);
      EXPECT_FALSE(key->unknown);
      double c = *key->confidence;
      EXPECT_GT(c, 0.3);
      EXPECT_LE(c, 1.0);
      EXPECT_DOUBLE_EQ(c, std::round(c * 1000) / 1000) << "rounded to 0.001";
    }
  }
}

TEST(MusicKey, LoudnessDoesNotChangeTheKey) {
  SynthSong quiet(12.0, cadence(7, false));
  quiet.gain = 0.01f;
  SynthSong loud(12.0, cadence(7, false));
  std::optional<SongKey> a = music_key::analyze(&quiet, MIX_RATE), b = music_key::analyze(&loud, MIX_RATE);
  EXPECT_EQ(a, b);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->root, 7);
}

TEST(MusicKey, AChromaEqualToAProfileMatchesItExactly) {
  EXPECT_EQ(music_key::key_from_chroma(music_key::MAJOR), major_at(0, 1.0));
  EXPECT_NEAR(music_key::correlate(music_key::MAJOR, music_key::MAJOR, 0), 1.0, 1e-12);

  // Moved to E: bin i holds the profile's value at i - 4.
  music_key::Chroma moved{};
  for (int i = 0; i < 12; ++i) moved[size_t(i)] = music_key::MINOR[size_t((i + 8) % 12)];
  std::optional<SongKey> e_minor = music_key::key_from_chroma(moved);
  ASSERT_TRUE(e_minor);
  EXPECT_EQ(e_minor->root, 4);
  EXPECT_EQ(e_minor->mode, KeyMode::Minor);
  EXPECT_NEAR(music_key::correlate(moved, music_key::MINOR, 4), 1.0, 1e-12);
}

TEST(MusicKey, FlatOrWeakChromasGiveNoKey) {
  music_key::Chroma flat{};
  flat.fill(0.5);
  EXPECT_EQ(music_key::correlate(flat, music_key::MAJOR, 3), 0.0);
  EXPECT_FALSE(music_key::key_from_chroma(flat));
  EXPECT_FALSE(music_key::key_from_chroma(music_key::Chroma{}));
  // Three neighbouring semitones fit no key better than 0.3; a fourth lifts
  // the best fit (C minor) above it.
  music_key::Chroma cluster{};
  cluster[0] = cluster[1] = cluster[2] = 1.0;
  EXPECT_FALSE(music_key::key_from_chroma(cluster));
  cluster[3] = 1.0;
  EXPECT_EQ(music_key::key_from_chroma(cluster), minor_at(0, 0.47));
}

TEST(MusicKey, TiesGoToTheLowerRootAndThenToMajor) {
  // A chroma that repeats every six bins scores the same at roots k and
  // k + 6; the lower root must win, since a later candidate replaces the best
  // only when strictly better.
  music_key::Chroma c{};
  for (int i = 0; i < 12; ++i) c[size_t(i)] = music_key::MAJOR[size_t(i % 6)] + music_key::MAJOR[size_t(i % 6 + 6)];
  ASSERT_DOUBLE_EQ(music_key::correlate(c, music_key::MAJOR, 0), music_key::correlate(c, music_key::MAJOR, 6));
  EXPECT_EQ(music_key::key_from_chroma(c), major_at(0, 0.398));
}

TEST(MusicKey, ShortSilentOrUnrenderableSongsGiveNoKey) {
  EXPECT_FALSE(music_key::analyze(nullptr, MIX_RATE));

  SynthSong short_song(4.9, cadence(0, false));
  EXPECT_FALSE(music_key::analyze(&short_song, MIX_RATE));
  EXPECT_EQ(short_song.renders, 0);

  SynthSong silent(20.0, {});
  EXPECT_FALSE(music_key::analyze(&silent, MIX_RATE));
  EXPECT_EQ(silent.renders, music_key::SLICES);
  for (double v : music_key::chroma_of(silent, MIX_RATE)) EXPECT_EQ(v, 0.0);

  SynthSong locked(20.0, cadence(0, false));
  locked.renderable = false;
  EXPECT_FALSE(music_key::analyze(&locked, MIX_RATE));
}

TEST(MusicKey, EveryCountedSliceAddsAWeightOfOne) {
  SynthSong song(20.0, cadence(2, true));
  double sum = 0;
  for (double v : music_key::chroma_of(song, MIX_RATE)) sum += v;
  EXPECT_NEAR(sum, music_key::SLICES, 1e-9);

  // Five seconds exactly: the last slices start within 0.4 s of the end and
  // run out of song, so they are skipped and add nothing.
  SynthSong tight(5.0, cadence(2, true));
  double tight_sum = 0;
  for (double v : music_key::chroma_of(tight, MIX_RATE)) tight_sum += v;
  double slice_seconds = music_key::SLICE_SAMPLES * music_key::DOWNSAMPLE / MIX_RATE;
  int counted = 0;
  for (int s = 0; s < music_key::SLICES; ++s)
    if (5.0 * (0.05 + 0.9 * s / 48.0) + slice_seconds <= 5.0 + 1e-9) ++counted;
  ASSERT_LT(counted, music_key::SLICES);
  EXPECT_NEAR(tight_sum, counted, 1e-6);
}

TEST(MusicKey, ShiftsFollowTheKeySignature) {
  struct Case {
    int root;
    const char* mode;
    int shift;
  };
  const Case cases[] = {
      {0, "minor", 0},  {3, "major", 0},  {9, "minor", -3}, {0, "major", -3}, {4, "minor", 4},
      {7, "major", 4},  {6, "minor", -6}, {9, "major", -6}, {11, "major", -4}, {2, "minor", 2},
      {5, "minor", 5},  {8, "major", 5},
  };
  for (const Case& c : cases) {
    // Read from the key files' form, as the library reads it.
    std::optional<SongKey> key = song_key_from_json(Json{{"root", c.root}, {"mode", c.mode}});
    ASSERT_TRUE(key);
    EXPECT_EQ(music_key::shift_for(key), c.shift) << c.root << " " << c.mode;
  }
  EXPECT_EQ(music_key::shift_for(std::nullopt), 0);
  EXPECT_EQ(music_key::shift_for(SongKey::placeholder()), 0);
}

TEST(MusicKey, NamesOfKeys) {
  EXPECT_EQ(music_key::name_of(minor_at(3, 0.9)), "Eb minor");
  EXPECT_EQ(music_key::name_of(minor_at(6, 0.9)), "F# minor");
  EXPECT_EQ(music_key::name_of(major_at(10, 0.9)), "Bb major");
  EXPECT_EQ(music_key::name_of(std::nullopt), "unknown");
  EXPECT_EQ(music_key::name_of(SongKey::placeholder()), "unknown");
}

}  // namespace
}  // namespace umbra
