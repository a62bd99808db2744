// The run director: the wave state machine (NOT_STARTED, WAVE, SHOP, DEAD,
// WON) and everything a run is besides its world. It owns the Shop, the
// Spawner and the BossSchedule, driving each through its host interface, the
// run's own source of chance, its totals and the wave's statistics, the saved
// run and the records.
//
// The game screen owns it and tells it what happens in the world (kills,
// hurts, memories collected, the creature's fall); the director reaches the
// world only through its RunHost. The screens follow it through RunView and
// it never calls them.
//
// With `autostart` off it is driven by its caller (tests, balance runs) and
// touches no profile or service. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/data.h"
#include "game/run/boss_schedule.h"
#include "game/run/run_state.h"
#include "game/run/run_view.h"
#include "game/run/shop.h"
#include "game/run/spawner.h"
#include "platform/math.h"
#include "platform/rng.h"

namespace umbra {

class Enemy;
class Player;
class Playtest;
struct GameContext;

// The world as the director reaches it (the game screen answers).
class RunHost {
 public:
  virtual ~RunHost() = default;
  // Entities in the thoughts layer, those dying this frame included.
  virtual int thought_count() const = 0;
  virtual int disguised_count() const = 0;
  // A thought of a table kind into the arena; null for an unknown kind.
  virtual Enemy* spawn_enemy(std::string_view kind, Vec2 pos, bool elite) = 0;
  // The boss of a table kind at a place; null for an unknown kind.
  virtual Enemy* spawn_boss_at(std::string_view kind, Vec2 pos) = 0;
  // Memories of a total onto the floor.
  virtual void drop_memories(Vec2 pos, int total, std::string_view kind) = 0;
  // Pays every memory on the floor into the run; returns their sum.
  virtual int collect_floor() = 0;
  // The wave is over: thoughts vanish, shots and hazards go.
  virtual void clear_arena() = 0;
  // A boss fell: every other thought vanishes and the thoughts' shots go.
  virtual void clear_for_boss_fall(const Enemy& boss) = 0;
  virtual void clear_darkness() = 0;
  virtual void play_sfx(std::string_view id, float pitch = 1.0f) = 0;
  virtual void add_shake(float amount) = 0;
  virtual void spawn_ring(Vec2 pos, float r, Color col) = 0;
  // The boss's fall slows the game for a moment of real time; the end of the
  // wave gives the speed back.
  virtual void start_slow_motion() = 0;
  virtual void end_slow_motion() = 0;
  // Real seconds per game second at this frame.
  virtual float time_scale() const = 0;
  // The creature's controls: on for a wave, off (and let go) otherwise.
  virtual void set_controls(bool on) = 0;
  virtual void release_controls() = 0;
  virtual bool game_paused() const = 0;
  virtual void pause_game(bool on) = 0;
  // The screens exist to show a popup (none in headless runs).
  virtual bool has_screens() const = 0;
};

class RunDirector final : public RunView, private SpawnerHost, private BossScheduleHost {
 public:
  static constexpr float BOSS_ENTRY_DISTANCE = 520.0f;  // from the creature
  static constexpr float BOSS_ENTRY_MARGIN = 120.0f;    // inside the arena's edge

  RunDirector(GameContext& context, RunHost& host, Player& creature, Rect2 arena, bool autostart);
  ~RunDirector() override;

  // --- what a run is ---------------------------------------------------------------
  GameContext& context() const { return context_; }
  RunState state() const override { return state_; }
  int wave() const override { return wave_; }
  float time_left() const override { return time_left_; }
  int purse() const override { return purse_; }
  int level() const override { return level_; }
  const data::LevelMods& mods() const { return mods_; }
  bool endless() const override { return endless_; }
  std::string_view start_weapon() const { return start_weapon_; }
  const RunCounts& totals() const override { return totals_; }
  // The totals at the victory, once an endless run is past it.
  const RunTotals& endless_base() const { return endless_base_; }
  const WaveStats& wave_stats() const override { return wave_stats_; }
  const Shop& shop() const override { return shop_; }
  const Spawner& spawner() const { return spawner_; }
  const BossSchedule& bosses() const { return bosses_; }
  const Enemy* boss_alive() const override;
  const Banner& last_banner() const override { return last_banner_; }
  const Player& creature() const override { return player_; }
  // Memories a kill is worth this wave, and the fractions carried between kills.
  double memory_rate() const { return memory_rate_; }
  double memory_pool() const { return memory_pool_; }
  bool autostart() const override { return autostart_; }
  bool debug_run() const { return debug_run_; }
  bool new_level_unlocked() const override { return new_level_unlocked_; }
  // The crowd's cap in this wave.
  int crowd_cap() const { return data::crowd_cap(wave_); }
  // True once an endless run has won and plays on (from the shop after the victory).
  bool past_victory() const override;
  bool weapons_full() const override;
  bool afford_only() const;
  bool pause_open() const override { return pause_open_; }
  bool how_to_open() const { return how_to_open_; }
  // Entities in the thoughts layer, those dying this frame included.
  int thought_count() const { return host_.thought_count(); }
  // The run's own source of chance; the world's drops and fragments draw from it too.
  Rng& rng() { return rng_; }

  // --- its steps --------------------------------------------------------------------
  // The screen arrived: an autostarted run begins from the profile's pending
  // run, a driven one waits with the first weapon at level 0.
  void begin();
  void set_level(int n);
  void start_wave() override;
  void end_wave();
  // One frame of the run (only a wave's frames count).
  void update(float delta);
  // False, changing nothing, when every weapon tentacle is taken or the id is no weapon.
  bool give_weapon(std::string_view id);
  void press_card(int i) override;
  void buy(int i);
  void reroll() override;
  void toggle_lock_pick() override;
  void lock_card(int i);
  ShopFocus take_shop_focus() override;
  void open_pause() override;
  void close_pause() override;
  // Pauses the game for the how-to popup (nothing without screens to show it).
  void show_how_to();
  void how_to_closed() override;
  void restart_run() override;
  void quit_to_menu() override;
  void try_again() override;
  // The pending-run record that starts this run's setup again.
  RunJson next_run_record() const;

  // --- what the world tells it --------------------------------------------------------
  // Memories into the purse and the tallies, each saturating.
  void collect_shards(int amount);
  void thought_spawned(std::string_view kind) { wave_stats_.spawned.add(kind, 1); }
  void thought_killed(Vec2 pos, int value, Enemy* enemy);
  void thought_damaged(std::string_view source, float dealt) { wave_stats_.dealt.add(source, dealt); }
  void creature_hurt(float dmg, std::string_view source);
  void creature_died();
  void ability_used(std::string_view which);
  // The game is closing mid-run.
  void closing();
  // The developer's panel key was pressed.
  void toggle_debug_panel() { debug_panel_toggled.emit(); }
  // A boss came into the arena (the schedule's or the developer's).
  Enemy* spawn_boss(std::string_view kind) override;

  // --- saved run and records ----------------------------------------------------------
  RunStateRecord run_state_record() const;
  void save_run();
  // Restores a saved run into its shop; false (changing nothing) for an empty record.
  bool load_run(const RunJson& d);
  bool record_run(std::string_view result);

  // --- setting a run up (developer tools, balance runs, tests) ---------------------
  // The developer start shaped by the debug values.
  void apply_debug_start();
  // The panel's purse and lock: an open shop is rebuilt.
  void debug_set_purse(int value);
  void give_lock();
  void set_purse(int value) { purse_ = value; }
  // A run put in a state without the steps that lead there.
  void set_state(RunState s) { state_ = s; }
  void set_debug_run(bool on) { debug_run_ = on; }
  // The wave just survived: the next start_wave starts the one after.
  void set_wave(int survived) { wave_ = survived; }
  void set_time_left(float seconds) { time_left_ = seconds; }
  void set_endless(bool on) { endless_ = on; }
  void set_memory_rate(double rate) { memory_rate_ = rate; }
  void set_memory_pool(double pool) { memory_pool_ = pool; }
  RunCounts& totals() { return totals_; }
  WaveStats& wave_stats() { return wave_stats_; }
  Shop& shop() { return shop_; }
  Spawner& spawner() { return spawner_; }
  BossSchedule& bosses() { return bosses_; }
  // The developer build's report of this run; none in driven mode.
  Playtest* playtest() const { return playtest_.get(); }

 private:
  friend class DirectorShopHost;

  // The spawner's host.
  Enemy* spawn_enemy(std::string_view kind, Vec2 pos, bool elite) override {
    return host_.spawn_enemy(kind, pos, elite);
  }
  int crowd_room() const override { return crowd_cap() - host_.thought_count(); }
  int disguised_count() const override { return host_.disguised_count(); }
  Vec2 creature_position() const override;
  SpawnPace spawn_pace() const override;

  void begin_from_profile();
  void open_shop();
  void draw_offers();
  bool card_sold(int i) const;
  void note_purchase(int i, bool sold_before);
  void boss_time_up();
  void boss_defeated(Enemy& e);
  RunRecord run_record(std::string_view result) const;
  void reset_wave_stats();
  void show_banner(std::string text, Color color, float hold, std::vector<std::string_view> kinds = {});
  // The run's music requests; a driven run asks for nothing.
  void play_music(std::string_view context, std::string_view boss_id = "");
  void duck_music(bool on);

  GameContext& context_;
  RunHost& host_;
  Player& player_;
  const Rect2 arena_;
  const bool autostart_;

  RunState state_ = RunState::NOT_STARTED;
  int wave_ = 0;
  float time_left_ = 0.0f;
  int purse_ = 0;
  int level_ = 0;
  data::LevelMods mods_;
  // An endless run plays on past the final wave until the creature falls.
  bool endless_ = false;
  // The run's totals at its victory, once an endless run is past it.
  RunTotals endless_base_;
  std::string start_weapon_ = "gaze_bolt";
  bool debug_run_ = false;
  bool new_level_unlocked_ = false;
  RunCounts totals_;
  WaveStats wave_stats_;
  double memory_pool_ = 0.0;
  double memory_rate_ = 1.0;
  Banner last_banner_;

  Rng rng_;
  Shop shop_;
  Spawner spawner_;
  BossSchedule bosses_;
  std::unique_ptr<Playtest> playtest_;

  bool pause_open_ = false;
  bool paused_before_menu_ = false;  // the game's pause when the pause menu opened
  bool how_to_open_ = false;
};

// One line for the end of a headless run: wave, state, kills, health.
std::string run_summary(const RunDirector& run);

}  // namespace umbra
