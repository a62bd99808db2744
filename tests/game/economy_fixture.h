// A headless game screen in a scene tree, seeded, for the economy tests:
// thoughts placed by hand stand still, the creature stands where it is put.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/creature/player.h"
#include "game/entities/pickup.h"
#include "game/entities/projectile.h"
#include "game/run/game_screen.h"
#include "game/thoughts/enemy.h"
#include "platform/node.h"
#include "platform/rng.h"

namespace umbra::test {

struct Screen {
  SceneTree tree;
  GameContext ctx;
  Rng general{3};
  GameScreen* main = nullptr;
  std::vector<std::pair<std::string, float>> sounds;
  std::vector<double> sound_times;
  double clock = 0.0;  // seconds run through run() and frame()

  explicit Screen(bool autostart = false, Profile* profile = nullptr, uint64_t seed = 42, bool headless = true) {
    ctx.headless = headless;
    ctx.has_seed = true;
    ctx.seed = seed;
    ctx.rng = &general;
    ctx.profile = profile;
    main = tree.root()->add_child(std::make_unique<GameScreen>(ctx, GameScreenOptions{.autostart = autostart}));
    // The tests steer and aim the creature themselves.
    main->use_joystick = false;
    main->sfx_played.connect([this](std::string_view id, float pitch) { 
      sounds.emplace_back(std::string(id), pitch);
      sound_times.push_back(clock);
    });
  }
  Player& player() { return *main->player; }

  // A thought that stays where it is put (it neither chases nor drifts).
  Enemy* thought(Vec2 pos, float hp = 1000.0f, std::string_view kind = "stray_thought") {
    Enemy* e = main->spawn_enemy(kind, pos);
    e->speed = 0.0f;
    e->hp = e->max_hp = hp;
    e->knockback_resist = 0.0f;
    return e;
  }
  void run(float seconds, float dt = 1.0f / 120.0f) {
    int n = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < n; ++i) frame(dt);
  }
  void frame(float dt = 1.0f / 60.0f) {
    clock += dt;
    tree.process(dt);
  }
  // Runs frames until the sound plays (true) or the time is up (false).
  bool run_until_sound(std::string_view id, float max_seconds, float dt = 1.0f / 120.0f) {
    int before = sound_count(id);
    for (float t = 0; t < max_seconds; t += dt) {
      frame(dt);
      if (sound_count(id) > before) return true;
    }
    return false;
  }
  // Times of the plays of one sound.
  std::vector<double> times_of(std::string_view id) const {
    std::vector<double> out;
    for (size_t i = 0; i < sounds.size(); ++i)
      if (sounds[i].first == id) out.push_back(sound_times[i]);
    return out;
  }
  // The creature alone, armed with exactly these weapons, in play.
  void arm(std::initializer_list<std::string_view> ids) {
    player().weapons.clear();
    for (auto id : ids) player().add_weapon(id);
    player().active = true;
  }

  template <class T>
  std::vector<T*> in_layer(Node* layer) {
    std::vector<T*> out;
    for (auto& c : layer->children())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion()) out.push_back(t);
    return out;
  }
  std::vector<Projectile*> shots() { return in_layer<Projectile>(main->projectiles_layer); }
  std::vector<Pickup*> pickups() { return in_layer<Pickup>(main->pickups_layer); }
  int sound_count(std::string_view id) const {
    int n = 0;
    for (auto& s : sounds)
      if (s.first == id) ++n;
    return n;
  }
};

}  // namespace umbra::test
