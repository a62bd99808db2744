// The run as the screens see it: what they read, the signals they follow and
// the few operations their buttons call. The HUD, the shop screen, the pause
// menu, the end screen and the debug panel hold these interfaces and nothing
// else of the run; the director implements RunView, the game screen
// ArenaView and DevTools. None of them ever calls a screen.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/run/shop.h"
#include "platform/math.h"
#include "platform/signal.h"

namespace umbra {

class Enemy;
class Player;
struct GameContext;
struct DrawOptions;

// NOT_STARTED until the first wave starts (a driven run stays there until told).
enum class RunState { NOT_STARTED, WAVE, SHOP, DEAD, WON };
const char* state_name(RunState s);

inline constexpr int FINAL_WAVE = 20;

// A string-keyed tally that keeps its keys in the order they first appeared.
// Keys are few per wave; growth allocates, a steady frame does not.
template <class T>
class Tally {
 public:
  void add(std::string_view key, T amount) {
    for (auto& [k, v] : entries_)
      if (k == key) {
        v += amount;
        return;
      }
    entries_.emplace_back(std::string(key), amount);
  }
  T get(std::string_view key) const {
    for (const auto& [k, v] : entries_)
      if (k == key) return v;
    return T{};
  }
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<std::string, T>> entries_;
};

// The run's counts so far.
struct RunCounts {
  int kills = 0;
  int memories = 0;
  int elites = 0;
  int bosses = 0;
  float time = 0.0f;  // game seconds in waves
};

// What one wave brought, reset as each wave starts.
struct WaveStats {
  int income = 0;       // memories collected
  int kills = 0;
  double damage = 0.0;  // taken by the creature
  Tally<double> hurt_by;  // damage taken, by source
  Tally<double> dealt;    // damage dealt, by source
  double crowd = 0.0;     // thoughts in the arena, summed over seconds
  Tally<int> spawned;     // by kind
  Tally<int> killed;      // by kind
  double boss_left = 0.0;  // the boss's share of health at the wave's end
  int uncollected = 0;     // memories still on the floor at the end, paid in
};

// A line shown across the top of the arena; the director decides what and
// when, the HUD shows it.
struct Banner {
  std::string text;
  Color color;
  float hold = 3.5f;                    // seconds on screen
  std::vector<std::string_view> kinds;  // thought kinds pictured beside it
};

class RunView {
 public:
  virtual ~RunView() = default;

  // --- what the screens read --------------------------------------------------
  virtual RunState state() const = 0;
  virtual int wave() const = 0;
  virtual float time_left() const = 0;
  virtual int purse() const = 0;
  virtual int level() const = 0;
  virtual bool endless() const = 0;
  // True once an endless run has won and plays on (from the shop after the victory).
  virtual bool past_victory() const = 0;
  // The victory's record opened the next level.
  virtual bool new_level_unlocked() const = 0;
  virtual const RunCounts& totals() const = 0;
  virtual const WaveStats& wave_stats() const = 0;
  virtual const Shop& shop() const = 0;
  virtual bool weapons_full() const = 0;
  // The wave's boss while it is alive in the arena, else null.
  virtual const Enemy* boss_alive() const = 0;
  // The latest banner, for whoever arrives after it was shown.
  virtual const Banner& last_banner() const = 0;
  virtual const Player& creature() const = 0;
  // False while a caller drives the run (tests, balance runs): no pause
  // button, nothing of the run reaches the profile.
  virtual bool autostart() const = 0;
  virtual bool pause_open() const = 0;

  // --- what the screens' buttons do ---------------------------------------------
  // A card press: buys it, or locks it while lock picking.
  virtual void press_card(int i) = 0;
  virtual void reroll() = 0;
  virtual void toggle_lock_pick() = 0;
  virtual void start_wave() = 0;
  // Where the shop screen puts the focus once rebuilt; cleared as it is taken.
  virtual ShopFocus take_shop_focus() = 0;
  virtual void open_pause() = 0;
  virtual void close_pause() = 0;
  virtual void how_to_closed() = 0;
  virtual void restart_run() = 0;
  virtual void quit_to_menu() = 0;
  // "Try Again" on the end screen: the same weapon and level, a fresh screen.
  virtual void try_again() = 0;

  // --- what the screens observe -------------------------------------------------
  // The run entered a state: WAVE at each wave's start, SHOP once the cards are
  // drawn, DEAD and WON once the run is filed (the end screens' cue).
  Signal<RunState> state_changed;
  Signal<int> wave_ended;
  Signal<const Banner&> banner_shown;
  // The shop's cards, purse, locks or mode changed: its screen is rebuilt.
  Signal<> shop_changed;
  // A boss fell: its display name, for the outro.
  Signal<std::string_view> boss_fell;
  // The pause menu opened (true) or closed (false).
  Signal<bool> pause_changed;
  // The how-to popup is asked for over the paused game.
  Signal<> how_to_shown;
  // The developer's panel key was pressed.
  Signal<> debug_panel_toggled;
};

// The developer panel's reach into a running game.
class DevTools {
 public:
  virtual ~DevTools() = default;
  // Thoughts of a kind around the creature, between `near` and `far` away.
  virtual void spawn_around(std::string_view kind, int n, bool elite, float near, float far) = 0;
  // The boss of a kind, unless one is alive.
  virtual void bring_boss(std::string_view kind) = 0;
  virtual void kill_all() = 0;
  virtual void end_wave_now() = 0;
  // The purse takes the value (not below 0); an open shop is rebuilt.
  virtual void set_purse(int value) = 0;
  virtual void give_lock() = 0;
  virtual void give_weapon(std::string_view id) = 0;
  virtual void give_item(std::string_view key) = 0;
  virtual void heal_full() = 0;
  virtual bool invincible() const = 0;
  virtual void set_invincible(bool on) = 0;
  virtual bool hitboxes() const = 0;
  virtual void set_hitboxes(bool on) = 0;
  virtual float game_speed() const = 0;
  virtual void set_game_speed(float scale) = 0;
};

// The game screen as its HUD sees it: the services, the layout, the looks of
// the arena and the creature's touch abilities.
class ArenaView {
 public:
  virtual ~ArenaView() = default;
  virtual GameContext& context() const = 0;
  virtual bool portrait() const = 0;
  // Opacity of the red hurt vignette laid over the screen.
  virtual float hurt_vignette() const = 0;
  virtual bool reduce_flashing() const = 0;
  virtual void use_recall() = 0;
  virtual void use_forget() = 0;
  virtual DevTools& dev_tools() = 0;
};

}  // namespace umbra
