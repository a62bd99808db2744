#include "game/audio/music.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <thread>

#include "platform/audio/mixer.h"
#include "game/audio/song_file.h"
#include "platform/audio/sound.h"
#include "platform/audio_bus.h"
#include "temp_dir.h"

namespace umbra {
namespace {

using testing::LogCapture;
using testing::TempDir;
namespace fs = std::filesystem;

// A soundtrack folder of short real WAV songs, played on a mixer that clocks
// itself, so songs truly end and report it.
struct Playback {
  TempDir dir;
  fs::path soundtrack = dir.root() / "soundtrack";
  Mixer mixer{MixerDesc{.self_clocked = true}};
  Rng rng{1234};
  std::map<std::string, int> loads;  // file name to load count

  void song(const std::string& name, double seconds = 0.4) {
    SoundData s;
    s.channels = 1;
    s.samples.resize(size_t(seconds * s.sample_rate));
    for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = 0.2f * float(std::sin(double(i) * 0.05));
    fs::create_directories(soundtrack);
    ASSERT_TRUE(write_sound((soundtrack / name).string(), s));
  }
  void junk(const std::string& name) { dir.write(soundtrack / name, "not a sound at all"); }

  MusicDesc desc() {
    MusicDesc d;
    d.soundtrack_dir = soundtrack.string();
    d.data_dir = dir.data_str();
    d.has_display = false;
    d.mixer = &mixer;
    d.rng = &rng;
    d.load_song = [this](const std::string& path) {
      ++loads[fs::path(path).filename().string()];
      return load_song_for_playback(path);
    };
    return d;
  }
  void frame(Music& m, double dt = 0.05) {
    mixer.update(dt);
    m.step(dt);
  }
  void run(Music& m, double seconds, double dt = 0.05) {
    for (double t = 0; t < seconds; t += dt) frame(m, dt);
  }
};

std::string title(const TrackRef& t) { return t ? t->title : std::string("-"); }

TEST(MusicPlayback, ContextPoolsFollowTagsBossesAndFallbacks) {
  struct Case {
    std::vector<std::string> files;
    std::string context, boss;
    std::set<std::string> plays;  // every title that may play; empty: silence
  };
  const Case cases[] = {
      {{"[Blackout] Dark.wav", "Generic [Boss].wav", "Fight [Wave].wav", "Plain.wav"}, "boss", "the_blackout", {"Dark"}},
      {{"[Unforgettable] Other.wav", "Generic [Boss].wav", "Fight [Wave].wav"}, "boss", "the_blackout", {"Generic"}},
      {{"[Unforgettable] Other.wav", "Fight [Wave].wav", "Plain.wav"}, "boss", "the_blackout", {"Fight"}},
      {{"[Unforgettable] Other.wav", "Plain.wav"}, "boss", "the_blackout", {"Plain"}},
      {{"Generic [Boss].wav", "Fight [Wave].wav"}, "boss", "", {"Generic"}},
      // A boss theme that is also tagged for waves never plays in ordinary waves.
      {{"Theme [Wave] [Unforgettable].wav", "Fight [Wave].wav"}, "wave", "", {"Fight"}},
      {{"Theme [Wave] [Unforgettable].wav", "Plain.wav"}, "wave", "", {"Plain"}},
      {{"Plain.wav", "Other Plain.wav", "Win [Victory].wav"}, "menu", "", {"Plain", "Other Plain"}},
      {{"Plain.wav", "Fight [Wave].wav"}, "victory", "", {}},
      {{"Plain.wav", "Fight [Wave].wav"}, "defeat", "", {}},
      {{"Lose [Defeat].wav", "Fight [Wave].wav"}, "defeat", "", {"Lose"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context + " " + c.boss + " with " + c.files.front());
    Playback pb;
    for (const std::string& f : c.files) pb.song(f);
    Music m(pb.desc());
    std::set<std::string> played;
    m.playback().track_changed.connect([&](const TrackRef& t) { played.insert(title(t)); });
    m.playback().play_context(c.context, c.boss);
    pb.frame(m);
    for (int i = 0; i < 12; ++i) {
      m.playback().next_track();
      pb.frame(m);
    }
    EXPECT_EQ(played, c.plays);
    EXPECT_EQ(m.playback().current() == nullptr, c.plays.empty());
  }
}

TEST(MusicPlayback, RepeatedAndSharedContextsKeepTheSongGoing) {
  Playback pb;
  pb.song("Both [Wave] [Shop].wav", 5.0);
  pb.song("Only [Shop].wav", 5.0);
  pb.song("Calm [Menu].wav", 5.0);
  Music m(pb.desc());
  int starts = 0;
  m.playback().track_changed.connect([&](const TrackRef&) { ++starts; });

  m.playback().play_context("wave");
  pb.run(m, 0.2);
  ASSERT_EQ(title(m.playback().current()), "Both");
  m.playback().play_context("wave");
  pb.run(m, 0.2);
  m.playback().play_context("shop");
  pb.run(m, 0.2);
  EXPECT_EQ(title(m.playback().current()), "Both");
  EXPECT_EQ(starts, 1);

  m.playback().play_context("menu");
  pb.run(m, 0.2);
  EXPECT_EQ(title(m.playback().current()), "Calm");
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(m.playback().context(), "menu");
}

TEST(MusicPlayback, CrossfadeDuckAndStopLevels) {
  Playback pb;
  pb.song("One [Wave].wav", 6.0);
  pb.song("Two [Wave].wav", 6.0);
  pb.song("Three [Menu].wav", 6.0);
  Music m(pb.desc());
  ASSERT_NE(m.playback().player(0), nullptr);
  ASSERT_NE(m.playback().player(1), nullptr);
  EXPECT_FLOAT_EQ(m.playback().player(0)->volume_db(), MUSIC_SILENT_DB);
  EXPECT_FALSE(m.playback().player(0)->is_playing() || m.playback().player(1)->is_playing());

  m.playback().play_context("wave");
  pb.frame(m);
  int first = m.playback().front_player();
  EXPECT_TRUE(m.playback().player(first)->is_playing());
  EXPECT_FLOAT_EQ(m.playback().player(first)->volume_db(), 0.0f);

  m.playback().set_paused_duck(true);
  EXPECT_FLOAT_EQ(m.playback().player(first)->volume_db(), MUSIC_DUCK_DB);

  // A song that begins while ducked comes in at the ducked level; the old one
  // fades out and stops once the crossfade is over.
  m.playback().next_track();
  pb.frame(m);
  int second = m.playback().front_player();
  ASSERT_NE(second, first);
  EXPECT_FLOAT_EQ(m.playback().player(second)->volume_db(), MUSIC_DUCK_DB);
  EXPECT_FLOAT_EQ(m.playback().player(first)->volume_db(), MUSIC_SILENT_DB);
  pb.run(m, 1.2);
  EXPECT_TRUE(m.playback().player(first)->is_playing());
  pb.run(m, 0.5);
  EXPECT_FALSE(m.playback().player(first)->is_playing());
  EXPECT_TRUE(m.playback().player(second)->is_playing());

  m.playback().set_paused_duck(false);
  EXPECT_FLOAT_EQ(m.playback().player(second)->volume_db(), 0.0f);

  // "victory" has no songs: the music stops over the crossfade time.
  m.playback().play_context("victory");
  EXPECT_EQ(m.playback().current(), nullptr);
  EXPECT_EQ(m.playback().describe(m.playback().current()), "Nothing playing");
  pb.run(m, 1.2);
  EXPECT_TRUE(m.playback().player(second)->is_playing());
  pb.run(m, 0.5);
  EXPECT_FALSE(m.playback().player(0)->is_playing() || m.playback().player(1)->is_playing());

  // A later context with songs starts it again.
  m.playback().play_context("menu");
  pb.frame(m);
  EXPECT_EQ(title(m.playback().current()), "Three");
}

TEST(MusicPlayback, ASongPlaysOnceAndTheNextFollowsWhenItEnds) {
  Playback pb;
  pb.song("Loop [Menu].wav", 0.3);
  Music m(pb.desc());
  std::vector<std::string> starts;
  m.playback().track_changed.connect([&](const TrackRef& t) { starts.push_back(title(t)); });
  m.playback().play_context("menu");
  pb.frame(m);
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_TRUE(m.playback().current()->length);
  EXPECT_NEAR(*m.playback().current()->length, 0.3, 0.01);
  EXPECT_FALSE(m.playback().player(m.playback().front_player())->loop());
  // A pool of one plays the same song again when it ends.
  pb.run(m, 1.0);
  EXPECT_GE(starts.size(), 3u);
  for (const std::string& s : starts) EXPECT_EQ(s, "Loop");
}

TEST(MusicPlayback, RecentSongsAreAvoidedByHalfTheLibrary) {
  auto starts_with = [](int count) {
    Playback pb;
    for (int i = 0; i < count; ++i) pb.song("Song " + std::string(1, char('A' + i)) + " [Wave].wav", 5.0);
    Music m(pb.desc());
    std::vector<std::string> starts;
    m.playback().track_changed.connect([&](const TrackRef& t) { starts.push_back(title(t)); });
    m.playback().play_context("wave");
    pb.frame(m);
    for (int i = 0; i < 40; ++i) {
      m.playback().next_track();
      pb.frame(m);
    }
    return starts;
  };

  // Ten songs: the last five started are never picked, so any six in a row differ.
  std::vector<std::string> ten = starts_with(10);
  ASSERT_EQ(ten.size(), 41u);
  for (size_t i = 0; i + 6 <= ten.size(); ++i) {
    std::set<std::string> window(ten.begin() + long(i), ten.begin() + long(i) + 6);
    EXPECT_EQ(window.size(), 6u) << "at " << i;
  }

  // Three songs: only the current one is held back, so a song comes back
  // after a single other now and then.
  std::vector<std::string> three = starts_with(3);
  bool came_back = false;
  for (size_t i = 1; i < three.size(); ++i) {
    EXPECT_NE(three[i], three[i - 1]);
    if (i >= 2 && three[i] == three[i - 2]) came_back = true;
  }
  EXPECT_TRUE(came_back);
}

TEST(MusicPlayback, TheNextSongIsLoadedAheadAndStartsWithoutLoadingAgain) {
  Playback pb;
  pb.song("A [Shop].wav", 5.0);
  pb.song("B [Shop].wav", 5.0);
  Music m(pb.desc());
  m.playback().play_context("shop");
  pb.frame(m);
  ASSERT_NE(m.playback().current(), nullptr);
  // Both songs are loaded: the one playing and the one lined up next.
  EXPECT_EQ(pb.loads["A [Shop].wav"], 1);
  EXPECT_EQ(pb.loads["B [Shop].wav"], 1);
  std::string first = title(m.playback().current());
  m.playback().next_track();
  pb.frame(m);
  EXPECT_NE(title(m.playback().current()), first);
  EXPECT_EQ(pb.loads[first == "A" ? "B [Shop].wav" : "A [Shop].wav"], 1);
}

TEST(MusicPlayback, AFailedLoadIsSkippedAndThePreviousSongGoesOn) {
  Playback pb;
  pb.song("Good [Menu].wav", 5.0);
  pb.junk("Broken [Wave].wav");
  Music m(pb.desc());
  m.playback().play_context("menu");
  pb.frame(m);
  ASSERT_EQ(title(m.playback().current()), "Good");
  LogCapture log;
  m.playback().play_context("wave");
  pb.frame(m);
  EXPECT_TRUE(log.any_contains("Music: can't load " + (pb.soundtrack / "Broken [Wave].wav").string()));
  EXPECT_EQ(title(m.playback().current()), "Good");
  EXPECT_TRUE(m.playback().player(m.playback().front_player())->is_playing());
}

TEST(MusicPlayback, SongsLoadOnTheWorkerPool) {
  Playback pb;
  pb.song("A [Wave].wav", 5.0);
  pb.song("B [Wave].wav", 5.0);
  WorkerPool pool{{.threads = 1}};
  MusicDesc d = pb.desc();
  d.workers = &pool;
  Music m(std::move(d));
  m.playback().play_context("wave");
  for (int i = 0; i < 200 && !m.playback().current(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pb.frame(m, 0.005);
  }
  ASSERT_NE(m.playback().current(), nullptr);
  std::string first = title(m.playback().current());
  for (int i = 0; i < 200 && title(m.playback().current()) == first; ++i) {
    if (i == 0) m.playback().next_track();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pb.frame(m, 0.005);
  }
  EXPECT_NE(title(m.playback().current()), first);
}

TEST(MusicPlayback, WithoutAMixerNothingPlays) {
  Playback pb;
  pb.song("A [Wave].wav");
  MusicDesc d = pb.desc();
  d.mixer = nullptr;
  Music m(std::move(d));
  m.playback().play_context("wave");
  m.step(0.1);
  EXPECT_EQ(m.playback().current(), nullptr);
  EXPECT_EQ(m.playback().context(), "wave");
}

TEST(MusicPlayback, DescribeGivesTitleLengthAndArtist) {
  auto track = [](std::string title, std::string artist, std::optional<double> length = std::nullopt,
                  std::optional<double> key_length = std::nullopt) {
    auto t = std::make_shared<Track>();
    t->title = std::move(title);
    t->artist = std::move(artist);
    t->length = length;
    if (key_length) t->key = SongKey{.length = *key_length};
    return t;
  };
  struct Case {
    TrackRef track;
    std::string text;
    double length;
  };
  const Case cases[] = {
      {track("Song", ""), "Song", 0.0},
      {track("Song", "Band", 75.9), "Song  1:15\nBand", 75.9},
      {track("Song", "", 5.0), "Song  0:05", 5.0},
      // Before it ever played, the length shipped with its key.
      {track("Keyed", "", std::nullopt, 61.7), "Keyed  1:01", 61.7},
      {track("Long", "X", 600.0, 61.7), "Long  10:00\nX", 600.0},
      // A song whose file gave no length is not given the key file's instead.
      {track("Unknown", "", 0.0, 61.7), "Unknown", 0.0},
      // A hand-edited key file's length is believed only within reason.
      {track("Edited", "", std::nullopt, 1e300), "Edited", 0.0},
      {track("", ""), "", 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MusicPlayback::describe(c.track), c.text);
    EXPECT_DOUBLE_EQ(MusicPlayback::length_of(c.track), c.length);
  }
  Playback pb;
  Music m(pb.desc());
  EXPECT_EQ(m.playback().describe(nullptr), "Nothing playing");
  EXPECT_DOUBLE_EQ(m.playback().length_of(nullptr), 0.0);
}

}  // namespace
}  // namespace umbra

namespace umbra {
namespace {

// Pulls the mix by hand, block by block as the sound card does, with the
// main thread's frame between blocks; returns what came out.
std::vector<float> listen(Mixer& mixer, Music& m, double seconds) {
  constexpr int BLOCK = 512;
  std::vector<float> all, block(BLOCK * 2);
  for (int b = 0; b < int(seconds * AUDIO_MIX_RATE / BLOCK); ++b) {
    mixer.mix(block.data(), BLOCK);
    all.insert(all.end(), block.begin(), block.end());
    mixer.update();
    m.step(double(BLOCK) / AUDIO_MIX_RATE);
  }
  return all;
}

double rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

TEST(MusicPlayback, MusicFollowsTheMusicBusWhateverTheStartUpOrder) {
  // buses_first: the mixer knows the buses before the service makes its
  // players; otherwise (as the game starts) only afterwards.
  auto level = [](bool buses_first, float music_db, bool mute) {
    Playback pb;
    pb.song("Theme [Menu].wav", 3.0);
    Mixer mixer;
    AudioBuses buses;
    int music = buses.add_bus("Music");
    buses.add_bus("SFX");
    buses.set_volume_db(music, music_db);
    buses.set_mute(music, mute);
    if (buses_first) mixer.set_buses(&buses);
    MusicDesc d = pb.desc();
    d.mixer = &mixer;
    Music m(std::move(d));
    if (!buses_first) mixer.set_buses(&buses);
    m.playback().play_context("menu");
    std::vector<float> out = listen(mixer, m, 1.5);  // past the fade-in
    EXPECT_EQ(m.playback().player(m.playback().front_player())->bus(), "Music");
    return rms(out, out.size() - 24000, out.size());
  };
  for (bool buses_first : {true, false}) {
    SCOPED_TRACE(buses_first ? "buses first" : "players first");
    double full = level(buses_first, 0.0f, false);
    ASSERT_GT(full, 0.05);
    EXPECT_NEAR(level(buses_first, -20.0f, false) / full, 0.1, 0.005);
    EXPECT_EQ(level(buses_first, 0.0f, true), 0.0);
  }
}

TEST(MusicPlayback, APoolOfOneRepeatsWithoutAHole) {
  Playback pb;
  pb.song("Only [Shop].wav", 1.0);  // a steady tone to the last sample
  Mixer mixer;
  MusicDesc d = pb.desc();
  d.mixer = &mixer;
  Music m(std::move(d));
  int starts = 0;
  m.playback().track_changed.connect([&](const TrackRef&) { ++starts; });
  m.playback().play_context("shop");
  std::vector<float> out = listen(mixer, m, 3.5);
  EXPECT_GE(starts, 3);
  // Past the first fade-in (0.9 s), every 10 ms holds the tone at full
  // level, through each end and new start.
  const size_t frame = 2, window = 480 * frame;
  const double steady = rms(out, 44160 * frame, 47040 * frame);
  ASSERT_GT(steady, 0.1);
  int quiet_windows = 0;
  for (size_t at = 44160 * frame; at + window <= out.size(); at += window)
    quiet_windows += rms(out, at, at + window) < steady * 0.5;
  // Each repeat costs at most the rest of the block the card was playing
  // when the song ended (under 11 ms): a window or two, never a hole.
  EXPECT_LE(quiet_windows, 2 * 2);
}

TEST(MusicPlayback, ASongStillLoadingForTheOldContextIsDropped) {
  Playback pb;
  pb.song("Fight [Wave].wav", 5.0);
  pb.song("Calm [Shop].wav", 5.0);
  Music m(pb.desc());
  m.playback().play_context("wave");
  pb.frame(m);
  ASSERT_EQ(title(m.playback().current()), "Fight");
  // The shop opens and a wave starts in the same frame.
  m.playback().play_context("shop");
  m.playback().play_context("wave");
  pb.run(m, 2.0);
  EXPECT_EQ(title(m.playback().current()), "Fight");
  EXPECT_EQ(pb.loads["Calm [Shop].wav"], 1);
}

TEST(MusicPlayback, ARescanKeepsThePendingSongOnItsNewRecord) {
  Playback pb;
  pb.song("Fight [Wave].wav", 5.0);
  MusicDesc d = pb.desc();
  d.system_music_dir = (pb.dir.root() / "Music").string();
  Music m(std::move(d));
  m.playback().play_context("wave");  // loading; begins at the next frame
  m.library().check_for_new_music();
  pb.frame(m);
  ASSERT_NE(m.playback().current(), nullptr);
  const std::vector<TrackRef>& tracks = m.library().tracks();
  EXPECT_NE(std::find(tracks.begin(), tracks.end(), m.playback().current()), tracks.end())
      << "the playing record is the library's own";
  EXPECT_GT(MusicPlayback::length_of(tracks[0]), 4.9);
}

TEST(MusicPlayback, ASongStillLoadingWhoseFileIsGoneAtARescanIsNotStarted) {
  Playback pb;
  pb.song("Fight [Wave].wav", 5.0);
  pb.song("Calm [Menu].wav", 5.0);
  Music m(pb.desc());
  m.playback().play_context("menu");
  pb.frame(m);
  ASSERT_EQ(title(m.playback().current()), "Calm");
  m.playback().play_context("wave");  // loaded, begins at the next frame
  fs::remove(pb.soundtrack / "Fight [Wave].wav");
  m.library().check_for_new_music();
  pb.run(m, 0.5);
  EXPECT_EQ(title(m.playback().current()), "Calm") << "what played goes on";
  EXPECT_EQ(m.library().tracks().size(), 1u);
}

TEST(MusicPlayback, SongsTooLargeAreSkippedAndGarbageLengthsAreUnknown) {
  Playback pb;
  pb.song("Fine [Menu].wav", 1.0);
  // A sparse file far beyond what a song may be: never read.
  fs::path huge = pb.soundtrack / "Huge [Menu].wav";
  pb.dir.write(huge, "RIFF");
  fs::resize_file(huge, MAX_SONG_BYTES + 1);
  LogCapture log;
  EXPECT_FALSE(load_song_for_playback(huge.string()));
  EXPECT_TRUE(log.any_contains("skipping " + huge.string()));
  EXPECT_TRUE(load_song_for_playback((pb.soundtrack / "Fine [Menu].wav").string()));

  // Lengths from a damaged header or a hand-edited record are shown as unknown.
  Music m(pb.desc());
  for (double bad : {2.09e14, -5.0, 1e308, std::nan(""), std::numeric_limits<double>::infinity()}) {
    auto t = std::make_shared<Track>(Track{.title = "Odd", .length = bad});
    EXPECT_EQ(m.playback().length_of(t), 0.0) << bad;
    EXPECT_EQ(m.playback().describe(t), "Odd") << bad;
  }
  auto ok = std::make_shared<Track>(Track{.title = "Fine", .length = 125.7});
  EXPECT_EQ(m.playback().describe(ok), "Fine  2:05");
}

}  // namespace
}  // namespace umbra
