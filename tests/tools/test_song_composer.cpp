// The soundtrack's composer: the same description always gives the same
// bytes, and the songs have form: wave songs build from a quiet intro to a
// full return, the shop song settles, and no song is one block repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/temp_dir.h"
#include "soundtrack.h"

namespace song {
namespace {

const SongDef& find(std::string_view name) {
  for (const SongDef& d : soundtrack())
    if (d.file == name) return d;
  ADD_FAILURE() << "no song " << name;
  return soundtrack().front();
}

// RMS in dB of [from, to) seconds of an interleaved stereo sound.
double rms_db(const umbra::SoundData& s, double from, double to) {
  const int64_t a = int64_t(from * s.sample_rate), b = std::min<int64_t>(int64_t(to * s.sample_rate), s.frames());
  double sum = 0;
  for (int64_t i = a * 2; i < b * 2; ++i) sum += double(s.samples[size_t(i)]) * s.samples[size_t(i)];
  return b > a ? 10.0 * std::log10(sum / double((b - a) * 2) + 1e-20) : -200.0;
}

TEST(SongComposer, TheSameSongIsWrittenByteForByteTwice) {
  const SongDef& def = find("Clear Mind [Victory]");
  umbra::testing::TempDir one, two;
  std::filesystem::create_directories(one.root() / "a");
  std::filesystem::create_directories(two.root() / "b");
  ASSERT_TRUE(write_song(def, render_song(def), one.root() / "a", FIRST_SERIAL));
  ASSERT_TRUE(write_song(def, render_song(def), two.root() / "b", FIRST_SERIAL));
  const std::string first = umbra::testing::TempDir::read(one.root() / "a" / file_name(def));
  const std::string second = umbra::testing::TempDir::read(two.root() / "b" / file_name(def));
  ASSERT_GT(first.size(), 10000u);
  EXPECT_TRUE(first == second) << "the Ogg files differ";
}

TEST(SongComposer, WaveSongsBuildAndTheShopSongSettles) {
  for (const SongDef& def : soundtrack()) {
    if (def.style != Style::Wave && def.style != Style::Shop) continue;
    SCOPED_TRACE(std::string(def.file));
    const umbra::SoundData sound = render_song(def);
    const std::vector<SectionSpan> spans = sections_of(def);
    ASSERT_GE(spans.size(), 5u) << "intro, sections, breakdown, return and outro";
    std::vector<double> levels;
    for (const SectionSpan& s : spans) levels.push_back(rms_db(sound, s.start, s.end));
    const auto loudest = std::max_element(levels.begin(), levels.end()) - levels.begin();
    if (def.style == Style::Wave) {
      EXPECT_LT(levels.front(), levels[size_t(loudest)] - 4.0) << "the intro is well below the full sections";
      EXPECT_GE(loudest, 2) << "the loudest section comes after the first statement";
      // The breakdown drops out before the return.
      const auto quietest_middle = std::min_element(levels.begin() + 2, levels.end() - 1) - levels.begin();
      EXPECT_LT(levels[size_t(quietest_middle)], levels[size_t(loudest)] - 4.0);
    } else {
      EXPECT_LE(loudest, 1) << "the shop song is fullest near its start";
      EXPECT_LT(levels[levels.size() - 2], levels[size_t(loudest)] - 2.0) << "and settles toward its end";
    }
  }
}

TEST(SongComposer, SectionsAreNotOneBlockRepeated) {
  // Eight-bar blocks of a wave song: their levels spread over several dB,
  // where a song made of one loop repeated would hold one level throughout.
  const SongDef& def = find("Thought Storm [Wave]");
  const umbra::SoundData sound = render_song(def);
  const double block = 8 * 4 * 60.0 / def.bpm;
  double lo = 1e9, hi = -1e9;
  for (double t = 0; t + block <= composed_seconds(def); t += block) {
    const double level = rms_db(sound, t, t + block);
    lo = std::min(lo, level);
    hi = std::max(hi, level);
  }
  EXPECT_GT(hi - lo, 6.0);
}

}  // namespace
}  // namespace song
