#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/run/run_state.h"
#include "platform/log.h"
#include "platform/rng.h"

using namespace umbra;

namespace {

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
    set_log_sink([this](bool, const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() { set_log_sink({}); }
};

}  // namespace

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
  text["wave"] = 7.9;
  RestoredRun back = run_state_from_json(text);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.state, r);
}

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

  RestoredRun bare = run_state_from_json(RunJson{{"shards", 9}});
  EXPECT_EQ(bare.state.wave, 1);
  EXPECT_EQ(bare.state.reroll_cost, 2);
}

TEST(RunState, DamagedEntriesAreSkippedWithOneLogLine) {
  LogCapture log;
  RunJson d = run_state_to_json(sample());
  d["weapons"] = RunJson::array({"gaze_bolt", "laser_cannon", 5, nullptr, "outburst"});
  d["items"] = RunJson::array({"ink_sac", "ink_sac:7", "soap", true, "glass_eye:1"});
  d["offers"] = RunJson::array({RunJson{{"kind", "weapon"}, {"id", "gaze_bolt"}, {"cost", 20}},
                                RunJson{{"kind", "weapon"}, {"id", "sword"}, {"cost", 20}, {"sold", false}},
                                RunJson{{"kind", "item"}, {"id", "ink_sac"}, {"cost", "cheap"}, {"sold", false}},
                                "not an offer",
                                RunJson{{"kind", "hat"}, {"id", "ink_sac"}, {"cost", 3}, {"sold", false}},
                                RunJson{{"kind", "item"}, {"id", "tear_ducts:1"}, {"cost", 12}, {"sold", "yes"}}});
  d["shards"] = "lots";
  d["level"] = 99;
  d["start_weapon"] = 3;
  d["run_time"] = "long";
  d["locks"] = -4;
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
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Run: "), std::string::npos);
}

TEST(RunState, OutOfRangeWavesAndHugeNumbersAreClamped) {
  RestoredRun a = run_state_from_json(RunJson{{"wave", -3}, {"shards", 1e300}, {"run_kills", -1}});
  EXPECT_EQ(a.state.wave, 1);
  EXPECT_GE(a.state.shards, 0);
  EXPECT_EQ(a.state.run_kills, 0);
  RestoredRun b = run_state_from_json(RunJson{{"wave", 45}});
  EXPECT_EQ(b.state.wave, 19) << "a shop follows at most wave 19";
}

TEST(RunState, UnreadableDocumentsStartANewRunAndNeverThrow) {
  EXPECT_FALSE(run_state_from_json(RunJson::object()).ok);
  EXPECT_FALSE(run_state_from_json(RunJson::array({1, 2})).ok);
  EXPECT_FALSE(run_state_from_json(RunJson("text")).ok);
  EXPECT_FALSE(run_state_from_json(RunJson()).ok);

  // Every truncation and random corruption of a real save: parse what parses,
  // restore what it can, never crash.
  std::string text = run_state_to_json(sample()).dump();
  for (size_t n = 0; n < text.size(); ++n) {
    RunJson j = RunJson::parse(text.substr(0, n), nullptr, false);
    EXPECT_NO_THROW(run_state_from_json(j));
  }
  Rng rng(5);
  LogCapture quiet;
  for (int k = 0; k < 2000; ++k) {
    std::string bad = text;
    int flips = rng.randi_range(1, 4);
    for (int f = 0; f < flips; ++f)
      bad[static_cast<size_t>(rng.randi_range(0, static_cast<int>(bad.size()) - 1))] =
          "0123456789\"{}[],:-.etrufanl x"[rng.randi_range(0, 28)];
    RunJson j = RunJson::parse(bad, nullptr, false);
    RestoredRun r;
    EXPECT_NO_THROW(r = run_state_from_json(j));
    if (r.ok) {
      EXPECT_GE(r.state.wave, 1);
      EXPECT_LE(r.state.wave, 19);
      EXPECT_LE(r.state.offers.size(), 4u);
      EXPECT_LE(r.state.level, 5);
    }
  }
}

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
