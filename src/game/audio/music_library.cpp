// The library half of Music: which songs exist (the scan of both folders),
// what each is for (file names and MP3 tags), the key cache and the
// background measuring of keys, and the player's own songs (the folder
// check, the browser's picker, removal). Playback lives in music.cpp.

#include "game/audio/music.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

#include "game/audio/id3.h"
#include "game/audio/music_key.h"
#include "game/audio/song_file.h"
#include "game/data/data.h"
#include "platform/audio/sound.h"
#include "platform/files.h"
#include "platform/json_file.h"
#include "platform/log.h"

namespace umbra {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  size_t a = 0, b = s.size();
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// The extension without its dot, or "" when the name has none.
std::string extension_of(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

bool accepted(std::string_view name) {
  std::string ext = lower(extension_of(name));
  return std::find(MUSIC_EXTENSIONS.begin(), MUSIC_EXTENSIONS.end(), ext) != MUSIC_EXTENSIONS.end();
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The letters a to z of a text, lower-cased.
std::string letters(std::string_view s) {
  std::string out;
  for (char c : lower(s))
    if (c >= 'a' && c <= 'z') out += c;
  return out;
}

std::vector<std::string> split_spaces(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) words.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return words;
}

int track_number(std::string_view tag) {
  std::string head = trim(tag.substr(0, tag.find('/')));
  int n = 0;
  auto [ptr, ec] = std::from_chars(head.data(), head.data() + head.size(), n);
  return ec == std::errc() ? n : 0;
}

// A text field of a record, "" when it is missing or not a text.
std::string text_of(const Json& record, std::string_view key) { return json_get<std::string>(record, key, std::string()); }

Json key_placeholder() { return Json{{"root", 0}, {"mode", "minor"}, {"unknown", true}}; }

// Why a stored key record cannot be used, or "" when it can. Records come
// from files anyone can edit, so every field is checked before it is read.
std::string key_entry_fault(const Json& v) {
  if (!v.is_object()) return "not a record";
  auto root = v.find("root");
  if (root == v.end()) return "no \"root\"";
  if (!root->is_number() || !(root->get<double>() >= 0.0 && root->get<double>() <= 11.0) ||
      root->get<double>() != std::floor(root->get<double>()))
    return "\"root\" is not a whole number from 0 to 11";
  auto mode = v.find("mode");
  if (mode == v.end() || !mode->is_string() || (*mode != "major" && *mode != "minor"))
    return "\"mode\" is not \"major\" or \"minor\"";
  for (const char* flag : {"unknown", "measured_in_game"})
    if (auto it = v.find(flag); it != v.end() && !it->is_boolean()) return "\"" + std::string(flag) + "\" is not true or false";
  for (const char* number : {"confidence", "length"})
    if (auto it = v.find(number); it != v.end() && (!it->is_number() || !std::isfinite(it->get<double>())))
      return "\"" + std::string(number) + "\" is not a number";
  return "";
}

}  // namespace

std::vector<std::string> Music::contexts_from(std::string_view text) {
  std::vector<std::string> found;
  std::string low = lower(text);
  size_t i = 0;
  while (i < low.size()) {
    if (low[i] < 'a' || low[i] > 'z') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < low.size() && low[j] >= 'a' && low[j] <= 'z') ++j;
    std::string word = low.substr(i, j - i);
    i = j;
    for (const MusicSynonym& s : MUSIC_SYNONYMS)
      if (s.word == word) word = std::string(s.context);
    bool is_context = std::find(MUSIC_CONTEXTS.begin(), MUSIC_CONTEXTS.end(), word) != MUSIC_CONTEXTS.end();
    if (is_context && std::find(found.begin(), found.end(), word) == found.end()) found.push_back(word);
  }
  return found;
}

std::vector<std::string> Music::bosses_from(const std::vector<std::string>& labels) {
  std::vector<std::string> named;
  for (const std::string& label : labels) {
    std::string reduced = letters(label);
    if (reduced.empty()) continue;
    for (const data::BossWave& bw : data::BOSS_WAVES) {
      const data::EnemyDef* def = data::enemy(bw.kind);
      std::string name = letters(def ? def->name : bw.kind);
      std::string id(bw.kind);
      if ((reduced == name || "the" + reduced == name) &&
          std::find(named.begin(), named.end(), id) == named.end())
        named.push_back(id);
    }
  }
  return named;
}

Json Music::describe_file(const std::string& path) {
  // Names are shown and stored as keys in JSON, so they are made valid UTF-8
  // here; a name in another encoding keeps one stable key from start to start.
  std::string name = id3::clean_text(fs::path(path).filename().string());
  std::string ext = extension_of(name);
  std::string base = ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);

  id3::Tags tags = lower(ext) == "mp3" ? id3::read_file(path) : id3::Tags{};
  std::string comment = tags.get("comment"), grouping = tags.get("grouping");
  std::string extra;
  for (size_t i = 0; i < tags.extra.size(); ++i) extra += (i ? " " : "") + tags.extra[i];
  std::vector<std::string> contexts = contexts_from(base + " " + comment + " " + grouping + " " + extra);

  std::string clean;
  std::vector<std::string> labels;
  for (size_t i = 0; i < base.size();) {
    size_t close = base[i] == '[' ? base.find(']', i + 1) : std::string::npos;
    if (close != std::string::npos) {
      labels.push_back(base.substr(i, close - i + 1));
      i = close + 1;
    } else {
      clean += base[i++];
    }
  }
  clean = trim(clean);
  for (const std::string& w : split_spaces(comment)) labels.push_back(w);
  for (const std::string& w : split_spaces(grouping)) labels.push_back(w);

  std::vector<std::string> bosses = bosses_from(labels);
  if (!bosses.empty() && std::find(contexts.begin(), contexts.end(), "boss") == contexts.end())
    contexts.push_back("boss");

  std::string title = tags.get("title"), artist = tags.get("artist");
  if (title.empty()) {
    title = clean;
    size_t dash = clean.find(" - ");
    if (artist.empty() && dash != std::string::npos) {
      artist = trim(clean.substr(0, dash));
      title = trim(clean.substr(dash + 3));
    }
  }

  Json record = Json::object();
  record["path"] = path;
  record["file"] = name;
  record["title"] = id3::cap_text(title);
  record["artist"] = artist;
  record["album"] = tags.get("album");
  record["track"] = track_number(tags.get("track"));
  record["year"] = tags.get("year");
  record["contexts"] = contexts;
  record["bosses"] = bosses;
  return record;
}

bool Music::user_folder_readable() const {
  if (desc_.android) return desc_.android_permission_granted && desc_.android_permission_granted();
  return true;
}

std::string Music::user_music_dir() const {
  if (desc_.web || !desc_.system_music_dir || desc_.system_music_dir->empty()) {
    // A run kept in memory has no per-user folder to fall back on.
    if (desc_.data_dir.empty()) return "";
    return (fs::path(desc_.data_dir) / MUSIC_WEB_DIR).string();
  }
  return (fs::path(*desc_.system_music_dir) / MUSIC_USER_FOLDER).string();
}

std::string Music::user_music_place() const {
  if (desc_.web) return "";
  if (desc_.android) return "Music > " + std::string(MUSIC_USER_FOLDER);
  std::string dir = user_music_dir();
  if (desc_.windows) std::replace(dir.begin(), dir.end(), '/', '\\');
  return dir;
}

void Music::rescan() {
  tracks.clear();
  std::set<std::string> taken;
  for (const files::Path& p : files::list_files(desc_.soundtrack_dir)) {
    std::string name = p.filename().string();
    // A packaged game lists the imported forms of its songs.
    if (ends_with(name, ".import")) name.resize(name.size() - 7);
    if (ends_with(name, ".remap")) name.resize(name.size() - 6);
    if (!accepted(name) || !taken.insert(name).second) continue;
    tracks.push_back(std::make_shared<Json>(describe_file((fs::path(desc_.soundtrack_dir) / name).string())));
  }
  int yours = 0;
  std::string user_dir = user_music_dir();
  if (!user_dir.empty() && user_folder_readable() && files::is_dir(user_dir)) {
    for (const files::Path& p : files::list_files(user_dir)) {
      std::string name = p.filename().string();
      if (!accepted(name)) continue;
      auto record = std::make_shared<Json>(describe_file(p.string()));
      (*record)["file"] = "user/" + text_of(*record, "file");
      (*record)["user"] = true;
      tracks.push_back(std::move(record));
      ++yours;
    }
  }
  std::stable_sort(tracks.begin(), tracks.end(), [](const TrackRef& a, const TrackRef& b) {
    bool ua = json_get<bool>(*a, "user", false), ub = json_get<bool>(*b, "user", false);
    if (ua != ub) return !ua;
    std::string aa = text_of(*a, "album"), ab = text_of(*b, "album");
    if (aa != ab) return aa < ab;
    int ta = json_get<int>(*a, "track", 0), tb = json_get<int>(*b, "track", 0);
    if (ta != tb) return ta < tb;
    return text_of(*a, "title") < text_of(*b, "title");
  });
  if (desc_.has_display) log_line("Soundtrack: %d track(s), %d of them yours", int(tracks.size()), yours);
}

void Music::load_keys() {
  auto take = [this](const files::Path& path) {
    std::optional<ordered_json> doc = read_json_file(path);
    if (!doc || !doc->is_object()) return;
    constexpr int NAMED = 3;  // a file full of bad entries logs a few and a count
    int dropped = 0;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
      std::string fault = key_entry_fault(it.value());
      if (fault.empty()) {
        keys[it.key()] = it.value();
        continue;
      }
      if (++dropped <= NAMED)
        log_line("Music: dropping the stored key of %s in %s (%s); it is measured again",
                 id3::cap_text(it.key(), 80).c_str(),
                 path.string().c_str(), fault.c_str());
    }
    if (dropped > NAMED)
      log_line("Music: dropped %d more stored keys in %s", dropped - NAMED, path.string().c_str());
  };
  if (!desc_.data_dir.empty()) take(fs::path(desc_.data_dir) / MUSIC_KEY_CACHE);
  take(fs::path(desc_.soundtrack_dir) / MUSIC_KEYS_FILE);
}

bool Music::measuring() const { return task_.valid() && !task_.is_finished(); }

void Music::measure_missing_keys() {
  if (!desc_.has_display || !desc_.workers || !desc_.decode) return;
  if (measuring()) {
    keys_again_ = true;
    return;
  }
  if (task_.valid()) {
    task_.wait();
    task_ = TaskHandle();
  }
  std::vector<Pending> missing;
  for (const TrackRef& t : tracks) {
    std::string file = text_of(*t, "file");
    if (!keys.contains(file)) missing.push_back({text_of(*t, "path"), file});
  }
  if (missing.empty()) return;
  log_line("Music: measuring the key of %d new song(s) in the background...", int(missing.size()));

  // One song is opened, then measured a slice at a time, so the work can be
  // spread over frames where there are no threads.
  struct Measuring {
    std::vector<Pending> songs;
    size_t index = 0;
    std::unique_ptr<SongAudio> audio;
    std::unique_ptr<music_key::KeyMeter> meter;
  };
  auto work = std::make_shared<Measuring>();
  work->songs = std::move(missing);
  WorkerPool* pool = desc_.workers;
  std::weak_ptr<void> life = life_token();
  task_ = pool->submit_sliced(
      [pool, life, decode = desc_.decode, rate = desc_.mix_rate, work, this] {
        Measuring& m = *work;
        if (m.index >= m.songs.size()) return true;
        if (!m.meter) {
          m.audio = decode(m.songs[m.index].path);
          m.meter = std::make_unique<music_key::KeyMeter>(m.audio.get(), rate);
          return false;
        }
        m.meter->step();
        if (!m.meter->done()) return false;
        Json result = m.meter->result();
        result["measured_in_game"] = true;
        // `this` is only reached from the main thread, and only while it lives.
        pool->post_to_main(life, [this, file = m.songs[m.index].file, result = std::move(result)]() mutable {
          on_key_measured(file, std::move(result));
        });
        m.meter.reset();
        m.audio.reset();
        return ++m.index >= m.songs.size();
      },
      TaskPriority::High);
}

void Music::on_key_measured(const std::string& file, Json result) {
  if (!result.contains("root")) result = key_placeholder();
  keys[file] = result;
  if (desc_.data_dir.empty()) return;
  files::Path cache = fs::path(desc_.data_dir) / MUSIC_KEY_CACHE;
  std::optional<ordered_json> doc = read_json_file(cache);
  ordered_json out = doc && doc->is_object() ? std::move(*doc) : ordered_json::object();
  out[file] = result;
  write_json_file(cache, out, JsonStyle::tabs());
}

MusicCheck Music::check_for_new_music() {
  MusicCheck result;
  if (desc_.android && !user_folder_readable()) {
    if (desc_.request_android_permissions) desc_.request_android_permissions();
    result.asked = true;
    return result;
  }
  std::string dir = user_music_dir();
  if (!dir.empty() && !files::is_dir(dir)) files::make_dirs(dir);

  std::set<std::string> before;
  for (const TrackRef& t : tracks) before.insert(text_of(*t, "path"));
  TrackRef playing = current;
  TrackRef loading = pending_;
  rescan();
  auto same_song = [this](const TrackRef& old) -> TrackRef {
    for (const TrackRef& t : tracks)
      if ((*t)["path"] == (*old)["path"]) return t;
    return nullptr;
  };
  if (playing) {
    if (TrackRef t = same_song(playing)) {
      (*t)["length"] = plausible_length(json_get<double>(*playing, "length", 0.0));
      current = t;
    }
  }
  // The song still loading moves to its new record too, or is dropped with its file.
  if (loading) pending_ = same_song(loading);
  for (const TrackRef& t : tracks)
    if (!before.count(text_of(*t, "path"))) result.new_tracks.push_back(t);
  measure_missing_keys();
  tracks_changed.emit();
  result.folder_ok = !dir.empty() && files::is_dir(dir);
  return result;
}

void Music::open_user_music_folder() {
  std::string dir = user_music_dir();
  if (dir.empty()) return;
  files::make_dirs(dir);
  files::open_in_file_manager(dir);
}

void Music::add_music_web() {
  if (!desc_.web || !desc_.open_web_picker) return;
  std::weak_ptr<void> life = life_token();
  desc_.open_web_picker([this, life](std::vector<MusicDesc::WebFile> chosen) {
    if (life.expired()) return;
    if (desc_.workers)
      desc_.workers->post_to_main(life, [this, chosen = std::move(chosen)] { take_web_files(chosen); });
    else
      take_web_files(chosen);
  });
}

void Music::take_web_files(const std::vector<MusicDesc::WebFile>& chosen) {
  if (desc_.data_dir.empty()) return;
  fs::path dir = fs::path(desc_.data_dir) / MUSIC_WEB_DIR;
  files::make_dirs(dir);
  for (const MusicDesc::WebFile& f : chosen) {
    std::string name = fs::path(f.name).filename().string();
    if (name.empty() || !accepted(name) || !f.bytes) continue;
    files::atomic_write(dir / name, std::span<const uint8_t>(*f.bytes));
  }
  MusicCheck check = check_for_new_music();
  web_music_added.emit(check);
}

void Music::remove_user_track(const TrackRef& track) {
  if (!track || !json_get<bool>(*track, "user", false)) return;
  if (current == track) {
    next_track();
    if (pending_ == track) pending_.reset();
    current.reset();
  }
  auto it = std::find(tracks.begin(), tracks.end(), track);
  files::delete_file(text_of(*track, "path"));
  if (it != tracks.end()) tracks.erase(it);
  tracks_changed.emit();
}

int Music::key_shift() const {
  if (!current) return 0;
  auto it = keys.find(text_of(*current, "file"));
  return it == keys.end() ? 0 : music_key::shift_for(*it);
}

}  // namespace umbra
