// The songs the build composes: every context has its songs, each decodes,
// lasts 30 to 60 seconds, and sits in the key "keys.json" gives for it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "game/audio/music.h"
#include "game/audio/music_key.h"
#include "game/audio/song_file.h"
#include "platform/audio/sound.h"
#include "platform/files.h"
#include "platform/json_file.h"

namespace umbra {
namespace {

MusicDesc soundtrack_only() {
  MusicDesc d;
  d.soundtrack_dir = files::resource_path(MUSIC_DIR).string();
  d.has_display = false;
  return d;
}

TEST(SongFiles, EveryContextAndBossHasSongs) {
  Music m(soundtrack_only());
  ASSERT_GE(m.tracks.size(), 6u);
  std::map<std::string, int> per_context, per_boss;
  for (const TrackRef& t : m.tracks) {
    for (const auto& c : (*t)["contexts"]) ++per_context[c.get<std::string>()];
    for (const auto& b : (*t)["bosses"]) ++per_boss[b.get<std::string>()];
    EXPECT_EQ((*t)["path"].get<std::string>().substr((*t)["path"].get<std::string>().size() - 4), ".ogg");
  }
  for (std::string_view c : MUSIC_CONTEXTS) EXPECT_GE(per_context[std::string(c)], 1) << c;
  EXPECT_GE(per_boss["the_blackout"], 1);
  EXPECT_GE(per_boss["the_unforgettable"], 1);
  // The shipped key records cover every song, so nothing needs measuring.
  for (const TrackRef& t : m.tracks) EXPECT_TRUE(m.keys.contains((*t)["file"].get<std::string>())) << (*t)["file"];
}

TEST(SongFiles, SongsDecodeAtTheirLengthAndInTheirKeys) {
  Music m(soundtrack_only());
  ASSERT_FALSE(m.tracks.empty());
  for (const TrackRef& t : m.tracks) {
    std::string file = (*t)["file"].get<std::string>();
    SCOPED_TRACE(file);
    std::optional<LoadedSong> loaded = load_song_for_playback((*t)["path"].get<std::string>());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_GE(loaded->length, 30.0);
    EXPECT_LE(loaded->length, 60.0);
    const Json& key = m.keys[file];
    EXPECT_NEAR(m.length_of(t), loaded->length, 0.05);

    std::unique_ptr<SongAudio> audio = decode_song_file((*t)["path"].get<std::string>());
    ASSERT_NE(audio, nullptr);
    Json measured = music_key::analyze(audio.get(), song_mix_rate());
    ASSERT_TRUE(measured.contains("root"));
    EXPECT_EQ(measured["root"], key["root"]);
    EXPECT_EQ(measured["mode"], key["mode"]);
  }
}

}  // namespace
}  // namespace umbra

namespace umbra {
namespace {

TEST(SongFiles, SongsEndOnTheirLastChordNotOnSilence) {
  Music m(soundtrack_only());
  ASSERT_FALSE(m.tracks.empty());
  for (const TrackRef& t : m.tracks) {
    SCOPED_TRACE((*t)["file"].get<std::string>());
    SoundDecoder d;
    ASSERT_TRUE(d.open((*t)["path"].get<std::string>()));
    std::vector<float> all(size_t(d.frames()) * size_t(d.channels()));
    ASSERT_EQ(d.read(all.data(), d.frames()), d.frames());
    // Trailing digital silence (below a 16-bit step) is at most a few milliseconds.
    size_t quiet = 0;
    for (size_t i = all.size(); i-- > 0 && std::fabs(all[i]) < 1.0f / 32768.0f;) ++quiet;
    EXPECT_LT(double(quiet / size_t(d.channels())) / d.sample_rate(), 0.02);
    // The last second still sounds: the chord rings out into the closing fade.
    const size_t second = size_t(d.sample_rate()) * size_t(d.channels());
    double sum = 0;
    for (size_t i = all.size() - second; i < all.size() - second / 2; ++i) sum += double(all[i]) * all[i];
    EXPECT_GT(std::sqrt(sum / double(second / 2)), 0.005);
  }
}

}  // namespace
}  // namespace umbra
