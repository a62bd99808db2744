// The world's seam: what thoughts, shots, pickups and hazards ask of the run
// that holds them. The game screen implements it; a test implements it with
// a recorder, so one thought can be driven without a run. Every service has a
// harmless default (nothing drawn, nothing spawned, nothing reported), as a
// host that offers less is a host that does less.
//
// Lifetime: the host outlives every entity it is handed to (it owns their
// layers). Entities keep it as a plain pointer, null outside a run, and check
// it before each use. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/art/art.h"
#include "platform/math.h"

namespace umbra {

class Enemy;
class EnemyProjectile;
class Node;
class Player;
class ThoughtGrid;
struct EnemyShotDesc;

class WorldHost {
 public:
  virtual ~WorldHost() = default;

  // --- looks: sounds, texts, rings and shake -----------------------------------
  // Headless runs draw nothing and make no look-only entities.
  virtual bool headless() const { return true; }
  virtual Art* art() const { return nullptr; }
  // The looks settings as they stand, cheap to read every frame.
  virtual DrawOptions draw_options() const { return {}; }
  virtual void play_sfx(std::string_view id, float pitch = 1.0f) {}
  virtual void spawn_text(Vec2 pos, std::string_view text, Color color, int size) {}
  virtual void spawn_ring(Vec2 pos, float r, Color col) {}
  virtual void add_shake(float amount) {}

  // --- hazards ---------------------------------------------------------------------
  virtual void spawn_vortex(Vec2 pos, float dps, std::string_view source = "rabbit_hole") {}
  virtual void spawn_bomb(Vec2 pos, float dmg, std::string_view source = "outburst") {}
  virtual void spawn_fog(Vec2 pos) {}
  // The dark that closes in on the creature, for `seconds`.
  virtual void start_darkness(float seconds) {}

  // --- the crowd -------------------------------------------------------------------
  // A plain thought of a table kind at `pos`; null for an unknown kind.
  virtual Enemy* spawn_thought(std::string_view kind, Vec2 pos) { return nullptr; }
  // A splitting thought's fragments around it.
  virtual void spawn_fragments(Enemy& parent) {}
  // How many more thoughts the arena takes before the crowd is full.
  virtual int crowd_room() const { return 0; }
  // A thought moved, joined the set or left the tree: the crowd's grid is
  // stale until rebuilt. Thoughts call it whenever that may have happened,
  // every frame each, so it only counts.
  void crowd_changed() { ++crowd_generation_; }
  // Counts the changes, so that a caller holding the grid knows it is still current.
  uint64_t crowd_generation() const { return crowd_generation_; }
  // The grid over the live thoughts, rebuilt first if stale; null when the
  // host keeps none, and the caller then walks the set.
  virtual const ThoughtGrid* thought_grid() { return nullptr; }
  // A thought's shot at the creature; null when the host keeps no shots.
  virtual EnemyProjectile* fire_enemy_shot(const EnemyShotDesc& desc) { return nullptr; }
  virtual Player* creature() const { return nullptr; }

  // --- reports and memories --------------------------------------------------------
  virtual void on_enemy_killed(Vec2 pos, int value, Enemy* enemy) {}
  virtual void on_enemy_damaged(std::string_view source, float dealt) {}
  // Breaks a drop into pickups around pos, tinted by the thought kind.
  virtual void drop_memories(Vec2 pos, int total, std::string_view kind = {}) {}
  // A pickup reached the creature: its memories go into the purse.
  virtual void collect_shards(int amount) {}
  // The layer the memory pickups lie in (every child a Pickup); null for none.
  virtual Node* pickups() const { return nullptr; }

 private:
  uint64_t crowd_generation_ = 1;
};

}  // namespace umbra
