#include "game/sim/controls.h"

#include "game/run/main.h"

namespace umbra {

void MainControls::wave_controls(const Controls& c) {
  // The on-screen stick's deflection, which the creature adds to its keys and pad.
  main_.player->touch_vector = c.move.limit_length(1.0f);
  // The HUD's ability buttons: only a wave takes them, the cooldowns refuse the rest.
  if (main_.state != Main::State::WAVE) return;
  if (c.recall) main_.player->use_recall();
  if (c.forget) main_.player->use_forget();
}

void MainControls::shop_action(const ShopAction& a) {
  if (main_.state != Main::State::SHOP) return;
  switch (a.press) {
    case ShopPress::Card:
      if (a.card >= 0 && a.card < int(main_.shop.offers.size())) main_.press_card(a.card);
      break;
    case ShopPress::Reroll:
      if (!main_.shop.lock_picking) main_.reroll();
      break;
    case ShopPress::LockPick:
      main_.toggle_lock_pick();
      break;
    case ShopPress::StartWave:
      if (!main_.shop.lock_picking) main_.start_wave();
      break;
  }
}

}  // namespace umbra
