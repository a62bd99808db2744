// The designer's picture of a balance sweep: the win rate per level, where
// runs ended (a histogram of the last wave, wins apart), the median memories
// earned and spent, health lost, kills and crowd peak per wave (one line per
// level), and the five most common killing blows with their share of deaths.
//
// The figures are computed from the sweep's JSON lines alone, so the chart
// shows exactly what the lines say; the picture is drawn with the game's own
// canvas and palette by the software renderer, without a window. Main thread
// only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace umbra {

inline constexpr int CHART_WAVES = 20;
inline constexpr int CHART_CAUSES = 5;

struct LevelFigures {
  int level = 0;
  int runs = 0;
  int won = 0;
  int died = 0;
  // Runs that ended at wave w without winning (died, stuck or stopped there), by w.
  std::array<int, CHART_WAVES + 1> ended_at{};
  // Per wave w: how many runs played it, and the medians over those runs.
  std::array<int, CHART_WAVES + 1> played{};
  std::array<double, CHART_WAVES + 1> earned{};
  std::array<double, CHART_WAVES + 1> spent{};
  std::array<double, CHART_WAVES + 1> health_lost{};
  std::array<double, CHART_WAVES + 1> kills{};
  std::array<double, CHART_WAVES + 1> crowd_peak{};

  double win_rate() const { return runs > 0 ? double(won) / runs : 0.0; }
};

// One killing blow's source and how often it ended a run.
struct DeathCause {
  std::string source;
  int deaths = 0;
  double median_wave = 0.0;  // the wave it typically strikes at

  bool operator==(const DeathCause&) const = default;
};

struct ChartFigures {
  int runs = 0;  // per level
  unsigned long long seed = 0;
  bool immortal = false;
  std::vector<LevelFigures> levels;
  int deaths = 0;                                    // over the whole sweep
  std::vector<DeathCause> causes;  // the top five killing blows, most first

  double cause_share(size_t i) const { return deaths > 0 ? double(causes[i].deaths) / deaths : 0.0; }
};

// From the wave lines and the per-level summary lines of one sweep.
ChartFigures chart_figures(const std::vector<nlohmann::ordered_json>& waves,
                           const std::vector<nlohmann::ordered_json>& summaries);

// A killing blow's source text as a player reads it: "Hindsight (beam)".
std::string cause_label(const std::string& source);

// Draws the chart and writes it as PNG; false, after one log line, on failure.
inline constexpr int CHART_WIDTH = 1600;
inline constexpr int CHART_HEIGHT = 1000;
bool write_sim_chart(const ChartFigures& figures, const std::string& path);

}  // namespace umbra
