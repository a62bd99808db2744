// The effects the build synthesises: every id of the table has a file that
// decodes, is short, loud enough, free of clicks, and tonal ones sit in C.
#include <gtest/gtest.h>

#include <cmath>

#include "game/audio/sfx.h"
#include "game/game.h"
#include "game/ui/ui.h"
#include "platform/app.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound.h"
#include "platform/files.h"

namespace umbra {
namespace {

std::shared_ptr<const SoundData> load(std::string_view id) {
  return load_sound(files::resource_path("audio/sfx/" + std::string(id) + ".wav").string());
}

// Goertzel power of a pitch class over the sound, summed over octaves 5 to 7
// (lower, the shortest effects cannot tell neighbouring notes apart).
double pitch_class_power(const SoundData& s, double c4_based_freq) {
  double total = 0;
  for (int octave = 1; octave < 4; ++octave) {
    double f = c4_based_freq * std::pow(2.0, octave);
    double c = 2 * std::cos(6.283185307179586 * f / s.sample_rate);
    double s1 = 0, s2 = 0;
    for (float x : s.samples) {
      double s0 = x + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    total += s1 * s1 + s2 * s2 - c * s1 * s2;
  }
  return total;
}

class GeneratedSfx : public ::testing::TestWithParam<SfxRule> {};

TEST_P(GeneratedSfx, DecodesShortCleanAndAudible) {
  std::string_view id = GetParam().id;
  auto s = load(id);
  ASSERT_NE(s, nullptr) << id;
  EXPECT_EQ(s->channels, 1);
  EXPECT_GE(s->length(), 0.04) << id;
  EXPECT_LE(s->length(), 1.6) << id;

  float peak = 0, jump = 0;
  double energy = 0;
  for (size_t i = 0; i < s->samples.size(); ++i) {
    peak = std::max(peak, std::fabs(s->samples[i]));
    energy += double(s->samples[i]) * s->samples[i];
    if (i > 0) jump = std::max(jump, std::fabs(s->samples[i] - s->samples[i - 1]));
  }
  EXPECT_GT(peak, 0.6f) << id;
  EXPECT_LT(peak, 0.95f) << id;
  EXPECT_GT(std::sqrt(energy / double(s->samples.size())), 0.03) << id;
  // Starts and ends at silence, and never leaps (a click) in between.
  for (int i = 0; i < 4; ++i) {
    EXPECT_LT(std::fabs(s->samples[size_t(i)]), 0.02f) << id;
    EXPECT_LT(std::fabs(s->samples[s->samples.size() - 1 - size_t(i)]), 0.02f) << id;
  }
  EXPECT_LT(jump, 0.6f) << id;
}

TEST_P(GeneratedSfx, TonalEffectsAreInC) {
  const SfxRule& r = GetParam();
  if (r.step_count == 0) GTEST_SKIP() << "not tonal";
  auto s = load(r.id);
  ASSERT_NE(s, nullptr);
  // The notes of the C major chord against the five notes outside C major.
  const double in_chord[] = {261.63, 329.63, 392.00};
  const double outside[] = {277.18, 311.13, 369.99, 415.30, 466.16};
  double chord = 0, off = 0;
  for (double f : in_chord) chord += pitch_class_power(*s, f);
  for (double f : outside) off += pitch_class_power(*s, f);
  EXPECT_GT(chord, 4.0 * off) << r.id;
}

INSTANTIATE_TEST_SUITE_P(Sfx, GeneratedSfx, ::testing::ValuesIn(Sfx::rules().begin(), Sfx::rules().end()),
                         [](const auto& info) { return std::string(info.param.id); });

// With a window and the dummy sound card, a UI click goes from the kit's
// hook through the service to a playing voice.
TEST(GameSfx, UiSoundsReachAVoice) {
  AppDesc d;
  d.window.width = 320;
  d.window.height = 180;
  // Drawing is beside the point here, and the GL driver behind the
  // accelerated renderer leaves allocations behind when SDL unloads it,
  // which a leak-checking build would report against this test.
  d.software_renderer = true;
  App app(d);
  ASSERT_TRUE(app.init());
  ASSERT_NE(app.audio(), nullptr);
  GameOptions options;
  options.ephemeral = true;
  Game game(app, options);
  ASSERT_EQ(game.context().sfx, &game.sfx());
  play_ui_sound(*app.tree().root(), "ui_click");
  ASSERT_EQ(game.sfx().last_voice(), 0);
  EXPECT_TRUE(game.sfx().voice(0)->is_playing());
  EXPECT_EQ(game.sfx().voice(0)->bus(), "SFX");
}

TEST(GameSfx, HeadlessGamesHaveTheServiceButNoVoices) {
  AppDesc d;
  d.flags.headless = true;
  App app(d);
  ASSERT_TRUE(app.init());
  EXPECT_EQ(app.audio(), nullptr);
  GameOptions options;
  options.ephemeral = true;
  Game game(app, options);
  play_ui_sound(*app.tree().root(), "ui_click");
  EXPECT_EQ(game.sfx().voice(0), nullptr);
  EXPECT_EQ(game.sfx().last_voice(), -1);
}

}  // namespace
}  // namespace umbra
