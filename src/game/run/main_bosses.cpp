// The director's side of the boss schedule: bringing the boss into the arena,
// acting on its time-up (the extension's banner, the creature's fall) and its
// defeat (the arena cleared, the lock, the outro's slow motion).
#include <cmath>
#include <cstdio>

#include "game/art/art.h"
#include "game/entities/enemy_shot.h"
#include "game/run/main.h"
#include "game/run/playtest.h"
#include "game/services/settings.h"
#include "game/thoughts/boss.h"
#include "game/thoughts/enemy.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

Enemy& as_enemy(const std::unique_ptr<Node>& n) { return static_cast<Enemy&>(*n); }

constexpr float BOSS_ENTRY_SHAKE = 12.0f;
constexpr float BOSS_OUTRO_SHAKE = 22.0f;
constexpr Color VANISH_RING{0.75f, 0.6f, 1.0f};
constexpr Color BOSS_FALL_RING{1.0f, 0.85f, 0.55f};

}  // namespace

Enemy* Main::spawn_boss(std::string_view kind) {
  const data::EnemyDef* def = data::enemy(kind);
  if (!def) return nullptr;
  Vec2 at = player->position + Vec2::from_angle(rng.randf() * TAU) * BOSS_ENTRY_DISTANCE;
  at = ARENA.grow(-BOSS_ENTRY_MARGIN).clamp_point(at);
  auto e = std::make_unique<Boss>();
  e->kind = std::string(def->id);
  e->setup(*def, wave, player, this, mods, general_rng());
  // A boss lasts at least as long as the build needs to deal its dps_seconds
  // (longer at each return of an endless run).
  float by_dps = player->estimated_dps() * float(def->dps_seconds) * float(mods.boss_hp) *
                 float(data::boss_return_factor(wave));
  if (by_dps > e->max_hp) {
    e->max_hp = by_dps;
    e->hp = by_dps;
  }
  if (Art* art = context().art) {
    e->sprite = art->tex("enemies/" + e->kind);
    if (!e->sprite && !def->fallback_sprite.empty()) {
      e->sprite = art->tex(def->fallback_sprite);
      e->fallback_art = e->sprite != nullptr;
    }
  }
  e->arena = ARENA;
  e->position = at;
  Enemy* b = enemies_layer->add_child(std::move(e));
  bosses.boss = b;
  add_shake(BOSS_ENTRY_SHAKE);
  if (autostart && context().settings) context().settings->rumble(0.6f, 1.0f, 400);
  return b;
}

void Main::boss_time_up() {
  Enemy* b = bosses.boss.get();
  if (!b) return;
  if (bosses.time_up() == BossSchedule::TimeUp::Extend) {
    wave_time_left = BossSchedule::EXTENSION;
    char text[64];
    std::snprintf(text, sizeof text, "It's weakening: +%d seconds", int(BossSchedule::EXTENSION));
    show_banner(text, Color{1.0f, 0.8f, 0.45f}, 2.5f);
    play_sfx("wave_start");
    return;
  }
  std::string source = b->kind + " (time ran out)";
  if (player->sim_immortal) {
    ++player->sim_deaths;
    bool found = false;
    for (auto& [text, count] : player->sim_death_sources)
      if (text == source) {
        ++count;
        found = true;
      }
    if (!found) player->sim_death_sources.emplace_back(source, 1);
    end_wave();
    return;
  }
  player->active = false;
  player->hp = 0.0f;
  // Noted once health is 0, so the report names the timer as the killing blow.
  if (playtest) playtest->hurt(0.0, source);
  player->die();
}

void Main::boss_defeated(Enemy& e) {
  bosses.defeated();
  if (e.kind == "the_blackout") sat_add_to(shop.locks, 1);
  spawner.clear();
  for (const auto& c : enemies_layer->children()) {
    Enemy& other = as_enemy(c);
    if (&other == &e || other.dead) continue;
    spawn_ring(other.position, 2.0f * other.radius, VANISH_RING);
    other.vanish();
  }
  // The thoughts' shots go with them; removal waits for the frame's end.
  for (const auto& c : projectiles_layer->children())
    if (dynamic_cast<EnemyShot*>(c.get())) c->queue_free();
  add_shake(BOSS_OUTRO_SHAKE);
  if (autostart && context().settings) context().settings->rumble(1.0f, 1.0f, 700);
  play_sfx("enemy_death", 0.5f);
  play_sfx("wave_end");
  if (headless()) return;
  spawn_ring(e.position, 4.0f * e.radius, BOSS_FALL_RING);
  if (e.kind == "the_blackout")
    show_banner("You got a Lock: use it in the shop to keep a card for the next wave", Color{1.0f, 0.85f, 0.55f}, 3.0f);
  if (tree()) {
    pre_slowmo_ = tree()->time_scale;
    tree()->time_scale = pre_slowmo_ * BOSS_SLOWMO;
    slowmo_left_ = BOSS_SLOWMO_TIME;
  }
  const data::EnemyDef* def = data::enemy(e.kind);
  boss_fell.emit(def ? def->name : std::string_view(e.kind));
}

}  // namespace umbra
