// The boss of a boss wave: which one the wave has, its arrival a few seconds
// in, the fight's clock, the time-up rule (one extension while it is at half
// health or below, then it outlasts the creature) and, after its defeat, the
// outro's countdown in real seconds before the wave ends. The schedule keeps
// the boss's state and makes the calls; its host brings the boss into the
// arena, and the run director acts on the calls (banner, the creature's fall,
// the wave's end).
//
// Lifetime: owned by the run director, which outlives it; the boss itself is
// held through a checked reference, so a boss freed with the arena is simply
// gone. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "game/data/data.h"
#include "platform/node.h"

namespace umbra {

class Enemy;

class BossScheduleHost {
 public:
  virtual ~BossScheduleHost() = default;
  // The boss of a table kind into the arena; null for an unknown kind. The
  // host registers it with the schedule (the debug tools bring bosses too).
  virtual Enemy* spawn_boss(std::string_view kind) = 0;
};

class BossSchedule {
 public:
  static constexpr float DELAY = float(data::BOSS_DELAY);  // seconds into the wave
  static constexpr float OUTRO = 2.6f;                     // real seconds from the fall to the wave's end
  static constexpr float EXTENSION = float(data::BOSS_EXTENSION);
  static constexpr float EXTEND_AT = float(data::BOSS_EXTEND_AT);  // share of its health

  explicit BossSchedule(BossScheduleHost& host) : host_(host) {}

  std::string kind;             // the wave's boss; empty in other waves
  NodeRef<Enemy> boss;          // in the arena, once it came
  float arrival_timer = -1.0f;  // seconds to its arrival; negative once due or without a boss
  bool down = false;            // a boss fell this wave
  bool extended = false;        // the one extension was given
  float outro_timer = -1.0f;    // real seconds of the outro left; negative when none runs
  float fight_time = 0.0f;      // seconds the boss has been alive this wave

  // A wave begins: its boss (if any) is due after DELAY.
  void start_wave(int wave);
  // One frame of the wave: the arrival countdown and the fight's clock.
  void update(float delta);
  bool up() const { return boss.get() != nullptr; }
  bool alive() const;
  bool outro_running() const { return outro_timer >= 0.0f; }

  // The wave's own boss fell: the outro starts.
  void defeated() { outro_timer = OUTRO; }
  // Counts the outro down by real seconds; true in the frame it ends.
  bool outro_done(float real_delta);

  enum class TimeUp { Extend, Outlasted };
  // The wave's time ran out with the boss alive: one extension while it is
  // weakened, else it outlasted the creature.
  TimeUp time_up();

 private:
  BossScheduleHost& host_;
};

}  // namespace umbra
