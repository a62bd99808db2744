// The player's side of a run: everything a person at the controls can do.
// In a wave: hold a movement direction (the stick, length up to 1) and press
// Recall or Forget. In the shop: press a card, reroll, switch lock picking,
// start the next wave. The autopilot speaks only this; a run hears it only
// through an InputSink.
//
// ScreenControls is the sink that plays these inputs into a game screen, through
// the same doors a player's devices use: the stick deflection the creature
// reads each frame, the ability buttons of the HUD, and the shop screen's
// buttons. Main thread only; the screen outlives its sink.
#pragma once

#include <string_view>

#include "platform/math.h"

namespace umbra {

class GameScreen;

// One decision in a wave.
struct Controls {
  Vec2 move;            // held until the next decision
  bool recall = false;  // pressed once
  bool forget = false;

  bool operator==(const Controls&) const = default;
};

enum class ShopPress : uint8_t { Card, Reroll, LockPick, StartWave };

struct ShopAction {
  ShopPress press = ShopPress::StartWave;
  int card = -1;  // for Card

  bool operator==(const ShopAction&) const = default;
};

struct Sight;
struct ShopSight;

// Who plays: sees the run and answers with inputs. The autopilot is one; a
// test's tape of recorded inputs is another.
class SimPlayer {
 public:
  virtual ~SimPlayer() = default;
  // Runs the player's clock by one frame; true when it wants to look and decide.
  virtual bool wants_look(float delta) = 0;
  virtual Controls fight(const Sight& sight) = 0;
  // The next press in the shop; StartWave once it is done shopping.
  virtual ShopAction shop(const ShopSight& shop) = 0;
};

class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void wave_controls(const Controls& c) = 0;
  virtual void shop_action(const ShopAction& a) = 0;
};

class ScreenControls final : public InputSink {
 public:
  explicit ScreenControls(GameScreen& screen) : main_(screen) {}
  void wave_controls(const Controls& c) override;
  void shop_action(const ShopAction& a) override;

 private:
  GameScreen& main_;
};

}  // namespace umbra
