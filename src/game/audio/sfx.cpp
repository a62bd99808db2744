/*
 * Turns an effect id into a playing voice. play fetches the decoded file, drops a repeat that
 * comes too soon, takes a voice from the pool, then sets its level and pitch from the table and
 * starts it. An id without a table row gets the default rule. Sounds and last start times are kept
 * by id and are never trimmed.
 */
#include "game/audio/sfx.h"

#include <chrono>
#include <cmath>

#include "platform/audio/mixer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/rng.h"

namespace umbra {

namespace {

// Tonal rules list their steps; the rest a spread.
constexpr SfxRule RULES[] = {
    {"shoot_gaze_bolt", -6.0f, 0.06f, {}, 0},
    {"shoot_barbed_lash", -6.0f, 0.06f, {}, 0},
    {"shoot_ichor_spit", -5.0f, 0.06f, {}, 0},
    {"shoot_dream_needle", -10.0f, 0.0f, {-3, 0, 2}, 3},
    {"enemy_hit", -9.0f, 0.15f, {}, 0},
    {"enemy_death", -6.0f, 0.15f, {}, 0},
    {"pickup", -10.0f, 0.0f, {-2, 0, 3, 5}, 4},
    {"ui_click", -6.0f, 0.0f, {0}, 1},
    {"ui_denied", -3.0f, 0.0f, {0}, 1},
    {"wave_start", -3.0f, 0.0f, {0}, 1},
    {"wave_end", -3.0f, 0.0f, {0}, 1},
    {"victory", -3.0f, 0.0f, {0}, 1},
    {"shop_buy", -3.0f, 0.0f, {0}, 1},
    {"shop_reroll", -3.0f, 0.0f, {0}, 1},
    {"player_hurt", -3.0f, 0.06f, {}, 0},
    {"player_death", -3.0f, 0.06f, {}, 0},
    {"recall", -3.0f, 0.06f, {}, 0},
    {"forget", -3.0f, 0.06f, {}, 0},
};

}  // namespace

Sfx::Sfx(SfxDesc desc) : dir_(std::move(desc.dir)), mixer_(desc.mixer), rng_(desc.rng), clock_(std::move(desc.clock)) {
  if (dir_.empty()) dir_ = files::resource_path("audio/sfx/").string();
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  // rng_ is the pointer play uses in both cases; own_rng_ only holds ownership when no generator
  // was passed in.
  if (!rng_) {
    own_rng_ = std::make_unique<Rng>();
    own_rng_->randomize();
    rng_ = own_rng_.get();
  }
  if (!clock_) {
    // The start time is captured by value, so this clock counts from construction.
    auto start = std::chrono::steady_clock::now();
    clock_ = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  }
  if (mixer_)
    for (auto& p : players_) p = mixer_->create_player("SFX");
}

// Defined here because the header only forward-declares AudioPlayer and Rng, and unique_ptr needs
// the full types to delete them.
Sfx::~Sfx() = default;

// Twelve semitones double the pitch: 12 gives 2.0, -12 gives 0.5 and 0 gives 1.0.
float Sfx::semitones(float n) { return std::pow(2.0f, n / 12.0f); }

std::span<const SfxRule> Sfx::rules() { return RULES; }

SfxRule Sfx::rule(std::string_view id) {
  for (const SfxRule& r : RULES)
    if (r.id == id) return r;
  // The fallback rule keeps a view of the caller's id, so it must not outlive that string.
  return SfxRule{id, DEFAULT_DB, DEFAULT_PITCH, {}, 0};
}

const AudioPlayer* Sfx::voice(int i) const { return i >= 0 && i < VOICES ? players_[size_t(i)].get() : nullptr; }

// A null result is cached too, so a missing file is searched for and warned about once.
std::shared_ptr<const SoundData> Sfx::stream_for(std::string_view id) {
  if (auto it = cache_.find(id); it != cache_.end()) return it->second;
  std::shared_ptr<const SoundData> sound;
  bool found = false;
  for (std::string_view ext : EXTENSIONS) {
    std::string path = dir_ + std::string(id) + "." + std::string(ext);
    if (!files::is_file(path)) continue;
    found = true;
    sound = load_sound(path, "Sfx");
    // The first extension that exists wins, even if loading it fails; later ones are not tried.
    break;
  }
  if (!found) log_warning("Sfx: no file for '%.*s' in %s", int(id.size()), id.data(), dir_.c_str());
  cache_.emplace(std::string(id), sound);
  return sound;
}

int Sfx::free_voice() {
  for (int i = 0; i < VOICES; ++i)
    if (players_[size_t(i)] && !players_[size_t(i)]->is_playing()) return i;
  // The index moves before it is returned, so the first steal takes voice 1, and 15 wraps to 0.
  steal_ = (steal_ + 1) % VOICES;
  return steal_;
}

void Sfx::play(std::string_view id, float pitch) {
  if (!enabled_ || id.empty() || !mixer_) return;
  std::shared_ptr<const SoundData> sound = stream_for(id);
  if (!sound) return;

  double now = std::round(clock_() * 1000.0) / 1000.0;
  auto last = last_start_.find(id);
  // An id not yet played counts as started at -1 s, which puts a clock reading of 0 a full second
  // later, well past the gap.
  double previous = last == last_start_.end() ? -1.0 : last->second;
  // Rounded to whole milliseconds first, so 45 ms apart counts as apart.
  if (std::round((now - previous) * 1000.0) < MIN_GAP * 1000.0) return;
  if (last == last_start_.end()) last_start_.emplace(std::string(id), now);
  else last->second = now;

  int index = free_voice();
  AudioPlayer* player = players_[size_t(index)].get();
  if (!player) return;
  SfxRule r = rule(id);
  player->set_sound(std::move(sound));
  player->set_volume_db(r.volume_db);
  float factor;
  // For "pickup", step 3 with a key shift of 2 makes 5 semitones, a factor of about 1.335. A
  // spread of 0.06 instead gives 0.94 to 1.06 times the pitch.
  if (r.step_count > 0) {
    int semis = r.steps[rng_->randi_range(0, r.step_count - 1)];
    if (keys_) semis += keys_->key_shift();
    factor = pitch * semitones(float(semis));
  } else {
    factor = pitch * rng_->randf_range(1.0f - r.spread, 1.0f + r.spread);
  }
  player->set_pitch(factor);
  player->play();
  last_voice_ = index;
}

}  // namespace umbra
