// The wave's spawning: spawn events at the wave's pace, each announced by a
// warning marker (a pending spawn) before its thought arrives, packs and
// elites, places away from the creature, the cap on the crowd and on
// disguised mimics. The spawner decides what comes, when and where; its host
// (the run director) puts the thoughts into the arena and says how the wave
// stands.
//
// Lifetime: owned by the run director, which outlives it; it keeps its host
// and the run's generator by reference. Every chance is drawn from that
// generator, in a fixed order, so a seeded run replays exactly. Main thread
// only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/data/data.h"
#include "platform/math.h"

namespace umbra {

class Enemy;
class Rng;

// A thought (or pack) announced by a warning marker, arriving when `t` runs out.
struct PendingSpawn {
  Vec2 pos;
  float t = 0.0f;
  std::string_view kind;  // a table id, static
  bool elite = false;
};

// How the wave stands, as the spawner needs it each frame.
struct SpawnPace {
  int wave = 1;
  const data::LevelMods* mods = nullptr;
  float wave_time_left = 0.0f;
  bool boss_up = false;      // a boss is in the arena: fewer events
  bool boss_outro = false;   // a boss fell: nothing comes any more
};

class SpawnerHost {
 public:
  virtual ~SpawnerHost() = default;
  // A thought of a table kind into the arena; null for an unknown kind.
  virtual Enemy* spawn_enemy(std::string_view kind, Vec2 pos, bool elite) = 0;
  // How many more thoughts the arena takes before the crowd is full.
  virtual int crowd_room() const = 0;
  virtual int disguised_count() const = 0;
  virtual Vec2 creature_position() const = 0;
  virtual SpawnPace spawn_pace() const = 0;
};

class Spawner {
 public:
  static constexpr float WARNING = 0.8f;  // a marker's seconds before its thought arrives
  static constexpr float FIRST_DELAY = float(data::FIRST_SPAWN_DELAY);
  static constexpr float STOP_BEFORE_END = float(data::SPAWN_STOP_BEFORE_END);
  static constexpr float BOSS_THIN = float(data::BOSS_SPAWN_THIN);
  static constexpr int MAX_DISGUISED = 2;
  static constexpr float MIN_DISTANCE = 280.0f;  // from the creature
  static constexpr float EDGE_MARGIN = 60.0f;
  static constexpr int PLACE_ATTEMPTS = 12;
  static constexpr float PACK_OFFSET = 60.0f;

  Spawner(SpawnerHost& host, Rng& rng, Rect2 arena);

  float timer = 0.0f;                // seconds to the next spawn event
  std::vector<PendingSpawn> pending;  // announced, not yet arrived

  // A wave begins: the first event comes after the first delay.
  void start_wave() { timer = FIRST_DELAY; }
  // The markers go without their thoughts (a wave's end, a boss's fall).
  void clear() { pending.clear(); }
  // One frame: a spawn event when the timer runs out, then the arrivals.
  void update(float delta);

  // A kind drawn by the wave's spawn weights.
  std::string_view pick_kind();
  // A place inside the arena's margin, away from the creature when it can be.
  Vec2 random_position();

 private:
  SpawnerHost& host_;
  Rng& rng_;
  Rect2 arena_;
};

// The display names of the kinds new at a wave, joined by " and ".
std::string new_thought_names(int wave);

}  // namespace umbra
