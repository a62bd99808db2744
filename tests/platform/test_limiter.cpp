#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/limiter.h"
#include "platform/audio/mixer.h"
#include "platform/audio_bus.h"

namespace umbra {
namespace {

constexpr double PI = 3.14159265358979;
const float CEILING = std::pow(10.0f, -0.3f / 20.0f);

std::shared_ptr<SoundData> tone(double hz, float amp, int frames, double phase = 0.0) {
  auto s = std::make_shared<SoundData>();
  s->channels = 2;
  s->samples.resize(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    float v = amp * float(std::sin(2.0 * PI * hz * i / AUDIO_MIX_RATE + phase));
    s->samples[size_t(i) * 2] = v;
    s->samples[size_t(i) * 2 + 1] = -v;
  }
  return s;
}

float peak_of(const std::vector<float>& out) {
  float peak = 0.0f;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  return peak;
}

// A busy fight: eighteen loud effects at full level over a song at full level,
// in the callback's block size.
std::vector<float> busy_fight(bool limited, int seconds) {
  AudioBuses buses;
  buses.add_bus("Music");
  buses.add_bus("SFX");
  Mixer mixer(MixerDesc{.voices = 24, .buses = &buses, .limit_output = limited});
  std::vector<std::unique_ptr<AudioPlayer>> players;
  auto song = mixer.create_player("Music");
  song->set_sound(tone(110.0, 0.95f, AUDIO_MIX_RATE * seconds));
  song->play();
  for (int v = 0; v < 18; ++v) {
    auto p = mixer.create_player("SFX");
    p->set_sound(tone(220.0 + 37.0 * v, 0.9f, AUDIO_MIX_RATE / 3, v * 0.7));
    p->set_loop(true);
    p->play(0.01 * v);
    players.push_back(std::move(p));
  }
  mixer.update();
  std::vector<float> all, block(512 * 2);
  for (int b = 0; b < AUDIO_MIX_RATE * seconds / 512; ++b) {
    mixer.mix(block.data(), 512);
    all.insert(all.end(), block.begin(), block.end());
    mixer.update();
  }
  return all;
}

TEST(Limiter, EighteenLoudVoicesAndMusicStayUnderTheCeiling) {
  // The mix itself goes far past full scale...
  EXPECT_GT(peak_of(busy_fight(false, 2)), 4.0f);
  // ...and the output never does.
  std::vector<float> out = busy_fight(true, 2);
  EXPECT_LE(peak_of(out), CEILING);
  // Limited, not silenced: the fight is still loud.
  EXPECT_GT(peak_of(out), CEILING * 0.7f);
}

TEST(Limiter, QuietPassagesPassBitForBitOnlyDelayed) {
  Limiter lim;
  const int n = 48000;
  std::vector<float> in(size_t(n) * 2);
  for (int i = 0; i < n; ++i) {
    in[size_t(i) * 2] = 0.5f * float(std::sin(i * 0.031));  // -6 dBFS peaks
    in[size_t(i) * 2 + 1] = 0.3f * float(std::cos(i * 0.017));
  }
  std::vector<float> out = in;
  lim.process(out.data(), n);
  const int d = lim.latency();
  ASSERT_GT(d, 0);
  ASSERT_LT(d, 48 * 5);  // a few milliseconds
  for (int i = 0; i < d; ++i) ASSERT_EQ(out[size_t(i) * 2], 0.0f);
  for (int i = d; i < n; ++i) {
    ASSERT_EQ(out[size_t(i) * 2], in[size_t(i - d) * 2]) << i;
    ASSERT_EQ(out[size_t(i) * 2 + 1], in[size_t(i - d) * 2 + 1]) << i;
  }
}

TEST(Limiter, LetsGoAfterALoudBurstAndLooksAheadOfASpike) {
  Limiter lim;
  const int n = 48000 * 5, spike = 120000;
  std::vector<float> in(size_t(n) * 2, 0.0f);
  for (int i = 0; i < n; ++i) {
    float amp = i < 4800 ? 3.0f : 0.4f;  // 0.1 s far too loud, then quiet
    in[size_t(i) * 2] = in[size_t(i) * 2 + 1] = amp * float(std::sin(i * 0.05));
  }
  in[size_t(spike) * 2] = 8.0f;  // one lone spike in the quiet part
  std::vector<float> out = in;
  lim.process(out.data(), n);
  const int d = lim.latency();
  EXPECT_LE(peak_of(out), CEILING);
  // The gain was already coming down before the spike came out...
  int lowered = 0;
  for (int j = spike - 20; j < spike; ++j)
    if (std::fabs(in[size_t(j) * 2]) > 0.2f) {
      EXPECT_LT(std::fabs(out[size_t(j + d) * 2]), std::fabs(in[size_t(j) * 2]) * 0.5f) << j;
      ++lowered;
    }
  EXPECT_GT(lowered, 0);
  // ...and met it at the ceiling, not far below.
  EXPECT_GT(out[size_t(spike + d) * 2], CEILING * 0.9f);
  // Once the limiter has let go, the quiet part is untouched again.
  for (int i = 80000; i < spike - d - 1; ++i) ASSERT_EQ(out[size_t(i + d) * 2], in[size_t(i) * 2]) << i;
  for (int i = spike + 80000; i < n - d; ++i) ASSERT_EQ(out[size_t(i + d) * 2], in[size_t(i) * 2]) << i;
}

TEST(Limiter, NonFiniteInputIsSilence) {
  Limiter lim;
  std::vector<float> io(2000 * 2, 0.25f);
  io[200] = std::nanf("");
  io[401] = INFINITY;
  io[602] = -INFINITY;
  lim.process(io.data(), 2000);
  for (float v : io) ASSERT_TRUE(std::isfinite(v));
  EXPECT_EQ(io[size_t(100 + lim.latency()) * 2], 0.0f);
  EXPECT_EQ(io[size_t(900 + lim.latency()) * 2], 0.25f);
}

}  // namespace
}  // namespace umbra
