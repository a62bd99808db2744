/*
 * Collects what happens in one run and turns it into two report files. `start` records the run's
 * fixed facts, `wave_started` opens an entry in `current_`, and the other hooks add to that entry.
 * The entry stays open after `wave_ended`, so the shop that follows is counted with its wave; the
 * next `wave_started` or `finish` rounds it and moves it into `waves_`. `finish` then copies the
 * run's totals and equipment and writes JSON and Markdown from the same stored fields. The flags
 * `started_`, `open_` and `finished_` decide which hooks act.
 */
#include "game/run/playtest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "game/audio/music.h"
#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/data/data.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "platform/files.h"
#include "platform/log.h"

namespace umbra {

namespace {

constexpr std::string_view ELITE_SUFFIX = " (elite)";

// Halves round away from zero: 12.34 becomes 12.3 and 0.25 becomes 0.3.
double round1(double v) { return std::round(v * 10.0) / 10.0; }

// Runs snprintf twice, first to measure and then to write. The second call gets size + 1 because
// the terminator lands on the string's own null. A failed measurement (negative n) yields an empty
// string. Strings must be passed as `c_str()`, since the arguments go through C varargs.
std::string format(const char* fmt, auto... args) {
  int n = std::snprintf(nullptr, 0, fmt, args...);
  std::string out(size_t(std::max(n, 0)), '\0');
  std::snprintf(out.data(), out.size() + 1, fmt, args...);
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep, std::string_view when_empty) {
  if (parts.empty()) return std::string(when_empty);
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string title_case(std::string_view text) {
  std::string out(text);
  bool word_start = true;
  for (char& c : out) {
    if (c == ' ') {
      word_start = true;
    } else {
      // toupper is undefined for negative values, hence the cast to unsigned char. Only a space
      // starts a new word, and other letters keep their case: "quit to menu" becomes "Quit To
      // Menu".
      if (word_start) c = char(std::toupper(static_cast<unsigned char>(c)));
      word_start = false;
    }
  }
  return out;
}

std::string replace_all(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// Falls back to the id when the weapon is unknown or has no name, so a report line is never blank
// for a known id.
std::string weapon_display(std::string_view id) {
  const data::WeaponDef* def = data::weapon(id);
  return def && !def->name.empty() ? std::string(def->name) : std::string(id);
}

}  // namespace

bool Playtest::enabled(const RunDirector& run) {
  const Settings* s = run.context().settings;
  return run.autostart() && s && s->dev_build();
}

Playtest::Playtest(const RunDirector& run, PlaytestDesc desc) : run_(run), desc_(std::move(desc)) {
  if (desc_.dir.empty()) desc_.dir = (files::developer_root() / DIR).string();
}

std::string Playtest::now() const {
  if (desc_.clock) return desc_.clock();
  std::time_t t = std::time(nullptr);
  std::tm local{};
  // localtime returns a shared buffer, so its contents are copied at once; if it fails, the zeroed
  // `local` is formatted instead.
  if (const std::tm* tm = std::localtime(&t)) local = *tm;  // main thread only
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// --- names ------------------------------------------------------------------------

std::string Playtest::source_name(std::string_view source) {
  if (source.empty()) return "unknown";
  // The size test is strict, so a source that is nothing but the suffix counts as a plain name and
  // not as an elite with an empty base. The suffix is cut off before the lookup because the enemy
  // table is asked for the bare kind; a kind without a definition keeps its raw text.
  bool elite = source.size() > ELITE_SUFFIX.size() && source.ends_with(ELITE_SUFFIX);
  std::string_view base = elite ? source.substr(0, source.size() - ELITE_SUFFIX.size()) : source;
  const data::EnemyDef* def = data::enemy(base);
  std::string out = def ? std::string(def->name) : std::string(base);
  if (elite) out += ELITE_SUFFIX;
  return out;
}

std::string Playtest::offer_text(const Offer& offer) {
  std::string name = offer.kind == "weapon" ? weapon_display(offer.id) : data::item_name(offer.id);
  return format("%s (%d)", name.c_str(), offer.cost);
}

std::string_view Playtest::result_tag(std::string_view result) {
  if (result == "died") return "died";
  if (result == "won") return "won";
  if (result == "quit to menu") return "quit";
  if (result == "restarted") return "restart";
  if (result == "closed the game") return "closed";
  return "ended";
}

// --- hooks ------------------------------------------------------------------------

void Playtest::start(bool continued) {
  if (started_) return;
  // Set before the music is looked at, because `song_started` ignores titles until the run has
  // started.
  started_ = true;
  started_at_ = now();
  level_ = run_.level();
  start_weapon_ = std::string(run_.start_weapon());
  debug_ = run_.debug_run();
  // Zero means a fresh run, and `markdown` leaves out the "Continued" line then. The wave is read
  // here, so `start` has to come before the director moves on to the next one.
  continued_from_wave_ = continued ? run_.wave() : 0;
  if (!run_.context().music) return;
  MusicPlayback* music = &run_.context().music->playback();
  auto note = [this](const TrackRef& track) {
    if (track) song_started(track->title);
  };
  // The track already playing is noted by hand, as the signal only reports later changes.
  note(music->current());
  // Songs that start later in the run join the report as they begin.
  music->track_changed.connect(*this, note);
}

void Playtest::song_started(std::string_view title) {
  if (!started_ || finished_ || title.empty()) return;
  // Only an immediate repeat is dropped: A, A, B, A is stored as A, B, A.
  if (!songs_.empty() && songs_.back() == title) return;
  songs_.emplace_back(title);
}

void Playtest::wave_started() {
  if (!started_ || finished_) return;
  // The previous wave, including its shop, ends here; without this its entry would be overwritten
  // by the reset below.
  close_wave();
  current_ = WaveEntry{};
  WaveEntry& w = current_;
  w.wave = run_.wave();
  // Sampled once at the start, so a boss timer that has run down later in the wave does not change
  // the flag.
  w.boss_wave = run_.bosses().arrival_timer > 0.0f;
  w.memories_at_start = run_.purse();
  const Player* p = &run_.creature();
  w.hp_start = round1(p ? p->hp : 0.0);
  w.hp_max = p ? int(std::lround(p->max_hp())) : 0;
  // Starts from the unrounded current health, since the default of 0 would win every later
  // `std::min`.
  w.hp_low = p ? std::max(0.0, double(p->hp)) : 0.0;
  open_ = true;
}

void Playtest::frame(float delta) {
  if (!open_) return;
  WaveEntry& w = current_;
  w.time += delta;
  int crowd = run_.thought_count();
  // Weights the crowd by time, so the average does not depend on the frame rate: 10 enemies for 2
  // s and 40 for 1 s give 60, which is 20 on average over 3 s.
  w.crowd_seconds += double(crowd) * delta;
  w.crowd_peak = std::max(w.crowd_peak, crowd);
  if (const Player* p = &run_.creature()) w.hp_low = std::min(w.hp_low, std::max(0.0, double(p->hp)));
  ++w.frames;
  double ms = double(delta) * 1000.0;
  // The two counters overlap: a 40 ms frame is only slow, a 60 ms frame counts as slow and very
  // slow.
  if (ms > SPIKE_MS) ++w.slow_frames;
  if (ms > BIG_SPIKE_MS) ++w.very_slow_frames;
  w.worst_frame_ms = std::max(w.worst_frame_ms, ms);
}

void Playtest::killed(const Enemy* enemy) {
  if (!open_) return;
  if (!enemy) return;
  const data::EnemyDef* def = data::enemy(enemy->kind);
  // Tallied by display name, so kinds that share a name share one count. An elite is counted here
  // under its plain name and again in `elites`.
  current_.kills.add(def ? def->name : std::string_view(enemy->kind), 1);
  if (enemy->elite) ++current_.elites;
}

void Playtest::hurt(double damage, std::string_view source) {
  if (!open_) return;
  WaveEntry& w = current_;
  std::string name = source_name(source);
  w.damage_taken += damage;
  w.damage_by_source.add(name, damage);
  // The run-wide tally grows with every hit and stays unrounded, so rounding errors of single
  // waves do not add up in it.
  damage_by_source_.add(name, damage);
  ++w.hits;
  if (const Player* p = &run_.creature()) {
    w.hp_low = std::min(w.hp_low, std::max(0.0, double(p->hp)));
    // Reads health as it is now, so the hook must run after the damage was subtracted for a
    // killing blow to be noticed. A later hit at zero health replaces the name.
    if (p->hp <= 0.0f) {
      killed_by_ = name;
      has_killed_by_ = true;
    }
  }
}

void Playtest::ability(std::string_view which) {
  if (!open_) return;
  if (which == "recall") ++current_.recall;
  else if (which == "forget") ++current_.forget;
}

void Playtest::wave_ended() {
  if (!open_) return;
  // Takes the figures before any shopping, so `banked` is the purse the player enters the shop
  // with. The entry stays open for the shop hooks.
  current_.earned = run_.wave_stats().income;
  current_.banked = run_.purse();
}

void Playtest::offers_rolled() {
  if (!open_) return;
  std::vector<std::string> roll;
  // Stored as text, so the entry does not depend on the shop's offers, which change with the next
  // roll. Each call adds one roll; `markdown` labels the first as the opening offer and the rest
  // as rerolls.
  for (const Offer& o : run_.shop().offers) roll.push_back(offer_text(o));
  current_.offers.push_back(std::move(roll));
}

void Playtest::bought(const Offer& offer) {
  if (!open_) return;
  current_.bought.push_back(offer_text(offer));
  current_.spent += offer.cost;
}

void Playtest::rerolled(int price) {
  if (!open_) return;
  ++current_.rerolls;
  current_.reroll_spent += price;
  // `spent` covers purchases and rerolls together: a 30 card and a 5 reroll give `spent` 35 and
  // `reroll_spent` 5.
  current_.spent += price;
}

void Playtest::close_wave() {
  if (!open_) return;
  WaveEntry& w = current_;
  w.time = round1(w.time);
  w.damage_taken = round1(w.damage_taken);
  w.hp_low = round1(w.hp_low);
  // Divides by the time already rounded above; the lower bound avoids a division by zero for a
  // wave closed before any time passed.
  w.crowd_average = round1(w.crowd_seconds / std::max(w.time, 0.001));
  w.worst_frame_ms = round1(w.worst_frame_ms);
  Tally<double> rounded;
  for (const auto& [k, v] : w.damage_by_source) rounded.add(k, round1(v));
  w.damage_by_source = std::move(rounded);
  waves_.push_back(std::move(w));
  // The entry was moved from, so it is reset to known values before it can be used again.
  current_ = WaveEntry{};
  open_ = false;
}

void Playtest::finish(std::string_view result) {
  if (!started_ || finished_) return;
  // Closing comes first so that the last wave is in `waves_` when the reports are built.
  close_wave();
  // Must be set before `write_reports`, because `run_json` adds the end fields and rounds the
  // damage only for a finished run.
  finished_ = true;
  ended_at_ = now();
  result_ = std::string(result);
  reached_wave_ = run_.wave();
  time_ = round1(run_.totals().time);
  kills_ = run_.totals().kills;
  memories_ = run_.totals().memories;
  bosses_beaten_ = run_.totals().bosses;
  if (const Player* p = &run_.creature()) {
    for (const auto& w : p->weapons) weapons_.push_back(weapon_display(w.id));
    for (const auto& k : p->items) items_.push_back(data::item_name(k));
  }
  write_reports();
}

// --- the reports ------------------------------------------------------------------

int Playtest::total_kills(const WaveEntry& w) const {
  int n = 0;
  for (const auto& [k, v] : w.kills) n += v;
  return n;
}

// Keys appear in the file in the order they are assigned here. Tallies start as explicit objects,
// so an empty one is written as {} and not as null.
ordered_json Playtest::wave_json(const WaveEntry& w, bool closed) const {
  ordered_json j = ordered_json::object();
  j["wave"] = w.wave;
  j["boss_wave"] = w.boss_wave;
  j["memories_at_start"] = w.memories_at_start;
  j["time"] = w.time;
  ordered_json kills = ordered_json::object();
  for (const auto& [k, v] : w.kills) kills[k] = v;
  j["kills"] = std::move(kills);
  j["elites"] = w.elites;
  j["damage_taken"] = w.damage_taken;
  ordered_json by = ordered_json::object();
  for (const auto& [k, v] : w.damage_by_source) by[k] = v;
  j["damage_by_source"] = std::move(by);
  j["hits"] = w.hits;
  j["hp_start"] = w.hp_start;
  j["hp_max"] = w.hp_max;
  j["hp_low"] = w.hp_low;
  j["recall"] = w.recall;
  j["forget"] = w.forget;
  // The average exists only once `close_wave` has computed it, so an open entry shows the running
  // sum under a different key.
  if (closed) j["crowd_average"] = w.crowd_average;
  else j["crowd_seconds"] = w.crowd_seconds;
  j["crowd_peak"] = w.crowd_peak;
  j["frames"] = w.frames;
  j["slow_frames"] = w.slow_frames;
  j["very_slow_frames"] = w.very_slow_frames;
  j["worst_frame_ms"] = w.worst_frame_ms;
  j["earned"] = w.earned;
  j["banked"] = w.banked;
  ordered_json shop = ordered_json::object();
  ordered_json offers = ordered_json::array();
  for (const auto& roll : w.offers) offers.push_back(roll);
  shop["offers"] = std::move(offers);
  shop["bought"] = w.bought;
  shop["rerolls"] = w.rerolls;
  shop["reroll_spent"] = w.reroll_spent;
  shop["spent"] = w.spent;
  j["shop"] = std::move(shop);
  return j;
}

ordered_json Playtest::open_wave_json() const { return open_ ? wave_json(current_, false) : ordered_json(); }

ordered_json Playtest::run_json() const {
  ordered_json r = ordered_json::object();
  r["started"] = started_at_;
  r["level"] = level_;
  r["start_weapon"] = start_weapon_;
  r["debug"] = debug_;
  r["continued_from_wave"] = continued_from_wave_;
  ordered_json waves = ordered_json::array();
  for (const WaveEntry& w : waves_) waves.push_back(wave_json(w, true));
  r["waves"] = std::move(waves);
  r["songs"] = songs_;
  ordered_json by = ordered_json::object();
  // Damage of a wave still open is already included here, although that wave is missing from
  // "waves" until it closes.
  for (const auto& [k, v] : damage_by_source_) by[k] = finished_ ? round1(v) : v;
  r["damage_by_source"] = std::move(by);
  if (!finished_) return r;
  r["ended"] = ended_at_;
  r["result"] = result_;
  r["reached_wave"] = reached_wave_;
  r["time"] = time_;
  r["kills"] = kills_;
  r["memories"] = memories_;
  r["bosses_beaten"] = bosses_beaten_;
  r["weapons"] = weapons_;
  r["items"] = items_;
  if (has_killed_by_) r["killed_by"] = killed_by_;
  return r;
}

std::string Playtest::base_name() const {
  // Colons are not allowed in Windows file names, so the time part becomes HH-MM-SS. A 'T' or a
  // space between date and time both turn into an underscore.
  std::string stamp = replace_all(replace_all(replace_all(started_at_, ':', '-'), 'T', '_'), ' ', '_');
  std::string tag(result_tag(result_));
  // Level 2, died in wave 7 of a debug run ends in "_L2_died-w7_debug".
  return format("%s_L%d_%s-w%d%s", stamp.c_str(), level_, tag.c_str(), reached_wave_, debug_ ? "_debug" : "");
}

std::string Playtest::markdown() const {
  std::vector<std::string> lines;
  lines.push_back(format("# Playtest: %s at wave %d", title_case(result_).c_str(), reached_wave_));
  lines.emplace_back();
  lines.push_back("- **When:** " + replace_all(started_at_, 'T', ' '));
  lines.push_back(format("- **Level:** %d  \u00b7  **Starting weapon:** %s%s", level_,
                         weapon_display(start_weapon_).c_str(), debug_ ? "  \u00b7  **Debug run**" : ""));
  if (continued_from_wave_ > 0)
    lines.push_back(format("- **Continued** from the shop after wave %d", continued_from_wave_));
  // Drops the fraction before splitting into minutes and seconds: 125.9 is shown as 2:05.
  int t = int(time_);
  std::string bosses = bosses_beaten_ > 0 ? format("  \u00b7  **Bosses beaten:** %d", bosses_beaten_) : "";
  lines.push_back(format("- **Time:** %d:%02d  \u00b7  **Kills:** %d  \u00b7  **Memories:** %d%s", t / 60, t % 60,
                         kills_, memories_, bosses.c_str()));
  // The name can be set although the run ended another way, so the line also depends on the
  // result; the JSON report includes it whenever it is set.
  if (has_killed_by_ && result_ == "died") lines.push_back("- **Killing blow:** " + killed_by_);
  lines.push_back("- **Weapons:** " + join(weapons_, ", ", "none"));
  lines.push_back("- **Items:** " + join(items_, ", ", "none"));
  lines.push_back("- **Songs:** " + join(songs_, ", ", "none"));
  lines.emplace_back();
  lines.emplace_back("## Waves");
  lines.emplace_back();
  lines.emplace_back(
      "| Wave | Time | Kills | Damage | HP low | Earned | Spent | Banked | Rerolls | Recall / Forget | Enemies avg / peak "
      "| Slow frames (worst) |");
  lines.emplace_back("|---|---|---|---|---|---|---|---|---|---|---|---|");
  for (const WaveEntry& w : waves_) {
    // The cells must keep the order and number of the header's twelve columns.
    lines.push_back(format("| %d%s | %.1fs | %d | %.0f | %.0f / %d | %d | %d | %d | %d | %d / %d | %.1f / %d | %d (%.0f ms) |",
                           w.wave, w.boss_wave ? " (boss)" : "", w.time, total_kills(w), w.damage_taken, w.hp_low,
                           w.hp_max, w.earned, w.spent, w.banked, w.rerolls, w.recall, w.forget, w.crowd_average,
                           w.crowd_peak, w.slow_frames, w.worst_frame_ms));
  }
  lines.emplace_back();
  lines.emplace_back("## Damage Taken by Source");
  lines.emplace_back();
  std::vector<std::pair<std::string, double>> sources(damage_by_source_.begin(), damage_by_source_.end());
  // Largest damage first; the stable sort leaves equal amounts in the tally's own order.
  std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sources.empty()) lines.emplace_back("- none");
  for (const auto& [name, dmg] : sources) lines.push_back(format("- %s: %.0f", name.c_str(), round1(dmg)));
  lines.emplace_back();
  lines.emplace_back("## Shops");
  lines.emplace_back();
  for (const WaveEntry& w : waves_) {
    // A wave without a recorded roll, such as one the run ended in, gets no shop section.
    if (w.offers.empty()) continue;
    lines.push_back(format("**After wave %d**: bought %s", w.wave, join(w.bought, ", ", "nothing").c_str()));
    for (size_t r = 0; r < w.offers.size(); ++r) {
      std::string label = r == 0 ? std::string("Offered") : format("Reroll %d", int(r));
      lines.push_back("- " + label + ": " + join(w.offers[r], ", ", ""));
    }
    lines.emplace_back();
  }
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

void Playtest::write_reports() {
  files::Path dir(desc_.dir);
  files::make_dirs(dir);
  std::string base = base_name();
  files::Path json_file = dir / (base + ".json");
  files::Path md_file = dir / (base + ".md");
  // Each path is set only if its own write succeeds, and a failed JSON write does not stop the
  // Markdown one.
  if (write_json_file(json_file, run_json(), JsonStyle::spaces(2))) json_path_ = json_file.string();
  if (files::atomic_write(md_file, markdown())) md_path_ = md_file.string();
  if (!md_path_.empty()) log_line("Playtest report: %s", md_path_.c_str());
}

}  // namespace umbra
