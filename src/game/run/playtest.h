// The playtest log: follows one run of a developer build through the hooks
// the run director calls and, when the run ends, writes a JSON report with
// everything measured and a Markdown report for reading into the project's
// "playtests/" folder (files::developer_root).
//
// Lifetime: made by the game screen at the run's start and owned by it; it
// reads the director's fields and the creature, so it never outlives them.
// Hooks before `start`, or while no wave entry is open, do nothing; only the
// first `finish` acts. The per-frame hook touches plain counters only, so a
// steady frame allocates nothing. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/run/run_director.h"
#include "platform/json_file.h"
#include "platform/signal.h"

namespace umbra {

class Enemy;
struct Offer;

struct PlaytestDesc {
  // The report folder; empty: DIR under the developer root (the project's
  // folder in a developer build).
  std::string dir;
  // Local date and time as "YYYY-MM-DD HH:MM:SS"; empty: the system clock.
  std::function<std::string()> clock;
};

class Playtest : public Trackable {
 public:
  static constexpr std::string_view DIR = "playtests/";
  static constexpr double SPIKE_MS = 33.3;
  static constexpr double BIG_SPIKE_MS = 50.0;

  // Whether a game screen keeps a log: a developer build running its own runs.
  static bool enabled(const RunDirector& run);

  explicit Playtest(const RunDirector& run, PlaytestDesc desc = {});

  // --- hooks of the run director -------------------------------------------------
  void start(bool continued);
  void wave_started();
  void frame(float delta);
  void killed(const Enemy* enemy);
  void hurt(double damage, std::string_view source);
  void ability(std::string_view which);
  void wave_ended();
  void offers_rolled();
  void bought(const Offer& offer);
  void rerolled(int price);
  void finish(std::string_view result);
  // A song started playing (the music service's track change).
  void song_started(std::string_view title);

  // --- for observers and tests -----------------------------------------------------
  bool started() const { return started_; }
  bool finished() const { return finished_; }
  bool wave_open() const { return open_; }
  // The run entry as it stands (closed waves only; end fields once finished).
  ordered_json run_json() const;
  // The open wave entry, unrounded; null when none is open.
  ordered_json open_wave_json() const;
  std::string markdown() const;
  // Set by finish: the files it wrote to ("" before).
  const std::string& json_path() const { return json_path_; }
  const std::string& md_path() const { return md_path_; }
  const std::string& report_dir() const { return desc_.dir; }

  // "" -> "unknown"; a thought kind -> its display name, " (elite)" kept.
  static std::string source_name(std::string_view source);
  // "%s (%d)" with the card's display name and price.
  static std::string offer_text(const Offer& offer);
  // "died" -> "died", "quit to menu" -> "quit", ... ; anything else "ended".
  static std::string_view result_tag(std::string_view result);
  std::string base_name() const;

 private:
  struct WaveEntry {
    int wave = 0;
    bool boss_wave = false;
    int memories_at_start = 0;
    double time = 0.0;
    Tally<int> kills;
    int elites = 0;
    double damage_taken = 0.0;
    Tally<double> damage_by_source;
    int hits = 0;
    double hp_start = 0.0;
    int hp_max = 0;
    double hp_low = 0.0;
    int recall = 0;
    int forget = 0;
    double crowd_seconds = 0.0;
    double crowd_average = 0.0;
    int crowd_peak = 0;
    int frames = 0;
    int slow_frames = 0;
    int very_slow_frames = 0;
    double worst_frame_ms = 0.0;
    int earned = 0;
    int banked = 0;
    std::vector<std::vector<std::string>> offers;
    std::vector<std::string> bought;
    int rerolls = 0;
    int reroll_spent = 0;
    int spent = 0;
  };

  void close_wave();
  ordered_json wave_json(const WaveEntry& w, bool closed) const;
  int total_kills(const WaveEntry& w) const;
  void write_reports();
  std::string now() const;

  const RunDirector& run_;
  PlaytestDesc desc_;
  bool started_ = false;
  bool finished_ = false;
  bool open_ = false;
  WaveEntry current_;
  std::vector<WaveEntry> waves_;

  // The run entry.
  std::string started_at_;
  int level_ = 0;
  std::string start_weapon_;
  bool debug_ = false;
  int continued_from_wave_ = 0;
  std::vector<std::string> songs_;
  Tally<double> damage_by_source_;
  // Filled by finish.
  std::string ended_at_;
  std::string result_;
  int reached_wave_ = 0;
  double time_ = 0.0;
  int kills_ = 0;
  int memories_ = 0;
  int bosses_beaten_ = 0;
  std::vector<std::string> weapons_;
  std::vector<std::string> items_;
  std::string killed_by_;
  bool has_killed_by_ = false;

  std::string json_path_;
  std::string md_path_;
};

}  // namespace umbra
