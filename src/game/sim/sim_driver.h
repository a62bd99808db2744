// The headless balance driver: plays whole runs with the autopilot (a
// SimPlayer that sees only the screen and acts only through the controls) on
// fresh game screens in driven mode, prints one JSON line per wave plus a
// summary per level, and can draw the sweep as a chart. The economy and the
// difficulty can be measured without a player; the same options give the same
// output, byte for byte.
//
// It builds its own screens, generators and in-memory services; it never
// touches the player's profile, settings or saved run. Main thread only.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace umbra {

class SimPlayer;

struct SimOptions {
  int runs = 1;
  int level = 0;
  std::vector<int> levels;  // a sweep over several levels; empty plays `level` alone
  uint64_t seed = 1;
  bool immortal = false;
  int to_wave = 20;     // stop a run after this wave (ENDLESS_TO_WAVE for an endless run unless given)
  bool endless = false; // play on past the victory; each wave's line adds its thoughts_peak
  std::string report;   // a JSON file with the same figures; "" writes none
  std::string chart;    // a PNG drawing the sweep; "" draws none
  float frame_delta = 1.0f / 60.0f;
};

struct SimParse {
  bool is_sim = false;  // "--sim" was given
  bool help = false;    // "--help" after "--sim": print sim_help instead
  SimOptions options;
  std::string error;    // empty when the flags were understood
};

// The wave an endless balance run stops after unless told otherwise: by then
// the mortal autopilot must have fallen at every level.
inline constexpr int ENDLESS_TO_WAVE = 60;

// Reads "--sim [--runs N] [--level L[,L...]] [--seed S] [--immortal] [--endless]
// [--to-wave W] [--report FILE] [--chart FILE.png]" from the arguments after
// the program name. Without "--sim" nothing is read; with it, an unknown
// argument is an error.
SimParse parse_sim_args(const std::vector<std::string>& args);
std::string sim_help();

// The levels a sweep plays, in order.
std::vector<int> sim_levels(const SimOptions& options);

// Plays the runs; returns the process exit code (0 on success).
int run_sim(const SimOptions& options, std::ostream& out);

class GameScreen;
class SceneTree;

// Plays `frames` frames of a wave on `main` (in `tree`) with `player` at the
// controls, as the driver does: it looks when it wants to, and its controls go
// in through the screen's stick and buttons before the frame runs.
void play_wave_frames(SceneTree& tree, GameScreen& main, SimPlayer& player, int frames, float delta);

// One run at `level` (run k of the sweep, seeded as run_sim seeds it) played
// by `player`; returns its wave lines, one JSON object per line.
std::string play_sim_run(const SimOptions& options, int level, int run, SimPlayer& player);

}  // namespace umbra
