#include "game/sim/sim_driver.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "game/creature/player.h"
#include "game/entities/pickup.h"
#include "game/run/main.h"
#include "game/thoughts/enemy.h"
#include "platform/json_file.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/rng.h"

namespace umbra {

namespace {

using SimJson = nlohmann::ordered_json;

// The autopilot's feel: how far thoughts are feared, how near walls are.
constexpr float FEAR_RADIUS = 260.0f;
constexpr float WALL_MARGIN = 170.0f;
constexpr float FEAR_WEIGHT = 1.6f;
constexpr float GREED_WEIGHT = 0.9f;
constexpr float WALL_WEIGHT = 2.2f;
// A wave that has not ended after this much game time is stuck.
constexpr double WAVE_TIME_CAP = 600.0;
constexpr int MAX_SHOP_ACTIONS = 24;
constexpr int MAX_REROLLS = 2;

bool parse_int(std::string_view text, long long lo, long long hi, long long& out) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parse_seed(std::string_view text, uint64_t& out) {
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

// Rounded to a number of decimals, so the printed figures stay short.
double rounded(double v, int decimals) {
  double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

// Away from nearby thoughts, toward the nearest memory, off the walls.
Vec2 autopilot(const Main& m) {
  const Player& p = *m.player;
  Vec2 pos = p.position;
  Vec2 fear;
  if (SceneTree* tree = m.tree()) {
    for (Node* n : tree->group("enemies")) {
      const Enemy* e = static_cast<const Enemy*>(n);
      if (e->dead) continue;
      Vec2 d = pos - e->position;
      float dist = d.length();
      float reach = FEAR_RADIUS + e->radius;
      if (dist >= reach) continue;
      Vec2 dir = dist > 0.001f ? d / dist : Vec2{1, 0};
      fear += dir * (1.0f - dist / reach);
    }
  }
  Vec2 greed;
  float best = 1e30f;
  for (const auto& c : m.pickups_layer->children()) {
    const auto* pk = dynamic_cast<const Pickup*>(c.get());
    if (!pk || pk->collected) continue;
    float d2 = pos.distance_squared_to(pk->position);
    if (d2 < best) {
      best = d2;
      greed = (pk->position - pos).normalized();
    }
  }
  Vec2 wall;
  const Rect2& a = Main::ARENA;
  if (pos.x < a.position.x + WALL_MARGIN) wall.x += 1.0f - (pos.x - a.position.x) / WALL_MARGIN;
  if (pos.x > a.end().x - WALL_MARGIN) wall.x -= 1.0f - (a.end().x - pos.x) / WALL_MARGIN;
  if (pos.y < a.position.y + WALL_MARGIN) wall.y += 1.0f - (pos.y - a.position.y) / WALL_MARGIN;
  if (pos.y > a.end().y - WALL_MARGIN) wall.y -= 1.0f - (a.end().y - pos.y) / WALL_MARGIN;

  Vec2 v = fear * FEAR_WEIGHT + greed * GREED_WEIGHT + wall * WALL_WEIGHT;
  if (v.length_squared() < 0.01f) v = (a.center() - pos) / 600.0f;
  return v.limit_length(1.0f);
}

// Weapons while tentacles are free, then the dearest item the purse can pay;
// a reroll or two when nothing fits and the purse is well filled.
void shop(Main& m) {
  int rerolls = 0;
  for (int step = 0; step < MAX_SHOP_ACTIONS; ++step) {
    int pick = -1;
    bool free = !m._weapons_full();
    for (int pass = 0; pass < 2 && pick < 0; ++pass) {
      bool want_weapon = pass == 0;
      if (want_weapon && !free) continue;
      int best_cost = -1;
      for (size_t i = 0; i < m.shop_offers.size(); ++i) {
        const Offer& o = m.shop_offers[i];
        if (o.sold || o.cost > m.shards || (o.kind == "weapon") != want_weapon) continue;
        if (o.cost > best_cost) {
          best_cost = o.cost;
          pick = int(i);
        }
      }
    }
    if (pick >= 0) {
      m._buy(pick);
      continue;
    }
    if (rerolls < MAX_REROLLS && m.shards >= 4 * m.reroll_cost) {
      ++rerolls;
      m._reroll();
      continue;
    }
    break;
  }
}

SimJson id_list(const Main& m) {
  SimJson out = SimJson::array();
  for (const auto& w : m.player->weapons) out.push_back(w.id);
  return out;
}

struct Totals {
  int won = 0, died = 0, stuck = 0, waves = 0, kills = 0, earned = 0, spent = 0, sim_deaths = 0;
  double time = 0.0;
};

// One run on a fresh screen; appends its wave lines.
void play_run(const SimOptions& o, int run, SimJson& lines, Totals& totals, std::ostream& out) {
  SceneTree tree;
  Rng general(o.seed * 0x9e3779b97f4a7c15ULL + uint64_t(run));
  GameContext ctx;
  ctx.headless = true;
  ctx.has_seed = true;
  ctx.seed = o.seed + uint64_t(run - 1);
  ctx.rng = &general;
  auto owned = std::make_unique<Main>(ctx, MainOptions{.autostart = false});
  Main& m = *tree.root()->add_child(std::move(owned));
  m.use_joystick = false;
  m.set_level(o.level);
  m.player->sim_immortal = o.immortal;

  bool stuck = false;
  while (!stuck) {
    m._start_wave();
    int deaths_before = m.player->sim_deaths;
    double wave_time = 0.0;
    while (m.state == Main::State::WAVE) {
      m.player->touch_vector = autopilot(m);
      tree.process(o.frame_delta);
      wave_time += o.frame_delta;
      if (wave_time > WAVE_TIME_CAP) {
        stuck = true;
        break;
      }
    }
    int banked = m.shards;
    int spent = 0;
    bool go_on = m.state == Main::State::SHOP && m.wave < o.to_wave && !stuck;
    if (m.state == Main::State::SHOP) {
      shop(m);
      spent = banked - m.shards;
    }
    SimJson line = SimJson::object();
    line["run"] = run;
    line["wave"] = m.wave;
    line["time"] = rounded(wave_time, 3);
    line["kills"] = m.wave_kills;
    line["damage_taken"] = rounded(m.wave_damage, 2);
    line["earned"] = m.wave_income;
    line["banked"] = banked;
    line["spent"] = spent;
    line["weapons"] = id_list(m);
    line["items"] = m.player->items;
    line["sim_deaths"] = m.player->sim_deaths - deaths_before;
    out << line.dump() << '\n';
    lines.push_back(std::move(line));

    ++totals.waves;
    totals.kills += m.wave_kills;
    totals.earned += m.wave_income;
    totals.spent += spent;
    totals.sim_deaths += m.player->sim_deaths - deaths_before;
    totals.time += wave_time;
    if (!go_on) break;
  }
  if (stuck) {
    ++totals.stuck;
    log_warning("Sim: run %d did not end wave %d within %.0f s of game time", run, m.wave, WAVE_TIME_CAP);
  } else if (m.state == Main::State::WON) {
    ++totals.won;
  } else if (m.state == Main::State::DEAD) {
    ++totals.died;
  }
}

}  // namespace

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
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      if (!value(v) || !parse_int(v, 0, 5, n)) return fail("--level needs a level from 0 to 5");
      o.level = int(n);
    } else if (a == "--seed") {
      if (!value(v) || !parse_seed(v, o.seed)) return fail("--seed needs a whole number");
    } else if (a == "--to-wave") {
      if (!value(v) || !parse_int(v, 1, Main::FINAL_WAVE, n)) return fail("--to-wave needs a wave from 1 to 20");
      o.to_wave = int(n);
    } else if (a == "--report") {
      if (!value(v) || v.empty()) return fail("--report needs a file name");
      o.report = std::string(v);
    } else {
      return fail("unknown argument for --sim: " + a);
    }
  }
  return r;
}

std::string sim_help() {
  return "  --sim                 play headless balance runs with an autopilot and print JSON lines\n"
         "    --runs N            how many runs (1)\n"
         "    --level L           difficulty level 0-5 (0)\n"
         "    --seed S            seed of the first run; run k uses S + k - 1 (1)\n"
         "    --immortal          the creature cannot die; deaths are counted instead\n"
         "    --to-wave W         stop each run after wave W (20)\n"
         "    --report FILE       also write the figures to a JSON file\n";
}

int run_sim(const SimOptions& o, std::ostream& out) {
  SimJson lines = SimJson::array();
  Totals totals;
  for (int run = 1; run <= o.runs; ++run) play_run(o, run, lines, totals, out);

  SimJson summary = SimJson::object();
  summary["summary"] = true;
  summary["runs"] = o.runs;
  summary["level"] = o.level;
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
  summary["time"] = rounded(totals.time, 3);
  out << summary.dump() << '\n';

  if (!o.report.empty()) {
    SimJson report = SimJson::object();
    report["waves"] = std::move(lines);
    report["summary"] = std::move(summary);
    if (!write_json_file(o.report, report, JsonStyle::tabs())) {
      log_warning("Sim: could not write the report %s", o.report.c_str());
      return 1;
    }
  }
  return totals.stuck > 0 ? 2 : 0;
}

}  // namespace umbra
