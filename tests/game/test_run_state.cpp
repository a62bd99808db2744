/*
 * Checks that a run in progress survives being turned into JSON and back, and that a game screen
 * saves, continues and files runs through a profile. The first tests feed intact, damaged and
 * randomly altered documents to run_state_from_json and look at the record it returns. The later
 * ones drive a Screen over a Profile in a temporary folder, moving through waves with start_wave
 * and end_wave and no fighting. To continue a run they set pending_run before building the Screen,
 * then run one frame() before checking the result. Where two screens share a Profile, the second
 * sees whatever the first one left there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/run/run_state.h"
#include "platform/log.h"
#include "platform/rng.h"

using namespace umbra;

namespace {

// Duplicate weapons and items, a sold card, a locked card and ids with a suffix are all here, so a
// round trip that merged repeats or mixed up the two flags would show in a comparison.
RunStateRecord sample() {
  RunStateRecord r;
  r.wave = 7;
  r.shards = 43;
  r.reroll_cost = 10;
  r.offers = {{"weapon", "outburst", 51, false, false},
              {"item", "ink_sac:3", 46, true, false},
              {"item", "glass_eye", 34, false, true},
              {"item", "lodestone_memory:1", 11, false, false}};
  r.weapons = {"gaze_bolt", "ichor_spit", "gaze_bolt"};
  r.items = {"ink_sac", "racing_pulse:1", "ink_sac"};
  r.level = 2;
  r.start_weapon = "gaze_bolt";
  r.run_kills = 311;
  r.run_memories = 402;
  r.run_elites = 3;
  r.run_time = 312.5;
  r.run_bosses = 0;
  r.locks = 0;
  r.unlocks = {"ichor_spit"};
  return r;
}

// Captures log lines for the duration of a test.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    // The lambda holds this object's address, so the capture must stay where it was built until
    // the destructor removes the sink. The bool is ignored: lines are kept whatever its value.
    set_log_sink([this](bool, const std::string& l) { lines.push_back(l); });
  }
  // Leaves an empty sink rather than the one set before, so captures do not nest: the end of an
  // inner one would also cut off the outer.
  ~LogCapture() { set_log_sink({}); }
};

}  // namespace

// Keys are compared in iteration order, which fixes the layout of the saved text as well as its
// content.
TEST(RunState, WritesEveryKeyInOrderAndReadsItBackThroughText) {
  RunStateRecord r = sample();
  RunJson j = run_state_to_json(r);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "wave", "shards", "reroll_cost", "offers", "weapons", "items",
                                            "level", "start_weapon", "run_kills", "run_memories", "run_elites",
                                            "run_time", "run_bosses", "locks", "unlocks"}));
  EXPECT_EQ(j["offers"][1].dump(), R"({"kind":"item","id":"ink_sac:3","cost":46,"sold":true,"locked":false})");

  // Numbers come back as reals from some writers: the whole part is taken.
  RunJson text = RunJson::parse(j.dump());
  text["shards"] = 43.0;
  // 7.9 has to come back as 7, the wave in sample(). Rounding would give 8 and break the
  // comparison of the whole record below.
  text["wave"] = 7.9;
  RestoredRun back = run_state_from_json(text);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.state, r);
}

// One key is enough for a document to count as a run, and the rest is filled in field by field.
TEST(RunState, MissingKeysTakeTheirDefaults) {
  RestoredRun back = run_state_from_json(RunJson{{"wave", 4}});
  ASSERT_TRUE(back.ok);
  const RunStateRecord& s = back.state;
  EXPECT_EQ(s.wave, 4);
  EXPECT_EQ(s.reroll_cost, 5) << "1 + wave";
  EXPECT_EQ(s.level, 0);
  EXPECT_EQ(s.start_weapon, "gaze_bolt");
  EXPECT_TRUE(s.weapons.empty());
  EXPECT_TRUE(s.items.empty());
  EXPECT_TRUE(s.offers.empty());
  EXPECT_EQ(s.shards, 0);
  EXPECT_EQ(s.locks, 0);
  EXPECT_EQ(s.run_time, 0.0);

  // With no wave either, the reroll cost has to follow the wave's own default: 1 + 1 = 2.
  RestoredRun bare = run_state_from_json(RunJson{{"shards", 9}});
  EXPECT_EQ(bare.state.wave, 1);
  EXPECT_EQ(bare.state.reroll_cost, 2);
}

// Damage is judged entry by entry: a bad list element costs only itself, a scalar of the wrong
// type falls back to its default, and a number out of range is pulled to the nearest bound.
TEST(RunState, DamagedEntriesAreSkippedWithOneLogLine) {
  LogCapture log;
  RunJson d = run_state_to_json(sample());
  d["weapons"] = RunJson::array({"gaze_bolt", "laser_cannon", 5, nullptr, "outburst"});
  // The suffix is checked along with the id: ink_sac:7 is dropped, although sample() uses
  // ink_sac:3 and glass_eye:1 passes here.
  d["items"] = RunJson::array({"ink_sac", "ink_sac:7", "soap", true, "glass_eye:1"});
  // Only the first and the last of these six survive. An offer needs a known kind, a known id and
  // a numeric cost, while a missing or mistyped sold or locked just reads as false.
  d["offers"] = RunJson::array({RunJson{{"kind", "weapon"}, {"id", "gaze_bolt"}, {"cost", 20}},
                                RunJson{{"kind", "weapon"}, {"id", "sword"}, {"cost", 20}, {"sold", false}},
                                RunJson{{"kind", "item"}, {"id", "ink_sac"}, {"cost", "cheap"}, {"sold", false}},
                                "not an offer",
                                RunJson{{"kind", "hat"}, {"id", "ink_sac"}, {"cost", 3}, {"sold", false}},
                                RunJson{{"kind", "item"}, {"id", "tear_ducts:1"}, {"cost", 12}, {"sold", "yes"}}});
  d["shards"] = "lots";
  // Ends at 5, the top of the range, and not at the default 0 that text such as the one in shards
  // falls back to.
  d["level"] = 99;
  d["start_weapon"] = 3;
  d["run_time"] = "long";
  d["locks"] = -4;
  // A bare string is not taken as a list of one, so unlocks ends up empty.
  d["unlocks"] = "ichor_spit";
  RestoredRun back = run_state_from_json(d);
  ASSERT_TRUE(back.ok);
  const RunStateRecord& s = back.state;
  EXPECT_EQ(s.weapons, (std::vector<std::string>{"gaze_bolt", "outburst"}));
  EXPECT_EQ(s.items, (std::vector<std::string>{"ink_sac", "glass_eye:1"}));
  ASSERT_EQ(s.offers.size(), 2u);
  EXPECT_EQ(s.offers[0], (Offer{"weapon", "gaze_bolt", 20, false, false}));
  EXPECT_EQ(s.offers[1], (Offer{"item", "tear_ducts:1", 12, false, false}));
  EXPECT_EQ(s.shards, 0);
  EXPECT_EQ(s.level, 5);
  EXPECT_EQ(s.start_weapon, "gaze_bolt");
  EXPECT_EQ(s.run_time, 0.0);
  EXPECT_EQ(s.locks, 0);
  EXPECT_TRUE(s.unlocks.empty());
  EXPECT_EQ(s.wave, 7) << "undamaged fields are kept";
  // However many entries were dropped, the report is a single line, so a badly damaged save does
  // not flood the log.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Run: "), std::string::npos);
}

TEST(RunState, OutOfRangeWavesAndHugeNumbersAreClamped) {
  // 1e300 does not fit an int, and casting such a double directly is undefined behaviour, so it
  // has to be bounded first. The check asks for a non-negative result without fixing the cap.
  RestoredRun a = run_state_from_json(RunJson{{"wave", -3}, {"shards", 1e300}, {"run_kills", -1}});
  EXPECT_EQ(a.state.wave, 1);
  EXPECT_GE(a.state.shards, 0);
  EXPECT_EQ(a.state.run_kills, 0);
  // Ending wave 20 wins the run, as AWinAtTheHighestLevelOpensTheNextOnce shows, so wave 19 is the
  // last one with a shop after it and 45 is cut to that.
  RestoredRun b = run_state_from_json(RunJson{{"wave", 45}});
  EXPECT_EQ(b.state.wave, 19) << "a shop follows at most wave 19";
}

// An object without keys is refused just like an array, a string or null.
TEST(RunState, UnreadableDocumentsStartANewRunAndNeverThrow) {
  EXPECT_FALSE(run_state_from_json(RunJson::object()).ok);
  EXPECT_FALSE(run_state_from_json(RunJson::array({1, 2})).ok);
  EXPECT_FALSE(run_state_from_json(RunJson("text")).ok);
  EXPECT_FALSE(run_state_from_json(RunJson()).ok);

  // Every truncation and random corruption of a real save: parse what parses,
  // restore what it can, never crash.
  std::string text = run_state_to_json(sample()).dump();
  // Stops short of the full length, so each prefix is a true truncation, beginning with the empty
  // text at n = 0.
  for (size_t n = 0; n < text.size(); ++n) {
    // The false argument turns parse exceptions off. Broken text then comes back as a discarded
    // value, which run_state_from_json has to accept without throwing.
    RunJson j = RunJson::parse(text.substr(0, n), nullptr, false);
    EXPECT_NO_THROW(run_state_from_json(j));
  }
  // A fixed seed damages the same characters each time, so a failure can be reproduced.
  Rng rng(5);
  LogCapture quiet;
  for (int k = 0; k < 2000; ++k) {
    std::string bad = text;
    // Replacements are drawn mostly from characters JSON itself uses, which gives a damaged text a
    // fair chance of still parsing and reaching the field checks. The upper bounds are the last
    // valid indexes: size - 1 for the text and 28 for the 29 characters to draw from.
    int flips = rng.randi_range(1, 4);
    for (int f = 0; f < flips; ++f)
      bad[static_cast<size_t>(rng.randi_range(0, static_cast<int>(bad.size()) - 1))] =
          "0123456789\"{}[],:-.etrufanl x"[rng.randi_range(0, 28)];
    RunJson j = RunJson::parse(bad, nullptr, false);
    // Declared outside the macro, which runs its statement in a block of its own, because the
    // checks below need the result.
    RestoredRun r;
    EXPECT_NO_THROW(r = run_state_from_json(j));
    // Whatever the damage, an accepted document has to respect the loader's bounds. A refused one
    // promises nothing about its state.
    if (r.ok) {
      EXPECT_GE(r.state.wave, 1);
      EXPECT_LE(r.state.wave, 19);
      EXPECT_LE(r.state.offers.size(), 4u);
      EXPECT_LE(r.state.level, 5);
    }
  }
}

// The record of a finished run is compared as one string, which pins key names, order and number
// format together. It says weapon and time where the saved state says start_weapon and run_time,
// so the two layouts are not interchangeable.
TEST(RunRecord, KeysInOrder) {
  RunRecord r;
  r.level = 2;
  r.weapon = "barbed_lash";
  r.wave = 8;
  r.result = "died";
  r.kills = 120;
  r.memories = 300;
  r.elites = 2;
  r.boss = false;
  r.bosses = 0;
  r.time = 400.25;
  r.weapons = {"barbed_lash", "outburst"};
  r.items = {"ink_sac:1"};
  EXPECT_EQ(run_record_to_json(r).dump(),
            R"({"level":2,"weapon":"barbed_lash","wave":8,"result":"died","kills":120,"memories":300,"elites":2,)"
            R"("boss":false,"bosses":0,"time":400.25,"weapons":["barbed_lash","outburst"],"items":["ink_sac:1"]})");
}

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>

#include "economy_fixture.h"
#include "game/services/profile.h"
#include "game/temp_dir.h"

using umbra::test::Screen;

namespace {

// A fresh per-user folder for each profile, removed at the end of the program.
ProfileDesc memory_profile() {
  // Static, so a folder outlives this call and the Profile that uses it. The unique_ptr keeps each
  // TempDir at its address when the vector grows.
  static std::vector<std::unique_ptr<umbra::testing::TempDir>> dirs;
  dirs.push_back(std::make_unique<umbra::testing::TempDir>());
  ProfileDesc d;
  d.data_dir = dirs.back()->data_str();
  // A fixed clock makes names built from the time predictable, which the test of the file kept
  // aside relies on.
  d.now_text = [] { return std::string("2026-01-02 03:04:05"); };
  return d;
}

// Plays waves by their start and end alone (no fighting) up to the shop after `survived`.
void reach_shop(Screen& s, int survived) {
  // A run that has had its first frame is already in wave 1, and start_wave raises the number by
  // one, so the loop leaves with wave `survived` just ended. If the run is already at that wave
  // nothing happens, even when the wave is still being played.
  while (s.main->run().wave() < survived) {
    s.main->run().start_wave();
    s.main->run().end_wave();
  }
}

// Compares the stored save with what the screen would write now, so a change that was not saved at
// once shows up as a difference. A failed ASSERT leaves this helper only; the calling test goes
// on.
void expect_saved_is_current(Profile& p, GameScreen& m, const char* after) {
  ASSERT_TRUE(p.has_saved_run()) << after;
  EXPECT_EQ(p.load_run().dump(), run_state_to_json(m.run().run_state_record()).dump()) << after;
}

}  // namespace

// Opening, purchase, reroll and lock must each be saved as they happen, not first on quitting.
TEST(SavedRun, EveryShopChangeIsSavedAndContinueRestoresTheVeryShop) {
  Profile profile(memory_profile());
  RunStateRecord saved;
  // Kept outside the block because the first Screen is gone by the time the second one is compared
  // with it.
  float max_hp = 0;
  {
    Screen s(true, &profile);
    s.frame();
    ASSERT_EQ(s.main->run().state(), RunState::WAVE);
    EXPECT_FALSE(profile.has_saved_run()) << "a wave writes nothing";
    s.main->player->apply_item("ink_sac:3");
    s.main->run().set_purse(400);
    reach_shop(s, 7);
    ASSERT_EQ(s.main->run().state(), RunState::SHOP);
    expect_saved_is_current(profile, *s.main, "the shop's opening");
    ASSERT_GE(s.main->run().shop().offers.size(), 2u);
    s.main->run().buy(0);
    ASSERT_TRUE(s.main->run().shop().offers[0].sold);
    expect_saved_is_current(profile, *s.main, "a purchase");
    s.main->run().reroll();
    expect_saved_is_current(profile, *s.main, "a reroll");
    // One lock is handed out directly, then picking is switched on and card 1 chosen.
    s.main->run().shop().locks = 1;
    s.main->run().toggle_lock_pick();
    s.main->run().lock_card(1);
    ASSERT_TRUE(s.main->run().shop().offers[1].locked);
    expect_saved_is_current(profile, *s.main, "a lock");
    // Wave 7 starts from 1 + 7 = 8, and the single reroll has raised that to 9.
    EXPECT_EQ(s.main->run().shop().reroll_cost, 9);
    saved = s.main->run().run_state_record();
    max_hp = s.main->player->max_hp();
    s.main->run().quit_to_menu();
  }
  EXPECT_TRUE(profile.has_saved_run()) << "quitting in a shop keeps the run to continue";
  // Before a run is filed the history may be absent or an empty list, and both count as nothing
  // filed.
  EXPECT_FALSE(profile.data["history"].is_array() && !profile.data["history"].empty()) << "and files nothing";

  profile.pending_run = Json{{"continue", true}};
  Screen back(true, &profile);
  back.frame();
  GameScreen& m = *back.main;
  EXPECT_EQ(m.run().state(), RunState::SHOP);
  EXPECT_EQ(m.run().run_state_record(), saved);
  EXPECT_EQ(m.run().shop().offers, saved.offers);
  // The saved keys hold no hp, so the maximum has to be worked out again from the wave and the
  // items, and hp then starts full.
  EXPECT_FLOAT_EQ(m.player->max_hp(), max_hp) << "20 + 6 waves of growth + the item";
  EXPECT_FLOAT_EQ(m.player->hp, max_hp);
  EXPECT_FALSE(m.player->active);
  // The note, the pick mode and the pending spawns are not among the saved keys either, so they
  // start out cleared.
  EXPECT_EQ(m.run().shop().note, "");
  EXPECT_FALSE(m.run().shop().lock_picking);
  EXPECT_TRUE(m.run().spawner().pending.empty());

  // The next wave is the eighth; dying in it files the run and ends the save.
  m.run().start_wave();
  EXPECT_EQ(m.run().wave(), 8);
  m.player->take_damage(1000.0f, "stray_thought");
  EXPECT_EQ(m.run().state(), RunState::DEAD);
  EXPECT_FALSE(profile.has_saved_run());
  ASSERT_TRUE(profile.data["history"].is_array());
  // New entries go to the front of the history, so index 0 is the run that just ended.
  const Json& rec = profile.data["history"][0];
  EXPECT_EQ(rec["wave"], 8);
  EXPECT_EQ(rec["result"], "died");
  EXPECT_EQ(rec["weapon"], "gaze_bolt");
  EXPECT_EQ(rec["items"], Json(saved.items));
}

TEST(SavedRun, ADamagedSaveRestoresWhatItCanAndDrawsMissingOffers) {
  Profile profile(memory_profile());
  // The text in wave reads as 1, which also gives the reroll cost 1 + 1 = 2. Of the lists, two
  // weapons and one item remain.
  profile.save_run(Json{{"wave", "seven"},
                        {"shards", 120},
                        {"weapons", Json::array({"gaze_bolt", "sword", "outburst"})},
                        {"items", Json::array({"ink_sac", 12, "ink_sac:9"})},
                        {"offers", "none"},
                        {"level", 3}});
  profile.pending_run = Json{{"continue", true}};
  Screen s(true, &profile);
  s.frame();
  GameScreen& m = *s.main;
  EXPECT_EQ(m.run().state(), RunState::SHOP);
  EXPECT_EQ(m.run().wave(), 1);
  EXPECT_EQ(m.run().level(), 3);
  EXPECT_EQ(m.run().purse(), 120);
  ASSERT_EQ(m.player->weapons.size(), 2u);
  EXPECT_EQ(m.player->weapons[1].id, "outburst");
  // Restored weapons get tentacle 7 first and 5 second, as in
  // RestoredWeaponsAreNotDiscoveredAgain. The dropped sword must not use one up, so outburst gets
  // 5.
  EXPECT_EQ(m.player->weapons[1].tentacle, 5);
  EXPECT_EQ(m.player->items, (std::vector<std::string>{"ink_sac"}));
  EXPECT_EQ(m.run().shop().reroll_cost, 2);
  EXPECT_FALSE(m.run().shop().offers.empty()) << "a new draw replaces the missing offers";
  // The draw has to see the restored purse of 120, so the shards must be back before the cards are
  // drawn.
  for (const auto& o : m.run().shop().offers) EXPECT_LE(o.cost, 120);
}

TEST(SavedRun, AnUnreadableSaveStartsANewRun) {
  Profile profile(memory_profile());
  // Valid JSON of the wrong shape: it parses, but run_state_from_json refuses it.
  profile.save_run(Json::array({1, 2, 3}));
  profile.pending_run = Json{{"continue", true}};
  Screen s(true, &profile);
  s.frame();
  EXPECT_EQ(s.main->run().state(), RunState::WAVE);
  EXPECT_EQ(s.main->run().wave(), 1);
  EXPECT_EQ(s.main->run().level(), 0);
  EXPECT_EQ(s.main->player->weapons.size(), 1u);
}

TEST(SavedRun, AContinueThatCannotReadTheSaveKeepsItAsideAndSaysSo) {
  Profile profile(memory_profile());
  // Nesting this deep could exhaust the stack of a recursive parser, and the text also ends before
  // anything is closed.
  const std::string damaged = std::string(100000, '[') + "{\"wave\": 7";
  {
    std::filesystem::create_directories(std::filesystem::path(profile.run_path()).parent_path());
    // Written straight to the file, since save_run takes a Json value and could not produce this
    // text.
    std::ofstream(profile.run_path(), std::ios::binary) << damaged;
  }
  profile.pending_run = Json{{"continue", true}};
  Screen s(true, &profile);
  s.frame();
  EXPECT_EQ(s.main->run().state(), RunState::WAVE);
  EXPECT_EQ(s.main->run().wave(), 1);
  EXPECT_NE(s.main->run().last_banner().text.find("saved run could not be read"), std::string::npos)
      << s.main->run().last_banner().text;
  // The new run cleared nothing of the player's: the file waits beside the profile.
  EXPECT_FALSE(profile.has_saved_run());
  // The suffix is the fixed clock of memory_profile without its separators, with a dash between
  // day and time.
  std::ifstream kept(profile.run_path() + ".unreadable-20260102-030405", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
}

// Adding to an int at its limit is undefined behaviour. Restored counts are therefore cut to at
// most half the limit, and tallies that reach it during play stay there.
TEST(SavedRun, CountsAtTheirLimitLeaveRoomAndEveryTallySaturates) {
  constexpr int MAX = std::numeric_limits<int>::max();
  Profile profile(memory_profile());
  profile.save_run(Json{{"wave", 3},          {"shards", MAX},     {"run_kills", MAX},
                        {"run_memories", MAX}, {"run_elites", MAX}, {"run_bosses", MAX},
                        {"locks", MAX},        {"reroll_cost", MAX}, {"run_time", 1e308}});
  profile.pending_run = Json{{"continue", true}};
  Screen s(true, &profile);
  s.frame();
  GameScreen& m = *s.main;
  ASSERT_EQ(m.run().state(), RunState::SHOP);
  for (int count : {m.run().purse(), m.run().totals().kills, m.run().totals().memories, m.run().totals().elites, m.run().totals().bosses, m.run().shop().locks, m.run().shop().reroll_cost}) {
    // Above 0 means the huge value was cut down and not discarded for a default.
    EXPECT_GT(count, 0);
    EXPECT_LE(count, MAX / 2) << "restored counts leave room";
  }
  EXPECT_TRUE(std::isfinite(m.run().totals().time));

  // One below the limit, so the 50 shards collected next would run past it and must stop at MAX.
  m.run().set_purse(MAX - 1);
  m.run().totals().memories = MAX;
  m.collect_shards(50);
  EXPECT_EQ(m.run().purse(), MAX);
  EXPECT_EQ(m.run().totals().memories, MAX);
  m.run().totals().kills = MAX;
  m.on_enemy_killed({100, 100}, 1, nullptr);
  EXPECT_EQ(m.run().totals().kills, MAX);
  // Cost and purse are equal, so the reroll can just be paid, and the rise in cost that follows
  // must stop at the limit.
  m.run().shop().reroll_cost = MAX;
  m.run().set_purse(MAX);
  m.run().reroll();
  EXPECT_EQ(m.run().shop().reroll_cost, MAX);
  EXPECT_GE(m.run().purse(), 0);
}

TEST(RunRecords, AWinAtTheHighestLevelOpensTheNextOnce) {
  Profile profile(memory_profile());
  profile.data["max_level"] = 2;
  auto win_at = [&](int level) {
    // Naming a weapon and a level instead of "continue" starts a new run with those choices.
    profile.pending_run = Json{{"weapon", "barbed_lash"}, {"level", level}};
    Screen s(true, &profile);
    s.frame();
    // start_wave then moves on to wave 20, whose end wins the run.
    s.main->run().set_wave(19);
    s.main->run().start_wave();
    s.main->run().end_wave();
    EXPECT_EQ(s.main->run().state(), RunState::WON);
    EXPECT_FALSE(profile.has_saved_run());
    return s.main->run().new_level_unlocked();
  };
  EXPECT_TRUE(win_at(2));
  EXPECT_EQ(profile.max_level(), 3);
  // Level 1 lies below the highest open level, so winning there opens nothing.
  EXPECT_FALSE(win_at(1));
  EXPECT_EQ(profile.max_level(), 3);
  const Json& last = profile.data["history"][0];
  EXPECT_EQ(last["result"], "won");
  EXPECT_EQ(last["wave"], 20);
  EXPECT_EQ(last["weapon"], "barbed_lash");
}

TEST(RunRecords, GivingUpFilesAbandonedRunsOnlyWhenTheyCannotBeContinued) {
  Profile profile(memory_profile());
  {
    Screen s(true, &profile);
    s.frame();
    s.main->run().quit_to_menu();  // during the first wave: nothing to continue
  }
  ASSERT_EQ(profile.data["history"].size(), 1u);
  EXPECT_EQ(profile.data["history"][0]["result"], "abandoned");
  EXPECT_EQ(profile.data["history"][0]["wave"], 1);
  {
    Screen s(true, &profile);
    s.frame();
    reach_shop(s, 3);
    s.main->run().start_wave();
    s.main->run().quit_to_menu();  // in wave 4 after the wave-3 shop
  }
  // The save from the wave-3 shop still stands, so quitting files nothing. What was played of wave
  // 4 is lost, and the continue below returns to that shop.
  EXPECT_EQ(profile.data["history"].size(), 1u);
  EXPECT_TRUE(profile.has_saved_run());
  {
    profile.pending_run = Json{{"continue", true}};
    Screen s(true, &profile);
    s.frame();
    // Restarting gives the continued run up for good: it is filed and its save removed.
    s.main->run().restart_run();
  }
  EXPECT_EQ(profile.data["history"].size(), 2u);
  EXPECT_EQ(profile.data["history"][0]["wave"], 3) << "the wave just survived when given up in a shop";
  EXPECT_FALSE(profile.has_saved_run());
}

TEST(RunRecords, DrivenScreensAndDeveloperRunsLeaveTheProfileAlone) {
  Profile profile(memory_profile());
  // A copy, so later changes to the profile can be compared with it.
  Json before = profile.data;
  {
    Screen s(false, &profile);
    s.main->run().set_purse(500);
    reach_shop(s, 2);
    s.main->run().buy(0);
    s.main->run().reroll();
    s.main->player->take_damage(1000.0f, "stray_thought");
    s.main->run().start_wave();
    s.main->player->take_damage(1000.0f, "stray_thought");
  }
  EXPECT_FALSE(profile.has_saved_run());
  EXPECT_EQ(profile.data, before);

  Screen dev(true, &profile);
  dev.frame();
  // Marking the run after its first frame is enough to keep its later shops and its death out of
  // the profile.
  dev.main->run().set_debug_run(true);
  reach_shop(dev, 2);
  EXPECT_FALSE(profile.has_saved_run());
  dev.main->player->take_damage(1000.0f, "x");
  EXPECT_FALSE(profile.data["history"].is_array() && !profile.data["history"].empty());
}

TEST(SavedRun, TruncatedOrCorruptedFilesNeverCrashAContinue) {
  Profile profile(memory_profile());
  std::string text;
  {
    Screen s(true, &profile);
    s.frame();
    s.main->run().set_purse(90);
    reach_shop(s, 4);
    // A save the game wrote itself, so the damage falls on the real layout.
    text = profile.load_run().dump();
  }
  ASSERT_GT(text.size(), 100u);
  Rng rng(17);
  for (int k = 0; k < 60; ++k) {
    // Even rounds keep this truncation; odd rounds replace it with the full text and up to three
    // altered characters.
    std::string bad = text.substr(0, size_t(rng.randi_range(0, int(text.size()) - 1)));
    if (k % 2 == 1) {
      bad = text;
      for (int f = 0; f < 3; ++f) bad[size_t(rng.randi_range(0, int(bad.size()) - 1))] = "x0\"[]{}:,9"[rng.randi_range(0, 9)];
    }
    {
      // The block closes the stream, so the text is on disk before the Screen reads it.
      std::ofstream out(profile.run_path(), std::ios::binary | std::ios::trunc);
      out << bad;
    }
    profile.pending_run = Json{{"continue", true}};
    Screen s(true, &profile);
    s.frame();
    RunState st = s.main->run().state();
    // Either enough was readable to open a shop or a new run begins; no other state is accepted.
    EXPECT_TRUE(st == RunState::SHOP || st == RunState::WAVE) << bad;
    if (st == RunState::WAVE) {
      EXPECT_EQ(s.main->run().wave(), 1) << "a new run";
      EXPECT_EQ(s.main->player->weapons.size(), 1u);
    } else {
      EXPECT_GE(s.main->run().wave(), 1);
      EXPECT_LE(s.main->player->weapons.size(), 6u);
    }
  }
}

TEST(SavedRun, RestoredWeaponsAreNotDiscoveredAgain) {
  Profile profile(memory_profile());
  RunStateRecord r;
  r.wave = 4;
  r.weapons = {"outburst", "rabbit_hole"};
  r.items = {"tear_ducts"};
  r.start_weapon = "outburst";
  profile.save_run(run_state_to_json(r));
  profile.pending_run = Json{{"continue", true}};
  Screen s(true, &profile);
  s.frame();
  ASSERT_EQ(s.main->run().state(), RunState::SHOP);
  ASSERT_EQ(s.main->player->weapons.size(), 2u);
  EXPECT_EQ(s.main->player->weapons[0].tentacle, 7);
  EXPECT_EQ(s.main->player->weapons[1].tentacle, 5);
  // Nothing was discovered in this profile beforehand, so a mark found here could only come from
  // the continue.
  EXPECT_FALSE(profile.is_discovered("weapons", "outburst"));
  EXPECT_FALSE(profile.is_discovered("weapons", "rabbit_hole"));
  EXPECT_FALSE(profile.is_discovered("items", "tear_ducts"));
}
