// A world host that records what the entities ask of it, so a behaviour test
// builds one thought (or shot, or pickup) with a creature and nothing else:
// no run, no spawner, no HUD. Thoughts and shots it is asked for are made for
// real into layers of its own tree, so they live and act as in a run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/entities/enemy_projectile.h"
#include "game/entities/pickup.h"
#include "game/thoughts/enemy.h"
#include "game/world/world_host.h"
#include "platform/node.h"
#include "platform/rng.h"

namespace umbra::testing {

struct RecordingWorld : WorldHost {
  struct Kill {
    Vec2 pos;
    int value = 0;
    std::string kind;
  };
  struct Drop {
    Vec2 pos;
    int total = 0;
    std::string kind;
  };

  SceneTree tree;
  Rng general{7};
  data::LevelMods mods = data::level(0);
  int wave = 12;
  Node* floor = nullptr;     // the memories
  Node* thoughts = nullptr;
  Node* shots = nullptr;
  Player* player = nullptr;  // in the middle of the arena, unhurtable unless a test says so

  int room = 140;  // what crowd_room answers
  std::vector<std::pair<std::string, float>> sounds;
  std::vector<std::string> texts;
  std::vector<Vec2> fog;
  std::vector<Vec2> rings;
  std::vector<std::string> spawned;  // kinds asked for through spawn_thought
  std::vector<EnemyShotDesc> shots_fired;
  std::vector<Kill> kills;
  std::vector<Drop> drops;
  std::vector<std::pair<std::string, float>> damage;
  int collected = 0;
  float shake = 0.0f;
  float darkness = 0.0f;

  RecordingWorld() {
    floor = tree.root()->add<Node>("Pickups");
    thoughts = tree.root()->add<Node>("Enemies");
    shots = tree.root()->add<Node>("Projectiles");
    player = tree.root()->add<Player>();
    player->position = {900, 600};
    player->active = true;
    player->debug_invincible = true;
  }

  // A thought of a table kind, set up as the spawner sets it up.
  Enemy* thought(std::string_view kind, Vec2 pos, bool elite = false) {
    const data::EnemyDef* def = data::enemy(kind);
    if (!def) return nullptr;
    auto e = std::make_unique<Enemy>();
    e->setup(*def, wave, player, this, mods, elite, general);
    e->position = pos;
    return thoughts->add_child(std::move(e));
  }
  Pickup* memory(Vec2 pos, int value) {
    auto* p = floor->add<Pickup>();
    p->world = this;
    p->player = player;
    p->position = pos;
    p->value = value;
    return p;
  }
  void run(float seconds, float step = 0.01f) {
    int frames = int(seconds / step + 0.5f);
    for (int i = 0; i < frames; ++i) tree.process(step);
  }
  int sound_count(std::string_view id) const {
    int n = 0;
    for (const auto& [s, pitch] : sounds) n += s == id;
    return n;
  }

  // --- the host ------------------------------------------------------------------------
  void play_sfx(std::string_view id, float pitch) override { sounds.emplace_back(std::string(id), pitch); }
  void spawn_text(Vec2, std::string_view text, Color, int) override { texts.emplace_back(text); }
  void spawn_ring(Vec2 pos, float, Color) override { rings.push_back(pos); }
  void add_shake(float amount) override { shake = std::max(shake, amount); }
  void spawn_fog(Vec2 pos) override { fog.push_back(pos); }
  void start_darkness(float seconds) override { darkness = seconds; }
  Enemy* spawn_thought(std::string_view kind, Vec2 pos) override {
    spawned.emplace_back(kind);
    --room;
    return thought(kind, pos);
  }
  int crowd_room() const override { return room; }
  EnemyProjectile* fire_enemy_shot(const EnemyShotDesc& desc) override {
    shots_fired.push_back(desc);
    return shots->add_child(make_enemy_shot(desc, player, {0, 0, 1800, 1200}, nullptr));
  }
  Player* creature() const override { return player; }
  void on_enemy_killed(Vec2 pos, int value, Enemy* enemy) override {
    kills.push_back({pos, value, enemy ? enemy->kind : std::string()});
  }
  void on_enemy_damaged(std::string_view source, float dealt) override { damage.emplace_back(source, dealt); }
  void drop_memories(Vec2 pos, int total, std::string_view kind) override {
    drops.push_back({pos, total, std::string(kind)});
  }
  void collect_shards(int amount) override { collected += amount; }
  Node* pickups() const override { return floor; }
};

}  // namespace umbra::testing
