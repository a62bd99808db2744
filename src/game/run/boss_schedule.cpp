/*
 * Runs the three clocks of a boss wave: start_wave() arms the arrival, update() counts it down and
 * then times the fight while the boss lives, and outro_done() counts real seconds after
 * defeated().
 */
#include "game/run/boss_schedule.h"

#include "game/thoughts/enemy.h"

namespace umbra {

void BossSchedule::start_wave(int wave) {
  extended = false;
  down = false;
  fight_time = 0.0f;
  kind = std::string(data::boss_for_wave(wave));
  arrival_timer = kind.empty() ? -1.0f : DELAY;
}

void BossSchedule::update(float delta) {
  if (arrival_timer > 0.0f) {
    arrival_timer -= delta;
    // The timer stays at or below zero after this, so the countdown asks the host once.
    if (arrival_timer <= 0.0f) host_.spawn_boss(kind.empty() ? std::string_view("the_unforgettable") : kind);
  }
  if (alive()) fight_time += delta;
}

bool BossSchedule::alive() const {
  Enemy* b = boss.get();
  return b && !b->dead;
}

bool BossSchedule::outro_done(float real_delta) {
  outro_timer -= real_delta;
  if (outro_timer > 0.0f) return false;
  outro_timer = -1.0f;
  return true;
}

BossSchedule::TimeUp BossSchedule::time_up() {
  Enemy* b = boss.get();
  if (!extended && b && b->hp <= b->max_hp * EXTEND_AT) {
    extended = true;
    return TimeUp::Extend;
  }
  return TimeUp::Outlasted;
}

}  // namespace umbra
