/*
 * Works in two stages inside one update: a timer queues pending entries, then each entry counts
 * down until the host is asked to place its pack. Queueing runs first, so an entry made this frame
 * already loses this frame's delta. Kind, place, elite roll and pack scatter share one generator,
 * so adding, dropping or reordering a draw shifts what a seeded run does afterwards.
 */
#include "game/run/spawner.h"

#include "platform/rng.h"

namespace umbra {

Spawner::Spawner(SpawnerHost& host, Rng& rng, Rect2 arena) : host_(host), rng_(rng), arena_(arena) {}

std::string_view Spawner::pick_kind() {
  int wave = host_.spawn_pace().wave;
  double total = 0.0;
  std::string_view first;
  for (const data::EnemyDef& def : data::ENEMIES) {
    double w = data::spawn_weight(def, wave);
    if (w <= 0.0) continue;
    if (first.empty()) first = def.id;
    total += w;
  }
  // With weights 3 and 1, a randf of 0.8 gives a roll of 3.2: the first kind leaves 0.2, the
  // second takes it.
  double roll = double(rng_.randf()) * total;
  for (const data::EnemyDef& def : data::ENEMIES) {
    double w = data::spawn_weight(def, wave);
    if (w <= 0.0) continue;
    roll -= w;
    if (roll <= 0.0) return def.id;
  }
  // Rounding can leave a sliver of roll; the pool's first kind takes it.
  return first.empty() ? data::ENEMIES[0].id : first;
}

Vec2 Spawner::random_position() {
  Rect2 area = arena_.grow(-EDGE_MARGIN);
  Vec2 creature = host_.creature_position();
  Vec2 p;
  for (int i = 0; i < PLACE_ATTEMPTS; ++i) {
    p = {area.position.x + rng_.randf() * area.size.x, area.position.y + rng_.randf() * area.size.y};
    if (p.distance_to(creature) > MIN_DISTANCE) return p;
  }
  // The last try stands even when too close, so the loop always ends.
  return p;
}

void Spawner::update(float delta) {
  SpawnPace pace = host_.spawn_pace();
  // Leaving here also freezes the countdown of entries already pending.
  if (pace.boss_outro) return;
  timer -= delta;
  if (timer <= 0.0f && (pace.wave_time_left > STOP_BEFORE_END || pace.boss_up)) {
    // Set, not added to: the frame's overshoot is dropped, one event per frame at most.
    timer = float(data::spawn_interval(pace.wave, *pace.mods)) * (pace.boss_up ? BOSS_THIN : 1.0f);
    for (int i = 0; i < data::spawn_batch(pace.wave); ++i) {
      // Entries still waiting use up room too: room for 5 with 5 pending ends the batch.
      if (host_.crowd_room() - int(pending.size()) <= 0) break;
      std::string_view kind = pick_kind();
      const data::EnemyDef* def = data::enemy(kind);
      bool mimic = def && def->behavior == "mimic";
      if (mimic && host_.disguised_count() >= MAX_DISGUISED) {
        kind = "stray_thought";
        mimic = false;
      }
      PendingSpawn s;
      s.pos = random_position();
      // A marker would give the disguise away.
      s.t = mimic ? 0.0f : WARNING;
      s.kind = kind;
      s.elite = double(rng_.randf()) < data::elite_chance(pace.wave, *pace.mods);
      pending.push_back(s);
    }
  }
  // Walks backwards so that erasing shifts just the entries already handled.
  for (size_t i = pending.size(); i-- > 0;) {
    PendingSpawn& s = pending[i];
    s.t -= delta;
    if (s.t > 0.0f) continue;
    // Copied first, because the erase invalidates s.
    PendingSpawn done = s;
    pending.erase(pending.begin() + long(i));
    const data::EnemyDef* def = data::enemy(done.kind);
    int pack = def ? std::max(def->pack, 1) : 1;
    for (int k = 0; k < pack; ++k) {
      Vec2 at = done.pos;
      if (k > 0) at += Vec2::from_angle(rng_.randf() * TAU) * PACK_OFFSET;
      host_.spawn_enemy(done.kind, at, done.elite);
    }
  }
}

std::string new_thought_names(int wave) {
  std::string out;
  for (std::string_view kind : data::new_enemies_at(wave)) {
    const data::EnemyDef* def = data::enemy(kind);
    if (!def) continue;
    if (!out.empty()) out += " and ";
    out += def->name;
  }
  return out;
}

}  // namespace umbra
