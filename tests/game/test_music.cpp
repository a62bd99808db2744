/*
 * Tests the music library from file names and tags through to stored keys, background key
 * measuring and the playing song. A test fills a temporary folder tree through Library, takes a
 * MusicDesc from it and constructs Music, which scans the folders and, with a display, queues
 * measuring on Library's pool. Results reach the main thread only when the pool's main-thread
 * calls are run, so tests call settle() before they read measured keys and begin() before they
 * read the current song. Restarts are imitated by constructing a second Music on the same Library,
 * where the key cache in the data folder is the state that carries over.
 */
#include "game/audio/music.h"
#include "game/audio/music_key.h"
#include "game/audio/song_file.h"
#include "platform/audio/sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <chrono>
#include <set>
#include <thread>

#include "platform/audio/mixer.h"
#include "platform/json_file.h"
#include "temp_dir.h"
#include "../platform/vbr_mp3.h"

namespace umbra {
namespace {

using testing::LogCapture;
using testing::TempDir;
namespace fs = std::filesystem;

using Json = nlohmann::ordered_json;

// A steady A minor triad.
class ChordSong : public SongAudio {
 public:
  // The length alone decides whether such a song can be measured: 8.0 seconds gives A minor in
  // these tests, 4.9 seconds is too short and ends as a placeholder.
  explicit ChordSong(double seconds) : seconds_(seconds) {}
  double length() const override { return seconds_; }
  // Writes interleaved stereo at a fixed 44100 Hz and returns the frames that lie inside the song.
  // The notes are computed from the absolute frame number, so separate calls join without a jump
  // in phase.
  size_t render(double at, float* out, size_t frames) const override {
    size_t total = size_t(seconds_ * 44100), first = size_t(at * 44100);
    // The comparison comes first because both counts are unsigned and a start past the end would
    // wrap to a huge number. For 8 seconds total is 352800; a call at 7.5 starts at 330750, so
    // asking for 30000 frames gives 22050.
    size_t n = first >= total ? 0 : std::min(frames, total - first);
    for (size_t i = 0; i < n; ++i) {
      double t = double(first + i) / 44100;
      float v = 0;
      // Note numbers become frequencies with 69 as 440 Hz and 12 steps to the octave. The low A is
      // 57, and 57 mod 12 is 9, the root the key tests expect. The sum of four sines can pass 1.0,
      // which does no harm here because this audio is measured and not played.
      for (int m : {57, 60, 64, 69}) v += float(std::sin(2 * std::numbers::pi * 440 * std::pow(2.0, (m - 69) / 12.0) * t));
      out[2 * i] = out[2 * i + 1] = v;
    }
    return n;
  }

 private:
  double seconds_;
};

// ID3v2.3 text frames in Latin-1.
std::string mp3_with_tags(const std::vector<std::pair<std::string, std::string>>& frames) {
  std::string body;
  for (const auto& [id, text] : frames) {
    // The frame size counts the encoding byte in front of the text, so "Tagged" is stored as 7.
    uint32_t n = uint32_t(text.size() + 1);
    body += id;
    // Version 2.3 frame sizes are plain big-endian 32-bit numbers, unlike the size in the tag
    // header below.
    body += char(n >> 24), body += char(n >> 16), body += char(n >> 8), body += char(n);
    // Two zero flag bytes, then a zero encoding byte that marks the text as Latin-1.
    body += std::string(2, '\0') + '\0' + text;
  }
  uint32_t s = uint32_t(body.size());
  std::string tag = "ID3";
  tag += char(3), tag += char(0), tag += char(0);
  // The header size carries 7 bits per byte, so that the top bit stays clear. A body of 200 bytes
  // is written as 0, 0, 1, 72, since 128 + 72 = 200. The 10 header bytes are not counted.
  tag += char((s >> 21) & 0x7f), tag += char((s >> 14) & 0x7f), tag += char((s >> 7) & 0x7f), tag += char(s & 0x7f);
  // The filler after the tag stands where the audio would be; the tag tests read only the text
  // frames.
  return tag + body + std::string(300, '\x55');
}

// The world a test runs in: folders, worker pool, mixer and random source. The descriptions it
// hands out point back into it, so it must outlive a Music built from them and must not be moved.
// Declaring it before Music gives that order, as locals are destroyed in reverse.
struct Library {
  TempDir dir;
  fs::path soundtrack = dir.root() / "res" / "audio/music/soundtrack";
  fs::path music_root = dir.root() / "Music";
  fs::path user = music_root / "Umbrakin";
  // A single worker lets a test hold up measuring by occupying one thread.
  WorkerPool pool{{.threads = 1}};
  // Atomic because the decoder runs on the pool's thread while the test reads the count.
  std::atomic<int> decodes{0};
  Mixer mixer{MixerDesc{.self_clocked = true}};
  // A fixed seed keeps the picks repeatable from run to run.
  Rng rng{3};

  // Describes the folders and a fake decoder, with no mixer or song loader set. The display flag
  // decides whether keys are measured, so tests that don't care about measuring leave it false.
  MusicDesc desc(bool display = false) {
    MusicDesc d;
    d.soundtrack_dir = soundtrack.string();
    d.data_dir = dir.data_str();
    d.system_music_dir = music_root.string();
    d.has_display = display;
    d.workers = &pool;
    // The outcome is chosen by a word in the path, not by the file's bytes: "broken" fails,
    // "short" gives 4.9 seconds and other names 8.0. The count goes up before the failure is
    // decided, so a failed decode counts too.
    d.decode = [this](const std::string& path) -> std::unique_ptr<SongAudio> {
      ++decodes;
      if (path.find("broken") != std::string::npos) return nullptr;
      return std::make_unique<ChordSong>(path.find("short") != std::string::npos ? 4.9 : 8.0);
    };
    return d;
  }
  // The same, and every song plays (as one short tone, whatever its file holds).
  MusicDesc playable(bool display = false) {
    fs::path tone = dir.root() / "tone.wav";
    // The tone is written on the first call and reused by later ones. It is 3 seconds of mono,
    // which is why a song that has begun reports a length of about 3.0.
    if (!fs::exists(tone)) {
      SoundData s;
      s.channels = 1;
      s.samples.assign(size_t(3 * s.sample_rate), 0.1f);
      write_sound(tone.string(), s);
    }
    MusicDesc d = desc(display);
    d.mixer = &mixer;
    d.rng = &rng;
    // The tone's path is captured by value because the local is gone when a song is loaded. The
    // requested path is ignored, so even a file holding just "x" plays.
    d.load_song = [tone](const std::string&) { return load_song_for_playback(tone.string()); };
    return d;
  }
  void song(const fs::path& p, const std::string& bytes = "x") const { dir.write(p, bytes); }
  // Runs the measuring task to its end and delivers its results.
  void settle(Music& m) {
    m.library().wait_for_measuring();
    pool.run_main_thread_calls();
  }
  // Steps until the song asked for (loading on the pool) has begun.
  static void begin(Music& m) {
    // A copy, since the record behind current() is replaced while stepping. It may be null, in
    // which case the loop waits for a first song.
    const TrackRef before = m.playback().current();
    // Gives up after 400 rounds of 2 ms, about 0.8 seconds of sleeping, without failing the test.
    // Callers therefore check current() themselves. Starting the same record again isn't noticed
    // and runs to the limit.
    for (int i = 0; i < 400 && m.playback().current() == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      m.step();
    }
  }
  // Asks for the menu's songs and lets the one picked begin.
  static const Track& play_menu(Music& m) {
    m.playback().play_context("menu");
    begin(m);
    // A non-fatal check, because googletest's ASSERT macros can't be used in a function that
    // returns a value. The static empty track gives the returned reference something to refer to
    // after a failure.
    EXPECT_TRUE(m.playback().current()) << "a song began";
    static const Track none;
    return m.playback().current() ? *m.playback().current() : none;
  }
};

// The key stored for a track file key; a failure and a default when there is none.
SongKey key(const Music& m, std::string_view file) {
  const SongKey* k = m.library().key_of(file);
  EXPECT_NE(k, nullptr) << "no key for " << file;
  return k ? *k : SongKey{};
}

TEST(MusicNames, FileNamesGiveTitlesArtistsContextsAndBosses) {
  struct Case {
    const char* name;
    const char* title;
    const char* artist;
    std::vector<std::string> contexts;
    std::vector<std::string> bosses;
  };
  // The cases fix how words are split. "boss_fight" yields two contexts because the underscore
  // separates words, while "bossfight" is one unknown word. Fight and Combat both mean "wave" and
  // give it once, a named boss brings in the "boss" context by itself, and a bracket that never
  // closes stays in the title.
  const Case cases[] = {
      {"Artist - Song [Shop].ogg", "Song", "Artist", {"shop"}, {}},
      {"[BOSS] [BLACKOUT] Theme.mp3", "Theme", "", {"boss"}, {"the_blackout"}},
      {"Dark [Unforgettable].wav", "Dark", "", {"boss"}, {"the_unforgettable"}},
      {"Victory Lap.ogg", "Victory Lap", "", {"victory"}, {}},
      {"Night Drive [Battle].ogg", "Night Drive", "", {"wave"}, {}},
      {"bossfight.ogg", "bossfight", "", {}, {}},
      {"boss_fight.ogg", "boss_fight", "", {"boss", "wave"}, {}},
      {"Title Win Fight Combat 2 Lose.wav", "Title Win Fight Combat 2 Lose", "", {"menu", "victory", "wave", "defeat"}, {}},
      {"[The Blackout] [BLACKOUT] x - y.ogg", "y", "x", {"boss"}, {"the_blackout"}},
      {"Odd [open bracket.ogg", "Odd [open bracket", "", {}, {}},
  };
  for (const Case& c : cases) {
    // The folder doesn't exist, so this also shows that a file which can't be opened is still
    // described from its name, the .mp3 case included.
    Track r = MusicLibrary::describe_file("/nowhere/" + std::string(c.name));
    EXPECT_EQ(r.title, c.title) << c.name;
    EXPECT_EQ(r.artist, c.artist) << c.name;
    EXPECT_EQ(r.contexts, c.contexts) << c.name;
    EXPECT_EQ(r.bosses, c.bosses) << c.name;
    EXPECT_EQ(r.file, c.name);
    EXPECT_EQ(r.path, "/nowhere/" + std::string(c.name));
    EXPECT_EQ(r.track_number, 0);
    EXPECT_EQ(r.source, TrackSource::Game);
    EXPECT_FALSE(r.length) << "no length until it plays";
    EXPECT_FALSE(r.key);
  }
  // The general word, empty brackets and a bare article must not match a boss.
  EXPECT_TRUE(MusicLibrary::bosses_from({"[BOSS]", "[]", "the"}).empty());
}

TEST(MusicNames, Mp3TagsTakePrecedenceOverTheName) {
  TempDir dir;
  auto titled = dir.root() / "A - B.mp3";
  // "3/12" is track 3 of 12, and only the part before the slash is kept.
  dir.write(titled, mp3_with_tags({{"TIT2", "Tagged"}, {"TRCK", "3/12"}, {"TALB", "Alb"}, {"TYER", "2021"}}));
  Track r = MusicLibrary::describe_file(titled.string());
  EXPECT_EQ(r.title, "Tagged");
  EXPECT_EQ(r.artist, "") << "the name is not split when the title is tagged";
  EXPECT_EQ(r.track_number, 3);
  EXPECT_EQ(r.album, "Alb");
  EXPECT_EQ(r.year, "2021");

  auto artist_only = dir.root() / "C - D [x].mp3";
  dir.write(artist_only, mp3_with_tags({{"TPE1", "Someone"}}));
  Track a = MusicLibrary::describe_file(artist_only.string());
  // With the artist tagged, the name still supplies the title but isn't split at the dash; the
  // bracketed part is removed as usual.
  EXPECT_EQ(a.title, "C - D");
  EXPECT_EQ(a.artist, "Someone");

  // Comment, grouping and user frames name contexts and bosses too.
  auto tagged = dir.root() / "Plain.MP3";
  // A TXXX frame holds a description, a zero byte and the value. The string is put together in
  // steps because a literal passed as a C string would end at the zero.
  std::string txxx = "use";
  txxx += '\0';
  txxx += "defeat";
  dir.write(tagged, mp3_with_tags({{"TIT1", "Unforgettable"}, {"TXXX", txxx}}));
  Track t = MusicLibrary::describe_file(tagged.string());
  // "defeat" comes from the user frame, and "boss" is added after it because the grouping frame
  // names a boss.
  EXPECT_EQ(t.contexts, (std::vector<std::string>{"defeat", "boss"}));
  EXPECT_EQ(t.bosses, std::vector<std::string>{"the_unforgettable"});

  // Tags are read only from MP3s.
  auto ogg = dir.root() / "Other.ogg";
  dir.write(ogg, mp3_with_tags({{"TIT2", "Hidden"}}));
  EXPECT_EQ(MusicLibrary::describe_file(ogg.string()).title, "Other");
}

TEST(MusicLibrary, RescanTakesAcceptedSongsOnceAndSortsThem) {
  Library lib;
  // Names ending in .import or .remap count as the song they stand for: c.wav and c.wav.import
  // make one track, and e.mp3.remap.import loses both endings. The .flac and .txt files are not
  // accepted.
  for (const char* n : {"b.ogg", "Song.MP3", "Song.flac", "notes.txt", "c.wav.import", "c.wav", "d.ogg.remap",
                        "e.mp3.remap.import"})
    lib.song(lib.soundtrack / n);
  lib.dir.write(lib.soundtrack / "a.mp3", mp3_with_tags({{"TALB", "Zeta"}, {"TRCK", "2"}}));
  lib.dir.write(lib.soundtrack / "z.mp3", mp3_with_tags({{"TALB", "Zeta"}, {"TRCK", "1"}}));
  lib.song(lib.user / "a.mp3");
  lib.song(lib.user / "Mine.ogg");
  lib.song(lib.user / "skip.flac");
  // Subfolders are not searched, so this song must be absent from the list.
  lib.song(lib.user / "sub" / "deep.ogg");

  LogCapture log;
  // The display flag is needed for the summary line checked below, as nothing is logged without
  // one. The log capture stands before Music because the scan happens during construction.
  Music m(lib.desc(true));
  std::vector<std::string> files;
  const std::vector<TrackRef>& tracks = m.library().tracks();
  for (const TrackRef& t : tracks) files.push_back(t->file);
  // Built-in first (albums "" before "Zeta", then by track), then the player's.
  // Titles compare by code point, so "Song" sorts before "b".
  EXPECT_EQ(files, (std::vector<std::string>{"Song.MP3", "b.ogg", "c.wav", "d.ogg", "e.mp3", "z.mp3", "a.mp3",
                                             "user/Mine.ogg", "user/a.mp3"}));
  // Two files are called a.mp3. The "user/" prefix in the file key keeps them apart, so each must
  // still lead to its own folder and source.
  EXPECT_EQ(tracks[6]->path, (lib.soundtrack / "a.mp3").string());
  EXPECT_EQ(tracks[6]->source, TrackSource::Game);
  EXPECT_EQ(tracks[8]->path, (lib.user / "a.mp3").string());
  EXPECT_EQ(tracks[8]->source, TrackSource::Player);
  EXPECT_TRUE(log.any_contains("Soundtrack: 9 track(s), 2 of them yours"));
  lib.settle(m);
}

TEST(MusicLibrary, KeyFilesLoadCacheFirstThenShippedKeys) {
  Library lib;
  lib.song(lib.soundtrack / "a.ogg");
  lib.dir.write(lib.soundtrack / "keys.json",
                R"({"a.ogg": {"root": 7, "mode": "major", "confidence": 0.8, "length": 93.5}, "bad": 3, "nokey": {"mode": "major"}})");
  lib.dir.write(lib.dir.data() / "music_keys.json",
                R"({"a.ogg": {"root": 1, "mode": "minor"}, "user/b.ogg": {"root": 2, "mode": "minor"}})");
  Music m(lib.desc());
  // Both files have a record for a.ogg, and the shipped root 7 replaces the cached 1. The cached
  // key of user/b.ogg stays although no such song exists.
  EXPECT_EQ(key(m, "a.ogg"), (SongKey{.root = 7, .mode = KeyMode::Major, .confidence = 0.8, .length = 93.5}));
  EXPECT_EQ(key(m, "user/b.ogg"), (SongKey{.root = 2, .mode = KeyMode::Minor}));
  EXPECT_FALSE(m.library().key_of("bad"));
  EXPECT_FALSE(m.library().key_of("nokey"));
  // The track carries the key of its file, and shows the shipped length before it ever plays.
  ASSERT_EQ(m.library().tracks().size(), 1u);
  EXPECT_EQ(m.library().tracks()[0]->key, key(m, "a.ogg"));
  // 93.5 seconds is shown as 1:33: one minute, 33 seconds and the half dropped.
  EXPECT_EQ(MusicPlayback::describe(m.library().tracks()[0]), "a  1:33");

  // Damaged files are skipped.
  Library broken;
  broken.dir.write(broken.soundtrack / "keys.json", "{not json");
  // Valid JSON, but an array where an object of records is expected, so it has to be refused after
  // parsing.
  broken.dir.write(broken.dir.data() / "music_keys.json", "[1, 2]");
  LogCapture log;
  Music n(broken.desc());
  EXPECT_TRUE(n.library().keys().empty());
}

// A damaged cache is reported once, at start; the keys measured since make
// it anew rather than report it again with each song.
TEST(MusicLibrary, ADamagedKeyCacheIsReportedOnceAndWrittenAnew) {
  Library lib;
  lib.song(lib.soundtrack / "tune.ogg");
  lib.song(lib.user / "tune.ogg");
  // The text breaks off inside a string, as after an interrupted write. Two songs lack a key here,
  // so a report repeated with each stored key would be counted more than once below.
  lib.dir.write(lib.dir.data() / "music_keys.json", R"({"tune.ogg": {"root": 3, "mo)");
  LogCapture log;
  {
    Music m(lib.desc(true));
    lib.settle(m);
  }
  int reports = 0;
  for (const std::string& l : log.lines)
    if (l.find("music_keys.json") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
  auto cache = parse_json(TempDir::read(lib.dir.data() / "music_keys.json"));
  ASSERT_TRUE(cache);
  EXPECT_TRUE(cache->contains("tune.ogg"));
  EXPECT_TRUE(cache->contains("user/tune.ogg"));
}

TEST(MusicLibrary, MissingKeysAreMeasuredInTheBackgroundAndCached) {
  Library lib;
  lib.song(lib.soundtrack / "known.ogg");
  lib.song(lib.soundtrack / "tune.ogg");
  lib.song(lib.soundtrack / "broken.ogg");
  lib.song(lib.soundtrack / "short.wav");
  lib.song(lib.user / "tune.ogg");
  lib.dir.write(lib.soundtrack / "keys.json", R"({"known.ogg": {"root": 4, "mode": "major"}})");

  LogCapture log;
  {
    Music m(lib.desc(true));
    // Four of the five songs: known.ogg already has its shipped key.
    EXPECT_TRUE(log.any_contains("Music: measuring the key of 4 new song(s) in the background..."));
    lib.settle(m);
    EXPECT_FALSE(m.library().measuring());
    for (const char* f : {"tune.ogg", "user/tune.ogg"}) {
      EXPECT_EQ(key(m, f).root, 9) << f;
      EXPECT_EQ(key(m, f).mode, KeyMode::Minor) << f;
      EXPECT_TRUE(key(m, f).measured_in_game) << f;
    }
    for (const TrackRef& t : m.library().tracks()) EXPECT_TRUE(t->key) << t->file << " carries its new key";
    Json placeholder = {{"root", 0}, {"mode", "minor"}, {"unknown", true}};
    // A song that can't be decoded or is too short gets a placeholder marked unknown. It is stored
    // like a real key, so the next start doesn't try the song again.
    EXPECT_EQ(key(m, "broken.ogg"), SongKey::placeholder());
    EXPECT_EQ(key(m, "short.wav"), SongKey::placeholder());
    EXPECT_EQ(lib.decodes.load(), 4);

    std::string text = TempDir::read(lib.dir.data() / "music_keys.json");
    EXPECT_NE(text.find("\n\t\""), std::string::npos) << "tab-indented";
    auto cache = parse_json(text);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->size(), 4u);
    // Shipped keys are not copied into the cache, which holds only the four songs measured here.
    EXPECT_FALSE(cache->contains("known.ogg"));
    EXPECT_EQ((*cache)["broken.ogg"], placeholder);
    // Written in the form the measurement gives, field by field.
    const Json& tune = (*cache)["tune.ogg"];
    std::vector<std::string> fields;
    for (auto it = tune.begin(); it != tune.end(); ++it) fields.push_back(it.key());
    // The order of the fields can be compared because ordered_json keeps them as they stand in the
    // file.
    EXPECT_EQ(fields, (std::vector<std::string>{"root", "mode", "confidence", "measured_in_game"}));
    EXPECT_TRUE(tune["root"].is_number_integer());
  }
  // The next start finds every key and measures nothing.
  log.lines.clear();
  Music again(lib.desc(true));
  EXPECT_FALSE(again.library().measuring());
  EXPECT_FALSE(log.any_contains("measuring"));
  EXPECT_EQ(key(again, "user/tune.ogg").root, 9);
  EXPECT_EQ(lib.decodes.load(), 4);
}

TEST(MusicLibrary, WithoutADisplayNothingIsMeasured) {
  Library lib;
  lib.song(lib.soundtrack / "tune.ogg");
  LogCapture log;
  Music m(lib.desc(false));
  EXPECT_FALSE(m.library().measuring());
  EXPECT_EQ(lib.pool.queued_tasks(), 0u);
  EXPECT_TRUE(log.lines.empty());
  // Looking for new music must not start measuring either.
  m.library().check_for_new_music();
  lib.pool.run_main_thread_calls();
  EXPECT_TRUE(m.library().keys().empty());
  EXPECT_EQ(lib.decodes.load(), 0);
}

TEST(MusicLibrary, WithoutThreadsKeysAreMeasuredASliceAFrame) {
  Library lib;
  lib.song(lib.soundtrack / "one.ogg");
  lib.song(lib.user / "two.ogg");
  // A budget of 0 ms stops the pool after one piece of work per call, which makes the number of
  // frames countable. The pool is declared before Music so that it outlives it.
  WorkerPool frames({.main_thread_only = true, .slice_budget_ms = 0.0});
  MusicDesc d = lib.desc(true);
  d.workers = &frames;
  Music m(std::move(d));
  ASSERT_TRUE(m.library().measuring());
  int calls = 0;
  // The bound of 1000 keeps a measurement that never ends from hanging the test.
  while (m.library().measuring() && calls < 1000) {
    frames.run_main_thread_calls();
    ++calls;
  }
  // Each song: one frame to open it, then one per slice of the measurement.
  EXPECT_EQ(calls, 2 * (1 + music_key::SLICES));
  EXPECT_EQ(key(m, "one.ogg").root, 9);
  EXPECT_EQ(key(m, "user/two.ogg").root, 9);
  EXPECT_EQ(key(m, "user/two.ogg").mode, KeyMode::Minor);
}

TEST(MusicLibrary, AMeasureRequestDuringATaskWaitsForIt) {
  Library lib;
  lib.song(lib.soundtrack / "first.ogg");
  // Hold the only worker so the first task cannot finish yet.
  std::atomic<bool> release{false}, holding{false};
  // High priority and the wait on holding make sure the worker is taken before Music queues its
  // task. Without that wait the first song could be measured before the second one is added.
  lib.pool.submit([&] {
    holding = true;
    while (!release) std::this_thread::yield();
  }, TaskPriority::High);
  while (!holding) std::this_thread::yield();
  Music m(lib.desc(true));
  ASSERT_TRUE(m.library().measuring());
  lib.song(lib.user / "second.ogg");
  MusicCheck check = m.library().check_for_new_music();
  ASSERT_EQ(check.new_tracks.size(), 1u);
  // The holding task is already running and isn't counted, so the one queued task is the measuring
  // of first.ogg. The check for new music must remember its request instead of queuing another.
  EXPECT_EQ(lib.pool.queued_tasks(), 1u) << "still one measuring task";
  release = true;
  lib.settle(m);
  EXPECT_TRUE(m.library().key_of("first.ogg"));
  // The running task keeps to the songs it was given when it started.
  EXPECT_FALSE(m.library().key_of("user/second.ogg"));
  m.step();  // serves the remembered request
  lib.settle(m);
  EXPECT_TRUE(m.library().key_of("user/second.ogg"));
  // The remembered request has been served, so a further step must not start measuring again.
  m.step();
  EXPECT_FALSE(m.library().measuring());
}

TEST(MusicLibrary, ChecksReportNewSongsOnceAndKeepThePlayingOne) {
  Library lib;
  lib.song(lib.soundtrack / "builtin.ogg");
  Music m(lib.playable());
  // Constructing Music doesn't create the player's folder; only a check does.
  EXPECT_FALSE(fs::exists(lib.user));
  Library::play_menu(m);
  ASSERT_TRUE(m.playback().current());
  // Copied before the check, which rescans and may replace the record it came from.
  std::optional<double> length = m.playback().current()->length;
  EXPECT_NEAR(length.value_or(0.0), 3.0, 0.01);

  lib.song(lib.user / "new.ogg");  // also creates the folder
  MusicCheck first = m.library().check_for_new_music();
  EXPECT_FALSE(first.asked);
  EXPECT_TRUE(first.folder_ok);
  ASSERT_EQ(first.new_tracks.size(), 1u);
  EXPECT_EQ(first.new_tracks[0]->file, "user/new.ogg");
  const TrackRef& current = m.playback().current();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->path, (lib.soundtrack / "builtin.ogg").string());
  // The length was learned by playing, so the rescan has to carry it over to the new record
  // instead of resetting it.
  EXPECT_EQ(current->length, length);
  EXPECT_EQ(current, m.library().tracks()[0]) << "the current record is the library's own";

  int changed = 0;
  // Connected after the first check, so only the second is counted. The signal goes out for a
  // check that finds nothing new as well.
  m.library().tracks_changed.connect([&] { ++changed; });
  MusicCheck second = m.library().check_for_new_music();
  EXPECT_TRUE(second.new_tracks.empty());
  EXPECT_EQ(changed, 1);
}

TEST(MusicLibrary, ChecksCreateThePlayersFolder) {
  Library lib;
  Music m(lib.desc());
  MusicCheck check = m.library().check_for_new_music();
  EXPECT_TRUE(check.folder_ok);
  EXPECT_TRUE(fs::is_directory(lib.user));
}

TEST(MusicLibrary, AndroidAsksForPermissionBeforeReading) {
  Library lib;
  lib.song(lib.user / "mine.ogg");
  bool granted = false;
  int asked = 0;
  MusicDesc d = lib.desc();
  d.android = true;
  d.android_permission_granted = [&] { return granted; };
  d.request_android_permissions = [&] { ++asked; };
  // Construction neither reads the folder nor asks. The first check asks and returns at once with
  // folder_ok false, and only a later check, after permission is granted, finds the song.
  MusicLibrary m(d);
  EXPECT_TRUE(m.tracks().empty());
  MusicCheck check = m.check_for_new_music();
  EXPECT_TRUE(check.asked);
  EXPECT_FALSE(check.folder_ok);
  EXPECT_EQ(asked, 1);
  granted = true;
  check = m.check_for_new_music();
  EXPECT_FALSE(check.asked);
  EXPECT_EQ(check.new_tracks.size(), 1u);
  EXPECT_EQ(m.user_music_place(), "Music > Umbrakin");
}

TEST(MusicLibrary, ThePlayersFolderPerPlatform) {
  Library lib;
  MusicDesc d = lib.desc();
  EXPECT_EQ(MusicLibrary(d).user_music_dir(), lib.user.string());
  EXPECT_EQ(MusicLibrary(d).user_music_place(), lib.user.string());
  // With no system music folder known, the player's songs go into a "music" folder in the data
  // folder. A browser uses that folder even when a system one is set, and has no place to show.
  d.system_music_dir.reset();
  EXPECT_EQ(MusicLibrary(d).user_music_dir(), (lib.dir.data() / "music").string());
  MusicDesc web = lib.desc();
  web.web = true;
  EXPECT_EQ(MusicLibrary(web).user_music_dir(), (lib.dir.data() / "music").string());
  EXPECT_EQ(MusicLibrary(web).user_music_place(), "");
  MusicDesc win = lib.desc();
  win.windows = true;
  std::string place = MusicLibrary(win).user_music_place();
  // The place is text for the player, so on Windows its separators are turned into backslashes.
  EXPECT_EQ(place.find('/'), std::string::npos);
  EXPECT_NE(place.find("\\Umbrakin"), std::string::npos);
}

TEST(MusicLibrary, RemovingDeletesOnlyThePlayersSongs) {
  Library lib;
  lib.song(lib.soundtrack / "builtin.ogg");
  lib.song(lib.user / "mine.ogg");
  lib.dir.write(lib.dir.data() / "music_keys.json", R"({"user/mine.ogg": {"root": 3, "mode": "major"}})");
  Music m(lib.playable());
  MusicLibrary& library = m.library();
  int changed = 0;
  library.tracks_changed.connect([&] { ++changed; });
  // A built-in song is refused quietly: the file stays, the list stays and no signal is sent.
  library.remove_user_track(library.tracks()[0]);
  EXPECT_EQ(library.tracks().size(), 2u);
  EXPECT_TRUE(fs::exists(lib.soundtrack / "builtin.ogg"));
  EXPECT_EQ(changed, 0);

  // Removing the song that plays moves on to the next one first.
  Library::play_menu(m);
  // The random pick may be either song, so the test moves on once if the built-in one came first.
  if (m.playback().current() != library.tracks()[1]) {
    m.playback().next_track();
    Library::begin(m);
  }
  ASSERT_EQ(m.playback().current(), library.tracks()[1]);
  // Holds the record itself, because removing it changes the list that tracks()[1] refers into.
  TrackRef mine = library.tracks()[1];
  library.remove_user_track(mine);
  EXPECT_EQ(library.tracks().size(), 1u);
  EXPECT_FALSE(fs::exists(lib.user / "mine.ogg"));
  // Playback has let go of the removed song, and the next one is still loading until begin() has
  // stepped.
  EXPECT_FALSE(m.playback().current());
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(library.key_of("user/mine.ogg")) << "its key record stays";
  Library::begin(m);
  ASSERT_TRUE(m.playback().current());
  EXPECT_EQ(m.playback().current()->file, "builtin.ogg");

}

TEST(MusicLibrary, RemovingTheOnlySongOfItsContextLeavesNothingToStartItAgain) {
  Library lib;
  lib.song(lib.soundtrack / "Calm [Menu].ogg");
  lib.song(lib.user / "Fight [Wave].ogg");
  Music m(lib.playable());
  m.playback().play_context("wave");
  Library::begin(m);
  ASSERT_TRUE(m.playback().current());
  ASSERT_EQ(m.playback().current()->title, "Fight");
  m.library().remove_user_track(m.playback().current());
  // Half a second of steps gives a wrong restart the chance to show. The menu song must not fill
  // in for the empty "wave" context.
  for (int i = 0; i < 5; ++i) m.step(0.1);
  EXPECT_FALSE(m.playback().current());
  EXPECT_EQ(m.library().tracks().size(), 1u);
}

TEST(MusicLibrary, BrowserSongsAreStoredAndPickedUp) {
  Library lib;
  MusicDesc d = lib.desc();
  d.web = true;
  std::function<void(std::vector<MusicDesc::WebFile>)> deliver;
  // Keeps the callback instead of answering at once, as a real picker answers later.
  d.open_web_picker = [&](auto cb) { deliver = std::move(cb); };
  MusicLibrary m(d);
  std::vector<std::string> reported;
  m.web_music_added.connect([&](const MusicCheck& c) {
    for (const TrackRef& t : c.new_tracks) reported.push_back(t->file);
  });
  m.add_music_web();
  ASSERT_TRUE(deliver);
  // The name mixes both kinds of separator and a step to the parent folder. Only the last part may
  // be used, so the file lands directly in the music folder. The picture has the wrong ending and
  // the third file came without bytes, so neither is stored.
  deliver({{"C:\\fake\\..\\dir/Song [Shop].ogg", std::vector<uint8_t>{1, 2, 3}},
           {"cover.png", std::vector<uint8_t>{1}},
           {"nobytes.mp3", std::nullopt}});
  EXPECT_TRUE(reported.empty()) << "taken on the main thread at the end of the frame";
  lib.pool.run_main_thread_calls();
  EXPECT_EQ(reported, std::vector<std::string>{"user/Song [Shop].ogg"});
  EXPECT_EQ(TempDir::read(lib.dir.data() / "music" / "Song [Shop].ogg"), std::string("\x01\x02\x03"));
  EXPECT_FALSE(fs::exists(lib.dir.data() / "music" / "cover.png"));
  EXPECT_FALSE(fs::exists(lib.dir.data() / "music" / "nobytes.mp3"));
  EXPECT_EQ(m.tracks()[0]->contexts, std::vector<std::string>{"shop"});
  EXPECT_TRUE(m.tracks()[0]->is_players());

  // Outside a browser the picker never opens.
  Library desk;
  MusicDesc dd = desk.desc();
  bool opened = false;
  dd.open_web_picker = [&](auto) { opened = true; };
  MusicLibrary(dd).add_music_web();
  EXPECT_FALSE(opened);
}

TEST(MusicLibrary, KeyShiftFollowsThePlayingSong) {
  Library lib;
  lib.song(lib.soundtrack / "a.ogg");
  lib.song(lib.user / "a.ogg");
  lib.dir.write(lib.soundtrack / "keys.json", R"({"a.ogg": {"root": 7, "mode": "major"}})");
  lib.dir.write(lib.dir.data() / "music_keys.json", R"({"user/a.ogg": {"root": 2, "mode": "minor"}})");
  Music m(lib.playable());
  EXPECT_EQ(m.playback().key_shift(), 0) << "nothing plays";
  // Same name, separate keys: G major shifts by 4, D minor by 2.
  std::set<std::string> heard;
  for (int i = 0; i < 2; ++i) {
    if (i == 0) Library::play_menu(m);
    else m.playback().next_track(), Library::begin(m);
    ASSERT_TRUE(m.playback().current());
    bool mine = m.playback().current()->is_players();
    heard.insert(m.playback().current()->file);
    // The numbers agree with the minor key of each song counted from C: G major shares its notes
    // with E minor, 4 steps up, and D is 2 steps up.
    EXPECT_EQ(m.playback().key_shift(), mine ? 2 : 4);
  }
  // Both songs were heard, so both shifts were really compared.
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace umbra

namespace umbra {
namespace {

TEST(MusicLibrary, SongFilesAreDecodedAndMeasured) {
  Library lib;
  // Ten seconds of a G major triad as a real WAV file.
  SoundData sound;
  sound.channels = 2;
  sound.sample_rate = 22050;
  for (int i = 0; i < 22050 * 10; ++i) {
    double t = i / 22050.0;
    float v = 0;
    // Scaled by 0.2 so that four notes together stay within 0.8 and aren't clipped in the file.
    // The lowest note, 55, is a G: 55 mod 12 is 7, the root expected below.
    for (int m : {55, 59, 62, 67}) v += float(0.2 * std::sin(2 * std::numbers::pi * 440 * std::pow(2.0, (m - 69) / 12.0) * t));
    sound.samples.push_back(v);
    sound.samples.push_back(v);
  }
  fs::create_directories(lib.user);
  ASSERT_TRUE(write_sound((lib.user / "g.wav").string(), sound));
  lib.song(lib.user / "fake.wav", "not a sound");

  MusicDesc d = lib.desc(true);
  // The real decoder replaces the fake one, and mix_rate must name the rate it delivers, since the
  // detector derives pitch from frame counts.
  d.decode = decode_song_file;
  d.mix_rate = song_mix_rate();
  LogCapture log;
  Music m(d);
  lib.settle(m);
  EXPECT_EQ(key(m, "user/g.wav").root, 7);
  EXPECT_EQ(key(m, "user/g.wav").mode, KeyMode::Major);
  EXPECT_TRUE(key(m, "user/fake.wav").unknown);

  std::unique_ptr<SongAudio> song = decode_song_file((lib.user / "g.wav").string());
  ASSERT_TRUE(song);
  EXPECT_NEAR(song->length(), 10.0, 1e-3);
  std::vector<float> buf(2 * 4800);
  // From 9.95 only 0.05 seconds are left, and 2400 frames for them means 48000 per second. The
  // file's 22050 Hz has therefore been converted.
  EXPECT_EQ(song->render(9.95, buf.data(), 4800), 2400u) << "only the song's own frames count";
  EXPECT_EQ(song->render(2.0, buf.data(), 4800), 4800u);
  EXPECT_EQ(decode_song_file((lib.user / "missing.wav").string()), nullptr);
}

}  // namespace
}  // namespace umbra

namespace umbra {
namespace {

TEST(MusicLibrary, StoredKeysOfTheWrongTypeAreDroppedAndMeasuredAgain) {
  // The roots -1 and 12 lie just outside the range 0 to 11. The value 1e300 matters because
  // converting a double that doesn't fit an integer type is undefined in C++, so the range has to
  // be checked first.
  const char* wrong[] = {
      R"({"root": "7", "mode": "major"})",
      R"({"root": 7.5, "mode": "major"})",
      R"({"root": 1e300, "mode": "major"})",
      R"({"root": -1, "mode": "major"})",
      R"({"root": 12, "mode": "major"})",
      R"({"root": null, "mode": "major"})",
      R"({"root": 3, "mode": 1})",
      R"({"root": 3, "mode": ["minor"]})",
      R"({"root": 3, "mode": "lydian"})",
      R"({"root": 3})",
      R"({"root": 3, "mode": "minor", "unknown": "yes"})",
      R"({"root": 3, "mode": "minor", "unknown": 1})",
      R"({"root": 3, "mode": "minor", "measured_in_game": "true"})",
      R"({"root": 3, "mode": "minor", "confidence": "high"})",
      R"({"root": 3, "mode": "minor", "length": "3:20"})",
      R"({"root": 3, "mode": "minor", "length": {}})",
      R"([3, "minor"])",
      R"("C minor")",
  };
  for (const char* entry : wrong) {
    SCOPED_TRACE(entry);
    // Whatever a record holds, reading it never throws, and a wrong one is refused with a reason.
    std::optional<Json> parsed = parse_json(entry);
    ASSERT_TRUE(parsed);
    std::string fault;
    // The inner check makes the call and the outer one reports an exception as a failure of this
    // entry, so the remaining entries still run.
    EXPECT_NO_THROW(EXPECT_FALSE(song_key_from_json(*parsed, &fault)));
    EXPECT_FALSE(fault.empty());

    Library lib;
    lib.song(lib.soundtrack / "tune.ogg");
    lib.dir.write(lib.dir.data() / "music_keys.json", std::string(R"({"tune.ogg": )") + entry + "}");
    LogCapture log;
    // Both display and playback are needed: the key is measured again and then used by a playing
    // song.
    Music m(lib.playable(true));
    int lines = 0;
    for (const std::string& l : log.lines) lines += l.find("dropping the stored key of tune.ogg") != std::string::npos;
    EXPECT_EQ(lines, 1);
    lib.settle(m);
    // Measured again (the test songs are A minor) and stored in a sound form.
    EXPECT_EQ(key(m, "tune.ogg").root, 9);
    Library::play_menu(m);
    // A lies 9 steps above C, but the shift goes the shorter way down: 9 - 12 = -3.
    EXPECT_EQ(m.playback().key_shift(), -3);
    auto cache = read_json_file(lib.dir.data() / "music_keys.json");
    ASSERT_TRUE(cache);
    EXPECT_EQ((*cache)["tune.ogg"]["mode"], "minor");
  }
}

TEST(MusicLibrary, ASongWhoseNameIsNotUtf8IsMeasuredOnce) {
  Library lib;
  // The single byte E9 isn't valid UTF-8, which JSON text requires. The name must be converted the
  // same way for storing and for looking up, or the song would be measured at each start.
  lib.song(lib.user / "caf\xE9 [Menu].ogg");  // a Latin-1 name
  {
    Music m(lib.desc(true));
    lib.settle(m);
    ASSERT_EQ(m.library().tracks().size(), 1u);
    EXPECT_EQ(m.library().tracks()[0]->title, "caf\u00e9");
    EXPECT_EQ(lib.decodes.load(), 1);
  }
  std::string cache = TempDir::read(lib.dir.data() / "music_keys.json");
  LogCapture log;
  Music again(lib.desc(true));
  lib.settle(again);
  EXPECT_FALSE(log.any_contains("measuring"));
  EXPECT_EQ(lib.decodes.load(), 1);
  // An unchanged file shows that the second start added no second record under another spelling.
  EXPECT_EQ(TempDir::read(lib.dir.data() / "music_keys.json"), cache);
  ASSERT_EQ(again.library().tracks().size(), 1u);
  EXPECT_TRUE(again.library().tracks()[0]->key) << "its stored key is found under the same name";
}

}  // namespace
}  // namespace umbra

namespace umbra {
namespace {

TEST(MusicLibrary, AVariableBitrateMp3IsMeasuredOverItsTrueLength) {
  Library lib;
  fs::create_directories(lib.user);
  // G major, after a second of loud noise that makes the bitrate guess short.
  std::string path = testing::vbr_mp3_without_xing(lib.user / "g.mp3", 20.0, {55, 59, 62, 67});
  std::unique_ptr<SongAudio> song = decode_song_file(path);
  ASSERT_TRUE(song);
  // The tolerance leaves room for MP3 storing sound in whole frames, so the length need not match
  // to the sample.
  EXPECT_NEAR(song->length(), 20.0, 0.1);
  // The last slice the detector takes, at 95 % of the song, is there to take.
  std::vector<float> buf(2 * 16384);
  // Starts at 18.8 seconds. At 48000 Hz 16384 frames last about 0.34 seconds and end near 19.14,
  // inside the song. A length guessed too short would cut this read.
  EXPECT_EQ(song->render(song->length() * 0.94, buf.data(), 16384), 16384u);
  // This local hides the helper key() for the rest of the test. The detector is called directly
  // here, with no library or pool between.
  std::optional<SongKey> key = music_key::analyze(song.get(), song_mix_rate());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->root, 7);
  EXPECT_EQ(key->mode, KeyMode::Major);
  // Playback loads the file by its own function, so its length is checked separately from the
  // decoder's.
  std::optional<LoadedSong> loaded = load_song_for_playback(path);
  ASSERT_TRUE(loaded);
  EXPECT_NEAR(loaded->length, 20.0, 0.1);
}

}  // namespace
}  // namespace umbra
