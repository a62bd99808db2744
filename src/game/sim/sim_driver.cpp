/*
 * Reads the --sim flags into options, plays the runs they ask for without a window, and writes the
 * figures as JSON lines. run_sim walks the levels and runs; for each run play_run builds a fresh
 * screen and drives it frame by frame, with controls first, then the tree, then the damage watch.
 * Each finished wave becomes one JSON object that is printed, kept for the report and chart, and
 * added to the level's Totals. The seeds come only from the options and the run number, so a run
 * can be repeated on its own.
 */
#include "game/sim/sim_driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/creature/player.h"
#include "game/run/game_screen.h"
#include "game/run/run_state.h"
#include "game/sim/autopilot.h"
#include "game/sim/controls.h"
#include "game/sim/observe.h"
#include "game/sim/sim_chart.h"
#include "game/thoughts/enemy.h"
#include "platform/json_file.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/rng.h"

namespace umbra {

namespace {

using SimJson = nlohmann::ordered_json;

// A wave that has not ended after this much game time is stuck.
constexpr double WAVE_TIME_CAP = 600.0;
// Presses in one shop before the driver gives up on the player and starts the wave.
constexpr int MAX_SHOP_ACTIONS = 40;

// The whole text must be the number: from_chars stops at the first foreign character, so "12x"
// leaves end short and fails, as does empty text. On failure out keeps its old value.
bool parse_int(std::string_view text, long long lo, long long hi, long long& out) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Reads unsigned, so the full 64-bit range is accepted, while a minus sign or a number too large
// for it fails.
bool parse_seed(std::string_view text, uint64_t& out) {
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

// "3" or "0,1,2": each a level, none twice.
bool parse_levels(std::string_view text, std::vector<int>& out) {
  // Clearing first makes a repeated --level replace the earlier list instead of adding to it.
  out.clear();
  while (true) {
    size_t comma = text.find(',');
    long long n = 0;
    // For the last item comma is npos and substr takes all that is left. A trailing comma, as in
    // "1,", leaves empty text, which parse_int refuses.
    if (!parse_int(text.substr(0, comma), 0, 5, n)) return false;
    if (std::find(out.begin(), out.end(), int(n)) != out.end()) return false;
    out.push_back(int(n));
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// Rounded to a number of decimals, so the printed figures stay short.
double rounded(double v, int decimals) {
  // With v = 12.3456 and two decimals, scale is 100, 1234.56 rounds to 1235 and the result is
  // 12.35.
  double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

// The boss's health share left now (0 when none is alive).
double boss_health(const GameScreen& m) {
  const Enemy* b = m.run().bosses().boss.get();
  return b && !b->dead && b->max_hp > 0.0f ? double(b->hp / b->max_hp) : 0.0;
}

SimJson id_list(const GameScreen& m) {
  // Starts as an explicit array so that no weapons print as [] and not as null.
  SimJson out = SimJson::array();
  for (const auto& w : m.player->weapons) out.push_back(w.id);
  return out;
}

// Sums over all runs of one level; run_sim starts a new one per level. best_wave is the exception,
// a maximum over the runs.
struct Totals {
  int won = 0, died = 0, stuck = 0, waves = 0, kills = 0, earned = 0, spent = 0, sim_deaths = 0, best_wave = 0;
  double time = 0.0;
  Tally<int> causes;  // what dealt the killing blows
};

// Names what dealt the last damage: the tally entry that grew since the last look.
class HurtWatch {
 public:
  // last_ is kept on purpose of the interface: last() goes on naming the previous source until new
  // damage arrives.
  void reset() {
    seen_.clear();
    total_ = 0.0;
  }
  // After a frame: notes the source of any new damage.
  void look(const GameScreen& m) {
    // The total is a copy of the same figure, so exact equality means nothing was dealt since the
    // last look, and hurt_this_frame_ stays false.
    if (m.run().wave_stats().damage == total_) return;
    total_ = m.run().wave_stats().damage;
    size_t i = 0;
    for (const auto& [source, amount] : m.run().wave_stats().hurt_by) {
      // Entries are matched by position, so the tally must keep its order and add new sources at
      // the end. With seen amounts 4 and 2 and a tally now at 4 and 5, the second source becomes
      // last_. If several grew in one frame, the later entry wins.
      if (i >= seen_.size()) seen_.push_back(0.0);
      if (amount > seen_[i]) last_ = source;
      seen_[i] = amount;
      ++i;
    }
    hurt_this_frame_ = true;
  }
  // Must run before the frame is processed, with look() after it, or the flag would speak of an
  // older frame.
  void new_frame() { hurt_this_frame_ = false; }
  bool hurt_this_frame() const { return hurt_this_frame_; }
  const std::string& last() const { return last_; }

 private:
  std::vector<double> seen_;
  double total_ = 0.0;
  std::string last_;
  bool hurt_this_frame_ = false;
};

// What the driver measured of one wave, beside the screen's own figures.
struct WaveTally {
  double time = 0.0;
  int crowd_peak = 0;
  // The purse when the wave ended, before any shopping; spent is how far it then fell in the shop.
  int banked = 0;
  int spent = 0;
  int sim_deaths = 0;
  const char* ended = "";
  std::string died_of;
};

// One wave's JSON line: the keys scripts have always read first, in their order, then the newer ones.
SimJson wave_line(const GameScreen& m, int run, int level, const WaveTally& w) {
  // ordered_json prints keys in the order they are first assigned, so moving a line here changes
  // the output. boss_left and died_of are present only on waves with a boss and on deaths, so a
  // reader has to test for them.
  SimJson line = SimJson::object();
  line["run"] = run;
  line["wave"] = m.run().wave();
  line["time"] = rounded(w.time, 3);
  line["kills"] = m.run().wave_stats().kills;
  line["damage_taken"] = rounded(m.run().wave_stats().damage, 2);
  line["earned"] = m.run().wave_stats().income;
  line["banked"] = w.banked;
  line["spent"] = w.spent;
  line["weapons"] = id_list(m);
  line["items"] = m.player->items;
  line["sim_deaths"] = w.sim_deaths;
  line["level"] = level;
  line["crowd_peak"] = w.crowd_peak;
  const bool dead = m.run().state() == RunState::DEAD;
  if (!m.run().bosses().kind.empty()) line["boss_left"] = rounded(dead ? boss_health(m) : m.run().wave_stats().boss_left, 3);
  line["ended"] = w.ended;
  if (dead) line["died_of"] = w.died_of;
  SimJson hurt_by = SimJson::object();
  for (const auto& [source, amount] : m.run().wave_stats().hurt_by) hurt_by[source] = rounded(amount, 1);
  line["hurt_by"] = std::move(hurt_by);
  return line;
}

struct RunOutcome {
  std::string result;  // "won", "died", "stuck", or "" when stopped at the asked wave
  std::string died_of;
};

// One run on a fresh screen; writes its wave lines.
RunOutcome play_run(const SimOptions& o, int level, int run, SimPlayer& player, std::vector<SimJson>& lines,
                    Totals& totals, std::ostream& out) {
  SceneTree tree;
  // Two separate seeds per run. The screen's seed is the sweep's seed plus run - 1, so run 3 of
  // seed 5 and run 1 of seed 7 both get 7; the general generator also mixes in the run number and
  // differs between those two. Both sums are unsigned and wrap on overflow.
  Rng general(o.seed * 0x9e3779b97f4a7c15ULL + uint64_t(run));
  GameContext ctx;
  ctx.headless = true;
  ctx.has_seed = true;
  ctx.seed = o.seed + uint64_t(run - 1);
  ctx.rng = &general;
  auto owned = std::make_unique<GameScreen>(ctx, GameScreenOptions{.autostart = false});
  // The tree takes ownership here; m is a plain reference that is valid as long as tree lives.
  GameScreen& m = *tree.root()->add_child(std::move(owned));
  m.use_joystick = false;
  m.run().set_level(level);
  m.player->sim_immortal = o.immortal;
  m.run().set_endless(o.endless);
  ScreenControls controls(m);
  Sight sight;
  ShopSight shop_sight;
  HurtWatch hurt;
  RunOutcome outcome;

  bool stuck = false;
  // The run begins as the title screen hands it over; every later wave is the player's press.
  m.run().start_wave();
  while (!stuck) {
    // The player's counter runs on through the whole run, so a wave's own deaths are the
    // difference from this value.
    int deaths_before = m.player->sim_deaths;
    double wave_time = 0.0;
    int crowd_peak = m.thought_count();
    hurt.reset();
    while (m.run().state() == RunState::WAVE) {
      // The controls go in before the tree is processed, so this very frame acts on them. In
      // frames without a look nothing new is entered.
      if (player.wants_look(o.frame_delta)) {
        look(m, sight);
        controls.wave_controls(player.fight(sight));
      }
      hurt.new_frame();
      tree.process(o.frame_delta);
      hurt.look(m);
      crowd_peak = std::max(crowd_peak, m.thought_count());
      wave_time += o.frame_delta;
      // Leaving here keeps the state at WAVE, so the shop and death branches below are skipped,
      // but the wave still gets its line, marked "stuck".
      if (wave_time > WAVE_TIME_CAP) {
        stuck = true;
        break;
      }
    }
    if (m.run().state() == RunState::DEAD) {
      // No damage in the last frame: the boss's clock ran out.
      outcome.died_of = hurt.hurt_this_frame() || m.run().bosses().kind.empty() ? hurt.last()
                                                                      : m.run().bosses().kind + " (time ran out)";
    }
    int banked = m.run().purse();
    int spent = 0;
    // Decided before shopping, yet the shop is played either way, so the last wave's line has a
    // spent figure too. With to_wave 5, wave 4 goes on as "shop" and wave 5 shops and ends as
    // "stopped".
    bool go_on = m.run().state() == RunState::SHOP && m.run().wave() < o.to_wave && !stuck;
    if (m.run().state() == RunState::SHOP) {
      for (int step = 0; step < MAX_SHOP_ACTIONS; ++step) {
        look_at_shop(m, shop_sight);
        ShopAction a = player.shop(shop_sight);
        // StartWave only ends the shopping here. The press itself comes after the line is written,
        // because wave_line reads the run's current wave and its figures.
        if (a.press == ShopPress::StartWave) break;
        controls.shop_action(a);
      }
      // If the presses end while the shop is still in lock picking, one more LockPick press goes
      // in before the purse is read.
      if (m.run().shop().lock_picking) controls.shop_action({ShopPress::LockPick, -1});
      spent = banked - m.run().purse();
    }
    // stuck is tested first because the state is still WAVE then, and the chain would otherwise
    // fall through to "stopped".
    const char* ended = stuck                              ? "stuck"
                        : m.run().state() == RunState::WON  ? "won"
                        : m.run().state() == RunState::DEAD ? "died"
                        : go_on                        ? "shop"
                                                       : "stopped";
    SimJson line = wave_line(m, run, level, {wave_time, crowd_peak, banked, spent,
                                             m.player->sim_deaths - deaths_before, ended, outcome.died_of});
    // An endless run's lines name the crowd's peak as its own figure, after every other key.
    if (o.endless) line["thoughts_peak"] = crowd_peak;
    // Printed before the move below empties line.
    out << line.dump() << '\n';
    lines.push_back(std::move(line));

    ++totals.waves;
    totals.kills += m.run().wave_stats().kills;
    totals.earned += m.run().wave_stats().income;
    totals.spent += spent;
    totals.sim_deaths += m.player->sim_deaths - deaths_before;
    totals.time += wave_time;
    if (!go_on) break;
    controls.shop_action({ShopPress::StartWave, -1});
  }
  // Won, died and stuck are counted once per run, the sums above once per wave. A run stopped at
  // to_wave matches no branch and keeps an empty result.
  if (stuck) {
    ++totals.stuck;
    outcome.result = "stuck";
    log_warning("Sim: run %d did not end wave %d within %.0f s of game time", run, m.run().wave(), WAVE_TIME_CAP);
  } else if (m.run().state() == RunState::WON) {
    ++totals.won;
    outcome.result = "won";
  } else if (m.run().state() == RunState::DEAD) {
    ++totals.died;
    outcome.result = "died";
    totals.causes.add(outcome.died_of, 1);
  }
  totals.best_wave = std::max(totals.best_wave, m.run().wave());
  return outcome;
}

// won, died and stuck need not add up to runs: with ten runs to wave 5 of which three die, the
// other seven are merely stopped and appear in none of the three.
SimJson summary_line(const SimOptions& o, int level, const Totals& totals) {
  SimJson summary = SimJson::object();
  summary["summary"] = true;
  summary["runs"] = o.runs;
  summary["level"] = level;
  summary["seed"] = o.seed;
  summary["immortal"] = o.immortal;
  summary["to_wave"] = o.to_wave;
  summary["won"] = totals.won;
  summary["died"] = totals.died;
  summary["stuck"] = totals.stuck;
  summary["waves"] = totals.waves;
  summary["kills"] = totals.kills;
  summary["earned"] = totals.earned;
  summary["spent"] = totals.spent;
  summary["sim_deaths"] = totals.sim_deaths;
  if (o.endless) {
    summary["endless"] = true;
    summary["best_wave"] = totals.best_wave;
  }
  summary["time"] = rounded(totals.time, 3);
  SimJson causes = SimJson::object();
  for (const auto& [source, count] : totals.causes) causes[source] = count;
  summary["died_of"] = std::move(causes);
  return summary;
}

}  // namespace

// A first pass looks for --sim alone, so the other flags may stand before it. --help does not end
// the reading, so a bad flag after it still sets the error.
SimParse parse_sim_args(const std::vector<std::string>& args) {
  SimParse r;
  for (const auto& a : args)
    if (a == "--sim") r.is_sim = true;
  if (!r.is_sim) return r;
  SimOptions& o = r.options;
  auto fail = [&](const std::string& msg) {
    r.error = msg;
    return r;
  };
  bool to_wave_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps i onto the value, so the loop does not read it again as a flag. v only views the
    // string in args and is copied into the options where it has to last.
    auto value = [&](std::string_view& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string_view v;
    long long n = 0;
    if (a == "--sim") continue;
    if (a == "--help" || a == "-h") {
      r.help = true;
    } else if (a == "--immortal") {
      o.immortal = true;
    } else if (a == "--runs") {
      if (!value(v) || !parse_int(v, 1, 100000, n)) return fail("--runs needs a count of at least 1");
      o.runs = int(n);
    } else if (a == "--level") {
      if (!value(v) || !parse_levels(v, o.levels)) return fail("--level needs levels from 0 to 5, as 2 or 0,1,2");
      // "2" gives level 2 and an empty list; "0,1,2" gives level 0 and the full list, which
      // sim_levels then prefers.
      o.level = o.levels.front();
      if (o.levels.size() == 1) o.levels.clear();
    } else if (a == "--seed") {
      if (!value(v) || !parse_seed(v, o.seed)) return fail("--seed needs a whole number");
    } else if (a == "--endless") {
      o.endless = true;
    } else if (a == "--to-wave") {
      if (!value(v) || !parse_int(v, 1, LAST_ENDLESS_SHOP_WAVE, n)) return fail("--to-wave needs a wave of at least 1");
      o.to_wave = int(n);
      to_wave_given = true;
    } else if (a == "--report") {
      if (!value(v) || v.empty()) return fail("--report needs a file name");
      o.report = std::string(v);
    } else if (a == "--chart") {
      if (!value(v) || v.empty()) return fail("--chart needs a file name");
      o.chart = std::string(v);
    } else {
      return fail("unknown argument for --sim: " + a);
    }
  }
  // Checked after all flags are read, so --endless may come before or after --to-wave. An endless
  // run takes its longer default only if no wave was given.
  if (!o.endless && o.to_wave > FINAL_WAVE) return fail("--to-wave past wave 20 needs --endless");
  if (o.endless && !to_wave_given) o.to_wave = ENDLESS_TO_WAVE;
  return r;
}

// The defaults and ranges in this text are written by hand; keep them in step with SimOptions,
// ENDLESS_TO_WAVE and the limits in parse_sim_args.
std::string sim_help() {
  return "  --sim                 play headless balance runs with an autopilot and print JSON lines\n"
         "    --runs N            how many runs (1)\n"
         "    --level L           difficulty level 0-5 (0); a list such as 0,1,2 sweeps them\n"
         "    --seed S            seed of the first run; run k uses S + k - 1 (1)\n"
         "    --immortal          the creature cannot die; deaths are counted instead\n"
         "    --endless           play on past the victory (to wave 60 unless --to-wave says)\n"
         "    --to-wave W         stop each run after wave W (20; past 20 only with --endless)\n"
         "    --report FILE       also write the figures to a JSON file\n"
         "    --chart FILE.png    also draw the sweep: win rates, where runs end, per-wave\n"
         "                        economy and crowd, and what kills\n";
}

std::vector<int> sim_levels(const SimOptions& o) {
  if (!o.levels.empty()) return o.levels;
  return {o.level};
}

// Stops early once the wave ends. Unlike play_run it has no time cap, so frames is the only other
// bound.
void play_wave_frames(SceneTree& tree, GameScreen& m, SimPlayer& player, int frames, float delta) {
  ScreenControls controls(m);
  Sight sight;
  for (int i = 0; i < frames && m.run().state() == RunState::WAVE; ++i) {
    if (player.wants_look(delta)) {
      look(m, sight);
      controls.wave_controls(player.fight(sight));
    }
    tree.process(delta);
  }
}

// Only the printed text is returned; the totals and JSON objects that play_run also fills are
// dropped.
std::string play_sim_run(const SimOptions& o, int level, int run, SimPlayer& player) {
  std::ostringstream out;
  std::vector<SimJson> lines;
  Totals totals;
  play_run(o, level, run, player, lines, totals, out);
  return out.str();
}

int run_sim(const SimOptions& o, std::ostream& out) {
  std::vector<SimJson> lines;
  std::vector<SimJson> summaries;
  bool stuck = false;
  for (int level : sim_levels(o)) {
    Totals totals;
    for (int run = 1; run <= o.runs; ++run) {
      // A new pilot per run keeps anything it remembers from leaking into the next one.
      Autopilot pilot;
      play_run(o, level, run, pilot, lines, totals, out);
    }
    SimJson summary = summary_line(o, level, totals);
    out << summary.dump() << '\n';
    summaries.push_back(std::move(summary));
    stuck = stuck || totals.stuck > 0;
  }

  // A failed write sets 1, which replaces the 2 of a stuck run. The chart is still attempted after
  // the report has failed.
  int code = stuck ? 2 : 0;
  if (!o.report.empty()) {
    SimJson report = SimJson::object();
    // Copied, not moved, because the chart below reads the same lines.
    report["waves"] = lines;
    // One level keeps the report's single summary; a sweep lists one per level.
    if (summaries.size() == 1) report["summary"] = summaries.front();
    else report["summaries"] = summaries;
    if (!write_json_file(o.report, report, JsonStyle::tabs())) {
      log_warning("Sim: could not write the report %s", o.report.c_str());
      code = 1;
    }
  }
  if (!o.chart.empty()) {
    if (!write_sim_chart(chart_figures(lines, summaries), o.chart)) code = 1;
  }
  return code;
}

}  // namespace umbra
