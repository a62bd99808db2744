// The command line: what the player or a developer asked this process to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/scripted_input.h"

namespace umbra {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  long frames = -1;            // run this many frames, then exit
  std::string screenshot;      // PNG written after the frames
  bool frame_stats = false;    // print the frames' timings as one JSON line at the end
  bool has_seed = false;
  uint64_t seed = 0;
  int width = 0;               // 0: the default size
  int height = 0;
  bool mobile = false;
  bool portrait = false;
  std::string scene;           // a prepared, seeded state
  std::vector<ScriptedPress> presses;  // scripted input, in the order given
  std::string ui_tree;         // JSON of the visible UI written after the frames
};

struct CommandLineResult {
  CommandLine options;
  std::string error;  // empty when the line was understood
};

CommandLineResult parse_command_line(const std::vector<std::string>& args);
// `scene_names` lists the prepared scenes, joined by ", ".
std::string command_line_help(const std::string& scene_names);

}  // namespace umbra
