/*
 * Runs the simulation sweep into a string, parses the printed lines and holds the chart image, the
 * JSON report and the computed figures against them. The main test recounts wins, deaths and
 * medians from the lines with its own code, so chart_figures is checked by a second count rather
 * than by itself. The other tests cover the labels for killing blows and a chart path that cannot
 * be written. Output files go under a temporary directory that the test creates first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/sim/sim_chart.h"
#include "game/sim/sim_driver.h"
#include "platform/image.h"
#include "temp_dir.h"

using namespace umbra;

namespace {

// Each output line is parsed as one JSON value, so a line that is not JSON throws and fails the
// calling test. A non-zero exit code is only recorded, and the lines printed so far are still
// returned.
std::vector<nlohmann::ordered_json> sweep_lines(const SimOptions& o) {
  std::ostringstream out;
  EXPECT_EQ(run_sim(o, out), 0);
  std::vector<nlohmann::ordered_json> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::ordered_json::parse(l));
  return lines;
}

// Sorts its own copy. An odd count gives the middle value, an even one the mean of the two middle
// values: {3, 9, 4, 6} sorts to {3, 4, 6, 9} and gives 5. The vector must not be empty.
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

TEST(SimChart, IsWrittenAndShowsTheFiguresOfTheLines) {
  umbra::testing::TempDir dir;
  SimOptions o;
  o.runs = 4;
  o.seed = 30;
  o.levels = {0, 4};
  o.chart = (dir.root() / "sweep.png").string();
  o.report = (dir.root() / "sweep.json").string();
  auto lines = sweep_lines(o);

  std::vector<nlohmann::ordered_json> waves, summaries;
  for (auto& l : lines) (l.contains("summary") ? summaries : waves).push_back(l);
  // An assertion rather than an expectation, because summaries[1] and summaries[i] are indexed
  // further down.
  ASSERT_EQ(summaries.size(), 2u);
  // A sweep's report holds every line and one summary per level.
  auto report = nlohmann::ordered_json::parse(umbra::testing::TempDir::read(o.report));
  EXPECT_EQ(report["waves"].size(), waves.size());
  ASSERT_EQ(report["summaries"].size(), 2u);
  EXPECT_EQ(report["summaries"][1], summaries[1]);

  Image png = Image::load(o.chart);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png.width(), CHART_WIDTH);
  EXPECT_EQ(png.height(), CHART_HEIGHT);
  std::set<uint32_t> colours;
  for (int y = 0; y < png.height(); y += 7)
    for (int x = 0; x < png.width(); x += 7) {
      Color c = png.get_pixel(x, y);
      // Packs the three channels into one integer so that the set can compare colours, with red in
      // bits 16 to 23.
      colours.insert(uint32_t(c.r * 255) << 16 | uint32_t(c.g * 255) << 8 | uint32_t(c.b * 255));
    }
  EXPECT_GT(colours.size(), 50u) << "a drawn chart, not a blank picture";

  // The figures counted here by hand from the lines, against the chart's.
  ChartFigures f = chart_figures(waves, summaries);
  ASSERT_EQ(f.levels.size(), 2u);
  EXPECT_EQ(f.runs, 4);
  // Declared outside the level loop, so the deaths of both levels are pooled by cause.
  std::map<std::string, std::vector<double>> causes;
  int deaths = 0;
  for (size_t i = 0; i < 2; ++i) {
    const LevelFigures& lf = f.levels[i];
    int level = o.levels[i];
    EXPECT_EQ(lf.level, level);
    int won = 0;
    // Indexed by the wave number itself, hence one slot more than CHART_WAVES.
    std::array<int, CHART_WAVES + 1> ended{};
    std::map<int, std::vector<double>> kills, crowd;
    for (const auto& l : waves) {
      if (l["level"] != level) continue;
      int w = l["wave"];
      kills[w].push_back(l["kills"].get<double>());
      crowd[w].push_back(l["crowd_peak"].get<double>());
      if (l["ended"] == "won") ++won;
      if (l["ended"] == "died") {
        ++ended[size_t(w)];
        causes[l["died_of"].get<std::string>()].push_back(w);
        ++deaths;
      }
    }
    EXPECT_EQ(lf.won, won);
    EXPECT_EQ(lf.won, summaries[i]["won"]);
    // The divisor is o.runs: two wins in four runs give 0.5.
    EXPECT_DOUBLE_EQ(lf.win_rate(), won / 4.0);
    EXPECT_EQ(lf.ended_at, ended);
    for (auto& [w, v] : kills) {
      EXPECT_EQ(lf.played[size_t(w)], int(v.size())) << w;
      EXPECT_DOUBLE_EQ(lf.kills[size_t(w)], median_of(v)) << w;
      EXPECT_DOUBLE_EQ(lf.crowd_peak[size_t(w)], median_of(crowd[w])) << w;
    }
  }
  EXPECT_EQ(f.deaths, deaths);
  ASSERT_LE(f.causes.size(), size_t(CHART_CAUSES));
  for (size_t i = 0; i < f.causes.size(); ++i) {
    const std::vector<double>& at = causes[f.causes[i].source];
    EXPECT_EQ(f.causes[i].deaths, int(at.size()));
    EXPECT_DOUBLE_EQ(f.causes[i].median_wave, median_of(at));
    // Causes run from most deaths to fewest, and equal counts may stand next to each other.
    if (i > 0) {
      EXPECT_GE(f.causes[i - 1].deaths, f.causes[i].deaths);
    }
  }
  // The small margin lets equal win rates pass, for instance when both levels win no run.
  EXPECT_GT(f.levels[0].win_rate() + 1e-9, f.levels[1].win_rate()) << "level 4 is no easier than level 0";
}

TEST(SimChart, NamesKillingBlowsAsThePlayerReadsThem) {
  EXPECT_EQ(cause_label("hindsight (beam)"), "Hindsight (beam)");
  EXPECT_EQ(cause_label("the_blackout (time ran out)"), "The Blackout (time ran out)");
  EXPECT_EQ(cause_label("stray_thought"), "Stray Thought");
  // An id with no known name comes back unchanged, while an empty one gets a word of its own.
  EXPECT_EQ(cause_label("something_new"), "something_new");
  EXPECT_EQ(cause_label(""), "Unknown");
}

TEST(SimChart, AChartThatCannotBeWrittenFailsTheSweep) {
  umbra::testing::TempDir dir;
  SimOptions o;
  o.to_wave = 1;
  // The middle folder is never created here, so the chart has nowhere to go.
  o.chart = (dir.root() / "no such folder" / "sweep.png").string();
  std::ostringstream out;
  EXPECT_EQ(run_sim(o, out), 1);
  EXPECT_NE(out.str().find("\"summary\":true"), std::string::npos) << "the lines are still printed";
  EXPECT_FALSE(std::filesystem::exists(o.chart));
}
