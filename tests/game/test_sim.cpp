/*
 * Tests the simulator that plays runs without a screen: its command line, its output and the
 * autopilot behind it. Options go into run_sim, which writes one JSON object per wave and a
 * summary as the last line; the helpers play() and lines_of() turn that text into records to
 * check. Fixed seeds make whole runs repeatable, and the final autopilot test rests on this: it
 * records the autopilot's inputs and plays them back to get the same text again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/sim/autopilot.h"
#include "game/sim/controls.h"
#include "game/sim/sim_driver.h"
#include "game/temp_dir.h"

using namespace umbra;

namespace {

// Runs the simulator and returns all it wrote. The check on the exit code sits here, so each test
// that plays a run also fails if the run reports an error.
std::string play(const SimOptions& o) {
  std::ostringstream out;
  EXPECT_EQ(run_sim(o, out), 0);
  return out.str();
}

// Parses each line by itself, so a line that is not a whole JSON value throws and fails the test.
// The ordered type keeps the keys as written, which the check on key order needs.
std::vector<nlohmann::ordered_json> lines_of(const std::string& text) {
  std::vector<nlohmann::ordered_json> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(nlohmann::ordered_json::parse(l));
  return out;
}

}  // namespace

TEST(SimArgs, ReadsEveryFlagAndRefusesNonsense) {
  SimParse none = parse_sim_args({"--headless", "--frames", "60"});
  // Without --sim the arguments belong to the normal game, so unfamiliar flags are no error here.
  EXPECT_FALSE(none.is_sim);
  EXPECT_TRUE(none.error.empty());

  SimParse p = parse_sim_args({"--sim", "--runs", "3", "--level", "4", "--seed", "77", "--immortal", "--to-wave",
                               "12", "--report", "out.json"});
  ASSERT_TRUE(p.is_sim);
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.runs, 3);
  EXPECT_EQ(p.options.level, 4);
  EXPECT_EQ(p.options.seed, 77u);
  EXPECT_TRUE(p.options.immortal);
  EXPECT_EQ(p.options.to_wave, 12);
  EXPECT_EQ(p.options.report, "out.json");

  SimParse h = parse_sim_args({"--sim", "--help"});
  EXPECT_TRUE(h.help);
  EXPECT_EQ(h.error, "");
  EXPECT_NE(sim_help().find("--to-wave"), std::string::npos);

  SimParse d = parse_sim_args({"--sim"});
  EXPECT_EQ(d.options.runs, 1);
  EXPECT_EQ(d.options.to_wave, 20);
  EXPECT_FALSE(d.options.immortal);

  // One case for each way to be wrong: below the range, no value, above the range, negative, a
  // wave past 20, digits with a letter after them, and an unknown flag.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--sim", "--runs", "0"},
                                       {"--sim", "--runs"},
                                       {"--sim", "--level", "6"},
                                       {"--sim", "--seed", "-1"},
                                       {"--sim", "--to-wave", "21"},
                                       {"--sim", "--runs", "2x"},
                                       {"--sim", "--report"},
                                       {"--sim", "--fast"}})
    EXPECT_NE(parse_sim_args(bad).error, "") << bad.back();
}

TEST(Sim, SameSeedSameOutputByteForByte) {
  // As "--sim --runs 3 --seed 1 --immortal".
  SimOptions o;
  o.runs = 3;
  o.seed = 1;
  o.immortal = true;
  std::string a = play(o);
  std::string b = play(o);
  // Compares the raw text and not the parsed values, so a change in number format or key order
  // counts as well.
  EXPECT_EQ(a, b);
  auto lines = lines_of(a);
  // Three runs of 20 waves give 60 records, and the summary is the 61st line. Index 59 is
  // therefore wave 20 of run 3.
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines.back()["won"], 3);
  EXPECT_EQ(lines.back()["waves"], 60);
  EXPECT_EQ(lines[59]["run"], 3);
  EXPECT_EQ(lines[59]["wave"], 20);
  // Guards against a run that ignores its seed, which would pass the comparison above.
  o.seed = 2;
  EXPECT_NE(play(o), a) << "another seed plays another run";
}

TEST(Sim, ImmortalRunsPlayAllTwentyWavesWithAFullRecordPerWave) {
  SimOptions o;
  o.runs = 1;
  o.seed = 5;
  o.immortal = true;
  auto lines = lines_of(play(o));
  ASSERT_EQ(lines.size(), 21u);
  // Added up over the wave records and compared with the summary at the end, so the two cannot
  // drift apart.
  int spent_total = 0, earned_total = 0;
  for (int w = 1; w <= 20; ++w) {
    const auto& l = lines[size_t(w - 1)];
    std::vector<std::string> keys;
    for (auto it = l.begin(); it != l.end(); ++it) keys.push_back(it.key());
    // The keys scripts read stay first and in order; newer ones follow them.
    const std::vector<std::string> first{"run",    "wave",  "time",    "kills", "damage_taken", "earned",
                                         "banked", "spent", "weapons", "items", "sim_deaths"};
    ASSERT_GE(keys.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + long(first.size())), first);
    // Keys after the fixed ones may come in any order, but only these names are accepted. A new
    // key has to be added here.
    for (size_t k = first.size(); k < keys.size(); ++k)
      EXPECT_TRUE(keys[k] == "level" || keys[k] == "crowd_peak" || keys[k] == "ended" || keys[k] == "hurt_by" ||
                  keys[k] == "boss_left")
          << keys[k];
    EXPECT_EQ(l["level"], 0);
    EXPECT_EQ(l["ended"], w == 20 ? "won" : "shop");
    EXPECT_GE(l["crowd_peak"].get<int>(), 1);
    // Only the boss waves, 10 and 20, carry this key; on the others it must be missing and not
    // merely zero.
    EXPECT_EQ(l.contains("boss_left"), w == 10 || w == 20);
    EXPECT_EQ(l["run"], 1);
    EXPECT_EQ(l["wave"], w);
    EXPECT_GT(l["time"].get<double>(), 5.0);
    // A shop cannot take more than the run had in the bank.
    EXPECT_GE(l["banked"].get<int>(), l["spent"].get<int>());
    EXPECT_LE(l["weapons"].size(), 6u);
    spent_total += l["spent"].get<int>();
    earned_total += l["earned"].get<int>();
  }
  EXPECT_GT(lines[0]["kills"].get<int>(), 0);
  EXPECT_EQ(lines[19]["spent"], 0) << "no shop after the last wave";
  EXPECT_GE(lines[0]["weapons"].size(), 1u);
  EXPECT_GT(spent_total, 0) << "the autopilot shops";
  const auto& s = lines[20];
  EXPECT_EQ(s["summary"], true);
  EXPECT_EQ(s["won"], 1);
  EXPECT_EQ(s["waves"], 20);
  EXPECT_EQ(s["earned"], earned_total);
  EXPECT_EQ(s["spent"], spent_total);
}

TEST(Sim, StopsAtTheAskedWaveAndWritesTheSameFiguresToTheReport) {
  umbra::testing::TempDir temp;
  const std::filesystem::path& dir = temp.root();
  // The driver must not write anything of the player's: point the per-user
  // folder at an empty one and check it stays empty.
  auto data_home = dir / "data";
  std::filesystem::create_directories(data_home);
  const char* old_home = std::getenv("XDG_DATA_HOME");
  // Copied into a string at once, because the pointer from getenv may no longer be good after
  // setenv changes the variable.
  std::optional<std::string> saved_home = old_home ? std::optional<std::string>(old_home) : std::nullopt;
  ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);

  SimOptions o;
  o.runs = 2;
  o.seed = 9;
  o.to_wave = 3;
  o.report = (dir / "report.json").string();
  auto lines = lines_of(play(o));
  // The creature can die here, so the count varies. At least one record per run and the summary
  // make 3 lines; two full runs of 3 waves and the summary make 7.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_LE(lines.size(), 7u);
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_LE(lines[i]["wave"].get<int>(), 3);

  std::ifstream in(o.report);
  auto report = nlohmann::ordered_json::parse(in);
  // The report keeps the summary apart from the waves, hence one fewer than the printed lines.
  ASSERT_EQ(report["waves"].size(), lines.size() - 1);
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(report["waves"][i], lines[i]);
  EXPECT_EQ(report["summary"], lines.back());
  EXPECT_TRUE(std::filesystem::is_empty(data_home));
  if (saved_home) ::setenv("XDG_DATA_HOME", saved_home->c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

TEST(Sim, AMortalRunEndsWhenTheCreatureDies) {
  SimOptions o;
  o.level = 5;
  o.seed = 3;
  auto lines = lines_of(play(o));
  const auto& s = lines.back();
  // One run has one outcome, either won or died, so the two counts add up to 1 whichever way the
  // fight goes.
  EXPECT_EQ(s["won"].get<int>() + s["died"].get<int>(), 1);
  if (s["died"] == 1) {
    EXPECT_LT(lines.size(), 22u);
  }
  // In a mortal run this stays 0 even if the creature dies: the death ends the run and is counted
  // in the summary.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i]["sim_deaths"], 0);
}

namespace {

// The autopilot, with every input it gives written down, frame by frame.
class Recorder final : public SimPlayer {
 public:
  struct Entry {
    long frame = 0;
    bool in_shop = false;
    Controls controls;
    ShopAction action;
  };
  std::vector<Entry> tape;

  bool wants_look(float delta) override {
    // Counts the calls, and the number is the time stamp of each entry. TapePlayer counts in the
    // same way, so the two agree only if both are asked equally often.
    ++frame_;
    return pilot_.wants_look(delta);
  }
  Controls fight(const Sight& s) override {
    Controls c = pilot_.fight(s);
    tape.push_back({frame_, false, c, {}});
    return c;
  }
  ShopAction shop(const ShopSight& s) override {
    ShopAction a = pilot_.shop(s);
    tape.push_back({frame_, true, {}, a});
    return a;
  }

 private:
  Autopilot pilot_;
  long frame_ = 0;
};

// Plays a tape back blind: it looks at nothing it is shown.
class TapePlayer final : public SimPlayer {
 public:
  explicit TapePlayer(const std::vector<Recorder::Entry>& tape) : tape_(tape) {}
  bool wants_look(float) override {
    // Asks for a look only on the frames where the recorder had one. If the next entry belongs to
    // the shop or to a later frame, it declines and the entry waits.
    ++frame_;
    return next_ < tape_.size() && !tape_[next_].in_shop && tape_[next_].frame == frame_;
  }
  // Reads without a bounds check, so it relies on wants_look() having just returned true for this
  // entry.
  Controls fight(const Sight&) override { return tape_[next_++].controls; }
  ShopAction shop(const ShopSight&) override {
    // When the tape is used up or the next entry is a fight, it gives an empty action and does not
    // move on, so a fight input is never spent in a shop.
    if (next_ >= tape_.size() || !tape_[next_].in_shop) return {};
    return tape_[next_++].action;
  }
  bool played_all() const { return next_ == tape_.size(); }

 private:
  // A reference, not a copy: the tape must outlive the player and must not change while it is
  // played.
  const std::vector<Recorder::Entry>& tape_;
  size_t next_ = 0;
  long frame_ = 0;
};

}  // namespace

TEST(SimAutopilot, ActsOnlyThroughThePlayersInputs) {
  // Whatever the autopilot did to the run went in through its inputs: the
  // same inputs played back blind give the same run, line for line.
  SimOptions o;
  o.seed = 4;
  o.to_wave = 14;
  Recorder recorder;
  std::string played = play_sim_run(o, 0, 1, recorder);
  ASSERT_FALSE(played.empty());
  // These totals show that the recording holds enough of each kind of input; a tape with hardly
  // anything on it would prove little when played back.
  int recalls = 0, forgets = 0, moves = 0, buys = 0, starts = 0;
  for (const auto& e : recorder.tape) {
    recalls += e.controls.recall;
    forgets += e.controls.forget;
    moves += e.controls.move.length_squared() > 0.5f;
    buys += e.in_shop && e.action.press == ShopPress::Card;
    starts += e.in_shop && e.action.press == ShopPress::StartWave;
  }
  EXPECT_GT(moves, 100);
  EXPECT_GT(recalls, 0) << "it uses its abilities";
  EXPECT_GT(forgets, 0);
  EXPECT_GT(buys, 3) << "it shops";
  // Fourteen waves have 13 shops between them, and each is left by starting the next wave.
  EXPECT_GE(starts, 13);

  TapePlayer tape(recorder.tape);
  EXPECT_EQ(play_sim_run(o, 0, 1, tape), played);
  // The same text alone is not enough: entries left over would mean that the playback had parted
  // from the recording.
  EXPECT_TRUE(tape.played_all());

  // And the inputs matter: without them the run goes differently.
  std::vector<Recorder::Entry> nothing;
  // With an empty tape the player never asks for a look and gives only empty shop actions.
  TapePlayer idle(nothing);
  EXPECT_NE(play_sim_run(o, 0, 1, idle), played);
}

TEST(SimArgs, ReadsALevelListAndAChart) {
  SimParse p = parse_sim_args({"--sim", "--level", "0,2,5", "--chart", "sweep.png"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(sim_levels(p.options), (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(p.options.chart, "sweep.png");
  SimParse one = parse_sim_args({"--sim", "--level", "3"});
  EXPECT_EQ(sim_levels(one.options), std::vector<int>{3});
  EXPECT_EQ(one.options.level, 3);
  // A list must not have an empty place at either end, a repeated level, a level above 5, a word
  // or another separator.
  for (std::string bad : {"0,", ",1", "1,1", "0,6", "a", "0;1"})
    EXPECT_NE(parse_sim_args({"--sim", "--level", bad}).error, "") << bad;
  EXPECT_NE(parse_sim_args({"--sim", "--chart"}).error, "");
}
