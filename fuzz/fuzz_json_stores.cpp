// Fuzzes the JSON stores: the parser's nesting guard, the profile's load and
// the filing of a run into whatever it loaded, and the saved run's restore.
// Each input is tried as "profile.json" and as "run_save.json" in a folder of
// this process's own. Besides crashes and sanitizer reports, it stops on any
// broken promise: a value the store wrote must read back, restored numbers
// stay in their ranges.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "game/run/run_state.h"
#include "game/services/profile.h"
#include "platform/files.h"
#include "platform/json_file.h"
#include "platform/log.h"

#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace umbra;

using fuzz_support::require;
using fuzz_support::work_dir;

bool g_unreadable_logged = false;

ProfileDesc desc() {
  ProfileDesc d;
  d.data_dir = work_dir().string();
  d.now_text = [] { return std::string("2026-01-01 00:00:00"); };
  return d;
}

void try_profile(std::string_view bytes) {
  fs::remove_all(work_dir());
  fs::create_directories(work_dir());
  require(files::atomic_write(work_dir() / PROFILE_PATH, bytes), "writing the input");
  Profile p(desc());
  int level = p.max_level();
  require(level >= 0 && level <= 5, "max_level within the levels");
  for (int l = 0; l < 6; ++l) (void)p.level_record(l);
  (void)p.is_weapon_unlocked("gaze_bolt");
  (void)p.is_discovered("enemies", "stray_thought");
  p.discover("weapons", "ichor_spit");
  RunRecord run;
  run.level = level;
  run.weapon = "gaze_bolt";
  run.wave = 20;
  run.result = "won";
  run.kills = 2'000'000'000;
  run.memories = 2'000'000'000;
  run.time = 1e9;
  p.record_run(run_record_to_json(run));
  // What the store wrote reads back without a complaint.
  g_unreadable_logged = false;
  Profile again(desc());
  require(!g_unreadable_logged, "the written profile reads back");
  const Json* runs = json_find(json_object(again.data, "records"), "runs");
  require(runs && runs->is_number_integer() && runs->get<int64_t>() >= 1, "runs counts up and never wraps");
}

void try_saved_run(std::string_view bytes) {
  fs::remove_all(work_dir());
  fs::create_directories(work_dir());
  require(files::atomic_write(work_dir() / RUN_PATH, bytes), "writing the input");
  Profile p(desc());
  Json saved = p.load_run();
  RestoredRun restored = run_state_from_json(saved);
  if (!restored.ok) {
    require(p.keep_saved_run_aside(), "an unreadable saved run is kept aside");
    return;
  }
  const RunStateRecord& s = restored.state;
  require(s.wave >= 1 && s.wave <= 19, "wave in range");
  require(s.shards >= 0 && s.shards <= 1'000'000'000, "purse in range");
  require(s.run_kills >= 0 && s.run_kills <= 1'000'000'000, "kills in range");
  require(std::isfinite(s.run_time) && s.run_time >= 0.0, "time finite");
  require(s.offers.size() <= 4, "at most four offers");
  require(run_state_from_json(run_state_to_json(s)).state == s, "a restored run saves and restores unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The stores' lines would drown the fuzzer's own output.
  set_log_sink([](bool, const std::string& line) {
    if (line.find("unreadable (") != std::string::npos) g_unreadable_logged = true;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  JsonError why = JsonError::None;
  std::optional<ordered_json> doc = parse_json(bytes, &why);
  if (doc) {
    // Whatever parses can be written, and what is written parses again.
    std::string text = dump_json(*doc, JsonStyle::tabs());
    require(parse_json(text).has_value(), "a written document parses again");
    (void)run_state_from_json(*doc);
  }
  try_profile(bytes);
  try_saved_run(bytes);
  return 0;
}
