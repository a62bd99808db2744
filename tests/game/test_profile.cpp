/*
 * Exercises Profile against real files in a temporary folder: a typical test writes a profile.json
 * by hand or lets the code create one, opens a Profile on it, then checks both the Json in memory
 * and what reached the disk. Opening a second Profile on the same folder plays the part of a
 * restart, since it can only know what was saved. LogCapture has to be created before the Profile
 * whose load messages are counted, because loading happens in the constructor. The closing tests
 * drive carry_over_old_saves, which fills a new data folder from a former one and does nothing
 * once settings.cfg is there.
 */
#include "game/services/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "game/services/settings.h"
#include "game/temp_dir.h"

namespace umbra {
namespace {

using testing::LogCapture;
using testing::TempDir;

// One private data folder per instance. desc() can be called repeatedly, and each Profile built
// from it opens the same folder.
struct Fixture {
  TempDir dir;
  ProfileDesc desc() const {
    ProfileDesc d;
    d.data_dir = dir.data_str();
    // With the time fixed, history dates and the names of files kept aside become exact strings.
    // In a file name this moment reads 20260304-050607.
    d.now_text = [] { return std::string("2026-03-04 05:06:07"); };
    return d;
  }
  std::filesystem::path file() const { return dir.data() / "profile.json"; }
  std::filesystem::path run_file() const { return dir.data() / "run_save.json"; }
};

// Builds the summary of a finished run as record_run takes it. Level, result, wave and kills vary
// by test; the other values are constant so totals can be worked out by hand, for instance 100
// memories and 61.5 of time for each run.
Json run(int level, std::string result, int wave, int kills = 10) {
  return Json{{"level", level},     {"weapon", "gaze_bolt"}, {"wave", wave},  {"result", result},
              {"kills", kills},     {"memories", 100},       {"elites", 2},   {"boss", false},
              {"bosses", 0},        {"time", 61.5},          {"weapons", Json::array({"gaze_bolt"})},
              {"items", Json::array()}};
}

TEST(Profile, FreshProfileAndNothingWrittenUntilAChange) {
  Fixture f;
  Profile p(f.desc());
  EXPECT_EQ(p.data["version"], 1);
  EXPECT_EQ(p.data["unlocked_weapons"], Json::array({"gaze_bolt", "barbed_lash"}));
  EXPECT_EQ(p.data["last_weapon"], "gaze_bolt");
  EXPECT_EQ(p.max_level(), 0);
  EXPECT_EQ(p.data["records"], Profile::fresh_records());
  // Opening a profile must not create the file; the first real change does.
  EXPECT_FALSE(std::filesystem::exists(f.file()));
  EXPECT_TRUE(p.pending_run.empty());
  p.remember_setup("barbed_lash", 2);
  ASSERT_TRUE(std::filesystem::exists(f.file()));
  std::string text = TempDir::read(f.file());
  EXPECT_NE(text.find("\n\t\"last_weapon\": \"barbed_lash\""), std::string::npos);  // tab-indented
  // Compares the whole document, so a value lost or altered between saving and loading shows up
  // here.
  Profile again(f.desc());
  EXPECT_EQ(again.data, p.data);
}

TEST(Profile, MergesRecordsAndDiscoveriesKeyByKey) {
  Fixture f;
  // A partial file: records holds only some of its counters, discovered has one list out of
  // several, and favourite is a key the profile has no use for. Merging must fill the gaps without
  // replacing the groups that are present.
  f.dir.write(f.file(), R"({"records": {"runs": 4, "kills": 99.7, "levels": {"2": {"runs": 1, "wins": 1, "best_wave": 20}}},
                           "discovered": {"weapons": ["gaze_bolt"]},
                           "max_level": 3.9, "favourite": {"colour": "teal"}})");
  Profile p(f.desc());
  EXPECT_EQ(p.data["records"]["runs"], 4);
  EXPECT_EQ(p.data["records"]["elites"], 0);  // missing from the file: fresh
  EXPECT_EQ(p.data["discovered"]["enemies"], Json::array());
  EXPECT_EQ(p.max_level(), 3);  // reals truncate
  EXPECT_EQ(p.level_record(2), (LevelRecord{1, 1, 20}));
  p.discover("enemies", "stray_thought");
  EXPECT_TRUE(p.is_discovered("enemies", "stray_thought"));
  // Both this call and discover above save the profile, so the reopened one below reads a file
  // written by the merged profile and not the handmade text.
  p.record_run(run(0, "died", 5, 1));
  EXPECT_EQ(p.data["records"]["kills"], 100);  // 99.7 counted as 99
  Profile again(f.desc());
  EXPECT_EQ(again.data["favourite"]["colour"], "teal");  // unknown keys survive a save
}

TEST(Profile, WrongTypesFallBackOneByOne) {
  Fixture f;
  // Each wrong value falls back alone while its neighbours survive. Within records, runs returns
  // to 0 but wins keeps its 2; within the weapons list only the 3 is dropped, leaving "a" and "b".
  f.dir.write(f.file(), R"({"unlocked_weapons": "everything", "max_level": "high", "history": 5,
                           "discovered": {"weapons": ["a", 3, "b"], "items": {}},
                           "records": {"runs": "many", "wins": 2, "levels": []},
                           "last_weapon": 12, "last_level": 1})");
  LogCapture log;
  Profile p(f.desc());
  EXPECT_EQ(p.data["unlocked_weapons"], Json::array({"gaze_bolt", "barbed_lash"}));
  EXPECT_EQ(p.max_level(), 0);
  EXPECT_EQ(p.data["history"], Json::array());
  EXPECT_EQ(p.data["discovered"]["weapons"], Json::array({"a", "b"}));
  EXPECT_EQ(p.data["discovered"]["items"], Json::array());
  EXPECT_EQ(p.data["records"]["runs"], 0);
  EXPECT_EQ(p.data["records"]["wins"], 2);
  EXPECT_EQ(p.data["records"]["levels"], Json::object());
  EXPECT_EQ(p.data["last_weapon"], "gaze_bolt");
  EXPECT_EQ(p.data["last_level"], 1);
  // All the repairs of one load share a single log line, however many fields were wrong.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("max_level"), std::string::npos);
  // The repaired profile works normally.
  EXPECT_TRUE(p.unlock_weapon("tear_lance"));
  // record_run files its counts under records.levels, which was an array in the file, so this
  // depends on the repair having made it an object. The result is false because a lost run opens
  // no level.
  EXPECT_FALSE(p.record_run(run(0, "died", 3)));
}

TEST(Profile, HistoryKeepsTheNewestHundredButTotalsCountAll) {
  Fixture f;
  Profile p(f.desc());
  // The kill count equals the run's number, which makes each history entry recognisable. The wave
  // cycles through 1 to 20 and first reaches 20 at i = 19.
  for (int i = 1; i <= 101; ++i) p.record_run(run(0, "died", i % 20 + 1, i));
  const Json& h = p.data["history"];
  ASSERT_EQ(h.size(), 100u);
  EXPECT_EQ(h.front()["kills"], 101);  // newest first
  EXPECT_EQ(h.back()["kills"], 2);     // the first run dropped
  EXPECT_EQ(h.front()["date"], "2026-03-04 05:06:07");
  EXPECT_EQ(p.data["records"]["runs"], 101);
  // The sum 1 + 2 + ... + 101 is 5151 and includes the run that dropped out of the history. Totals
  // therefore cannot be rebuilt from the stored entries.
  EXPECT_EQ(p.data["records"]["kills"], 101 * 102 / 2);
  EXPECT_EQ(p.data["records"]["best_wave"], 20);
  // 61.5 has an exact binary form, so adding it 101 times gives 6211.5 without rounding drift.
  EXPECT_DOUBLE_EQ(p.data["records"]["play_time"].get<double>(), 101 * 61.5);
  EXPECT_EQ(p.level_record(0).runs, 101);
}

TEST(Profile, AStoredHistoryPastTheLimitLoadsItsNewestHundredWithOneLine) {
  // A tool or an old build left 10 000 runs: the codex would lay out every
  // one of them each frame.
  Fixture f;
  Json stored = Json::object();
  stored["max_level"] = 2;
  stored["history"] = Json::array();
  // Kills count down from 10000 so that position and age agree: the front entry is the newest.
  // After trimming to 100 entries the last one left has 10000 - 100 + 1 = 9901.
  for (int i = 0; i < 10000; ++i) stored["history"].push_back(run(1, "died", 3, 10000 - i));
  f.dir.write(f.file(), stored.dump());
  LogCapture log;
  Profile p(f.desc());
  const Json& h = p.data["history"];
  ASSERT_EQ(h.size(), size_t(HISTORY_LIMIT));
  EXPECT_EQ(h.front()["kills"], 10000);  // newest first, as stored
  EXPECT_EQ(h.back()["kills"], 10000 - HISTORY_LIMIT + 1);
  // Trimming the history leaves the rest of the file's values in force.
  EXPECT_EQ(p.max_level(), 2);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("keeping the newest 100"), std::string::npos);
  // The next run joins at the front and the history stays at its limit.
  p.record_run(run(0, "died", 5, 7));
  EXPECT_EQ(p.data["history"].size(), size_t(HISTORY_LIMIT));
  EXPECT_EQ(p.data["history"].front()["kills"], 7);
}

TEST(Profile, BossesCountFallsBackToTheBossFlag) {
  Fixture f;
  Profile p(f.desc());
  // Without a bosses count, record_run takes the boss flag as one boss. The second run has a count
  // of 2 and its flag is false, so the count wins and the total is 1 + 2 = 3.
  Json with_flag = run(0, "died", 12);
  with_flag.erase("bosses");
  with_flag["boss"] = true;
  p.record_run(with_flag);
  Json counted = run(0, "won", 20);
  counted["bosses"] = 2;
  p.record_run(counted);
  EXPECT_EQ(p.data["records"]["bosses"], 3);
  EXPECT_EQ(p.data["records"]["wins"], 1);
}

TEST(Profile, LevelUnlockRule) {
  Fixture f;
  Profile p(f.desc());
  p.data["max_level"] = 4;
  struct Case {
    int level;
    std::string result;
    bool unlocks;
    int max_after;
  };
  // The rows share one profile, so their order matters: the third raises max_level from 4 to 5,
  // and the fourth starts from there.
  const Case cases[] = {
      {2, "won", false, 4},   // a lower level opens nothing
      {4, "died", false, 4},  // only wins count
      {4, "won", true, 5},
      {5, "won", false, 5},   // every level open
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.record_run(run(c.level, c.result, 20)), c.unlocks) << c.level << c.result;
    EXPECT_EQ(p.max_level(), c.max_after);
  }
  // Level 4 was played twice, in rows two and three, with one win and wave 20 both times. That
  // gives 2 runs, 1 win and a best wave of 20.
  EXPECT_EQ(p.level_record(4), (LevelRecord{2, 1, 20}));
  EXPECT_EQ(p.level_record(3), LevelRecord{});
  EXPECT_FALSE(p.data["records"]["levels"].contains("3"));  // reading does not create
}

TEST(Profile, UnlocksAndDiscoveriesSaveOnlyOnChange) {
  Fixture f;
  Profile p(f.desc());
  // gaze_bolt belongs to a fresh profile, so unlocking it changes nothing and returns false.
  EXPECT_FALSE(p.unlock_weapon("gaze_bolt"));
  EXPECT_FALSE(std::filesystem::exists(f.file()));
  EXPECT_TRUE(p.unlock_weapon("tear_lance"));
  EXPECT_TRUE(p.is_weapon_unlocked("tear_lance"));
  p.discover("items", "thick_eyelid");
  // Deleting the file makes a save visible: if the repeated discovery below wrote anything, the
  // file would be back.
  std::filesystem::remove(f.file());
  p.discover("items", "thick_eyelid");  // already there: no save
  EXPECT_FALSE(std::filesystem::exists(f.file()));
  EXPECT_EQ(p.data["discovered"]["items"], Json::array({"thick_eyelid"}));
}

TEST(Profile, EraseOperations) {
  Fixture f;
  Profile p(f.desc());
  p.unlock_weapon("tear_lance");
  p.data["max_level"] = 3;
  p.discover("weapons", "tear_lance");
  p.remember_setup("tear_lance", 3);
  p.record_run(run(3, "died", 7));
  // The run in progress lives in run_save.json, apart from the profile, so erasing the history
  // must not touch it.
  p.save_run(Json{{"wave", 4}});
  p.erase_history_and_records();
  EXPECT_EQ(p.data["history"], Json::array());
  EXPECT_EQ(p.data["records"], Profile::fresh_records());
  EXPECT_TRUE(p.is_weapon_unlocked("tear_lance"));
  EXPECT_EQ(p.max_level(), 3);
  EXPECT_TRUE(p.is_discovered("weapons", "tear_lance"));
  EXPECT_EQ(p.data["last_weapon"], "tear_lance");
  EXPECT_TRUE(p.has_saved_run());
  p.erase_all();
  // erase_all resets what the narrower erase had to leave alone: unlocks, level, discoveries, the
  // remembered setup and the saved run.
  EXPECT_EQ(p.data, p.fresh_profile());
  EXPECT_FALSE(p.has_saved_run());
  // A newly opened profile shows that the erase holds on disk too, not just in p.data.
  EXPECT_EQ(Profile(f.desc()).data, p.fresh_profile());
}

TEST(Profile, SavedRunRoundTripsCompact) {
  Fixture f;
  Profile p(f.desc());
  EXPECT_FALSE(p.has_saved_run());
  // A missing saved run loads as an empty object, the same answer as for an unusable one;
  // has_saved_run tells the two apart.
  EXPECT_EQ(p.load_run(), Json::object());
  Json state{{"wave", 6}, {"shards", 120}, {"offers", Json::array({Json{{"id", "gaze_bolt"}}})}};
  p.save_run(state);
  EXPECT_TRUE(p.has_saved_run());
  std::string text = TempDir::read(f.run_file());
  // Compact form means no tabs and no space after a colon, unlike the tab-indented profile.json.
  EXPECT_EQ(text.find('\t'), std::string::npos);
  EXPECT_EQ(text.find(": "), std::string::npos);
  EXPECT_EQ(p.load_run(), state);
  p.clear_saved_run();
  EXPECT_FALSE(p.has_saved_run());
  p.clear_saved_run();  // missing: nothing happens
  // Valid JSON of the wrong shape: a saved run has to be an object, so an array is refused like
  // damaged text.
  f.dir.write(f.run_file(), "[1, 2]");
  EXPECT_EQ(p.load_run(), Json::object());
}

TEST(Profile, UnreadableProfileIsKeptAsideBeforeTheFirstWrite) {
  Fixture f;
  // The text stops inside a string and ends in a raw control byte, so no parser can accept it as
  // JSON.
  const std::string damaged = "{\"unlocked_weapons\": [\"gaze_bolt\", \"tear_lan\x01";
  f.dir.write(f.file(), damaged);
  LogCapture log;
  Profile p(f.desc());
  // The line says why the file could not be read.
  EXPECT_TRUE(log.any_contains("is unreadable (not valid JSON); starting fresh.")) << log.lines.at(0);
  EXPECT_EQ(p.data, p.fresh_profile());
  EXPECT_EQ(TempDir::read(f.file()), damaged);  // loading leaves it in place
  // This is the first change since the failed load. The damaged file must be put aside before the
  // new one is written, or its bytes would be overwritten.
  p.unlock_weapon("tear_lance");
  auto aside = f.dir.data() / "profile.json.unreadable-20260304-050607";
  ASSERT_TRUE(std::filesystem::exists(aside));
  EXPECT_EQ(TempDir::read(aside), damaged);
  EXPECT_TRUE(log.any_contains(aside.string()));
  EXPECT_TRUE(Profile(f.desc()).is_weapon_unlocked("tear_lance"));
  // Only the first write moves anything.
  p.unlock_weapon("barbed_whip");
  int kept = 0;
  for (auto& e : std::filesystem::directory_iterator(f.dir.data()))
    kept += e.path().filename().string().starts_with("profile.json.unreadable") ? 1 : 0;
  // The second unlock finds a readable profile.json written by the first, which must not be put
  // aside as well.
  EXPECT_EQ(kept, 1);
}

TEST(Profile, UnreadableLinesSayWhy) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  // Depth like this could exhaust the stack of a recursive parser, so the nesting limit has to
  // stop it early.
  std::string deep(100000, '[');
  // Each row is to be refused for its own reason. The size row is otherwise well-formed JSON, so
  // only its length counts against it, and the nesting row never closes its brackets, so the depth
  // must be noticed before the end of the text is reached.
  const Case cases[] = {
      {"syntax", "{\"max_level\": ", "(not valid JSON)"},
      {"nesting", "{\"extra\": " + deep, "(nested deeper than 64 levels)"},
      {"size", "{\"extra\": \"" + std::string(PROFILE_FILE_LIMIT, 'x') + "\"}", "(larger than the 4 MB limit)"},
      {"shape", "[1, 2, 3]", "(not a JSON object)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.dir.write(f.file(), c.bytes);
    LogCapture log;
    Profile p(f.desc());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(std::string("profile.json is unreadable ") + c.why + "; starting fresh."),
              std::string::npos)
        << log.lines[0];
    EXPECT_EQ(p.data, p.fresh_profile());
  }
}

TEST(Profile, TotalsAtTheirLimitSaturateInsteadOfWrapping) {
  Fixture f;
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  // runs and kills already stand at the int64_t maximum and memories one below it, so a single
  // further run would overflow all three. Signed overflow is undefined behaviour in C++, hence the
  // sums must stop at the maximum.
  f.dir.write(f.file(), R"({"records": {"runs": 9223372036854775807, "kills": 9223372036854775807,
      "memories": 9223372036854775806, "play_time": 1e15,
      "levels": {"0": {"runs": 9223372036854775807, "wins": 9223372036854775807, "best_wave": 3}}}})");
  LogCapture log;
  Profile p(f.desc());
  // Values exactly at the limit are accepted as valid, so loading has nothing to report.
  EXPECT_TRUE(log.lines.empty());
  p.record_run(run(0, "won", 20, 50));
  const Json& r = p.data["records"];
  EXPECT_EQ(r["runs"].get<int64_t>(), MAX);
  EXPECT_EQ(r["kills"].get<int64_t>(), MAX);
  EXPECT_EQ(r["memories"].get<int64_t>(), MAX);
  EXPECT_EQ(r["wins"].get<int64_t>(), 1);
  EXPECT_TRUE(std::isfinite(r["play_time"].get<double>()));
  EXPECT_EQ(r["levels"]["0"]["runs"].get<int64_t>(), MAX);
  // What is shown in the codex and run setup is clamped, never negative.
  LevelRecord lr = p.level_record(0);
  // The file stores 64-bit counts while LevelRecord holds int. A plain narrowing of the int64_t
  // maximum would usually give -1, so the value is clamped to the int maximum instead.
  EXPECT_EQ(lr.runs, std::numeric_limits<int>::max());
  EXPECT_EQ(lr.best_wave, 20);
  // And the file that was written reads back as it is.
  EXPECT_EQ(Profile(f.desc()).data["records"], r);
}

TEST(Profile, ImplausibleTotalsStartFreshWithOneLine) {
  Fixture f;
  // 1e308 does not fit any integer counter, a count cannot be negative, and 1e300 is refused as
  // play time although the test above loads 1e15.
  f.dir.write(f.file(), R"({"records": {"runs": 1e308, "kills": -4, "wins": 2, "play_time": 1e300},
      "max_level": 1e308, "last_level": 2})");
  LogCapture log;
  Profile p(f.desc());
  ASSERT_EQ(log.lines.size(), 1u);
  // Damaged fields are named by their path, with records.runs inside its group and max_level at
  // the top, all in one line.
  EXPECT_NE(log.lines[0].find("has damaged values (records.runs, records.kills, records.play_time, max_level)"),
            std::string::npos)
      << log.lines[0];
  EXPECT_EQ(p.data["records"]["runs"], 0);
  EXPECT_EQ(p.data["records"]["wins"], 2);
  EXPECT_EQ(p.max_level(), 0);
  EXPECT_EQ(p.data["last_level"], 2);
}

TEST(Profile, AnUnreadableSavedRunIsKeptAsideNotDeleted) {
  Fixture f;
  Profile p(f.desc());
  const std::string damaged = std::string(100000, '[');
  // The file appears after p was opened, so has_saved_run and load_run must look at the disk when
  // they are called.
  f.dir.write(f.run_file(), damaged);
  LogCapture log;
  // This asks only whether the file exists; whether it can be read comes out in load_run, which
  // leaves the file in place.
  EXPECT_TRUE(p.has_saved_run());
  EXPECT_EQ(p.load_run(), Json::object());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("run_save.json is unreadable (nested deeper than 64 levels)"), std::string::npos)
      << log.lines[0];
  EXPECT_TRUE(p.keep_saved_run_aside());
  EXPECT_FALSE(p.has_saved_run());
  auto aside = f.dir.data() / "run_save.json.unreadable-20260304-050607";
  EXPECT_EQ(TempDir::read(aside), damaged);
  p.clear_saved_run();  // what a new run does: the kept file stays
  EXPECT_TRUE(std::filesystem::exists(aside));
  EXPECT_TRUE(p.keep_saved_run_aside());  // nothing left to keep: fine
}

TEST(Profile, FuzzedFilesNeverCrashAndEndInDefaultsWithALogLine) {
  // A fixed seed repeats the same bytes on each execution, so a failing round number can be
  // reproduced.
  std::mt19937 rng(99);
  Fixture ref;
  Profile fresh(ref.desc());
  std::string good = Profile(ref.desc()).data.dump(1, '\t');
  {
    // Supplies a realistic text to cut: a profile with a run in its history and a level record.
    Profile writer(ref.desc());
    writer.record_run(run(1, "won", 20));
    good = writer.data.dump(1, '\t');
  }
  for (int round = 0; round < 150; ++round) {
    Fixture f;
    std::string bytes;
    if (round % 2 == 0) {
      // Short random bytes may happen to be valid JSON, such as a lone digit, but they still count
      // as unreadable because they are not an object.
      bytes.resize(1 + rng() % 300);
      for (char& c : bytes) c = char(rng() % 256);
    } else {
      // At most size - 2 characters are kept, so the closing brace is always lost. A length of 0
      // is possible and tests an empty file.
      bytes = good.substr(0, rng() % (good.size() - 1));  // always cut short
    }
    f.dir.write(f.file(), bytes);
    f.dir.write(f.run_file(), bytes);
    LogCapture log;
    Profile p(f.desc());
    EXPECT_EQ(p.data, fresh.data) << round;
    EXPECT_EQ(p.load_run(), Json::object());
    // At least one line comes from opening the profile and one from load_run, since both files
    // hold the same bad bytes.
    EXPECT_GE(log.lines.size(), 2u);
    p.discover("weapons", "gaze_bolt");  // the first write keeps the damaged file aside
    EXPECT_TRUE(Profile(f.desc()).is_discovered("weapons", "gaze_bolt"));
  }
}

TEST(CarryOver, CopiesOldSavesOnceAndNeverOverwrites) {
  Fixture f;
  // carry_over_old_saves is given only the new folder, so it has to locate this one by itself.
  auto old = f.dir.root() / "Vestigon";
  f.dir.write(old / "profile.json", R"({"max_level": 4})");
  f.dir.write(old / "settings.cfg", "[settings]\nmusic_volume=30\n");
  f.dir.write(old / "music_keys.json", "{}");
  // Neither an unrelated text file nor a subfolder is carried over, even when the subfolder
  // contains a .json file.
  f.dir.write(old / "notes.txt", "not a save");
  f.dir.write(old / "sub" / "deep.json", "{}");
  carry_over_old_saves(f.dir.data_str());
  EXPECT_TRUE(std::filesystem::exists(f.dir.data() / "profile.json"));
  EXPECT_TRUE(std::filesystem::exists(f.dir.data() / "music_keys.json"));
  EXPECT_FALSE(std::filesystem::exists(f.dir.data() / "notes.txt"));
  EXPECT_FALSE(std::filesystem::exists(f.dir.data() / "sub"));
  // Settings carries over first, so the profile built after it sees the old one.
  {
    Settings s(SettingsDesc{.data_dir = f.dir.data_str()});
    EXPECT_EQ(s.value(settings::MUSIC_VOLUME).as_int(), 30);
  }
  EXPECT_EQ(Profile(f.desc()).max_level(), 4);
  // Once here, old saves are never copied again.
  f.dir.write(old / "profile.json", R"({"max_level": 1})");
  carry_over_old_saves(f.dir.data_str());
  EXPECT_EQ(Profile(f.desc()).max_level(), 4);
}

TEST(CarryOver, NothingWhenSettingsAlreadyExist) {
  Fixture f;
  auto old = f.dir.root() / "Vestigon";
  f.dir.write(old / "profile.json", R"({"max_level": 4})");
  // An existing settings.cfg is enough to mark the folder as in use, even though it has no
  // profile.json yet.
  f.dir.write(f.dir.data() / "settings.cfg", "[settings]\n");
  carry_over_old_saves(f.dir.data_str());
  EXPECT_FALSE(std::filesystem::exists(f.dir.data() / "profile.json"));
  // The former folder itself is never a target.
  carry_over_old_saves(old.string());
  EXPECT_EQ(TempDir::read(old / "profile.json"), R"({"max_level": 4})");
}

}  // namespace
}  // namespace umbra
