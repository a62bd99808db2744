// The profile store: what outlives a run (unlocked starting weapons, the
// highest open level, discoveries, the last run setup, the run history and
// lifetime records) in "profile.json", the saved run in "run_save.json", and
// the pending-run record through which the title screen hands a run to the
// game screen. Both files live in the per-user data directory and are
// rewritten whole, atomically, after every change; nothing is saved at exit.
//
// The game's owner builds one at start, after Settings (which carries old
// saves over first); it lives for the process. Main thread only: files are
// written synchronously in the calling operation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace umbra {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view PROFILE_PATH = "profile.json";
inline constexpr std::string_view RUN_PATH = "run_save.json";
inline constexpr int HISTORY_LIMIT = 100;
// Larger files are not the game's: they are refused unread (and kept aside).
// A full history of 100 long runs is well under 1 MB.
inline constexpr uint64_t PROFILE_FILE_LIMIT = uint64_t(4) << 20;
inline constexpr uint64_t RUN_FILE_LIMIT = uint64_t(256) << 10;

struct ProfileDesc {
  std::string data_dir;  // per-user data directory; "" keeps everything in memory
  // The starting weapons of a fresh profile; the first is the fresh "last_weapon".
  std::vector<std::string> starting_weapons{"gaze_bolt", "barbed_lash"};
  int level_count = 6;   // difficulty levels 0 .. level_count - 1
  // Local date and time as "YYYY-MM-DD hh:mm:ss"; tests pass a fixed clock.
  std::function<std::string()> now_text;
};

struct LevelRecord {
  int runs = 0;
  int wins = 0;
  int best_wave = 0;
  bool operator==(const LevelRecord&) const = default;
};

class Profile {
 public:
  explicit Profile(const ProfileDesc& desc);

  // The profile record; screens read it directly for display. Edit it only
  // through the operations below, or edit then call save().
  Json data;
  // {"weapon", "level"} or {"continue": true}; never written to disk.
  Json pending_run = Json::object();

  void save();
  bool is_weapon_unlocked(std::string_view weapon) const;
  bool unlock_weapon(std::string_view weapon);
  int max_level() const;
  // category: "weapons", "items" or "enemies".
  void discover(std::string_view category, std::string_view id);
  bool is_discovered(std::string_view category, std::string_view id) const;
  void remember_setup(std::string_view weapon, int level);
  // Files a finished run; true when it opened the next level.
  bool record_run(Json run);
  LevelRecord level_record(int level) const;
  void erase_history_and_records();
  void erase_all();

  bool has_saved_run() const;
  void save_run(const Json& run_state);
  // The saved run, or an empty object when there is none or it is unreadable.
  Json load_run() const;
  void clear_saved_run();
  // A saved run that could not be restored is moved aside rather than
  // deleted, so the player's file survives the new run's clearing; true when
  // it was moved (or there was none).
  bool keep_saved_run_aside();

  // The fresh forms.
  Json fresh_profile() const;
  static Json fresh_records();

  std::string path() const;
  std::string run_path() const;

 private:
  void load();
  void keep_unreadable_aside();
  std::string stamp() const;

  std::string data_dir_;
  std::vector<std::string> starting_weapons_;
  int level_count_;
  std::function<std::string()> now_text_;
  bool unreadable_on_disk_ = false;  // the file must be kept aside before the first save
};

// Copies the saves of the former data folder ("Vestigon", beside `data_dir`)
// once: only when the folder exists and `data_dir` holds neither
// "profile.json" nor "settings.cfg". Never overwrites.
void carry_over_old_saves(const std::string& data_dir);

// "YYYY-MM-DD hh:mm:ss" of the local time now.
std::string local_date_time_text();
// "YYYYMMDD-hhmmss" of the local time now, for the names of files kept aside.
std::string local_file_stamp();

}  // namespace umbra
