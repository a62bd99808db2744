/*
 * Tests the audio code from the bottom up: the ring between threads, reading and writing sound
 * files, the mixer with its players and streams, and last a real device on a dummy driver. Most
 * mixer tests play both threads in turn: mix() acts as the audio callback and update() as the main
 * thread. What one side decides reaches the other only at its next call, so the order of these
 * calls is often the very thing tested. Sounds are generated from simple formulas, so the expected
 * samples can be computed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound.h"
#include "platform/audio/spsc_ring.h"
#include "platform/audio_bus.h"
#include "platform/temp_folder.h"
#include "vbr_mp3.h"

namespace umbra {
namespace {

namespace fs = std::filesystem;

constexpr float PI = 3.14159265358979f;

// One fresh folder for the whole test program, removed when it ends.
fs::path temp_dir() {
  // Made on the first call and kept until the program exits. The tests share it, so files in it
  // need names that do not clash.
  static const umbra::testing::ScopedTempFolder folder("umbrakin-audio");
  return folder.path();
}

// Samples are interleaved: channel c of frame i sits at i x channels + c. fn receives the frame,
// the channel and the rate.
std::shared_ptr<SoundData> make_sound(int frames, int rate, int channels, float (*fn)(int, int, int)) {
  auto s = std::make_shared<SoundData>();
  s->channels = channels;
  s->sample_rate = rate;
  s->samples.resize(size_t(frames) * size_t(channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) s->samples[size_t(i * channels + c)] = fn(i, c, rate);
  return s;
}

float constant_half(int, int, int) { return 0.5f; }
// The same in every channel, with a peak of 0.6, so it crosses zero 880 times a second.
float sine_440(int i, int, int rate) { return 0.6f * std::sin(2 * PI * 440.0f * float(i) / float(rate)); }
// A different slow ramp per channel, so a swap or an offset shows.
float sawtooth(int i, int c, int) { return float(i % 1000) / 1000.0f * (c == 0 ? 0.8f : -0.4f); }

// --- ring ---------------------------------------------------------------------

TEST(SpscRing, KeepsOrderAndRefusesWhenFull) {
  SpscRing<int> ring(3);
  EXPECT_TRUE(ring.empty());
  EXPECT_TRUE(ring.push(1));
  EXPECT_TRUE(ring.push(2));
  EXPECT_TRUE(ring.push(3));
  // A ring of 3 holds exactly three values, and a refused push leaves them as they were.
  EXPECT_FALSE(ring.push(4));
  int v = 0;
  ASSERT_TRUE(ring.pop(v));
  EXPECT_EQ(v, 1);
  // The pop freed one slot, so this push fits and wraps round to the start of the storage. peek()
  // then shows the oldest value without removing it.
  EXPECT_TRUE(ring.push(5));
  ASSERT_NE(ring.peek(), nullptr);
  EXPECT_EQ(*ring.peek(), 2);
  for (int want : {2, 3, 5}) {
    ASSERT_TRUE(ring.pop(v));
    EXPECT_EQ(v, want);
  }
  EXPECT_FALSE(ring.pop(v));
}

TEST(SpscRing, CarriesEveryValueAcrossThreadsInOrder) {
  // With 64 slots for 200000 values the ring wraps thousands of times and is often full or empty,
  // which is where an ordering mistake between the threads would show.
  SpscRing<int> ring(64);
  constexpr int N = 200000;
  std::thread producer([&] {
    for (int i = 0; i < N; ++i)
      while (!ring.push(i)) std::this_thread::yield();
  });
  int expected = 0;
  while (expected < N) {
    int v;
    if (ring.pop(v)) {
      ASSERT_EQ(v, expected);
      ++expected;
    }
  }
  producer.join();
}

// --- files --------------------------------------------------------------------

struct FormatCase {
  SoundFileFormat format;
  const char* ext;
  float tolerance;  // lossy formats only keep the shape
};

class SoundFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SoundFormats, RoundTripKeepsLengthAndShape) {
  const FormatCase& fc = GetParam();
  auto sine = make_sound(48000, 48000, 2, sine_440);
  std::string path = (temp_dir() / (std::string("sine.") + fc.ext)).string();
  ASSERT_TRUE(write_sound(path, *sine, fc.format));

  auto back = load_sound(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->sample_rate, 48000);
  // MP3 pads its frames; lossless formats give exactly what went in.
  EXPECT_NEAR(double(back->frames()), 48000.0, fc.format == SoundFileFormat::Mp3 ? 2400.0 : 0.0);

  // The level and pitch survive: RMS of a 0.6 sine is 0.6/sqrt(2).
  double sum = 0;
  int zero_crossings = 0;
  for (int64_t i = 0; i < back->frames(); ++i) {
    // Only the left channel is measured; the file is stereo, hence the step of 2.
    float x = back->samples[size_t(i * 2)];
    sum += double(x) * x;
    if (i > 0 && (back->samples[size_t((i - 1) * 2)] < 0) != (x < 0)) ++zero_crossings;
  }
  // 0.6 / 1.414 is about 0.424. A wrong scale or a dropped channel would move this level.
  EXPECT_NEAR(std::sqrt(sum / double(back->frames())), 0.6 / std::sqrt(2.0), 0.02);
  // One second of 440 Hz crosses zero twice per period, 880 times. A wrong rate or length would
  // change the count.
  EXPECT_NEAR(zero_crossings, 880, 10);

  // Only the lossless format can be compared sample by sample; lossy coding may shift and alter
  // the waveform.
  if (fc.format == SoundFileFormat::Wav) {
    for (int i = 0; i < 1000; ++i) EXPECT_NEAR(back->samples[size_t(i)], sine->samples[size_t(i)], fc.tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Audio, SoundFormats,
                         ::testing::Values(FormatCase{SoundFileFormat::Wav, "wav", 1.0f / 16000.0f},
                                           FormatCase{SoundFileFormat::Ogg, "ogg", 0.05f},
                                           FormatCase{SoundFileFormat::Mp3, "mp3", 0.05f}),
                         [](const auto& info) { return std::string(info.param.ext); });

TEST(SoundDecoder, VariableBitrateMp3WithoutXingHeaderHasItsTrueLength) {
  // A Xing header would give the number of frames. Without it the length cannot be told from the
  // first frame's bitrate, because later frames use others, so an estimate would be wrong here.
  std::string path = testing::vbr_mp3_without_xing(temp_dir() / "vbr.mp3", 20.0);
  SoundDecoder d;
  ASSERT_TRUE(d.open(path));
  EXPECT_NEAR(d.length(), 20.0, 0.1);
  // Every frame reads, up to the true end, and the end is reachable by seeking.
  std::vector<float> block(8192);
  // Counted in frames, not floats, so dividing by the rate gives seconds.
  int64_t total = 0;
  while (int64_t got = d.read(block.data(), 8192)) total += got;
  EXPECT_NEAR(double(total) / 48000.0, 20.0, 0.1);
  // render() writes stereo, so 4800 frames need twice as many floats.
  std::vector<float> slice(2 * 4800);
  EXPECT_TRUE(d.render(19.0, 4800, 48000, slice.data()));
  double energy = 0;
  for (float v : slice) energy += double(v) * v;
  EXPECT_GT(energy, 0.0) << "the quiet tone near the end";

  // From memory (a packaged song) the same.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  SoundDecoder m;
  // The decoder takes the bytes over, so they stay alive for as long as it reads from them.
  ASSERT_TRUE(m.open_memory(std::move(bytes)));
  EXPECT_NEAR(m.length(), 20.0, 0.1);
  auto whole = load_sound(path);
  ASSERT_NE(whole, nullptr);
  EXPECT_NEAR(whole->length(), 20.0, 0.1);
}

TEST(SoundDecoder, SeeksReadsAndRendersAtAPosition) {
  auto saw = make_sound(24000 * 2, 24000, 2, sawtooth);
  std::string path = (temp_dir() / "saw.wav").string();
  ASSERT_TRUE(write_sound(path, *saw));

  SoundDecoder d;
  ASSERT_TRUE(d.open(path));
  EXPECT_EQ(d.frames(), 48000);
  EXPECT_DOUBLE_EQ(d.length(), 2.0);
  // Seeking is exact to the frame. Four stereo frames fill buf, so buf[0] is the left of frame
  // 12345 (0.345 x 0.8 = 0.276) and buf[3] the right of frame 12346 (0.346 x -0.4 = -0.1384).
  ASSERT_TRUE(d.seek(12345));
  float buf[8];
  ASSERT_EQ(d.read(buf, 4), 4);
  EXPECT_NEAR(buf[0], sawtooth(12345, 0, 0), 1e-4);
  EXPECT_NEAR(buf[3], sawtooth(12346, 1, 0), 1e-4);

  // At 48 kHz a 24 kHz file gives every source frame and a midpoint between.
  std::vector<float> out(200 * 2);
  ASSERT_TRUE(d.render(1.5, 200, 48000, out.data()));
  // 1.5 s x 24000. The rate doubles, so output frame i lies at source frame 36000 + i / 2: even
  // frames fall on a source frame and odd ones halfway between two.
  int64_t first = 36000;
  for (int i = 0; i < 200; i += 2) EXPECT_NEAR(out[size_t(i * 2)], sawtooth(int(first + i / 2), 0, 0), 1e-4) << i;
  // Output frame 1 is the mean of source frames 36000 and 36001: on the left (0 + 0.0008) / 2 =
  // 0.0004.
  EXPECT_NEAR(out[2], 0.5f * (sawtooth(36000, 0, 0) + sawtooth(36001, 0, 0)), 1e-4);
  EXPECT_NEAR(out[3], 0.5f * (sawtooth(36000, 1, 0) + sawtooth(36001, 1, 0)), 1e-4);
  // Past the end there is nothing to render.
  EXPECT_FALSE(d.render(2.5, 16, 48000, out.data()));
}

TEST(SoundDecoder, MonoRendersToBothSidesAndMemoryDecodes) {
  auto mono = make_sound(4800, 48000, 1, sine_440);
  std::string path = (temp_dir() / "mono.wav").string();
  ASSERT_TRUE(write_sound(path, *mono));
  SoundDecoder d;
  ASSERT_TRUE(d.open(path));
  std::vector<float> out(64 * 2);
  ASSERT_TRUE(d.render(0.01, 64, 48000, out.data()));
  for (int i = 0; i < 64; ++i) {
    // 0.01 s at 48 kHz is frame 480, where the rendering starts.
    EXPECT_NEAR(out[size_t(i * 2)], mono->samples[size_t(480 + i)], 1e-4);
    EXPECT_EQ(out[size_t(i * 2)], out[size_t(i * 2 + 1)]);
  }

  std::vector<uint8_t> bytes(fs::file_size(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  auto from_memory = load_sound_from_memory(bytes);
  ASSERT_NE(from_memory, nullptr);
  EXPECT_EQ(from_memory->channels, 1);
  EXPECT_EQ(from_memory->frames(), 4800);
}

TEST(SoundDecoder, MissingAndBrokenFilesFailQuietly) {
  std::string junk = (temp_dir() / "junk.ogg").string();
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("this is not a sound file at all", f);
  std::fclose(f);
  SoundDecoder d;
  EXPECT_FALSE(d.open((temp_dir() / "missing.wav").string()));
  EXPECT_FALSE(d.open(junk));
  EXPECT_FALSE(d.is_open());
  // A decoder with nothing open reads no frames and leaves the buffer alone, so even a null one
  // will do.
  EXPECT_EQ(d.read(nullptr, 10), 0);
  EXPECT_EQ(load_sound(junk), nullptr);
  EXPECT_EQ(load_sound_from_memory({1, 2, 3}), nullptr);
}

// --- mixer --------------------------------------------------------------------

std::vector<float> mix(Mixer& m, int frames) {
  // Filled with 99 so that a sample the mixer failed to overwrite, or merely added to, stands out.
  std::vector<float> out(size_t(frames) * 2, 99.0f);
  m.mix(out.data(), frames);
  return out;
}

TEST(Mixer, PlaysASoundOnceThenEndsOnTheMainThread) {
  Mixer m;
  auto p = m.create_player();
  ASSERT_NE(p, nullptr);
  int finished = 0;
  // The signal is sent from update(), on the thread that calls it, so a plain int is enough here
  // and in the tests below.
  p->finished.connect([&] { ++finished; });
  p->set_sound(make_sound(100, 48000, 1, constant_half));
  p->play();
  EXPECT_TRUE(p->is_playing());

  auto out = mix(m, 300);
  // A mono sound reaches both sides at its full level. The left is checked while it sounds and the
  // right for silence afterwards.
  for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[size_t(i * 2)], 0.5f) << i;
  for (int i = 100; i < 300; ++i) ASSERT_EQ(out[size_t(i * 2 + 1)], 0.0f) << i;
  // The end waits for the main thread's update.
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(p->is_playing());
  // The callback only notes the end; this call stops the player and sends the signal, once.
  m.update();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(p->is_playing());
  m.update();
  EXPECT_EQ(finished, 1);
}

TEST(Mixer, PitchAndSourceRateSetTheLength) {
  struct Case {
    int source_rate;
    float pitch;
    int expect_frames;  // output frames the 480-frame sound lasts
  } cases[] = {{48000, 1.0f, 480}, {48000, 2.0f, 240}, {48000, 0.5f, 960}, {24000, 1.0f, 960}, {96000, 1.0f, 240}};
  // The length in output frames is 480 x 48000 / source rate / pitch: a 24 kHz sound lasts 960
  // frames, and double pitch halves a 48 kHz one to 240.
  for (const Case& c : cases) {
    Mixer m;
    auto p = m.create_player();
    p->set_sound(make_sound(480, c.source_rate, 1, constant_half));
    p->set_pitch(c.pitch);
    p->play();
    auto out = mix(m, 2000);
    int sounding = 0;
    for (int i = 0; i < 2000; ++i) sounding += out[size_t(i * 2)] != 0.0f;
    // Two frames of leeway allow for interpolation at the ends.
    EXPECT_NEAR(sounding, c.expect_frames, 2) << c.source_rate << " " << c.pitch;
  }
}

TEST(Mixer, ResamplesASineWithoutChangingItsPitch) {
  Mixer m;
  auto p = m.create_player();
  p->set_sound(make_sound(22050, 22050, 1, sine_440));
  p->play();
  auto out = mix(m, 48000);
  int crossings = 0;
  // Stops 1000 frames early to keep clear of the sound's end. The expected count is 880 x 47000 /
  // 48000, or 861.
  for (int i = 1; i < 47000; ++i) crossings += (out[size_t((i - 1) * 2)] < 0) != (out[size_t(i * 2)] < 0);
  EXPECT_NEAR(crossings, 880 * 47000 / 48000, 4);
}

TEST(Mixer, VolumeBusesAndMuteScaleTheOutput) {
  AudioBuses buses;
  int sfx = buses.add_bus("SFX");
  Mixer m(MixerDesc{.buses = &buses});
  auto p = m.create_player("SFX");
  ASSERT_EQ(p->bus(), "SFX");
  p->set_sound(make_sound(48000, 48000, 2, constant_half));
  p->set_loop(true);
  p->set_volume_db(-6.0f);
  p->play();
  m.update();
  // Levels glide to a new value over a block, so one block is thrown away before measuring.
  mix(m, 64);
  EXPECT_NEAR(mix(m, 64)[10], 0.5f * db_to_linear(-6.0f), 1e-5);

  // Decibels add up along the path: -6 for the player, -6 for SFX and -6 for bus 0, the master,
  // make -18, a factor of about 0.126.
  buses.set_volume_db(0, -6.0f);
  buses.set_volume_db(sfx, -6.0f);
  m.update();
  mix(m, 64);  // the change glides over one block
  EXPECT_NEAR(mix(m, 64)[10], 0.5f * db_to_linear(-18.0f), 1e-5);

  buses.set_mute(sfx, true);
  m.update();
  mix(m, 64);
  EXPECT_EQ(mix(m, 64)[10], 0.0f);
}

TEST(Mixer, APlayerMadeBeforeItsBusExistsEndsUpOnIt) {
  Mixer m;  // no buses yet: everything plays on "Master"
  auto early = m.create_player("Music");
  // An unknown bus name is no error. The player falls back to Master but keeps the name it asked
  // for.
  EXPECT_EQ(early->bus(), "Master");
  early->set_sound(make_sound(48000, 48000, 2, constant_half));
  early->set_loop(true);
  early->play();

  AudioBuses buses;
  m.set_buses(&buses);
  EXPECT_EQ(early->bus(), "Master");
  int music = buses.add_bus("Music");  // the bus appears after the player
  buses.set_volume_db(music, -12.0f);
  // update() looks the wanted name up again, so the player moves to its bus without being made
  // anew.
  m.update();
  EXPECT_EQ(early->bus(), "Music");
  mix(m, 64);
  EXPECT_NEAR(mix(m, 64)[10], 0.5f * db_to_linear(-12.0f), 1e-5);
  buses.set_mute(music, true);
  m.update();
  mix(m, 64);
  EXPECT_EQ(mix(m, 64)[10], 0.0f);
}

TEST(Mixer, NonFiniteOrAbsurdLevelsNeverReachTheOutput) {
  const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f};
  for (float level : bad) {
    AudioBuses buses;
    int sfx = buses.add_bus("SFX");
    Mixer m(MixerDesc{.buses = &buses});
    auto p = m.create_player("SFX");
    auto q = m.create_player("Master");
    p->set_sound(make_sound(4800, 48000, 2, constant_half));
    q->set_sound(make_sound(4800, 48000, 2, constant_half));
    // The same bad value is used in both places because a ramp time is divided or counted with,
    // and could spoil the output even if the level were caught.
    p->set_volume_db(level, level);  // as a level and as a ramp time
    buses.set_volume_db(sfx, level);
    buses.set_volume_db(0, std::isnan(level) ? 0.0f : -6.0f);
    p->play();
    q->play();
    m.update();
    auto out = mix(m, 1000);
    // The healthy player on Master shares the output, so a single NaN from the other would ruin
    // its sound too.
    for (float v : out) ASSERT_TRUE(std::isfinite(v)) << level;
    for (float v : out) ASSERT_LE(std::fabs(v), 16.0f * 2.0f) << level;
  }
  // A sound holding NaN and infinity is silent where it is damaged; the rest of the mix plays on.
  Mixer m;
  auto damaged = make_sound(100, 48000, 1, constant_half);
  damaged->samples[10] = std::nanf("");
  damaged->samples[20] = INFINITY;
  auto p = m.create_player();
  auto q = m.create_player();
  p->set_sound(damaged);
  q->set_sound(make_sound(100, 48000, 1, constant_half));
  p->play();
  q->play();
  auto out = mix(m, 100);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  // At frame 10 the damaged sound gives nothing and the healthy one 0.5. At frame 50 both play and
  // add up to 1.0.
  EXPECT_FLOAT_EQ(out[10 * 2], 0.5f);
  EXPECT_FLOAT_EQ(out[50 * 2], 1.0f);
}

TEST(Mixer, VolumeRampsLinearlyOverItsTime) {
  Mixer m;
  auto p = m.create_player();
  p->set_sound(make_sound(48000, 48000, 1, constant_half));
  p->play();
  p->set_volume_db(-80.0f, 0.01f);  // 480 frames to silence
  auto out = mix(m, 960);
  EXPECT_NEAR(out[0], 0.5f, 0.01f);
  // The ramp is linear in amplitude, not in decibels: halfway the sample is 0.25, while -40 dB
  // would leave only 0.005.
  EXPECT_NEAR(out[240 * 2], 0.25f, 0.01f);
  EXPECT_NEAR(out[479 * 2], 0.0f, 0.01f);
  // -80 dB counts as full silence, an exact zero. The player goes on playing, as being silent is
  // not an end.
  EXPECT_EQ(out[700 * 2], 0.0f);
  EXPECT_TRUE(p->is_playing());
}

TEST(Mixer, LoopingNeverEndsAndStopIsNotAnEnd) {
  Mixer m;
  auto p = m.create_player();
  int finished = 0;
  p->finished.connect([&] { ++finished; });
  p->set_sound(make_sound(100, 48000, 1, constant_half));
  p->set_loop(true);
  p->play();
  // Ten passes over the 100 frames in a single block. A gap or a doubled frame at a seam would
  // show as a value other than 0.5.
  auto out = mix(m, 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[size_t(i * 2)], 0.5f) << i;
  m.update();
  EXPECT_TRUE(p->is_playing());
  EXPECT_LT(p->position(), 100.0 / 48000.0);
  // Stopping by hand takes effect at the next mix and sends no finished signal.
  p->stop();
  EXPECT_FALSE(p->is_playing());
  EXPECT_EQ(mix(m, 10)[0], 0.0f);
  m.update();
  EXPECT_EQ(finished, 0);
}

TEST(Mixer, AnEndFromAnEarlierPlayIsIgnored) {
  Mixer m;
  auto p = m.create_player();
  int finished = 0;
  p->finished.connect([&] { ++finished; });
  p->set_sound(make_sound(50, 48000, 1, constant_half));
  p->play();
  mix(m, 100);  // ends in the callback...
  // The end noted by the callback belongs to the first play. If it were taken for the second, the
  // restarted sound would be cut off at once.
  p->play();    // ...but the main thread has started it again before hearing so
  m.update();
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(p->is_playing());
  mix(m, 100);
  m.update();
  EXPECT_EQ(finished, 1);
}

TEST(Mixer, PlayFromAPositionAndReportPosition) {
  Mixer m;
  auto p = m.create_player();
  p->set_sound(make_sound(48000, 48000, 2, sawtooth));
  EXPECT_DOUBLE_EQ(p->length(), 1.0);
  p->play(0.5);
  // The position is right as soon as play() returns, before the callback has run; after 480 more
  // frames it reads 0.51.
  EXPECT_DOUBLE_EQ(p->position(), 0.5);
  auto out = mix(m, 480);
  EXPECT_NEAR(out[0], sawtooth(24000, 0, 0), 1e-6);
  EXPECT_NEAR(out[1], sawtooth(24000, 1, 0), 1e-6);
  EXPECT_NEAR(p->position(), 0.51, 0.001);
}

TEST(Mixer, VoicesAreLimitedAndFreedWithTheirPlayers) {
  Mixer m(MixerDesc{.voices = 2});
  auto a = m.create_player();
  auto b = m.create_player();
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(m.create_player(), nullptr);
  // Destroying a player gives its voice back at once. A full mixer answers with null, so callers
  // must check for it.
  b.reset();
  EXPECT_NE(m.create_player(), nullptr);
}

TEST(Mixer, SeveralVoicesAddUp) {
  Mixer m;
  auto a = m.create_player();
  auto b = m.create_player();
  a->set_sound(make_sound(100, 48000, 1, constant_half));
  b->set_sound(make_sound(50, 48000, 1, constant_half));
  a->play();
  b->play();
  auto out = mix(m, 100);
  // Index 20 is the left of frame 10, where both sound; index 180 is frame 90, after the shorter
  // one has ended.
  EXPECT_FLOAT_EQ(out[20], 1.0f);
  EXPECT_FLOAT_EQ(out[180], 0.5f);
}

TEST(Mixer, ReplacingTheSoundKeepsTheOldOneUntilTheCallbackLetsGo) {
  Mixer m;
  auto p = m.create_player();
  auto sound = make_sound(1000, 48000, 1, constant_half);
  std::weak_ptr<SoundData> watch = sound;
  // Moved in, so the test holds no share and the weak pointer shows when the mixer side drops its
  // own.
  p->set_sound(std::move(sound));
  p->play();
  mix(m, 10);
  // The callback may still be reading the old samples, so they must stay until a mix has seen the
  // change. The update after that mix lets them go.
  p->set_sound(nullptr);
  m.update();  // the stop has not reached the callback yet
  EXPECT_FALSE(watch.expired());
  mix(m, 10);
  m.update();
  EXPECT_TRUE(watch.expired());
}

// --- streams ------------------------------------------------------------------

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = make_sound(48000 * 3, 48000, 2, sawtooth);
    path = (temp_dir() / "stream.wav").string();
    ASSERT_TRUE(write_sound(path, *source));
  }
  // Like the device: a 512-frame callback, with the main thread's update between.
  std::vector<float> run(Mixer& m, int blocks) {
    std::vector<float> all;
    for (int i = 0; i < blocks; ++i) {
      auto out = mix(m, 512);
      all.insert(all.end(), out.begin(), out.end());
      m.update();
    }
    return all;
  }
  std::shared_ptr<SoundData> source;
  std::string path;
};

TEST_F(StreamTest, StreamsTheWholeFileThenEnds) {
  // The buffer holds 4 x 1024 = 4096 frames of a file of 144000, so it has to be refilled many
  // times while playing.
  Mixer m(MixerDesc{.stream_block_frames = 1024, .stream_blocks = 4});
  auto p = m.create_player();
  int finished = 0;
  p->finished.connect([&] { ++finished; });
  ASSERT_TRUE(p->open_stream(path));
  EXPECT_DOUBLE_EQ(p->length(), 3.0);
  p->play();
  // 144000 / 512 is 281 whole blocks. The four extra ones cover the rest of the file and leave
  // time for the end to be reported.
  auto all = run(m, 48000 * 3 / 512 + 4);
  // Steps of 997 against a sawtooth of 1000 frames visit a different part of the ramp each time.
  for (int64_t i = 0; i < 48000 * 3; i += 997)
    ASSERT_NEAR(all[size_t(i * 2)], source->samples[size_t(i * 2)], 1e-4) << i;
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(p->is_playing());
}

TEST_F(StreamTest, SeekingPlaysFromThePosition) {
  Mixer m;
  auto p = m.create_player();
  ASSERT_TRUE(p->open_stream(path));
  p->play();
  run(m, 10);
  // 2.0005 s, where the sawtooth is already 24 frames up its ramp. The first sample is then not
  // zero and can be told from silence.
  p->play(96024.0 / 48000.0);  // where the sawtooth is not at a zero
  auto all = run(m, 20);
  // The first block after a seek may come late; what plays is from 2 s on.
  size_t first = 0;
  while (first < all.size() / 2 && all[first * 2] == 0.0f && all[first * 2 + 1] == 0.0f) ++first;
  // At most four blocks of waiting. The first sound after them must be frame 96024, so nothing
  // buffered before the seek may leak out.
  ASSERT_LT(first, size_t(2048));
  for (size_t i = first; i < first + 2000; i += 7)
    ASSERT_NEAR(all[i * 2 + 1], source->samples[size_t((96024 + i - first) * 2 + 1)], 1e-4) << i;
  // The silence while waiting does not count: the position advances only by the frames really
  // played.
  EXPECT_NEAR(p->position(), 2.0005 + double(all.size() / 2 - first) / 48000.0, 0.01);
}

TEST_F(StreamTest, LoopingStreamWrapsAround) {
  Mixer m;
  auto p = m.create_player();
  int finished = 0;
  p->finished.connect([&] { ++finished; });
  ASSERT_TRUE(p->open_stream(path));
  p->set_loop(true);
  p->play(2.9);
  auto all = run(m, 30);  // 0.32 s: through the end and on from the start
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(p->is_playing());
  // 4800 frames are left from 2.9 s to the end, so output frame 10000 is frame 5200 of the next
  // pass.
  EXPECT_NEAR(all[size_t(10000 * 2)], source->samples[size_t((10000 - 4800) * 2)], 1e-4);
  EXPECT_LT(p->position(), 0.5);
}

TEST_F(StreamTest, StreamBuffersAreLimited) {
  Mixer m(MixerDesc{.streams = 1});
  auto a = m.create_player();
  auto b = m.create_player();
  EXPECT_TRUE(a->open_stream(path));
  // The only stream buffer is taken, so this fails, and a missing file fails as well. Neither
  // attempt spoils the player, which can open the file once the other is gone.
  EXPECT_FALSE(b->open_stream(path));
  EXPECT_FALSE(b->open_stream((temp_dir() / "nothing.ogg").string()));
  a.reset();
  EXPECT_TRUE(b->open_stream(path));
}

TEST(Mixer, SelfClockedUpdateAdvancesTime) {
  Mixer m(MixerDesc{.self_clocked = true});
  auto p = m.create_player();
  int finished = 0;
  p->finished.connect([&] { ++finished; });
  p->set_sound(make_sound(4800, 48000, 1, constant_half));  // 0.1 s
  p->play();
  // Nobody calls mix() here: update() moves the mixer on by the time it is given. Five steps make
  // 0.083 s, short of the 0.1 s sound, and seven make 0.117.
  for (int i = 0; i < 5; ++i) m.update(1.0 / 60.0);
  EXPECT_EQ(finished, 0);
  for (int i = 0; i < 2; ++i) m.update(1.0 / 60.0);
  EXPECT_EQ(finished, 1);
}

// --- device -------------------------------------------------------------------

TEST(AudioDevice, DummyDriverPullsTheMix) {
  // Set before the device is opened, because SDL picks its driver then. The dummy driver needs no
  // sound hardware but still calls for audio at its own pace.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Mixer m;
  auto p = m.create_player();
  int finished = 0;
  p->finished.connect([&] { ++finished; });
  {
    AudioDevice device;
    ASSERT_TRUE(device.open(m));
    EXPECT_EQ(device.driver(), "dummy");
    p->set_sound(make_sound(2400, 48000, 1, constant_half));
    p->play();
    // The callback runs in real time on another thread, so the test polls; the limit keeps a
    // failure from hanging it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (finished == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      m.update();
    }
    EXPECT_EQ(finished, 1);
  }
  // Once the device is closed the mixer keeps time itself.
  p->play();
  // 0.1 s is more than the sound's 0.05 s. The second call, with no time at all, only lets an end
  // that is still waiting be reported.
  m.update(0.1);
  m.update(0.0);
  EXPECT_EQ(finished, 2);
}

}  // namespace
}  // namespace umbra
