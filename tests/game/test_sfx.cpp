/*
 * Drives the sound service through a fixture that writes short generated tones to a temporary
 * directory and supplies the mixer, random source and clock. Tests call play, then read the voices
 * back for count, pitch, level and length. Time moves only when a test changes `now`, and voices
 * finish only when the mixer is mixed, so the two are independent. Advancing the clock by itself
 * never frees a voice.
 */
#include "game/audio/sfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/run/game_screen.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/temp_dir.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound.h"
#include "platform/rng.h"

namespace umbra {
namespace {

using umbra::testing::TempDir;

// A soft 440 Hz blip of `frames` frames.
SoundData blip(int frames) {
  SoundData s;
  s.channels = 1;
  s.sample_rate = 48000;
  s.samples.resize(size_t(frames));
  // The linear fade takes the tone down to 1/frames of its level by the last frame.
  for (int i = 0; i < frames; ++i) s.samples[size_t(i)] = 0.3f * std::sin(float(i) * 0.0576f) * (1.0f - float(i) / frames);
  return s;
}

struct FixedKey : KeyShiftSource {
  int shift = 0;
  int key_shift() const override { return shift; }
};

class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (tmp.root() / "sfx").string() + "/";
    std::filesystem::create_directories(dir);
    // Every id in the rule table gets a 4800-frame file, 0.1 s at 48 kHz, so a test can play any
    // of them without logging a missing file.
    for (const SfxRule& r : Sfx::rules()) add_file(std::string(r.id), "wav", 4800);
    add_file("mystery", "wav", 4800);
    set_log_sink([this](bool warning, const std::string& line) { log.push_back(line); });
  }
  // The sink captures this fixture, so it must be cleared before the fixture is destroyed.
  void TearDown() override { set_log_sink({}); }

  void add_file(const std::string& id, const char* ext, int frames) {
    SoundFileFormat f = std::string(ext) == "ogg" ? SoundFileFormat::Ogg
                        : std::string(ext) == "mp3" ? SoundFileFormat::Mp3 : SoundFileFormat::Wav;
    ASSERT_TRUE(write_sound(dir + id + "." + ext, blip(frames), f));
  }

  std::unique_ptr<Sfx> make() {
    // The service borrows the mixer and random source, and its clock reads `now` through the
    // fixture, so a test changes the time just by assigning to it.
    return std::make_unique<Sfx>(SfxDesc{.mixer = &mixer, .dir = dir, .rng = &rng, .clock = [this] { return now; }});
  }
  int playing(const Sfx& s) const {
    int n = 0;
    // Needs a service with a mixer, since voice() returns null without one.
    for (int i = 0; i < Sfx::VOICES; ++i) n += s.voice(i)->is_playing();
    return n;
  }
  float last_pitch(const Sfx& s) const { return s.voice(s.last_voice())->pitch(); }

  TempDir tmp;
  std::string dir;
  Mixer mixer;
  Rng rng{11};
  double now = 10.0;
  std::vector<std::string> log;
};

TEST_F(SfxTest, TheSameIdWaitsFortyFiveMilliseconds) {
  auto sfx = make();
  struct Case {
    double gap;
    // A gap of exactly 45 ms counts as long enough; 44 ms does not.
    int plays;
  } cases[] = {{0.030, 1}, {0.050, 2}, {0.045, 2}, {0.044, 1}, {0.0, 1}};
  for (const Case& c : cases) {
    // A new mixer and service for each case, so neither busy voices nor the last play time carry
    // over.
    Mixer fresh;
    Sfx s(SfxDesc{.mixer = &fresh, .dir = dir, .rng = &rng, .clock = [this] { return now; }});
    now = 10.0;
    s.play("enemy_hit");
    now += c.gap;
    s.play("enemy_hit");
    EXPECT_EQ(playing(s), c.plays) << c.gap;
  }
  // A dropped call does not move the gap on: 30 ms then 20 ms more plays.
  now = 20.0;
  sfx->play("enemy_hit");
  now = 20.030;
  sfx->play("enemy_hit");
  now = 20.050;
  sfx->play("enemy_hit");
  EXPECT_EQ(playing(*sfx), 2);
}

// The clock stands still here, which shows that the gap is kept per id.
TEST_F(SfxTest, DifferentIdsInOneFrameAllPlay) {
  auto sfx = make();
  sfx->play("enemy_hit");
  sfx->play("enemy_death");
  sfx->play("pickup");
  EXPECT_EQ(playing(*sfx), 3);
  EXPECT_EQ(sfx->last_voice(), 2);
}

TEST_F(SfxTest, TonalEffectsPickAStepMovedByTheKey) {
  FixedKey key;
  key.shift = -3;  // A minor
  auto sfx = make();
  sfx->set_key_source(&key);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    // 50 ms is past the 45 ms gap. A dropped call would leave last_pitch reading the previous
    // play.
    now += 0.05;
    sfx->play("pickup", 1.5f);
    float p = last_pitch(*sfx) / 1.5f;
    int semis = int(std::lround(12.0 * std::log2(p)));
    // Rounding alone would hide a pitch between two notes, so the ratio is also compared with the
    // exact semitone.
    EXPECT_NEAR(p, Sfx::semitones(float(semis)), 1e-5);
    seen.insert(semis);
  }
  // Less the key's -3, these are the steps -2, 0, 3 and 5.
  EXPECT_EQ(seen, (std::set<int>{-5, -3, 0, 2}));
}

TEST_F(SfxTest, SingleStepEffectsPlayExactlyAtTheCallersFactorOrTheKey) {
  auto sfx = make();
  for (float factor : {1.0f, 0.8f, Sfx::semitones(3)}) {
    now += 0.05;
    sfx->play("ui_click", factor);
    EXPECT_FLOAT_EQ(last_pitch(*sfx), factor);
  }
  FixedKey key;
  key.shift = 5;
  sfx->set_key_source(&key);
  now += 0.05;
  sfx->play("wave_start");
  EXPECT_FLOAT_EQ(last_pitch(*sfx), Sfx::semitones(5));
}

TEST_F(SfxTest, SpreadEffectsVaryWithinTheirRangeAndIgnoreTheKey) {
  auto sfx = make();
  FixedKey key;
  key.shift = 4;
  sfx->set_key_source(&key);
  struct Case {
    const char* id;
    float spread;
  } cases[] = {{"enemy_hit", 0.15f}, {"shoot_gaze_bolt", 0.06f}, {"mystery", 0.06f}};
  for (const Case& c : cases) {
    float lo = 10, hi = 0;
    for (int i = 0; i < 300; ++i) {
      now += 0.05;
      sfx->play(c.id, 0.5f);
      float p = last_pitch(*sfx) / 0.5f;
      lo = std::min(lo, p);
      hi = std::max(hi, p);
    }
    // For enemy_hit the limits are 0.85 and 1.15. A key shift of 4 would multiply the pitch by
    // about 1.26 and push the highest values past the upper one.
    EXPECT_GE(lo, 1.0f - c.spread - 1e-5f) << c.id;
    EXPECT_LE(hi, 1.0f + c.spread + 1e-5f) << c.id;
    // Spread over most of the range, not stuck on one value.
    EXPECT_LT(lo, 1.0f - c.spread * 0.8f) << c.id;
    EXPECT_GT(hi, 1.0f + c.spread * 0.8f) << c.id;
  }
  sfx->set_key_source(nullptr);  // the key goes before the service does
}

TEST_F(SfxTest, EachIdPlaysAtItsOwnLevel) {
  auto sfx = make();
  struct Case {
    const char* id;
    float db;
  } cases[] = {{"shoot_ichor_spit", -5}, {"shoot_dream_needle", -10}, {"enemy_hit", -9}, {"pickup", -10},
               {"ui_click", -6},        {"victory", -3},             {"mystery", Sfx::DEFAULT_DB}};
  for (const Case& c : cases) {
    sfx->play(c.id);
    EXPECT_FLOAT_EQ(sfx->voice(sfx->last_voice())->volume_db(), c.db) << c.id;
    EXPECT_EQ(sfx->voice(sfx->last_voice())->bus(), "Master");  // no buses given to this mixer
  }
}

TEST_F(SfxTest, WithEveryVoiceBusyTheNextStealsInRotation) {
  auto sfx = make();
  // Nothing is mixed, so each voice stays busy and the loop fills all of them in order.
  for (int i = 0; i < Sfx::VOICES; ++i) {
    now += 0.05;
    sfx->play("enemy_hit");
    EXPECT_EQ(sfx->last_voice(), i);
  }
  EXPECT_EQ(playing(*sfx), 16);
  // Stealing begins at voice 1, not 0.
  for (int expect : {1, 2, 3}) {
    now += 0.05;
    sfx->play("enemy_hit");
    EXPECT_EQ(sfx->last_voice(), expect);
  }
  EXPECT_EQ(playing(*sfx), 16);
}

TEST_F(SfxTest, AFinishedVoiceIsFreeAgain) {
  auto sfx = make();
  sfx->play("enemy_hit");
  sfx->play("enemy_death");
  std::vector<float> out(2 * 12000);
  mixer.mix(out.data(), 12000);  // past the 0.1 s of both, even pitched down
  mixer.update();
  EXPECT_EQ(playing(*sfx), 0);
  // Both voices are free again, and the lowest is taken rather than the one after the last used.
  sfx->play("pickup");
  EXPECT_EQ(sfx->last_voice(), 0);
}

TEST_F(SfxTest, AMissingFileWarnsOnceAndStaysSilent) {
  auto sfx = make();
  sfx->play("no_such_sound");
  // Steps past the repeat gap, so the single log line comes from the miss being remembered and not
  // from a dropped call.
  now += 1.0;
  sfx->play("no_such_sound");
  EXPECT_EQ(playing(*sfx), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "Sfx: no file for 'no_such_sound' in " + dir);
}

TEST_F(SfxTest, ExtensionsAreTriedInOrder) {
  // The lengths tell the files apart: 2400 frames last 0.05 s and 9600 last 0.2 s, so the length
  // check shows that ogg wins over wav.
  add_file("layered", "ogg", 2400);
  add_file("layered", "wav", 9600);
  add_file("only_mp3", "mp3", 9600);
  auto sfx = make();
  sfx->play("layered");
  EXPECT_NEAR(sfx->voice(sfx->last_voice())->length(), 0.05, 0.001);
  sfx->play("only_mp3");
  EXPECT_TRUE(sfx->voice(sfx->last_voice())->is_playing());
  // Extensions tried without success log nothing as long as one of them is found.
  EXPECT_TRUE(log.empty());
}

TEST_F(SfxTest, SwitchedOffOrEmptyPlaysNothing) {
  auto sfx = make();
  sfx->play("");
  sfx->set_enabled(false);
  sfx->play("enemy_hit");
  EXPECT_EQ(playing(*sfx), 0);
  sfx->set_enabled(true);
  // The clock has not moved since the call made while switched off, so that call did not start the
  // repeat gap.
  sfx->play("enemy_hit");
  EXPECT_EQ(playing(*sfx), 1);
}

TEST_F(SfxTest, NoMixerMeansSilenceWithoutTouchingFiles) {
  Sfx sfx(SfxDesc{.dir = dir});
  // This id has no file and would log a warning if it were looked up, so an empty log shows that
  // play returns earlier.
  sfx.play("no_such_sound");
  EXPECT_EQ(sfx.voice(0), nullptr);
  EXPECT_TRUE(log.empty());
}

TEST(SfxIntervals, SemitonesAreEqualTempered) {
  EXPECT_FLOAT_EQ(Sfx::semitones(12), 2.0f);
  EXPECT_FLOAT_EQ(Sfx::semitones(-12), 0.5f);
  EXPECT_FLOAT_EQ(Sfx::semitones(0), 1.0f);
  EXPECT_NEAR(Sfx::semitones(7), 1.4983f, 1e-4);
  // Seven semitones up less an octave, hence half of the value above.
  EXPECT_NEAR(Sfx::semitones(-5), 0.7492f, 1e-4);
}

TEST_F(SfxTest, TheRunDirectorsSoundsReachTheService) {
  auto sfx = make();
  SceneTree tree;
  Rng general{5};
  Settings settings{SettingsDesc{.carry_over = false}};
  Profile profile{ProfileDesc{}};
  GameContext ctx;
  ctx.settings = &settings;
  ctx.profile = &profile;
  ctx.rng = &general;
  ctx.headless = true;
  ctx.sfx = sfx.get();
  GameScreen* m = tree.root()->add<GameScreen>(ctx);
  // Counted after the screen is added, so sounds it may start by itself do not upset the check.
  int before = playing(*sfx);
  m->play_sfx("player_hurt", 0.5f);
  EXPECT_EQ(playing(*sfx), before + 1);
  float p = last_pitch(*sfx);
  // The caller's 0.5 scales the whole ±6% spread, giving 0.47 to 0.53.
  EXPECT_GE(p, 0.5f * 0.94f - 1e-5f);
  EXPECT_LE(p, 0.5f * 1.06f + 1e-5f);
}

}  // namespace
}  // namespace umbra
