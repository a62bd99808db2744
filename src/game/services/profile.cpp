/*
 * Keeps the player's progress as one JSON record in memory and mirrors it to disk, with a second
 * file for a run in progress. Construction lays the stored file over a fresh profile key by key,
 * so missing or damaged values keep their fresh form. Operations that change the profile edit the
 * record and then rewrite the file through save(), while the saved run has its own save, load and
 * clear. An unreadable profile sets a flag at load, and save() will not write over that file until
 * it has been moved aside or is gone. With an empty data directory every path is empty, and the
 * disk steps return early.
 */
#include "game/services/profile.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/files.h"
#include "platform/json_file.h"
#include "platform/log.h"
#include "platform/saturating.h"

namespace umbra {
namespace {

// The discovery lists that exist. discover() refuses other names, while load() keeps other lists
// from the file as they are.
constexpr std::string_view CATEGORIES[] = {"weapons", "items", "enemies"};
// Totals that load() checks with plausible_total before taking them. Play time is a real number
// and is checked beside them by name.
constexpr std::string_view COUNTS[] = {"runs", "wins", "best_wave", "kills", "memories", "elites", "bosses",
                                       "best_endless_wave"};

// Counts may come back from JSON as reals; they truncate, and anything that
// is not a finite number reads as 0 rather than as undefined behaviour.
int64_t to_count(const Json& v) {
  if (v.is_number_integer()) {
    // JSON keeps non-negative integers as unsigned, so a value above the signed limit is capped
    // here. A plain cast of 2^63 would turn negative.
    if (v.is_number_unsigned()) return int64_t(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX));
    return v.get<int64_t>();
  }
  if (v.is_number_float()) return clamp_to<int64_t>(v.get<double>());
  return 0;
}

// Summed seconds stay finite: an infinite total would be written as null.
constexpr double MAX_PLAY_TIME = 1.0e15;

// A stored total the game could have written: a number, not negative, not
// beyond what it can add to (1e308 seconds or counts past 2^63 are damage).
bool plausible_total(const Json& v) {
  // The unsigned test must come first: is_number_integer() is also true for unsigned values, and
  // reading those as signed could wrap a huge count to a negative one.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t(INT64_MAX);
  if (v.is_number_integer()) return v.get<int64_t>() >= 0;
  if (!v.is_number_float()) return false;
  double d = v.get<double>();
  return std::isfinite(d) && d >= 0.0 && d <= MAX_PLAY_TIME;
}

// Reads a count without ever failing: a missing key, a non-object or a value that is no number
// gives 0. The updates in record_run rely on this to start a total that is not stored yet.
int64_t count_of(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return 0;
  auto it = obj.find(key);
  return it == obj.end() ? 0 : to_count(*it);
}

double real_of(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return 0.0;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return 0.0;
  double d = it->get<double>();
  // Infinity and NaN read as 0, so one bad value can't spoil a sum. Negative values pass through.
  return std::isfinite(d) ? d : 0.0;
}

// An empty array counts as a text list, so a profile without discoveries is not reported as
// damaged.
bool is_text_list(const Json& v) {
  return v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_string(); });
}

bool contains_text(const Json& list, std::string_view id) {
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const Json& e) { return e.is_string() && e.get_ref<const std::string&>() == id; });
}

// A list of texts from the file: other entries are dropped.
Json text_entries(const Json& v) {
  Json out = Json::array();
  // Callers check for an array first. Iterating a bare JSON string yields the string itself, which
  // would turn "abc" into a list of one.
  for (const Json& e : v)
    if (e.is_string()) out.push_back(e);
  return out;
}

// "YYYY-MM-DD hh:mm:ss" to "YYYYMMDD-hhmmss", fit for a file name anywhere.
std::string file_stamp(const std::string& date_time) {
  std::string out;
  for (char c : date_time) {
    // Only digits and spaces leave a trace. A clock giving "2026-03-01T21:15:42" therefore becomes
    // "20260301211542", without the dash.
    if (c >= '0' && c <= '9') out += c;
    else if (c == ' ') out += '-';
  }
  return out.empty() ? std::string("unknown") : out;
}

}  // namespace

std::string local_date_time_text() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The text takes 19 characters and a terminator for a four-digit year, so 32 bytes leave room.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

std::string local_file_stamp() { return file_stamp(local_date_time_text()); }

// The order matters: the fresh profile needs the starting weapons, and load() then writes over
// that fresh data. The level count is at least 1 because max_level() clamps to 0 .. level_count_ -
// 1, and a clamp with its upper bound below its lower one is undefined.
Profile::Profile(const ProfileDesc& desc)
    : data_dir_(desc.data_dir),
      starting_weapons_(desc.starting_weapons),
      level_count_(std::max(desc.level_count, 1)),
      now_text_(desc.now_text ? desc.now_text : local_date_time_text) {
  data = fresh_profile();
  load();
}

std::string Profile::path() const {
  return data_dir_.empty() ? std::string() : (files::Path(data_dir_) / PROFILE_PATH).string();
}

std::string Profile::run_path() const {
  return data_dir_.empty() ? std::string() : (files::Path(data_dir_) / RUN_PATH).string();
}

// Has no "best_endless_wave", here or per level: that key appears with the first endless stretch
// filed, and until then count_of reads it as 0.
Json Profile::fresh_records() {
  Json r = Json::object();
  r["runs"] = 0;
  r["wins"] = 0;
  r["best_wave"] = 0;
  r["kills"] = 0;
  r["memories"] = 0;
  r["elites"] = 0;
  r["bosses"] = 0;
  r["play_time"] = 0.0;
  r["levels"] = Json::object();
  return r;
}

Json Profile::fresh_profile() const {
  Json p = Json::object();
  p["version"] = 1;
  p["unlocked_weapons"] = Json::array();
  for (const std::string& w : starting_weapons_) p["unlocked_weapons"].push_back(w);
  p["max_level"] = 0;
  p["discovered"] = Json::object();
  for (std::string_view c : CATEGORIES) p["discovered"][std::string(c)] = Json::array();
  p["history"] = Json::array();
  p["records"] = fresh_records();
  // front() on an empty list is undefined, so a profile without starting weapons remembers an
  // empty text.
  p["last_weapon"] = starting_weapons_.empty() ? std::string() : starting_weapons_.front();
  p["last_level"] = 0;
  return p;
}

std::string Profile::stamp() const { return file_stamp(now_text_()); }

void Profile::load() {
  std::string file = path();
  if (file.empty()) return;
  JsonFileRead read = load_json_file(file, PROFILE_FILE_LIMIT);
  // A missing file is the normal first start: the fresh data stands, and the file is first written
  // by the next save().
  if (read.error == JsonError::Missing) return;
  std::optional<Json>& parsed = read.value;
  if (!parsed || !parsed->is_object()) {
    std::string why = parsed ? std::string("not a JSON object") : read.why();
    log_warning("Profile: %s is unreadable (%s); starting fresh.", file.c_str(), why.c_str());
    // Loading only marks the file. It stays where it is until the first save() has to replace it.
    unreadable_on_disk_ = true;
    return;
  }

  // Each known key is checked on its own: one damaged value falls back to
  // its fresh form without costing the player the rest of the profile.
  std::vector<std::string> bad;
  Json fresh = fresh_profile();
  // Two outcomes for damage: "continue" leaves the fresh value in place, while a list with some
  // bad entries is named in the warning but keeps its good ones.
  for (auto& [key, value] : parsed->items()) {
    if (key == "records") {
      if (!value.is_object()) { bad.push_back(key); continue; }
      Json& records = data["records"];
      for (auto& [k, v] : value.items()) {
        bool count = std::find(std::begin(COUNTS), std::end(COUNTS), k) != std::end(COUNTS);
        // Only known totals are checked. A record under an unknown key falls through to the plain
        // copy below and so survives the next save.
        if ((count || k == "play_time") && !plausible_total(v)) { bad.push_back("records." + k); continue; }
        if (k == "levels" && !v.is_object()) { bad.push_back("records.levels"); continue; }
        if (k == "levels") {
          Json levels = Json::object();
          for (auto& [lk, lv] : v.items())
            if (lv.is_object()) levels[lk] = lv;
            else bad.push_back("records.levels." + lk);
          // Built aside and swapped in whole, so one damaged level is left out while the others
          // stay.
          records["levels"] = std::move(levels);
          continue;
        }
        records[k] = v;
      }
    } else if (key == "discovered") {
      if (!value.is_object()) { bad.push_back(key); continue; }
      Json& discovered = data["discovered"];
      for (auto& [k, v] : value.items()) {
        bool known = std::find(std::begin(CATEGORIES), std::end(CATEGORIES), k) != std::end(CATEGORIES);
        if (known && !v.is_array()) { bad.push_back("discovered." + k); continue; }
        // No "continue" here: a list such as ["earworm", 5] is reported, and "earworm" is still
        // taken on the next line.
        if (known && !is_text_list(v)) bad.push_back("discovered." + k);
        discovered[k] = known ? text_entries(v) : v;
      }
    } else if (key == "unlocked_weapons") {
      if (!value.is_array()) { bad.push_back(key); continue; }
      if (!is_text_list(value)) bad.push_back(key);
      data[key] = text_entries(value);
    } else if (key == "history") {
      if (!value.is_array()) { bad.push_back(key); continue; }
      Json history = Json::array();
      for (const Json& e : value)
        if (e.is_object()) history.push_back(e);
      if (history.size() != value.size()) bad.push_back(key);
      // The history never grows past its limit in play; a longer stored one
      // (a tool, another build) keeps its newest runs.
      if (history.size() > size_t(HISTORY_LIMIT)) {
        log_warning("Profile: %s holds %d runs in its history; keeping the newest %d.", file.c_str(),
                    int(history.size()), HISTORY_LIMIT);
        // record_run puts new runs at the front, so the entries past the limit are the oldest.
        history.erase(history.begin() + HISTORY_LIMIT, history.end());
      }
      data[key] = std::move(history);
    } else if (key == "version" || key == "max_level" || key == "last_level") {
      // A real such as 2.7 passes and is stored as it is. Readers truncate it through count_of, so
      // it acts as 2.
      if (!plausible_total(value)) { bad.push_back(key); continue; }
      data[key] = value;
    } else if (key == "last_endless") {
      if (!value.is_boolean()) { bad.push_back(key); continue; }
      data[key] = value;
    } else if (key == "last_weapon") {
      if (!value.is_string()) { bad.push_back(key); continue; }
      data[key] = value;
    } else {
      data[key] = value;  // unknown keys are kept and written back
    }
  }
  if (!bad.empty()) {
    std::string list;
    for (const std::string& b : bad) list += (list.empty() ? "" : ", ") + b;
    log_warning("Profile: %s has damaged values (%s); those start fresh.", file.c_str(), list.c_str());
  }
}

// Clears the flag only when nothing is left to lose: the file is gone or has been moved. On
// failure the flag stays set, so save() skips its write and tries the move again next time.
void Profile::keep_unreadable_aside() {
  std::string file = path();
  // The file may have been removed since loading, and then there is nothing to keep.
  if (!files::exists(file)) {
    unreadable_on_disk_ = false;
    return;
  }
  std::optional<files::Path> aside = files::keep_aside(file, stamp());
  if (!aside) {
    log_warning("Profile: could not keep the unreadable %s aside; not overwriting it.", file.c_str());
    return;
  }
  log_line("Profile: kept the unreadable profile as %s.", aside->c_str());
  unreadable_on_disk_ = false;
}

void Profile::save() {
  std::string file = path();
  // When the directory can't be made, the change stays in memory only, and the caller is not told.
  if (file.empty() || !files::make_dirs(data_dir_)) return;
  if (unreadable_on_disk_) {
    keep_unreadable_aside();
    // Losing a player's progress for one damaged byte is worse than not saving.
    if (unreadable_on_disk_) return;
  }
  write_json_file(file, data, JsonStyle::tabs());
}

bool Profile::is_weapon_unlocked(std::string_view weapon) const {
  return contains_text(json_array(data, "unlocked_weapons"), weapon);
}

// True only when the weapon is new. A repeated unlock adds no duplicate and writes no file.
bool Profile::unlock_weapon(std::string_view weapon) {
  if (is_weapon_unlocked(weapon)) return false;
  // The record is public and may have been edited into another type, and push_back on a value that
  // is neither an array nor null throws.
  if (!data["unlocked_weapons"].is_array()) data["unlocked_weapons"] = Json::array();
  data["unlocked_weapons"].push_back(std::string(weapon));
  save();
  return true;
}

int Profile::max_level() const {
  // Clamped on reading, and the stored value is left alone. With six levels a stored 9 reads as 5.
  return int(std::clamp<int64_t>(count_of(data, "max_level"), 0, level_count_ - 1));
}

void Profile::discover(std::string_view category, std::string_view id) {
  // Checked before anything is touched, so a mistyped category can't create a list in the profile.
  if (std::find(std::begin(CATEGORIES), std::end(CATEGORIES), category) == std::end(CATEGORIES)) {
    // A string_view need not end in a zero byte, so the length is passed along.
    log_warning("Profile: no discovery list named '%.*s'", int(category.size()), category.data());
    return;
  }
  // Makes repeated calls cheap: a known entry returns before the file is rewritten.
  if (is_discovered(category, id)) return;
  if (!data["discovered"].is_object()) data["discovered"] = Json::object();
  Json& list = data["discovered"][std::string(category)];
  if (!list.is_array()) list = Json::array();
  list.push_back(std::string(id));
  save();
}

bool Profile::is_discovered(std::string_view category, std::string_view id) const {
  auto d = data.find("discovered");
  if (d == data.end() || !d->is_object()) return false;
  auto list = d->find(category);
  return list != d->end() && contains_text(*list, id);
}

void Profile::remember_setup(std::string_view weapon, int level, bool endless) {
  data["last_weapon"] = std::string(weapon);
  data["last_level"] = level;
  data["last_endless"] = endless;
  save();
}

// Files the run in the history, adds it to the lifetime totals and to its level's entry, then
// opens the next level if it was won on the highest open one. Everything is changed in memory
// first and saved once at the end. Calling it twice with the same run counts it twice.
bool Profile::record_run(Json run) {
  if (!run.is_object()) {
    log_warning("Profile: a run record that is not a record was not filed");
    return false;
  }
  // Replaces any date the caller put in the record.
  run["date"] = now_text_();
  if (!data["history"].is_array()) data["history"] = Json::array();
  Json& history = data["history"];
  // Inserted as a copy, because the run is still read below for the totals.
  history.insert(history.begin(), run);
  while (history.size() > size_t(HISTORY_LIMIT)) history.erase(history.end() - 1);

  // The stretch of an endless run past its victory: the run and its win were
  // filed at the victory, so only its counts and its wave are added here.
  const Json* endless_flag = json_find(run, "endless");
  // Compared with a JSON boolean, so 1 or "true" does not mark a run as endless.
  bool endless = endless_flag && *endless_flag == true;
  const Json* result = json_find(run, "result");
  bool won = !endless && result && *result == "won";
  int64_t wave = count_of(run, "wave");
  if (!data["records"].is_object()) data["records"] = fresh_records();
  // An ordered_json object keeps its members in a vector, so adding a key to the profile can move
  // them and leave this reference dangling. It is last used before "max_level" is written.
  Json& r = data["records"];
  // Totals a hand-edited file left at their limit stay there.
  if (endless) {
    // A run won at wave 20 that then reaches wave 35 sets this to 35. Its runs, wins and best wave
    // stay as the victory left them.
    r["best_endless_wave"] = std::max(count_of(r, "best_endless_wave"), wave);
  } else {
    r["runs"] = sat_add<int64_t>(count_of(r, "runs"), 1);
    r["wins"] = sat_add<int64_t>(count_of(r, "wins"), won ? 1 : 0);
    r["best_wave"] = std::max(count_of(r, "best_wave"), wave);
  }
  r["kills"] = sat_add(count_of(r, "kills"), count_of(run, "kills"));
  r["memories"] = sat_add(count_of(r, "memories"), count_of(run, "memories"));
  r["elites"] = sat_add(count_of(r, "elites"), count_of(run, "elites"));
  const Json* boss = json_find(run, "boss");
  // A number under "bosses" takes precedence. Without that key, a true "boss" counts as one.
  int64_t bosses = run.contains("bosses") ? count_of(run, "bosses") : (boss && *boss == true ? 1 : 0);
  r["bosses"] = sat_add(count_of(r, "bosses"), bosses);
  // Both parts are finite, and the cap also catches a sum that overflows to infinity.
  r["play_time"] = std::min(real_of(r, "play_time") + real_of(run, "time"), MAX_PLAY_TIME);

  int64_t level = count_of(run, "level");
  std::string level_key = std::to_string(level);
  if (!r["levels"].is_object()) r["levels"] = Json::object();
  const Json* stored = json_find(r["levels"], level_key);
  // Worked on as a copy, since adding a new level key can move the stored entries.
  Json entry = stored && stored->is_object() ? *stored : Json::object();
  if (endless) {
    entry["best_endless_wave"] = std::max(count_of(entry, "best_endless_wave"), wave);
  } else {
    entry["runs"] = sat_add<int64_t>(count_of(entry, "runs"), 1);
    entry["wins"] = sat_add<int64_t>(count_of(entry, "wins"), won ? 1 : 0);
    entry["best_wave"] = std::max(count_of(entry, "best_wave"), wave);
  }
  r["levels"][level_key] = std::move(entry);

  bool unlocked = false;
  int max = max_level();
  // With six levels and level 2 the highest open, a win at 2 opens 3 and returns true. A win at 1
  // changes nothing, and at level 5 there is no next one to open. An endless stretch never counts
  // as won here, so it can't open a level a second time.
  if (won && level >= max && max < level_count_ - 1) {
    data["max_level"] = max + 1;
    unlocked = true;
  }
  save();
  return unlocked;
}

// Level entries are keyed by the level number as decimal text. A level never played, or damaged
// data on the way to it, reads as an empty record.
LevelRecord Profile::level_record(int level) const {
  auto r = data.find("records");
  if (r == data.end() || !r->is_object()) return {};
  auto levels = r->find("levels");
  if (levels == r->end() || !levels->is_object()) return {};
  auto e = levels->find(std::to_string(level));
  if (e == levels->end() || !e->is_object()) return {};
  // Stored counts are 64-bit: 3000000000 is shown as 2147483647 rather than wrapping to a negative
  // number.
  auto narrow = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {narrow(count_of(*e, "runs")), narrow(count_of(*e, "wins")), narrow(count_of(*e, "best_wave")),
          narrow(count_of(*e, "best_endless_wave"))};
}

// Unlocked weapons, open levels, discoveries and the last setup stay.
void Profile::erase_history_and_records() {
  data["history"] = Json::array();
  data["records"] = fresh_records();
  save();
}

// Goes through save(), so an unreadable profile file is still moved aside before the fresh one is
// written.
void Profile::erase_all() {
  data = fresh_profile();
  save();
  clear_saved_run();
}

bool Profile::has_saved_run() const {
  std::string file = run_path();
  return !file.empty() && files::exists(file);
}

void Profile::save_run(const Json& run_state) {
  std::string file = run_path();
  if (file.empty() || !files::make_dirs(data_dir_)) return;
  write_json_file(file, run_state, JsonStyle::compact());
}

// An empty object means there is no run to continue. The file is left in place, so a caller can
// still move an unreadable one aside.
Json Profile::load_run() const {
  std::string file = run_path();
  if (file.empty()) return Json::object();
  JsonFileRead read = load_json_file(file, RUN_FILE_LIMIT);
  if (read.error == JsonError::Missing) return Json::object();
  if (!read.value || !read.value->is_object()) {
    std::string why = read.value ? std::string("not a JSON object") : read.why();
    log_warning("Profile: %s is unreadable (%s); there is no run to continue.", file.c_str(), why.c_str());
    return Json::object();
  }
  return std::move(*read.value);
}

bool Profile::keep_saved_run_aside() {
  std::string file = run_path();
  // Nothing to move counts as success. False means a file is still there, and clearing the saved
  // run would then delete it.
  if (file.empty() || !files::exists(file)) return true;
  std::optional<files::Path> aside = files::keep_aside(file, stamp());
  if (!aside) {
    log_warning("Profile: could not keep the unreadable %s aside.", file.c_str());
    return false;
  }
  log_line("Profile: kept the unreadable saved run as %s.", aside->c_str());
  return true;
}

void Profile::clear_saved_run() {
  std::string file = run_path();
  if (!file.empty() && files::exists(file)) files::delete_file(file);
}

void carry_over_old_saves(const std::string& data_dir) {
  if (data_dir.empty()) return;
  files::Path here = files::Path(data_dir).lexically_normal();
  // "saves/game/" has an empty last part, and its parent path is "saves/game". Without this step
  // the old folder would be looked for inside this one instead of beside it.
  if (here.filename().empty()) here = here.parent_path();  // a trailing separator
  files::Path old = here.parent_path() / "Vestigon";
  // When this folder is itself the old one, there is nothing to carry.
  if (old == here || !files::is_dir(old)) return;
  // Nothing is ever overwritten: any store file here means this folder is in use.
  if (files::exists(here / PROFILE_PATH) || files::exists(here / "settings.cfg")) return;
  if (!files::make_dirs(here)) return;
  std::vector<files::Path> found = files::list_files(old, files::ListOptions{{".json", ".cfg"}, true});
  int copied = 0;
  for (const files::Path& f : found)
    if (files::copy_file(f, here / f.filename(), false)) ++copied;
  if (copied > 0) log_line("Profile: carried %d saved file(s) over from %s", copied, old.string().c_str());
}

}  // namespace umbra
