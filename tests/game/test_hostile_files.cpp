// Hostile stored files: each store (profile, settings, saved run) holding
// something a damaged disk, a tool or a prankster could leave. The game's
// services start on it as at a real start, then a headless run is played.
// Every case must start without a crash, say what was wrong in one line,
// keep what the player had, and leave the game playable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/run/game_screen.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/temp_dir.h"
#include "platform/app.h"

namespace umbra {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::TempDir;

constexpr uint64_t SPARSE_SIZE = uint64_t(100) << 30;  // `truncate -s 100G`
constexpr int INT_TOP = std::numeric_limits<int>::max();

// Points the per-user places at the test's folder for its lifetime.
class PlacesOverride {
 public:
  explicit PlacesOverride(const fs::path& root) {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);  // the data folder is root/umbrakin
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);  // no music folder
  }
  ~PlacesOverride() {
    for (auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string nested_arrays(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

std::string nested_objects(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "{\"a\":";
  s += "1";
  s += std::string(size_t(depth), '}');
  return s;
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void make_sparse(const fs::path& path) {
  fs::create_directories(path.parent_path());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t(SPARSE_SIZE)), 0);
  ::close(fd);
}

// A saved run as a shop after wave 4 writes it.
Json saved_run(int shards = 60) {
  return Json{{"version", 1},
              {"wave", 4},
              {"shards", shards},
              {"reroll_cost", 5},
              {"offers", Json::array({Json{{"kind", "weapon"}, {"id", "ichor_spit"}, {"cost", 30},
                                           {"sold", false}, {"locked", false}}})},
              {"weapons", Json::array({"gaze_bolt"})},
              {"items", Json::array()},
              {"level", 0},
              {"start_weapon", "gaze_bolt"},
              {"run_kills", 80},
              {"run_memories", 120},
              {"run_elites", 1},
              {"run_time", 200.0},
              {"run_bosses", 0},
              {"locks", 0},
              {"unlocks", Json::array()}};
}

// What the game is left with after the start and the first run.
struct Played {
  Game& game;
  GameScreen& main;
  const fs::path& data;
};

struct Case {
  const char* store;    // the file's name in the data folder
  const char* service;  // how that store's own lines begin
  const char* what;
  // Writes the hostile file; `root` is the test's folder (for link targets).
  std::function<void(const fs::path& file, const fs::path& root)> make;
  // Part of the one line that must name the problem; nullptr when the file
  // is fine to read and nothing should be said.
  const char* line;
  // The file was unreadable: its bytes must survive under another name.
  bool kept_aside;
  bool continues = false;  // a readable saved run: Continue resumes it in its shop
  std::function<void(const Played&)> check = {};
};

std::vector<Case> build_cases() {
  auto text = [](std::string bytes) {
    return [bytes](const fs::path& file, const fs::path&) { write_file(file, bytes); };
  };
  auto sparse = [](const fs::path& file, const fs::path&) { make_sparse(file); };
  // A link from the data folder to a file elsewhere, as a player syncing saves makes.
  auto linked = [](std::string bytes) {
    return [bytes](const fs::path& file, const fs::path& root) {
      fs::path target = root / "synced" / file.filename();
      write_file(target, bytes);
      fs::create_directories(file.parent_path());
      fs::create_symlink(target, file);
    };
  };
  auto still_linked = [](const fs::path& file, const std::string& must_hold) {
    EXPECT_TRUE(fs::is_symlink(file)) << file;
    std::string target = TempDir::read(fs::read_symlink(file));
    EXPECT_NE(target.find(must_hold), std::string::npos) << target.substr(0, 300);
  };

  std::string big_profile = "{\"max_level\": 2, \"notes\": \"" + std::string(size_t(5) << 20, 'x') + "\"}";
  std::string random_settings(size_t(20) << 20, '\0');
  uint32_t x = 7;
  for (char& c : random_settings) c = char((x = x * 1664525u + 1013904223u) >> 24);
  Json big_run = saved_run();
  big_run["padding"] = std::string(size_t(300) << 10, 'x');
  Json strange_run = saved_run();
  strange_run["wave"] = 1e308;
  strange_run["shards"] = -1e308;
  strange_run["run_time"] = 1e308;
  Json full_run = saved_run(INT_TOP);
  for (const char* k : {"run_kills", "run_memories", "run_elites", "run_bosses", "locks", "reroll_cost"})
    full_run[k] = INT_TOP;

  return {
      // --- profile.json ---------------------------------------------------------
      {"profile.json", "Profile: ", "deep nesting", text(nested_arrays(100000)), "unreadable (nested deeper than 64 levels)",
       true},
      {"profile.json", "Profile: ", "oversize", text(big_profile), "unreadable (larger than the 4 MB limit)", true},
      {"profile.json", "Profile: ", "sparse", sparse, "unreadable (larger than the 4 MB limit)", true},
      {"profile.json", "Profile: ", "non-finite numbers",
       text(R"({"max_level": 2, "records": {"runs": 3, "play_time": 1e308, "kills": 1e999}})"),
       "unreadable (not valid JSON)", true},
      {"profile.json", "Profile: ", "huge numbers", text(R"({"max_level": 2, "records": {"runs": 3, "play_time": 1e308}})"),
       "damaged values (records.play_time)", false,
       false,
       [](const Played& p) {
         EXPECT_EQ(p.game.profile().max_level(), 2);
         EXPECT_EQ(p.game.profile().data["records"]["runs"], 3);
       }},
      {"profile.json", "Profile: ", "maximum counts",
       text(R"({"records": {"runs": 9223372036854775807, "kills": 9223372036854775807, "memories": 9223372036854775807}})"),
       nullptr, false, false,
       [](const Played& p) {
         p.main.player->take_damage(1e6f, "stray_thought");  // the run ends and is filed
         const Json& r = p.game.profile().data["records"];
         EXPECT_EQ(r["runs"].get<int64_t>(), std::numeric_limits<int64_t>::max());
         EXPECT_EQ(r["kills"].get<int64_t>(), std::numeric_limits<int64_t>::max());
         EXPECT_EQ(Profile(ProfileDesc{.data_dir = p.data.string()}).data["records"], r);
       }},
      {"profile.json", "Profile: ", "symlink", linked(R"({"max_level": 3, "last_level": 1})"), nullptr, false, false,
       [still_linked](const Played& p) {
         EXPECT_EQ(p.game.profile().max_level(), 3);
         p.game.profile().remember_setup("gaze_bolt", 2);
         still_linked(p.data / "profile.json", "\"last_level\": 2");
       }},

      {"profile.json", "Profile: ", "symlink to a damaged file", linked(nested_arrays(100000)),
       "unreadable (nested deeper than 64 levels)", false, false,
       [still_linked](const Played& p) {
         // Kept beside the link's target; the link now leads to the fresh profile.
         still_linked(p.data / "profile.json", "\"last_weapon\": \"gaze_bolt\"");
         bool kept = false;
         for (const auto& e : fs::directory_iterator(p.data.parent_path() / "synced"))
           kept |= e.path().filename().string().starts_with("profile.json.unreadable-") &&
                   TempDir::read(e.path()) == nested_arrays(100000);
         EXPECT_TRUE(kept);
       }},

      // --- settings.cfg ---------------------------------------------------------
      {"settings.cfg", "Settings: ", "deep nesting", text("[settings]\nkeys=" + nested_objects(40000) + "\nmute=true\n"),
       "settings.cfg line 2 is damaged (bad value)", false, false,
       [](const Played& p) { EXPECT_TRUE(p.game.settings().value(settings::MUTE).as_bool()); }},
      {"settings.cfg", "Settings: ", "deep nesting in a list", text("[settings]\npads=" + nested_arrays(100000) + "\nmute=true\n"),
       "settings.cfg line 2 is damaged (bad value)", false, false,
       [](const Played& p) { EXPECT_TRUE(p.game.settings().value(settings::MUTE).as_bool()); }},
      {"settings.cfg", "Settings: ", "oversize", text(random_settings), "unreadable (larger than the 256 KB limit)", true},
      {"settings.cfg", "Settings: ", "sparse", sparse, "unreadable (larger than the 256 KB limit)", true},
      {"settings.cfg", "Settings: ", "non-finite numbers", text("[settings]\nmaster_volume=nan\nmute=true\n"),
       "master_volume is not a finite number; using the default 100", false, false,
       [](const Played& p) {
         EXPECT_EQ(p.game.settings().value(settings::MASTER_VOLUME).as_int(), 100);
         EXPECT_TRUE(p.game.settings().value(settings::MUTE).as_bool());
       }},
      {"settings.cfg", "Settings: ", "maximum counts", text("[settings]\nmusic_volume=9223372036854775807\n"),
       "music_volume 2.14748e+09 is outside 0 to 100; using 100", false, false,
       [](const Played& p) { EXPECT_EQ(p.game.settings().value(settings::MUSIC_VOLUME).as_int(), 100); }},
      {"settings.cfg", "Settings: ", "symlink", linked("[settings]\nmute=true\n"), nullptr, false, false,
       [still_linked](const Played& p) {
         EXPECT_TRUE(p.game.settings().value(settings::MUTE).as_bool());
         still_linked(p.data / "settings.cfg", "show_tips=false");
       }},

      // --- run_save.json (continued from the title screen) ---------------------
      {"run_save.json", "Run: ", "deep nesting", text(nested_arrays(100000)), "unreadable (nested deeper than 64 levels)",
       true},
      {"run_save.json", "Run: ", "oversize", text(big_run.dump()), "unreadable (larger than the 256 KB limit)", true},
      {"run_save.json", "Run: ", "sparse", sparse, "unreadable (larger than the 256 KB limit)", true},
      {"run_save.json", "Run: ", "non-finite numbers", text(strange_run.dump()), "the saved run is damaged (3 bad entries)",
       false, true,
       [](const Played& p) {
         EXPECT_EQ(p.main.run().wave(), 19);
         EXPECT_EQ(p.main.run().purse(), 0);
         EXPECT_TRUE(std::isfinite(p.main.run().totals().time));
       }},
      {"run_save.json", "Run: ", "maximum counts", text(full_run.dump()), "the saved run is damaged (7 bad entries)", false,
       true,
       [](const Played& p) {
         GameScreen& m = p.main;
         EXPECT_LE(m.run().purse(), INT_TOP / 2);
         EXPECT_LE(m.run().totals().kills, INT_TOP / 2);
         m.run().set_purse(INT_TOP);
         m.collect_shards(1000);
         m.on_enemy_killed({10, 10}, 1, nullptr);
         EXPECT_EQ(m.run().purse(), INT_TOP);
         EXPECT_GT(m.run().totals().kills, 0);
       }},
      {"run_save.json", "Run: ", "symlink", linked(saved_run(500).dump()), nullptr, false, true,
       [still_linked](const Played& p) {
         EXPECT_EQ(p.main.run().purse(), 500);
         p.main.run().reroll();  // a shop change saves the run again
         still_linked(p.data / "run_save.json", "\"shards\":495");
       }},
  };
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = build_cases();
  return all;
}

// The original bytes (or, for a sparse file, its size) somewhere in `folder`
// other than at `file`.
bool kept_somewhere(const fs::path& folder, const fs::path& file, const std::string& bytes, bool sparse) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path() == file || !e.is_regular_file()) continue;
    if (sparse ? e.file_size() == SPARSE_SIZE : TempDir::read(e.path()) == bytes) return true;
  }
  return false;
}

class HostileFiles : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileFiles, StartNoCrashOneLineNothingLostStillPlayable) {
  const Case& c = cases()[GetParam()];
  SCOPED_TRACE(std::string(c.store) + ": " + c.what);
  TempDir dir;
  PlacesOverride places(dir.root());
  const fs::path file = dir.data() / c.store;
  c.make(file, dir.root());
  const bool sparse = !fs::is_symlink(file) && fs::file_size(file) == SPARSE_SIZE;
  const std::string original = sparse || fs::is_symlink(file) ? std::string() : TempDir::read(file);

  LogCapture log;
  AppDesc d;
  d.flags.headless = true;
  App app(d);
  ASSERT_TRUE(app.init());
  GameOptions options;
  options.has_seed = true;
  options.seed = 5;
  Game game(app, options);
  ASSERT_EQ(fs::path(game.settings().path()).parent_path(), dir.data()) << "the services use the test's folder";

  // Continue when there is a saved run, else a new run, as the title screen hands it over.
  bool continuing = std::string(c.store) == "run_save.json";
  game.profile().pending_run = continuing ? Json{{"continue", true}} : Json{{"weapon", "gaze_bolt"}, {"level", 0}};
  game.settings().set_value(settings::SHOW_TIPS, false);
  GameScreen* main = nullptr;
  app.set_screen_now([&] {
    auto m = std::make_unique<GameScreen>(game.context());
    main = m.get();
    return m;
  });
  ASSERT_NE(main, nullptr);
  app.run(90);

  // One line names the problem; lines that only report keeping a file aside don't count.
  std::vector<std::string> about;
  for (const std::string& l : log.lines) {
    bool names_it = l.find(c.store) != std::string::npos || l.starts_with(c.service);
    if (names_it && l.find(" kept the ") == std::string::npos && l.find("Files: ") == std::string::npos)
      about.push_back(l);
  }
  if (c.line) {
    ASSERT_EQ(about.size(), 1u) << (about.empty() ? std::string("no line") : about[0] + " | " + about.back());
    EXPECT_NE(about[0].find(c.line), std::string::npos) << about[0];
  } else {
    EXPECT_TRUE(about.empty()) << about[0];
  }

  // Playable: a run is on, in a wave or in the restored shop, and time passes in it.
  if (c.continues) {
    EXPECT_EQ(main->run().state(), RunState::SHOP);
  } else {
    EXPECT_EQ(main->run().state(), RunState::WAVE);
    EXPECT_EQ(main->run().wave(), 1);
    EXPECT_LT(main->run().time_left(), float(data::wave_time_limit(1)));
    EXPECT_GT(main->player->hp, 0.0f);
  }
  if (continuing && !c.continues) {
    EXPECT_NE(main->run().last_banner().text.find("saved run could not be read"), std::string::npos);
  }

  // Every store writes once more, as the game does at the next change.
  game.profile().remember_setup("gaze_bolt", 0);
  if (c.check) c.check(Played{game, *main, dir.data()});

  if (c.kept_aside) {
    EXPECT_TRUE(kept_somewhere(dir.data(), file, original, sparse)) << "the player's bytes are gone";
    if (std::string(c.store) != "run_save.json") {
      EXPECT_TRUE(fs::is_regular_file(file)) << "the store wrote a fresh file";
      EXPECT_LT(fs::file_size(file), uint64_t(64) << 10);
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<size_t>& info) {
  const Case& c = cases()[info.param];
  std::string name = std::string(c.store) + "_" + c.what;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Stores, HostileFiles, ::testing::Range(size_t(0), cases().size()), case_name);

}  // namespace
}  // namespace umbra
