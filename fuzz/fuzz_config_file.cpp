// Fuzzes the config-file reader with whole files: a damaged line is skipped,
// nothing throws, the log stays short, and whatever was read writes out and
// reads back exactly. Then the settings store starts on the same bytes and
// every number setting must be finite and inside its range.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "game/services/settings.h"
#include "platform/config_file.h"
#include "platform/files.h"
#include "platform/log.h"

#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace umbra;

using fuzz_support::require;
using fuzz_support::work_dir;

int g_lines = 0;

struct Range {
  SettingId key;
  double lo, hi;
};
constexpr Range RANGES[] = {{settings::MASTER_VOLUME, 0, 100}, {settings::MUSIC_VOLUME, 0, 100},
                            {settings::SFX_VOLUME, 0, 100},    {settings::MAX_FPS, 0, 1000},
                            {settings::SCREEN_SHAKE, 0, 100},  {settings::JOYSTICK_SIZE, 60, 150},
                            {settings::UI_SCALE, 80, 150}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_log_sink([](bool, const std::string&) { ++g_lines; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  g_lines = 0;
  ConfigFile cfg;
  cfg.parse(bytes, "settings.cfg");
  require(g_lines <= CONFIG_DAMAGED_LINES_LOGGED + 1, "a few damaged lines, then one summary");

  // What was read is written and read back exactly.
  std::string text = cfg.to_string();
  ConfigFile back;
  g_lines = 0;
  back.parse(text, "written");
  require(g_lines == 0, "a written file has no damaged line");
  require(back.to_string() == text, "a written file reads back exactly");

  // The settings store on the same bytes.
  fs::remove_all(work_dir());
  fs::create_directories(work_dir());
  require(files::atomic_write(work_dir() / SETTINGS_PATH, bytes), "writing the input");
  SettingsDesc d;
  d.data_dir = work_dir().string();
  d.carry_over = false;
  Settings s(d);
  for (const Range& r : RANGES) {
    double v = s.value(r.key).as_real(-1.0);
    require(std::isfinite(v) && v >= r.lo && v <= r.hi, "number settings stay in range");
  }
  return 0;
}
