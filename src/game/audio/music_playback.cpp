#include "game/audio/music_playback.h"

#include <algorithm>
#include <cmath>

#include "game/audio/music_library.h"
#include "game/audio/song_file.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound.h"
#include "platform/log.h"

namespace umbra {

std::optional<LoadedSong> load_song_for_playback(const std::string& path) {
  std::unique_ptr<OpenedSong> opened = open_song(path);
  if (!opened || opened->decoder->frames() <= 0) return std::nullopt;
  return LoadedSong{std::move(opened->decoder), opened->length};
}

MusicPlayback::MusicPlayback(MusicLibrary& library, MusicPlaybackDesc desc)
    : library_(library), desc_(std::move(desc)) {
  if (!desc_.rng) own_rng_.randomize();
  if (desc_.mixer) {
    for (int i = 0; i < 2; ++i) {
      players_[i] = desc_.mixer->create_player("Music");
      if (!players_[i]) continue;
      players_[i]->set_volume_db(MUSIC_SILENT_DB);
      players_[i]->finished.connect(*this, [this, i] { on_finished(i); });
    }
  }
  library_.removing.connect(*this, [this](const TrackRef& track) { on_removing(track); });
}

MusicPlayback::~MusicPlayback() {
  for (auto& [path, entry] : loads_) entry.task.wait();
}

void MusicPlayback::step(double dt) {
  for (int i = 0; i < 2; ++i) {
    if (stop_in_[i] <= 0.0f) continue;
    stop_in_[i] -= float(dt);
    if (stop_in_[i] <= 0.0f) {
      stop_in_[i] = 0.0f;
      if (players_[i]) players_[i]->stop();
    }
  }
  begin_pending_if_ready();
}

void MusicPlayback::begin_pending_if_ready() {
  if (!pending_) return;
  std::string path = pending_->path;
  LoadStatus status = load_status(path);
  if (status == LoadStatus::Loading) return;
  TrackRef track = std::move(pending_);
  pending_.reset();
  if (status == LoadStatus::Failed) {
    take_load(path);
    log_warning("Music: can't load %s", path.c_str());
    return;
  }
  std::optional<LoadedSong> song = take_load(path);
  // The context moved on while it loaded, or the song left the library (a
  // rescan without its file, a removal): it is not wanted now.
  if (!in_pool(pool(context_, boss_), track)) return;
  begin(track, std::move(song));
}

std::vector<TrackRef> MusicPlayback::pool(std::string_view ctx, std::string_view boss_id) const {
  std::vector<TrackRef> out;
  if (ctx == "boss" && !boss_id.empty()) {
    for (const TrackRef& t : library_.tracks())
      if (t->for_boss(boss_id)) out.push_back(t);
    if (!out.empty()) return out;
  }
  // Songs written for a boss never play anywhere else, whatever else they are tagged with.
  for (const TrackRef& t : library_.tracks())
    if (t->for_context(ctx) && t->bosses.empty()) out.push_back(t);
  if (!out.empty()) return out;
  // Boss fights borrow the wave songs before anything else.
  if (ctx == "boss") return pool("wave", "");
  if (std::find(MUSIC_GENERAL.begin(), MUSIC_GENERAL.end(), ctx) != MUSIC_GENERAL.end())
    for (const TrackRef& t : library_.tracks())
      if (t->contexts.empty() && t->bosses.empty()) out.push_back(t);
  return out;
}

bool MusicPlayback::in_pool(const std::vector<TrackRef>& songs, const TrackRef& track) {
  return track && std::find(songs.begin(), songs.end(), track) != songs.end();
}

TrackRef MusicPlayback::pick(const std::vector<TrackRef>& songs) {
  if (songs.empty()) return nullptr;
  if (!prefetch_.empty())
    for (const TrackRef& t : songs)
      if (t != current_ && t->path == prefetch_) return t;
  std::vector<TrackRef> fresh, other;
  for (const TrackRef& t : songs) {
    if (t == current_) continue;
    other.push_back(t);
    if (std::find(recent_.begin(), recent_.end(), t->path) == recent_.end()) fresh.push_back(t);
  }
  const std::vector<TrackRef>& from = !fresh.empty() ? fresh : !other.empty() ? other : songs;
  Rng& rng = desc_.rng ? *desc_.rng : own_rng_;
  return from[size_t(rng.randi_range(0, int(from.size()) - 1))];
}

void MusicPlayback::play_context(std::string_view ctx, std::string_view boss_id) {
  if (ctx == context_ && boss_id == boss_ && current_) return;
  context_ = std::string(ctx);
  boss_ = std::string(boss_id);
  std::vector<TrackRef> songs = pool(context_, boss_);
  // A song still loading for the context before is not started in this one.
  if (pending_ && !in_pool(songs, pending_)) pending_.reset();
  if (songs.empty()) {
    stop();
    return;
  }
  // A song shared by two contexts is not interrupted by moving between them.
  if (in_pool(songs, current_)) return;
  if (in_pool(songs, pending_)) return;
  start(pick(songs));
}

void MusicPlayback::start(const TrackRef& track) {
  follows_end_ = follows_end_ && track;
  if (!track || !desc_.mixer) return;
  pending_ = track;
  request_load(track->path);
}

void MusicPlayback::begin(const TrackRef& track, std::optional<LoadedSong> song) {
  std::string path = track->path;
  int back = 1 - active_;
  AudioPlayer* next = players_[back].get();
  if (!song || !next) {
    log_warning("Music: can't load %s", path.c_str());
    return;
  }
  double length = plausible_length(song->length);
  // Every song ends, so that the next one gets its turn.
  next->set_loop(false);
  if (!next->open_stream(std::move(song->decoder))) {
    log_warning("Music: can't load %s", path.c_str());
    return;
  }
  bool crossfade = false;
  if (AudioPlayer* front = players_[active_].get(); front && front->is_playing()) {
    front->set_volume_db(MUSIC_SILENT_DB, MUSIC_FADE);
    stop_in_[active_] = MUSIC_FADE;
    crossfade = true;
  }
  active_ = back;
  stop_in_[back] = 0.0f;
  if (crossfade || !follows_end_) {
    next->set_volume_db(-30.0f);
    next->play(0.0);
    next->set_volume_db(duck_, MUSIC_FADE * 0.6f);
  } else {
    // Straight after a song that ended by itself there is nothing to fade
    // from: the next one (or the same one again) comes in at its own level,
    // so a pool of one repeats without a dip.
    next->set_volume_db(duck_);
    next->play(0.0);
  }
  follows_end_ = false;

  track->length = length;
  current_ = track;
  recent_.push_back(path);
  size_t keep = std::max<size_t>(1, library_.tracks().size() / 2);
  while (recent_.size() > keep) recent_.erase(recent_.begin());
  track_changed.emit(track);

  // Open the likely next song while this one plays; in a pool of one that is
  // the same song again, ready the moment this one ends.
  std::vector<TrackRef> songs = pool(context_, boss_);
  if (!songs.empty()) {
    prefetch_.clear();
    if (TrackRef ahead = pick(songs)) {
      prefetch_ = ahead->path;
      request_load(prefetch_);
    }
  }
}

void MusicPlayback::on_finished(int player) {
  if (player != active_ || !current_) return;
  follows_end_ = true;
  start(pick(pool(context_, boss_)));
  // The song lined up ahead is usually open already: start it now, not a frame later.
  begin_pending_if_ready();
}

void MusicPlayback::on_removing(const TrackRef& track) {
  if (current_ != track) return;
  next_track();
  if (pending_ == track) pending_.reset();
  current_.reset();
}

void MusicPlayback::stop(float fade) {
  current_.reset();
  pending_.reset();
  follows_end_ = false;
  for (int i = 0; i < 2; ++i) {
    AudioPlayer* p = players_[i].get();
    if (!p || !p->is_playing()) continue;
    if (fade <= 0.0f) {
      p->stop();
      stop_in_[i] = 0.0f;
      continue;
    }
    p->set_volume_db(MUSIC_SILENT_DB, fade);
    stop_in_[i] = fade;
  }
}

void MusicPlayback::next_track() {
  std::vector<TrackRef> songs = pool(context_, boss_);
  if (songs.empty()) return;
  start(pick(songs));
}

void MusicPlayback::set_paused_duck(bool on) {
  duck_ = on ? MUSIC_DUCK_DB : 0.0f;
  AudioPlayer* front = players_[active_].get();
  if (front && front->is_playing() && stop_in_[active_] <= 0.0f) front->set_volume_db(duck_, 0.3f);
}

int MusicPlayback::key_shift() const { return current_ ? music_key::shift_for(current_->key) : 0; }

double MusicPlayback::length_of(const Track* track) {
  if (!track) return 0.0;
  // Lengths from damaged files or hand-edited key files are believed only within reason.
  if (track->length) return plausible_length(*track->length);
  return track->key ? plausible_length(track->key->length) : 0.0;
}

std::string MusicPlayback::describe(const Track* track) {
  if (!track) return "Nothing playing";
  std::string text = track->title;
  double length = length_of(track);
  if (length > 0.0) {
    int whole = int(length);
    char buf[32];
    std::snprintf(buf, sizeof buf, "  %d:%02d", whole / 60, whole % 60);
    text += buf;
  }
  if (!track->artist.empty()) text += "\n" + track->artist;
  return text;
}

void MusicPlayback::request_load(const std::string& path) {
  if (!desc_.load_song) return;
  for (const auto& [p, entry] : loads_)
    if (p == path) return;
  // Loaded songs nobody took are dropped, except the one lined up next.
  std::erase_if(loads_, [this](const std::pair<std::string, LoadEntry>& e) {
    if (e.first == prefetch_ || !e.second.task.is_finished()) return false;
    e.second.task.wait();
    return true;
  });
  auto slot = std::make_shared<LoadSlot>();
  LoadEntry entry;
  entry.slot = slot;
  if (desc_.workers) {
    entry.task = desc_.workers->submit([slot, path, load = desc_.load_song] { slot->song = load(path); },
                                       TaskPriority::Normal);
  } else {
    // Without a pool (tests that want no threads) the song loads here and now.
    slot->song = desc_.load_song(path);
  }
  loads_.emplace_back(path, std::move(entry));
}

MusicPlayback::LoadStatus MusicPlayback::load_status(const std::string& path) const {
  for (const auto& [p, entry] : loads_) {
    if (p != path) continue;
    if (!entry.task.is_finished()) return LoadStatus::Loading;
    return entry.slot->song ? LoadStatus::Loaded : LoadStatus::Failed;
  }
  return LoadStatus::Failed;
}

std::optional<LoadedSong> MusicPlayback::take_load(const std::string& path) {
  for (auto it = loads_.begin(); it != loads_.end(); ++it) {
    if (it->first != path) continue;
    it->second.task.wait();
    std::optional<LoadedSong> song = std::move(it->second.slot->song);
    loads_.erase(it);
    return song;
  }
  return std::nullopt;
}

}  // namespace umbra
