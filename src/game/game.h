// The game's owner: builds the long-lived services in their order (Settings,
// which first carries old saves over, then Profile, Music, Sfx, Art),
// fills the GameContext that screens get, wires the platform's notices into
// the services, and switches between the title screen and the game screen.
// Lives as long as the App it runs on. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "game/game_context.h"
#include "platform/app.h"
#include "platform/app_host.h"
#include "platform/audio_bus.h"
#include "platform/rng.h"

namespace umbra {

class KeyShiftSource;

struct GameOptions {
  bool has_seed = false;
  unsigned long long seed = 0;
  // Keep everything in memory instead of the per-user data directory (sim runs).
  bool ephemeral = false;
  // A prepared scene, the same frames every run: without a seed the game's
  // generator (the songs' order, the sounds' variations) starts from a fixed
  // one, and songs load on the frame that asks for them rather than whenever
  // a worker is done, so each begins on the same frame.
  bool repeatable = false;
};

class Game : public Trackable {
 public:
  Game(App& app, const GameOptions& options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  GameContext& context() { return context_; }
  Settings& settings() { return *settings_; }
  Profile& profile() { return *profile_; }
  Sfx& sfx() { return *sfx_; }
  Music& music() { return *music_; }

  // Screen factories: set by the program entry, since the screens live above
  // the services in the dependency order.
  std::function<std::unique_ptr<Node>(GameContext&)> make_title;
  std::function<std::unique_ptr<Node>(GameContext&)> make_game;

 private:
  App& app_;
  AppHost host_;
  AudioBuses buses_;
  Rng rng_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Profile> profile_;
  std::unique_ptr<Sfx> sfx_;
  std::unique_ptr<KeyShiftSource> music_keys_;  // what Sfx asks for the key
  std::unique_ptr<Art> art_;
  std::unique_ptr<Music> music_;
  ScreenMemory screen_memory_;
  GameContext context_;
  NodeRef<Node> overlay_;
  NodeRef<Node> music_step_;
  NodeRef<Node> now_playing_;
};

}  // namespace umbra
