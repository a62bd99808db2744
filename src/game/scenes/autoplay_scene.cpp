#include "game/scenes/autoplay_scene.h"

#include <array>

#include "game/creature/player.h"
#include "game/run/game_screen.h"
#include "game/run/run_view.h"
#include "game/sim/autopilot.h"
#include "game/sim/controls.h"
#include "game/sim/observe.h"
#include "game/sim/sight.h"

namespace umbra {

namespace {

constexpr std::array<std::string_view, 1> NAMES = {"autoplay"};
constexpr unsigned long long SCENE_SEED = 20261;
// A shop is looked at for this long before its first press, and presses
// follow each other this far apart, so a watcher can follow the shopping.
constexpr float SHOP_FIRST_PRESS = 1.0f;
constexpr float SHOP_PRESS_GAP = 0.35f;
// Presses in one shop before the wave is started anyway.
constexpr int MAX_SHOP_PRESSES = 40;
// How long the end screen shows before the game quits.
constexpr float END_HOLD = 3.0f;

class AutoplayScene final : public Node {
 public:
  // Its own seeded copy of the context, as every prepared scene has.
  explicit AutoplayScene(const GameContext& context) : Node("AutoplayScene"), context_(context) {
    context_.has_seed = true;
    context_.seed = SCENE_SEED;
    context_.rng = nullptr;
    main_ = add<GameScreen>(context_, GameScreenOptions{.autostart = false});
    controls_ = std::make_unique<ScreenControls>(*main_);
  }

  ~AutoplayScene() override {
    // The game screen holds a reference to context_: it goes first.
    while (child_count() > 0) remove_child(child(child_count() - 1));
  }

  void ready() override {
    main_->use_joystick = false;
    main_->player->sim_immortal = true;
    main_->run().start_wave();
  }

  void update(float delta) override {
    GameScreen& m = *main_;
    switch (m.run().state()) {
      case RunState::WAVE:
        shop_clock_ = 0;
        shop_presses_ = 0;
        if (pilot_.wants_look(delta)) {
          look(m, sight_);
          controls_->wave_controls(pilot_.fight(sight_));
        }
        break;
      case RunState::SHOP:
        shop_clock_ += delta;
        if (shop_clock_ >= SHOP_FIRST_PRESS + SHOP_PRESS_GAP * float(shop_presses_)) press_in_shop();
        break;
      case RunState::WON:
      case RunState::DEAD:
        end_clock_ += delta;
        if (end_clock_ >= END_HOLD && !quit_asked_ && context_.quit) {
          quit_asked_ = true;
          context_.quit();
        }
        break;
      default:
        break;
    }
  }

 private:
  void press_in_shop() {
    ++shop_presses_;
    look_at_shop(*main_, shop_sight_);
    ShopAction a = shop_presses_ > MAX_SHOP_PRESSES ? ShopAction{} : pilot_.shop(shop_sight_);
    if (a.press == ShopPress::StartWave && main_->run().shop().lock_picking)
      controls_->shop_action({ShopPress::LockPick, -1});
    controls_->shop_action(a);
  }

  GameContext context_;
  GameScreen* main_ = nullptr;
  std::unique_ptr<ScreenControls> controls_;
  Autopilot pilot_;
  Sight sight_;
  ShopSight shop_sight_;
  float shop_clock_ = 0;
  int shop_presses_ = 0;
  float end_clock_ = 0;
  bool quit_asked_ = false;
};

}  // namespace

std::unique_ptr<Node> make_autoplay_scene(std::string_view name, GameContext& context) {
  for (std::string_view n : NAMES)
    if (n == name) return std::make_unique<AutoplayScene>(context);
  return nullptr;
}

std::span<const std::string_view> autoplay_scene_names() { return NAMES; }

}  // namespace umbra
