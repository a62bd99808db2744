// The director's spawning and boss schedule: spawn events at the wave's pace,
// warning markers, packs and elites, places away from the creature, the cap
// on thoughts, and the boss's arrival, time-up and defeat.
//
// Every child of the "Enemies" layer is an Enemy (or a boss built on it):
// only the functions here and the fragment service add to that layer.
#include <cmath>
#include <cstdio>

#include "game/art/art.h"
#include "game/entities/enemy_shot.h"
#include "game/run/main.h"
#include "game/run/playtest.h"
#include "game/services/settings.h"
#include "game/ui/boss_outro.h"
#include "game/ui/hud.h"
#include "game/ui/scaled_layer.h"
#include "game/thoughts/boss.h"
#include "game/thoughts/enemy.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

Enemy& as_enemy(const std::unique_ptr<Node>& n) { return static_cast<Enemy&>(*n); }

constexpr float BOSS_ENTRY_SHAKE = 12.0f;
constexpr float BOSS_OUTRO_SHAKE = 22.0f;
constexpr float BOSS_EXTENSION = float(data::BOSS_EXTENSION);
constexpr float BOSS_EXTEND_AT = float(data::BOSS_EXTEND_AT);
constexpr Color VANISH_RING{0.75f, 0.6f, 1.0f};
constexpr Color BOSS_FALL_RING{1.0f, 0.85f, 0.55f};

}  // namespace

bool Main::boss_up() const { return boss.get() != nullptr; }

bool Main::_boss_alive() const {
  Enemy* b = boss.get();
  return b && !b->dead;
}

int Main::_disguised_count() const {
  int n = 0;
  for (const auto& c : enemies_layer->children())
    if (as_enemy(c).disguised) ++n;
  return n;
}

std::string_view Main::_pick_enemy_kind() {
  double total = 0.0;
  std::string_view first;
  for (const data::EnemyDef& def : data::ENEMIES) {
    double w = data::spawn_weight(def, wave);
    if (w <= 0.0) continue;
    if (first.empty()) first = def.id;
    total += w;
  }
  double roll = double(rng.randf()) * total;
  for (const data::EnemyDef& def : data::ENEMIES) {
    double w = data::spawn_weight(def, wave);
    if (w <= 0.0) continue;
    roll -= w;
    if (roll <= 0.0) return def.id;
  }
  // Rounding can leave a sliver of roll; the pool's first kind takes it.
  return first.empty() ? data::ENEMIES[0].id : first;
}

Vec2 Main::_random_spawn_pos() {
  Rect2 area = ARENA.grow(-SPAWN_EDGE_MARGIN);
  Vec2 p;
  for (int i = 0; i < SPAWN_PLACE_ATTEMPTS; ++i) {
    p = {area.position.x + rng.randf() * area.size.x, area.position.y + rng.randf() * area.size.y};
    if (p.distance_to(player->position) > SPAWN_MIN_DISTANCE) return p;
  }
  return p;
}

std::string Main::_new_enemy_names(int w) const {
  std::string out;
  for (std::string_view kind : data::new_enemies_at(w)) {
    const data::EnemyDef* def = data::enemy(kind);
    if (!def) continue;
    if (!out.empty()) out += " and ";
    out += def->name;
  }
  return out;
}

void Main::_update_spawning(float delta) {
  if (boss_outro_running()) return;
  spawn_timer -= delta;
  bool up = boss_up();
  if (spawn_timer <= 0.0f && (wave_time_left > SPAWN_STOP_BEFORE_END || up)) {
    // Set, not added to: the frame's overshoot is dropped, one event per frame at most.
    spawn_timer = float(spawn_interval(wave)) * (up ? BOSS_SPAWN_THIN : 1.0f);
    for (int i = 0; i < spawn_batch(wave); ++i) {
      if (thought_count() + int(pending_spawns.size()) >= MAX_ENEMIES) break;
      std::string_view kind = _pick_enemy_kind();
      const data::EnemyDef* def = data::enemy(kind);
      bool mimic = def && def->behavior == "mimic";
      if (mimic && _disguised_count() >= MAX_DISGUISED) {
        kind = "stray_thought";
        mimic = false;
      }
      PendingSpawn s;
      s.pos = _random_spawn_pos();
      // A marker would give the disguise away.
      s.t = mimic ? 0.0f : SPAWN_WARNING;
      s.kind = kind;
      s.elite = double(rng.randf()) < elite_chance(wave);
      pending_spawns.push_back(s);
    }
  }
  for (size_t i = pending_spawns.size(); i-- > 0;) {
    PendingSpawn& s = pending_spawns[i];
    s.t -= delta;
    if (s.t > 0.0f) continue;
    PendingSpawn done = s;
    pending_spawns.erase(pending_spawns.begin() + long(i));
    const data::EnemyDef* def = data::enemy(done.kind);
    int pack = def ? std::max(def->pack, 1) : 1;
    for (int k = 0; k < pack; ++k) {
      Vec2 at = done.pos;
      if (k > 0) at += Vec2::from_angle(rng.randf() * TAU) * PACK_OFFSET;
      _spawn_enemy(done.kind, at, done.elite);
    }
  }
}

Enemy* Main::_spawn_enemy(std::string_view kind, Vec2 pos, bool elite) {
  const data::EnemyDef* def = data::enemy(kind);
  if (!def) return nullptr;
  auto e = std::make_unique<Enemy>();
  e->kind = std::string(def->id);
  e->setup(*def, wave, player, this, mods, elite, general_rng());
  if (Art* art = context().art) {
    std::string id = "enemies/" + e->kind;
    if (elite) e->sprite = art->tex(id + "_elite");
    if (e->sprite) {
      e->custom_elite_art = true;
    } else {
      e->sprite = art->tex(id);  // none: the thought draws its shape
    }
  }
  wave_spawned.add(def->id, 1);
  e->arena = ARENA;
  e->position = pos;
  return static_cast<Enemy*>(enemies_layer->add_child(std::move(e)));
}

// --- bosses ----------------------------------------------------------------------------

void Main::_update_boss(float delta) {
  if (boss_timer <= 0.0f) return;
  boss_timer -= delta;
  if (boss_timer <= 0.0f) spawn_boss(boss_kind.empty() ? std::string_view("the_unforgettable") : boss_kind);
}

Enemy* Main::spawn_boss(std::string_view kind) {
  const data::EnemyDef* def = data::enemy(kind);
  if (!def) return nullptr;
  Vec2 at = player->position + Vec2::from_angle(rng.randf() * TAU) * BOSS_ENTRY_DISTANCE;
  at = ARENA.grow(-BOSS_ENTRY_MARGIN).clamp_point(at);
  auto e = std::make_unique<Boss>();
  e->kind = std::string(def->id);
  e->setup(*def, wave, player, this, mods, general_rng());
  // A boss lasts at least as long as the build needs to deal its dps_seconds.
  float by_dps = player->estimated_dps() * float(def->dps_seconds) * float(mods.boss_hp);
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
  Enemy* b = static_cast<Enemy*>(enemies_layer->add_child(std::move(e)));
  boss = b;
  add_shake(BOSS_ENTRY_SHAKE);
  if (autostart && context().settings) context().settings->rumble(0.6f, 1.0f, 400);
  return b;
}

void Main::_boss_time_up() {
  Enemy* b = boss.get();
  if (!b) return;
  if (!boss_extended && b->hp <= b->max_hp * BOSS_EXTEND_AT) {
    boss_extended = true;
    wave_time_left = BOSS_EXTENSION;
    char text[64];
    std::snprintf(text, sizeof text, "It's weakening: +%d seconds", int(BOSS_EXTENSION));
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
    _end_wave();
    return;
  }
  player->active = false;
  player->hp = 0.0f;
  // Noted once health is 0, so the report names the timer as the killing blow.
  if (playtest) playtest->hurt(0.0, source);
  play_sfx("player_death");
  player->died.emit();
}

void Main::_boss_defeated(Enemy& e) {
  boss_end_timer = BOSS_OUTRO;
  if (e.kind == "the_blackout") sat_add_to(locks, 1);
  pending_spawns.clear();
  for (const auto& c : enemies_layer->children()) {
    Enemy& other = as_enemy(c);
    if (&other == &e || other.dead) continue;
    spawn_ring(other.position, 2.0f * other.radius, VANISH_RING);
    other._vanish();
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
    _pre_slowmo = tree()->time_scale;
    tree()->time_scale = _pre_slowmo * BOSS_SLOWMO;
    slowmo_left_ = BOSS_SLOWMO_TIME;
  }
  if (hud_ui) {
    const data::EnemyDef* def = data::enemy(e.kind);
    show_boss_outro(*hud_ui->hud_layer->root(),
                    {.boss_name = def ? std::string(def->name) : e.kind, .reduce_flashing = setting_reduce_flashing()});
  }
}

}  // namespace umbra
