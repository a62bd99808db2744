// The two records a run leaves behind: the run-state record that lets a run be
// continued from its last shop ("run_save.json", written through Profile), and
// the run record filed in the profile's history when a run ends.
//
// Reading a run-state record back is lenient: it comes from a file the player
// may have damaged or edited, so wrong types, unknown ids, missing keys and
// out-of-range numbers each fall back to their default and never throw.
// Plain values; any thread, though the game uses them on the main thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/run/shop.h"

namespace umbra {

using RunJson = nlohmann::ordered_json;

inline constexpr int RUN_STATE_VERSION = 1;

// A run's running totals: at its victory an endless run keeps them, so that
// the stretch past the victory is filed with its own counts.
struct RunTotals {
  int kills = 0;
  int memories = 0;
  int elites = 0;
  int bosses = 0;
  double time = 0.0;
  bool operator==(const RunTotals&) const = default;
};

// The highest wave an endless run's shop may follow.
inline constexpr int LAST_ENDLESS_SHOP_WAVE = 9999;

// The state of a run in its shop, in the key order of the saved file.
struct RunStateRecord {
  int version = RUN_STATE_VERSION;
  int wave = 1;  // the wave just survived
  int shards = 0;
  int reroll_cost = 2;
  std::vector<Offer> offers;
  std::vector<std::string> weapons;  // slot order
  std::vector<std::string> items;    // item keys in the order applied
  int level = 0;
  std::string start_weapon = "gaze_bolt";
  int run_kills = 0;
  int run_memories = 0;
  int run_elites = 0;
  double run_time = 0.0;
  int run_bosses = 0;
  int locks = 0;
  std::vector<std::string> unlocks;
  // Written only for an endless run, so a normal run's file is as it always was.
  bool endless = false;
  RunTotals endless_base;  // the totals at the victory, once past it

  bool operator==(const RunStateRecord&) const = default;
};

RunJson run_state_to_json(const RunStateRecord& r);

// What a restore can take from a record read back from disk. `ok` is false
// for an empty or non-object record (the run then starts anew).
struct RestoredRun {
  bool ok = false;
  RunStateRecord state;
};
RestoredRun run_state_from_json(const RunJson& d);

// A finished (or abandoned) run for the profile's history.
struct RunRecord {
  int level = 0;
  std::string weapon;  // the starting weapon
  int wave = 0;
  std::string result;  // "won", "died" or "abandoned"
  int kills = 0;
  int memories = 0;
  int elites = 0;
  bool boss = false;
  int bosses = 0;
  double time = 0.0;
  std::vector<std::string> weapons;
  std::vector<std::string> items;
  // The stretch of an endless run past its victory: "wave" is the wave
  // reached and the counts are those of the stretch alone (the victory was
  // filed before it as a normal win).
  bool endless = false;
};

RunJson run_record_to_json(const RunRecord& r);

}  // namespace umbra
