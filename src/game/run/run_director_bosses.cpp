// The director's side of the boss schedule: bringing the boss into the arena,
// acting on its time-up (the extension's banner, the creature's fall) and its
// defeat (the arena cleared, the lock, the outro's slow motion).
#include <cstdio>

#include "game/creature/player.h"
#include "game/game_context.h"
#include "game/run/playtest.h"
#include "game/run/run_director.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

constexpr float BOSS_ENTRY_SHAKE = 12.0f;
constexpr float BOSS_OUTRO_SHAKE = 22.0f;
constexpr Color BOSS_FALL_RING{1.0f, 0.85f, 0.55f};

}  // namespace

Enemy* RunDirector::spawn_boss(std::string_view kind) {
  const data::EnemyDef* def = data::enemy(kind);
  if (!def) return nullptr;
  Vec2 at = player_.position + Vec2::from_angle(rng_.randf() * TAU) * BOSS_ENTRY_DISTANCE;
  at = arena_.grow(-BOSS_ENTRY_MARGIN).clamp_point(at);
  Enemy* b = host_.spawn_boss_at(kind, at);
  bosses_.boss = b;
  host_.add_shake(BOSS_ENTRY_SHAKE);
  if (autostart_ && context_.settings) context_.settings->rumble(0.6f, 1.0f, 400);
  return b;
}

void RunDirector::boss_time_up() {
  Enemy* b = bosses_.boss.get();
  if (!b) return;
  if (bosses_.time_up() == BossSchedule::TimeUp::Extend) {
    time_left_ = BossSchedule::EXTENSION;
    char text[64];
    std::snprintf(text, sizeof text, "It's weakening: +%d seconds", int(BossSchedule::EXTENSION));
    show_banner(text, Color{1.0f, 0.8f, 0.45f}, 2.5f);
    host_.play_sfx("wave_start");
    return;
  }
  std::string source = b->kind + " (time ran out)";
  if (player_.sim_immortal) {
    ++player_.sim_deaths;
    bool found = false;
    for (auto& [text, count] : player_.sim_death_sources)
      if (text == source) {
        ++count;
        found = true;
      }
    if (!found) player_.sim_death_sources.emplace_back(source, 1);
    end_wave();
    return;
  }
  player_.active = false;
  player_.hp = 0.0f;
  // Noted once health is 0, so the report names the timer as the killing blow.
  if (playtest_) playtest_->hurt(0.0, source);
  player_.die();
}

void RunDirector::boss_defeated(Enemy& e) {
  bosses_.defeated();
  if (e.kind == "the_blackout") sat_add_to(shop_.locks, 1);
  spawner_.clear();
  host_.clear_for_boss_fall(e);
  host_.add_shake(BOSS_OUTRO_SHAKE);
  if (autostart_ && context_.settings) context_.settings->rumble(1.0f, 1.0f, 700);
  host_.play_sfx("enemy_death", 0.5f);
  host_.play_sfx("wave_end");
  if (context_.headless) return;
  host_.spawn_ring(e.position, 4.0f * e.radius, BOSS_FALL_RING);
  if (e.kind == "the_blackout")
    show_banner("You got a Lock: use it in the shop to keep a card for the next wave", Color{1.0f, 0.85f, 0.55f}, 3.0f);
  host_.start_slow_motion();
  const data::EnemyDef* def = data::enemy(e.kind);
  boss_fell.emit(def ? def->name : std::string_view(e.kind));
}

}  // namespace umbra
