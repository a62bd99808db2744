// The soundtrack's library: the scan of both folders, file names and MP3
// tags, the key files and the background measuring of keys, and the player's
// own songs (the folder check, the browser's picker, removal).

#include "game/audio/music_library.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include "game/audio/id3.h"
#include "game/audio/music_key.h"
#include "game/data/data.h"
#include "platform/files.h"
#include "platform/json_file.h"
#include "platform/log.h"

namespace umbra {
namespace {

namespace fs = std::filesystem;

// Changes ASCII letters only and ignores the locale, so the bytes of other UTF-8 characters pass
// through whole.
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

// The test uses the last extension in any case: "Song.live.MP3" is judged as "mp3".
bool accepted(std::string_view name) {
  std::string ext = lower(extension_of(name));
  return std::find(MUSIC_EXTENSIONS.begin(), MUSIC_EXTENSIONS.end(), ext) != MUSIC_EXTENSIONS.end();
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The letters a to z of a text, lower-cased.
std::string letters(std::string_view s) {
  // Spaces, brackets, digits and punctuation drop out, so "[The Lich]" becomes "thelich". Letters
  // outside a to z drop out as well.
  std::string out;
  for (char c : lower(s))
    if (c >= 'a' && c <= 'z') out += c;
  return out;
}

std::vector<std::string> split_spaces(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  // Runs of spaces give no empty words. At the last word j is the text's size, so i passes it and
  // the loop ends.
  while (i <= s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) words.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return words;
}

int track_number(std::string_view tag) {
  // "3/12" gives 3 and "7b" gives 7; an empty, non-numeric or overflowing text gives 0.
  std::string head = trim(tag.substr(0, tag.find('/')));
  int n = 0;
  auto [ptr, ec] = std::from_chars(head.data(), head.data() + head.size(), n);
  return ec == std::errc() ? n : 0;
}

}  // namespace

// The order matters: the scan fills the track list, the stored keys are then attached to it, and
// only songs still without a key are measured.
MusicLibrary::MusicLibrary(MusicLibraryDesc desc) : desc_(std::move(desc)) {
  rescan();
  load_keys();
  measure_missing_keys();
}

// The measuring task captures `this` for the results it posts, so the library waits for it before
// its members go away.
MusicLibrary::~MusicLibrary() { task_.wait(); }

// Splits at anything but a to z, so "boss_02" yields "boss". Contexts come out in order of first
// mention, each once.
std::vector<std::string> MusicLibrary::contexts_from(std::string_view text) {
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
    // The search goes on after a match, so a later synonym can replace the word again.
    for (const MusicSynonym& s : MUSIC_SYNONYMS)
      if (s.word == word) word = std::string(s.context);
    bool is_context = std::find(MUSIC_CONTEXTS.begin(), MUSIC_CONTEXTS.end(), word) != MUSIC_CONTEXTS.end();
    if (is_context && std::find(found.begin(), found.end(), word) == found.end()) found.push_back(word);
  }
  return found;
}

// Turns labels into boss ids by comparing letters only. A missing "the" in the label is forgiven,
// so "Lich" fits a boss named "The Lich", but an extra one is not.
std::vector<std::string> MusicLibrary::bosses_from(const std::vector<std::string>& labels) {
  std::vector<std::string> named;
  for (const std::string& label : labels) {
    std::string reduced = letters(label);
    // A label such as "[01]" has no letters left and would equal a boss name that also reduces to
    // nothing.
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

Track MusicLibrary::describe_file(const std::string& path) {
  // Names are shown and stored as keys in JSON, so they are made valid UTF-8
  // here; a name in another encoding keeps one stable key from start to start.
  std::string name = id3::clean_text(fs::path(path).filename().string());
  std::string ext = extension_of(name);
  std::string base = ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);

  id3::Tags tags = lower(ext) == "mp3" ? id3::read_file(path) : id3::Tags{};
  std::string comment = tags.get("comment"), grouping = tags.get("grouping");
  std::string extra;
  for (size_t i = 0; i < tags.extra.size(); ++i) extra += (i ? " " : "") + tags.extra[i];
  // The bracketed parts are still in `base` here, so "[boss]" in a file name counts as a context.
  // The title, artist, album and genre tags are not searched.
  std::vector<std::string> contexts = contexts_from(base + " " + comment + " " + grouping + " " + extra);

  std::string clean;
  std::vector<std::string> labels;
  for (size_t i = 0; i < base.size();) {
    // "Duel [Lich]" gives the label "[Lich]" and the clean name "Duel". A bracket that is never
    // closed stays in the name as an ordinary character.
    size_t close = base[i] == '[' ? base.find(']', i + 1) : std::string::npos;
    if (close != std::string::npos) {
      labels.push_back(base.substr(i, close - i + 1));
      i = close + 1;
    } else {
      clean += base[i++];
    }
  }
  clean = trim(clean);
  // Tag texts are split into single words, so a boss name of several words is matched whole only
  // from brackets in the file name.
  for (const std::string& w : split_spaces(comment)) labels.push_back(w);
  for (const std::string& w : split_spaces(grouping)) labels.push_back(w);

  std::vector<std::string> bosses = bosses_from(labels);
  // Naming a boss implies the "boss" context even where no word said so.
  if (!bosses.empty() && std::find(contexts.begin(), contexts.end(), "boss") == contexts.end())
    contexts.push_back("boss");

  std::string title = tags.get("title"), artist = tags.get("artist");
  // The file name is split only when both tags are empty, at the first " - ": "A - B - C" gives
  // artist "A" and title "B - C". With an artist tag the whole clean name is the title.
  if (title.empty()) {
    title = clean;
    size_t dash = clean.find(" - ");
    if (artist.empty() && dash != std::string::npos) {
      artist = trim(clean.substr(0, dash));
      title = trim(clean.substr(dash + 3));
    }
  }

  Track track;
  track.path = path;
  // Left uncut, unlike the title, because stored keys are looked up by this name.
  track.file = name;
  track.title = id3::cap_text(title);
  track.artist = artist;
  track.album = tags.get("album");
  track.track_number = track_number(tags.get("track"));
  track.year = tags.get("year");
  track.contexts = std::move(contexts);
  track.bosses = std::move(bosses);
  return track;
}

bool MusicLibrary::user_folder_readable() const {
  // With no permission callback given, the folder counts as unreadable on Android.
  if (desc_.android) return desc_.android_permission_granted && desc_.android_permission_granted();
  return true;
}

// The result may be "", meaning there is no folder for the player's songs; callers test for that
// before they use it.
std::string MusicLibrary::user_music_dir() const {
  if (desc_.web || !desc_.system_music_dir || desc_.system_music_dir->empty()) {
    // A run kept in memory has no per-user folder to fall back on.
    if (desc_.data_dir.empty()) return "";
    return (fs::path(desc_.data_dir) / MUSIC_WEB_DIR).string();
  }
  return (fs::path(*desc_.system_music_dir) / MUSIC_USER_FOLDER).string();
}

// A text to show the player, not a path to open: Android gets a description and Windows gets
// backslashes.
std::string MusicLibrary::user_music_place() const {
  if (desc_.web) return "";
  if (desc_.android) return "Music > " + std::string(MUSIC_USER_FOLDER);
  std::string dir = user_music_dir();
  if (desc_.windows) std::replace(dir.begin(), dir.end(), '/', '\\');
  return dir;
}

// Builds the new list beside the old one and swaps it in at the end, because the old records are
// needed to keep song identities and lengths.
void MusicLibrary::rescan() {
  std::vector<TrackRef> found;
  std::set<std::string> taken;
  for (const files::Path& p : files::list_files(desc_.soundtrack_dir)) {
    std::string name = p.filename().string();
    // A packaged game lists the imported forms of its songs.
    if (ends_with(name, ".import")) name.resize(name.size() - 7);
    if (ends_with(name, ".remap")) name.resize(name.size() - 6);
    // The suffixes are gone by now, so "a.ogg" and "a.ogg.import" in one folder give one track,
    // whose path is built from the plain name.
    if (!accepted(name) || !taken.insert(name).second) continue;
    found.push_back(std::make_shared<Track>(describe_file((fs::path(desc_.soundtrack_dir) / name).string())));
  }
  int yours = 0;
  std::string user_dir = user_music_dir();
  if (!user_dir.empty() && user_folder_readable() && files::is_dir(user_dir)) {
    for (const files::Path& p : files::list_files(user_dir)) {
      std::string name = p.filename().string();
      if (!accepted(name)) continue;
      auto track = std::make_shared<Track>(describe_file(p.string()));
      // The prefix keeps a player's song from sharing a stored key with a shipped song of the same
      // file name.
      track->file = "user/" + track->file;
      track->source = TrackSource::Player;
      found.push_back(std::move(track));
      ++yours;
    }
  }
  // Shipped songs come first, then by album, track number and title. A song without a track number
  // has 0 and so leads its album; full ties keep the order of the listing.
  std::stable_sort(found.begin(), found.end(), [](const TrackRef& a, const TrackRef& b) {
    if (a->is_players() != b->is_players()) return !a->is_players();
    if (a->album != b->album) return a->album < b->album;
    if (a->track_number != b->track_number) return a->track_number < b->track_number;
    return a->title < b->title;
  });
  // A song still there keeps its record, described afresh: the song playing
  // or loading stays the library's own, with the length playback gave it.
  for (TrackRef& t : found) {
    auto old = std::find_if(tracks_.begin(), tracks_.end(), [&](const TrackRef& o) { return o->path == t->path; });
    if (old == tracks_.end()) continue;
    // Copied before the whole record is overwritten, as describe_file sets no length. Afterwards
    // the list holds the old pointer again, so references held elsewhere see the fresh texts and
    // still compare equal.
    t->length = (*old)->length;
    **old = std::move(*t);
    t = *old;
  }
  tracks_ = std::move(found);
  // The fresh descriptions carry no key, so the known ones are put back.
  attach_keys();
  if (desc_.has_display) log_line("Soundtrack: %d track(s), %d of them yours", int(tracks_.size()), yours);
}

void MusicLibrary::attach_keys() {
  for (const TrackRef& t : tracks_) {
    const SongKey* key = key_of(t->file);
    // A track whose file has no stored key is cleared, not left with an earlier one.
    t->key = key ? std::optional<SongKey>(*key) : std::nullopt;
  }
}

// Null means no key is stored yet. A song measured without a result has a record here, the
// placeholder, and so is not null.
const SongKey* MusicLibrary::key_of(std::string_view file) const {
  auto it = keys_.find(file);
  return it == keys_.end() ? nullptr : &it->second;
}

void MusicLibrary::load_keys() {
  auto take = [this](const files::Path& path) {
    // A file that is missing, unreadable or not an object adds nothing. Within a good file each
    // entry stands alone: a bad one is dropped and the rest are kept.
    std::optional<ordered_json> doc = read_json_file(path);
    if (!doc || !doc->is_object()) return;
    constexpr int NAMED = 3;  // a file full of bad entries logs a few and a count
    int dropped = 0;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
      std::string fault;
      if (std::optional<SongKey> key = song_key_from_json(it.value(), &fault)) {
        keys_[it.key()] = *key;
        continue;
      }
      if (++dropped <= NAMED)
        log_line("Music: dropping the stored key of %s in %s (%s); it is measured again",
                 id3::cap_text(it.key(), 80).c_str(),
                 path.string().c_str(), fault.c_str());
    }
    // With ten bad entries, three are named and this line reports seven more.
    if (dropped > NAMED)
      log_line("Music: dropped %d more stored keys in %s", dropped - NAMED, path.string().c_str());
  };
  // The cache is read first and the shipped file second, so a shipped key replaces a measured one
  // for the same song.
  if (!desc_.data_dir.empty()) take(fs::path(desc_.data_dir) / MUSIC_KEY_CACHE);
  take(fs::path(desc_.soundtrack_dir) / MUSIC_KEYS_FILE);
  attach_keys();
}

bool MusicLibrary::measuring() const { return task_.valid() && !task_.is_finished(); }

void MusicLibrary::step() {
  // Starts the pass that was put off because a task was running. The flag is cleared first; as
  // nothing is measuring now, the call does not set it again.
  if (keys_again_ && !measuring()) {
    keys_again_ = false;
    measure_missing_keys();
  }
}

// Does nothing without a display, a worker pool and a decoder. At most one task runs at a time; a
// request made meanwhile is remembered for step(). Songs with a placeholder count as having a key.
void MusicLibrary::measure_missing_keys() {
  if (!desc_.has_display || !desc_.workers || !desc_.decode) return;
  if (measuring()) {
    keys_again_ = true;
    return;
  }
  if (task_.valid()) {
    task_.wait();
    task_ = TaskHandle();
  }
  std::vector<Missing> missing;
  // Paths and names are copied, so the task never reads the track list, which a rescan may replace
  // meanwhile.
  for (const TrackRef& t : tracks_)
    if (!keys_.contains(t->file)) missing.push_back({t->path, t->file});
  if (missing.empty()) return;
  log_line("Music: measuring the key of %d new song(s) in the background...", int(missing.size()));

  // One song is opened, then measured a slice at a time, so the work can be
  // spread over frames where there are no threads.
  struct Measuring {
    std::vector<Missing> songs;
    size_t index = 0;
    std::unique_ptr<SongAudio> audio;
    std::unique_ptr<music_key::KeyMeter> meter;
  };
  auto work = std::make_shared<Measuring>();
  work->songs = std::move(missing);
  WorkerPool* pool = desc_.workers;
  std::weak_ptr<void> life = life_token();
  // Each call does one piece of work and returns true only when all songs are done. A song takes
  // one call to decode and one for each slice, 49 in all; the last of these also posts the result.
  task_ = pool->submit_sliced(
      [pool, life, decode = desc_.decode, rate = desc_.mix_rate, work, this] {
        Measuring& m = *work;
        if (m.index >= m.songs.size()) return true;
        if (!m.meter) {
          m.audio = decode(m.songs[m.index].path);
          // If decoding gave nothing, the meter starts out done, and the next call goes straight
          // to the placeholder.
          m.meter = std::make_unique<music_key::KeyMeter>(m.audio.get(), rate);
          return false;
        }
        m.meter->step();
        if (!m.meter->done()) return false;
        // A song that names no key gets the placeholder, and is not measured again.
        std::optional<SongKey> key = m.meter->result();
        // Only a real result gets the mark; the placeholder chosen below goes without it.
        if (key) key->measured_in_game = true;
        // `this` is only reached from the main thread, and only while it lives.
        pool->post_to_main(life, [this, file = m.songs[m.index].file, key = key.value_or(SongKey::placeholder())] {
          on_key_measured(file, key);
        });
        // The meter goes before the audio because it holds a plain pointer to it. The empty meter
        // also tells the next call to open the next song.
        m.meter.reset();
        m.audio.reset();
        return ++m.index >= m.songs.size();
      },
      TaskPriority::High);
}

void MusicLibrary::on_key_measured(const std::string& file, SongKey key) {
  // Stored even if the song has left the list since, so it need not be measured should it return.
  keys_[file] = key;
  for (const TrackRef& t : tracks_)
    if (t->file == file) t->key = key;
  if (desc_.data_dir.empty()) return;
  files::Path cache = fs::path(desc_.data_dir) / MUSIC_KEY_CACHE;
  // Quietly: a damaged cache was reported when the keys were loaded, and is made anew.
  JsonFileRead doc = load_json_file(cache);
  // The file is read again and one entry replaced, so keys of songs not in the list survive.
  // Writing after each song keeps finished results if the game closes midway.
  ordered_json out = doc.value && doc.value->is_object() ? std::move(*doc.value) : ordered_json::object();
  out[file] = song_key_to_json(key);
  write_json_file(cache, out, JsonStyle::tabs());
}

// Without permission on Android it only asks and returns unscanned, with `asked` set, so the
// caller has to check again later.
MusicCheck MusicLibrary::check_for_new_music() {
  MusicCheck result;
  if (desc_.android && !user_folder_readable()) {
    if (desc_.request_android_permissions) desc_.request_android_permissions();
    result.asked = true;
    return result;
  }
  std::string dir = user_music_dir();
  if (!dir.empty() && !files::is_dir(dir)) files::make_dirs(dir);

  // New songs are told by path, noted before the rescan replaces the list.
  std::set<std::string> before;
  for (const TrackRef& t : tracks_) before.insert(t->path);
  rescan();
  for (const TrackRef& t : tracks_)
    if (!before.count(t->path)) result.new_tracks.push_back(t);
  // If a task is already running, this only sets the flag that step() acts on.
  measure_missing_keys();
  tracks_changed.emit();
  result.folder_ok = !dir.empty() && files::is_dir(dir);
  return result;
}

void MusicLibrary::open_user_music_folder() {
  std::string dir = user_music_dir();
  if (dir.empty()) return;
  // Made first, so there is a folder to show even before the player has added a song.
  files::make_dirs(dir);
  files::open_in_file_manager(dir);
}

void MusicLibrary::add_music_web() {
  if (!desc_.web || !desc_.open_web_picker) return;
  std::weak_ptr<void> life = life_token();
  desc_.open_web_picker([this, life](std::vector<MusicLibraryDesc::WebFile> chosen) {
    // The picker may answer after the library is gone, so this test comes before any use of
    // `this`.
    if (life.expired()) return;
    if (desc_.workers)
      desc_.workers->post_to_main(life, [this, chosen = std::move(chosen)] { take_web_files(chosen); });
    else
      take_web_files(chosen);
  });
}

void MusicLibrary::take_web_files(const std::vector<MusicLibraryDesc::WebFile>& chosen) {
  if (desc_.data_dir.empty()) return;
  fs::path dir = fs::path(desc_.data_dir) / MUSIC_WEB_DIR;
  files::make_dirs(dir);
  for (const MusicLibraryDesc::WebFile& f : chosen) {
    // Only the last part of the name is kept: "a/b.mp3" is stored as "b.mp3", directly in the
    // folder.
    std::string name = fs::path(f.name).filename().string();
    if (name.empty() || !accepted(name) || !f.bytes) continue;
    files::atomic_write(dir / name, std::span<const uint8_t>(*f.bytes));
  }
  // On the web this folder is also user_music_dir(), so the ordinary check finds the files just
  // written.
  MusicCheck check = check_for_new_music();
  web_music_added.emit(check);
}

// Shipped songs and null are ignored. The order is: announce, delete the file, drop the record,
// announce the change. The stored key stays.
void MusicLibrary::remove_user_track(const TrackRef& track) {
  if (!track || !track->is_players()) return;
  // Playback moves on first, while the song is still one of the library's.
  TrackRef keep = track;
  removing.emit(keep);
  files::delete_file(keep->path);
  // Compares pointers, not paths, which works for a track taken before a rescan because the rescan
  // keeps the old objects.
  std::erase(tracks_, keep);
  tracks_changed.emit();
}

}  // namespace umbra
