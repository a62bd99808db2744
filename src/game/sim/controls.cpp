#include "game/sim/controls.h"

#include "game/run/game_screen.h"

namespace umbra {

void ScreenControls::wave_controls(const Controls& c) {
  // The on-screen stick's deflection, which the creature adds to its keys and pad.
  main_.player->touch_vector = c.move.limit_length(1.0f);
  // The HUD's ability buttons: only a wave takes them, the cooldowns refuse the rest.
  if (main_.run().state() != RunState::WAVE) return;
  if (c.recall) main_.player->use_recall();
  if (c.forget) main_.player->use_forget();
}

void ScreenControls::shop_action(const ShopAction& a) {
  if (main_.run().state() != RunState::SHOP) return;
  switch (a.press) {
    case ShopPress::Card:
      if (a.card >= 0 && a.card < int(main_.run().shop().offers.size())) main_.run().press_card(a.card);
      break;
    case ShopPress::Reroll:
      if (!main_.run().shop().lock_picking) main_.run().reroll();
      break;
    case ShopPress::LockPick:
      main_.run().toggle_lock_pick();
      break;
    case ShopPress::StartWave:
      if (!main_.run().shop().lock_picking) main_.run().start_wave();
      break;
  }
}

}  // namespace umbra
