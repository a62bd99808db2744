#include "game/run/run_director.h"

#include <algorithm>
#include <cstdio>

#include "game/audio/music.h"
#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/run/playtest.h"
#include "game/run/rewards.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

constexpr float DEATH_SHAKE = 14.0f;
constexpr float ELITE_KILL_SHAKE = 5.0f;
constexpr float BOSS_KILL_SHAKE = 16.0f;
// Shown when Continue found a saved run it could not read.
constexpr std::string_view UNREADABLE_SAVE_TEXT = "Your saved run could not be read. A new run begins.";
constexpr Color UNREADABLE_SAVE_COLOR{1.0f, 0.55f, 0.45f};

}  // namespace

const char* state_name(RunState s) {
  switch (s) {
    case RunState::NOT_STARTED: return "NOT_STARTED";
    case RunState::WAVE: return "WAVE";
    case RunState::SHOP: return "SHOP";
    case RunState::DEAD: return "DEAD";
    case RunState::WON: return "WON";
  }
  return "?";
}

std::string run_summary(const RunDirector& run) {
  char line[160];
  const Player& p = run.creature();
  std::snprintf(line, sizeof line, "wave %d, state %s, kills %d, health %.1f/%.1f", run.wave(), state_name(run.state()),
                run.totals().kills, double(p.hp), double(p.max_hp()));
  return line;
}

RunDirector::RunDirector(GameContext& context, RunHost& host, Player& creature, Rect2 arena, bool autostart)
    : context_(context),
      host_(host),
      player_(creature),
      arena_(arena),
      autostart_(autostart),
      spawner_(*this, rng_, arena),
      bosses_(*this) {
  if (context_.has_seed) rng_.set_seed(context_.seed);
  else rng_.randomize();
  mods_ = data::level(0);
  spawner_.pending.reserve(size_t(data::ENDLESS.crowd_max) + 8);
}

RunDirector::~RunDirector() = default;

void RunDirector::begin() {
  if (autostart_) {
    begin_from_profile();
  } else {
    // Driven: the caller starts waves itself.
    player_.add_weapon("gaze_bolt");
    set_level(0);
  }
}

void RunDirector::begin_from_profile() {
  // The record is read once and emptied; any key may be missing or of the
  // wrong type, which reads as missing.
  Json record = Json::object();
  if (Profile* pr = context_.profile) {
    if (pr->pending_run.is_object()) record = pr->pending_run;
    pr->pending_run = Json::object();
  }
  if (Playtest::enabled(*this)) playtest_ = std::make_unique<Playtest>(*this);
  int record_level = 0;
  std::string record_weapon;
  auto lvl = record.find("level");
  // Clamped while still a real: a huge number would not survive the cast to int.
  if (lvl != record.end() && lvl->is_number())
    record_level = int(std::clamp(lvl->get<double>(), 0.0, double(data::MAX_LEVEL)));
  auto wpn = record.find("weapon");
  if (wpn != record.end() && wpn->is_string()) record_weapon = wpn->get<std::string>();
  auto endless_key = record.find("endless");
  bool record_endless = endless_key != record.end() && endless_key->is_boolean() && endless_key->get<bool>();
  auto cont = record.find("continue");
  bool wants_continue = cont != record.end() && cont->is_boolean() && cont->get<bool>();
  bool unreadable_save = false;
  if (wants_continue && context_.profile && context_.profile->has_saved_run()) {
    Json saved = context_.profile->load_run();
    // The run resumes in its shop; nothing else happens here.
    if (!saved.empty() && load_run(saved)) {
      if (playtest_) playtest_->start(true);
      return;
    }
    // The player's file is kept aside, so clearing the saved run below loses nothing.
    context_.profile->keep_saved_run_aside();
    unreadable_save = true;
  }
  // Without a readable saved run a continue starts fresh from this same
  // record, which holds no weapon or level.
  set_level(record_level);
  endless_ = record_endless;
  start_weapon_ = data::weapon(record_weapon) ? record_weapon : std::string(data::STARTING_WEAPONS[0]);
  give_weapon(start_weapon_);
  if (context_.settings && context_.settings->debug_on()) apply_debug_start();
  else if (context_.profile) context_.profile->clear_saved_run();
  if (playtest_) playtest_->start(false);
  start_wave();
  if (unreadable_save) show_banner(std::string(UNREADABLE_SAVE_TEXT), UNREADABLE_SAVE_COLOR, 5.0f);
  if (context_.settings && context_.settings->v(settings::SHOW_TIPS)) show_how_to();
}

void RunDirector::set_level(int n) {
  level_ = std::clamp(n, 0, data::MAX_LEVEL);
  mods_ = data::level(level_);
  player_.regen_mult = float(mods_.regen_mult);
}

bool RunDirector::past_victory() const {
  return endless_ && (wave_ > FINAL_WAVE || (wave_ == FINAL_WAVE && state_ == RunState::SHOP));
}

const Enemy* RunDirector::boss_alive() const { return bosses_.alive() ? bosses_.boss.get() : nullptr; }

Vec2 RunDirector::creature_position() const { return player_.position; }

SpawnPace RunDirector::spawn_pace() const {
  return {.wave = wave_, .mods = &mods_, .wave_time_left = time_left_, .boss_up = bosses_.up(),
          .boss_outro = bosses_.outro_running()};
}

// --- the how-to popup and the pause -------------------------------------------------------

void RunDirector::show_how_to() {
  // Without screens nothing would show it, and the game must not wait for it.
  if (!host_.has_screens() || how_to_open_) return;
  how_to_open_ = true;
  if (context_.settings) context_.settings->block_held_nav();
  host_.pause_game(true);
  how_to_shown.emit();
}

void RunDirector::how_to_closed() {
  if (!how_to_open_) return;
  how_to_open_ = false;
  if (!pause_open_) host_.pause_game(false);
}

void RunDirector::open_pause() {
  if (pause_open_) return;
  if (state_ != RunState::WAVE && state_ != RunState::SHOP) return;
  pause_open_ = true;
  // The how-to popup may already hold the game paused; Resume gives that back.
  paused_before_menu_ = host_.game_paused();
  host_.pause_game(true);
  host_.release_controls();
  duck_music(true);
  if (context_.settings) context_.settings->block_held_nav();
  pause_changed.emit(true);
}

void RunDirector::close_pause() {
  if (!pause_open_) return;
  pause_open_ = false;
  host_.pause_game(paused_before_menu_);
  paused_before_menu_ = false;
  duck_music(false);
  pause_changed.emit(false);
}

// --- leaving ---------------------------------------------------------------------------------

void RunDirector::restart_run() {
  if (state_ == RunState::WAVE || state_ == RunState::SHOP) {
    record_run("abandoned");
    if (playtest_) playtest_->finish("restarted");
  }
  if (autostart_ && context_.profile) {
    // A developer run never saved, so the save there belongs to a normal run.
    if (!debug_run_) context_.profile->clear_saved_run();
    context_.profile->pending_run = next_run_record();
  }
  close_pause();
  if (context_.show_game) context_.show_game();
}

void RunDirector::quit_to_menu() {
  // A run that can be continued from its last shop is not filed; one that
  // never reached a shop is abandoned.
  bool saved = context_.profile && context_.profile->has_saved_run();
  if (!saved && (state_ == RunState::WAVE || state_ == RunState::SHOP)) record_run("abandoned");
  if (playtest_ && (state_ == RunState::WAVE || state_ == RunState::SHOP)) playtest_->finish("quit to menu");
  close_pause();
  if (context_.show_title) context_.show_title();
}

RunJson RunDirector::next_run_record() const {
  RunJson record{{"weapon", start_weapon_}, {"level", level_}};
  if (endless_) record["endless"] = true;
  return record;
}

void RunDirector::try_again() {
  if (autostart_ && context_.profile) context_.profile->pending_run = next_run_record();
  if (context_.show_game) context_.show_game();
}

void RunDirector::closing() {
  if (playtest_ && (state_ == RunState::WAVE || state_ == RunState::SHOP)) playtest_->finish("closed the game");
}

// --- the frame ---------------------------------------------------------------------------------

void RunDirector::update(float delta) {
  if (state_ != RunState::WAVE) return;
  totals_.time += delta;
  wave_stats_.crowd += double(host_.thought_count()) * delta;
  time_left_ = std::max(time_left_ - delta, 0.0f);
  if (playtest_) playtest_->frame(delta);
  spawner_.update(delta);
  bosses_.update(delta);

  if (bosses_.outro_running()) {
    // The outro runs in real seconds, through its own slow motion.
    if (bosses_.outro_done(delta / std::max(host_.time_scale(), 0.01f))) end_wave();
  } else if (bosses_.down && !bosses_.kind.empty() && !bosses_.alive()) {
    end_wave();
  } else if (time_left_ <= 0.0f) {
    if (bosses_.alive() && !bosses_.kind.empty())
      boss_time_up();
    else if (bosses_.arrival_timer <= 0.0f)
      end_wave();
  }
}

// --- wave start and end ------------------------------------------------------------------------

void RunDirector::start_wave() {
  ++wave_;
  time_left_ = float(data::wave_time_limit(wave_));
  memory_rate_ = data::memory_rate(wave_, int(player_.weapons.size()), mods_);
  if (wave_ >= 2) {
    player_.stats.max_hp += float(data::HP_PER_WAVE);
    player_.hp += float(data::HP_PER_WAVE);
  }
  bosses_.start_wave(wave_);
  host_.clear_darkness();
  reset_wave_stats();
  player_.set_size_scale(1.0f + float(data::OGGLE_GROWTH_PER_WAVE) * float(wave_ - 1));
  spawner_.start_wave();
  state_ = RunState::WAVE;
  state_changed.emit(state_);
  if (context_.settings) context_.settings->in_wave = autostart_;
  player_.active = true;
  host_.set_controls(true);
  if (playtest_) playtest_->wave_started();

  host_.play_sfx("wave_start");
  play_music(bosses_.kind.empty() ? "wave" : "boss", bosses_.kind);
  if (!bosses_.kind.empty()) {
    const data::EnemyDef* def = data::enemy(bosses_.kind);
    std::string name = def ? std::string(def->name) : bosses_.kind;
    show_banner(name + " approaches...", Color{0.85f, 0.5f, 1.0f}, 3.5f);
  } else if (wave_ >= 2) {
    // Wave 1 stays quiet although Stray Thought is new in it.
    std::string names = new_thought_names(wave_);
    if (!names.empty()) {
      std::vector<std::string_view> kinds = data::new_enemies_at(wave_);
      show_banner("New: " + names, Color{1.0f, 0.75f, 0.5f}, 2.5f, std::move(kinds));
    }
  }
}

void RunDirector::reset_wave_stats() {
  // The floor's pay-in stays readable until the next wave's end.
  WaveStats& w = wave_stats_;
  w.income = 0;
  w.kills = 0;
  w.damage = 0.0;
  w.hurt_by.clear();
  w.dealt.clear();
  w.spawned.clear();
  w.killed.clear();
  w.crowd = 0.0;
  w.boss_left = 0.0;
}

void RunDirector::play_music(std::string_view music_context, std::string_view boss_id) {
  if (autostart_ && context_.music) context_.music->playback().play_context(music_context, boss_id);
}

void RunDirector::duck_music(bool on) {
  if (autostart_ && context_.music) context_.music->playback().set_paused_duck(on);
}

void RunDirector::show_banner(std::string text, Color color, float hold, std::vector<std::string_view> kinds) {
  last_banner_ = Banner{std::move(text), color, hold, std::move(kinds)};
  banner_shown.emit(last_banner_);
}

void RunDirector::end_wave() {
  if (context_.settings) context_.settings->in_wave = false;
  spawner_.clear();
  bosses_.outro_timer = -1.0f;
  host_.end_slow_motion();
  wave_stats_.boss_left =
      bosses_.alive() ? double(bosses_.boss->hp / std::max(bosses_.boss->max_hp, 0.0001f)) : 0.0;
  host_.clear_arena();
  host_.clear_darkness();
  // No memory is lost at a wave's end: what lies on the floor is paid in.
  wave_stats_.uncollected = host_.collect_floor();
  bosses_.boss.reset();
  player_.active = false;
  player_.heal_full();
  host_.set_controls(false);
  if (context_.settings) context_.settings->block_held_nav();
  if (playtest_) playtest_->wave_ended();
  if (wave_ == FINAL_WAVE && endless_) {
    // The victory is filed as any other; the run then plays on from its shop.
    host_.play_sfx("victory");
    new_level_unlocked_ = record_run("won");
    endless_base_ = {totals_.kills, totals_.memories, totals_.elites, totals_.bosses, double(totals_.time)};
    show_banner("Victory", Color{1.0f, 0.85f, 0.55f}, 3.0f);
    open_shop();
  } else if (wave_ >= FINAL_WAVE && !endless_) {
    state_ = RunState::WON;
    host_.play_sfx("victory");
    play_music("victory");
    new_level_unlocked_ = record_run("won");
    if (playtest_) playtest_->finish("won");
    state_changed.emit(state_);
  } else {
    open_shop();
  }
  wave_ended.emit(wave_);
}

// --- what the world tells -------------------------------------------------------------------

void RunDirector::creature_died() {
  state_ = RunState::DEAD;
  host_.set_controls(false);
  if (Settings* st = context_.settings) {
    st->in_wave = false;
    st->block_held_nav();
    if (autostart_) st->rumble(1.0f, 1.0f, 500);
  }
  host_.add_shake(DEATH_SHAKE);
  play_music("defeat");
  record_run("died");
  if (playtest_) playtest_->finish("died");
  state_changed.emit(state_);
}

void RunDirector::thought_killed(Vec2 pos, int value, Enemy* enemy) {
  // Tallies saturate: a hand-edited saved run may start them at the limit.
  sat_add_to(wave_stats_.kills, 1);
  sat_add_to(totals_.kills, 1);
  if (playtest_) playtest_->killed(enemy);
  std::string_view kind;
  if (enemy) {
    kind = enemy->kind;
    wave_stats_.killed.add(enemy->kind, 1);
    if (autostart_ && context_.profile) context_.profile->discover("enemies", enemy->kind);
    if (enemy->elite) {
      sat_add_to(totals_.elites, 1);
      host_.add_shake(ELITE_KILL_SHAKE);
    }
    if (enemy->is_boss) {
      bosses_.down = true;
      sat_add_to(totals_.bosses, 1);
      host_.clear_darkness();
      host_.add_shake(BOSS_KILL_SHAKE);
      if (!bosses_.kind.empty() && bosses_.boss.get() == enemy) boss_defeated(*enemy);
      if (autostart_ && context_.settings) context_.settings->rumble(0.8f, 1.0f, 600);
    }
  }
  // A boss's memories fall after its defeat started, to lie there through the outro.
  int total = draw_from_pool(memory_pool_, value, memory_rate_);
  host_.drop_memories(pos, total, kind);
}

void RunDirector::creature_hurt(float dmg, std::string_view source) {
  wave_stats_.damage += dmg;
  wave_stats_.hurt_by.add(source, dmg);
  if (playtest_) playtest_->hurt(dmg, source);
}

void RunDirector::collect_shards(int amount) {
  sat_add_to(purse_, amount);
  sat_add_to(wave_stats_.income, amount);
  sat_add_to(totals_.memories, amount);
}

void RunDirector::ability_used(std::string_view which) {
  if (playtest_) playtest_->ability(which);
}

}  // namespace umbra
