// The songs the build composes: every context has its songs, each decodes
// at its length, sits in the key "keys.json" gives for it, is mastered to a
// common loudness, and ends on its music rather than in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "game/audio/music_library.h"
#include "game/audio/music_playback.h"
#include "game/audio/music_key.h"
#include "game/audio/song_file.h"
#include "platform/files.h"
#include "platform/audio/loudness.h"
#include "platform/audio/sound.h"
#include "platform/json_file.h"

namespace umbra {
namespace {

MusicLibraryDesc soundtrack_only() {
  MusicLibraryDesc d;
  d.soundtrack_dir = files::resource_path(MUSIC_DIR).string();
  d.has_display = false;
  return d;
}

TEST(SongFiles, EveryContextAndBossHasSongs) {
  MusicLibrary m(soundtrack_only());
  ASSERT_GE(m.tracks().size(), 6u);
  std::map<std::string, int> per_context, per_boss;
  for (const TrackRef& t : m.tracks()) {
    for (const std::string& c : t->contexts) ++per_context[c];
    for (const std::string& b : t->bosses) ++per_boss[b];
    EXPECT_EQ(t->path.substr(t->path.size() - 4), ".ogg");
  }
  for (std::string_view c : MUSIC_CONTEXTS) EXPECT_GE(per_context[std::string(c)], 1) << c;
  EXPECT_GE(per_boss["the_blackout"], 1);
  EXPECT_GE(per_boss["the_unforgettable"], 1);
  // The shipped key records cover every song, so nothing needs measuring.
  for (const TrackRef& t : m.tracks()) EXPECT_TRUE(t->key) << t->file;
}

TEST(SongFiles, SongsDecodeAtTheirLengthAndInTheirKeys) {
  MusicLibrary m(soundtrack_only());
  ASSERT_FALSE(m.tracks().empty());
  for (const TrackRef& t : m.tracks()) {
    std::string file = t->file;
    SCOPED_TRACE(file);
    std::optional<LoadedSong> loaded = load_song_for_playback(t->path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_GE(loaded->length, 20.0);
    EXPECT_LE(loaded->length, 180.0);
    ASSERT_TRUE(t->key);
    const SongKey& key = *t->key;
    EXPECT_NEAR(MusicPlayback::length_of(t), loaded->length, 0.05);

    std::unique_ptr<SongAudio> audio = decode_song_file(t->path);
    ASSERT_NE(audio, nullptr);
    std::optional<SongKey> measured = music_key::analyze(audio.get(), song_mix_rate());
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->root, key.root);
    EXPECT_EQ(measured->mode, key.mode);
  }
}

TEST(SongFiles, TheWavePoolLastsARunWithFewRepeats) {
  // A run of twenty waves is about ten minutes: four wave songs of two to
  // three minutes, each in its own key, make each heard two or three times.
  MusicLibrary m(soundtrack_only());
  double total = 0;
  int songs = 0;
  std::set<std::pair<int, KeyMode>> keys;
  for (const TrackRef& t : m.tracks()) {
    if (!t->for_context("wave")) continue;
    SCOPED_TRACE(t->file);
    const double length = MusicPlayback::length_of(t);
    EXPECT_GE(length, 120.0);
    EXPECT_LE(length, 180.0);
    total += length;
    ++songs;
    ASSERT_TRUE(t->key);
    keys.insert({t->key->root, t->key->mode});
  }
  EXPECT_GE(songs, 4);
  EXPECT_GE(total, 8 * 60.0);
  EXPECT_EQ(keys.size(), size_t(songs)) << "every wave song in its own key";
}

TEST(SongFiles, SongsAreMasteredAndEndOnTheirLastChord) {
  MusicLibrary m(soundtrack_only());
  ASSERT_FALSE(m.tracks().empty());
  for (const TrackRef& t : m.tracks()) {
    const std::string file = t->file;
    SCOPED_TRACE(file);
    std::shared_ptr<const SoundData> sound = load_sound(t->path);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->channels, 2);
    const double lufs = loudness::integrated_lufs(sound->samples.data(), sound->frames(), 2, sound->sample_rate);
    EXPECT_NEAR(lufs, -14.0, 1.0);
    EXPECT_LT(loudness::sample_peak_db(sound->samples.data(), sound->frames(), 2), -1.0);
    // The last second before the closing fade still rings with the final
    // chord: no stretch of digital silence at the end.
    const int64_t rate = sound->sample_rate, end = sound->frames() - rate / 20;
    ASSERT_GT(end, rate);
    double sum = 0;
    for (int64_t i = (end - rate) * 2; i < end * 2; ++i) sum += double(sound->samples[size_t(i)]) * sound->samples[size_t(i)];
    EXPECT_GT(10.0 * std::log10(sum / double(rate * 2) + 1e-20), -60.0);
    if (file.find("[Victory]") != std::string::npos || file.find("[Defeat]") != std::string::npos) {
      EXPECT_GE(sound->length(), 20.0);
      EXPECT_LE(sound->length(), 40.0);
    }
  }
}

}  // namespace
}  // namespace umbra

namespace umbra {
namespace {

TEST(SongFiles, NoSongEndsInDigitalSilence) {
  MusicLibrary m(soundtrack_only());
  ASSERT_FALSE(m.tracks().empty());
  for (const TrackRef& t : m.tracks()) {
    SCOPED_TRACE(t->file);
    SoundDecoder d;
    ASSERT_TRUE(d.open(t->path));
    std::vector<float> all(size_t(d.frames()) * size_t(d.channels()));
    ASSERT_EQ(d.read(all.data(), d.frames()), d.frames());
    // Trailing samples below a 16-bit step last at most a few milliseconds:
    // a pool of one song repeats without a hole.
    size_t quiet = 0;
    for (size_t i = all.size(); i-- > 0 && std::fabs(all[i]) < 1.0f / 32768.0f;) ++quiet;
    EXPECT_LT(double(quiet / size_t(d.channels())) / d.sample_rate(), 0.02);
  }
}

}  // namespace
}  // namespace umbra
