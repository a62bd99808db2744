// The headless balance driver: plays whole runs with an autopilot creature on
// fresh game screens in driven mode and prints one JSON line per wave plus a
// summary, so the economy and the difficulty can be measured without a
// player. The same options give the same output, byte for byte.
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

struct SimOptions {
  int runs = 1;
  int level = 0;
  uint64_t seed = 1;
  bool immortal = false;
  int to_wave = 20;     // stop a run after this wave (ENDLESS_TO_WAVE for an endless run unless given)
  bool endless = false; // play on past the victory; each wave's line adds its thoughts_peak
  std::string report;   // a JSON file with the same figures; "" writes none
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

// Reads "--sim [--runs N] [--level L] [--seed S] [--immortal] [--endless]
// [--to-wave W] [--report FILE]" from the arguments after the program name. Without
// "--sim" nothing is read; with it, an unknown argument is an error.
SimParse parse_sim_args(const std::vector<std::string>& args);
std::string sim_help();

// Plays the runs; returns the process exit code (0 on success).
int run_sim(const SimOptions& options, std::ostream& out);

}  // namespace umbra
