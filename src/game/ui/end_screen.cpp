/*
 * Builds the column shown when a run is over, from the run's state at that moment; the texts are
 * not updated later. The lines are fitted to a shared room, the screen width less the panel
 * margins and a further 32. The caller receives the unattached root, which owns everything, and
 * plain pointers to its two buttons. Those buttons call back into the run, so it must outlive
 * them.
 */
#include "game/ui/end_screen.h"

#include <cmath>
#include <cstdio>

#include "game/data/data.h"
#include "game/run/run_view.h"
#include "game/ui/hud.h"
#include "game/ui/scaled_layer.h"
#include "game/ui/ui.h"
#include "platform/ui/containers.h"

namespace umbra {

std::string clock_text(float seconds) {
  // Part seconds are dropped and negative times become zero: 59.9 gives "0:59" and 3725 gives
  // "62:05".
  int s = std::max(0, int(std::floor(seconds)));
  char b[32];
  std::snprintf(b, sizeof b, "%d:%02d", s / 60, s % 60);
  return b;
}

EndScreenParts build_end_screen(RunView& run, bool won, bool level_unlocked, float width) {
  EndScreenParts out;
  // Lines keep to the screen: each wraps where it would not fit across.
  float room = width - 2 * Hud::END_PANEL_MARGIN - 32;
  auto col = std::make_unique<VBoxContainer>("End");
  col->set_separation(14);
  char b[192];

  auto title = ui::title(won ? "Every Memory Recovered" : "You Have Been Forgotten", 44);
  title->set_name("Title");
  // The one-line width is measured before wrapping is turned on and then capped at the room, so
  // only a title too wide for the screen wraps.
  float title_w = title->combined_minimum_size().x;
  title->set_autowrap(true);
  title->set_custom_minimum_size({std::min(room, title_w), 0});
  col->add_child(std::move(title));

  // A win is tested first, so the endless wording appears only when a run that had passed victory
  // ends without one.
  if (won) std::snprintf(b, sizeof b, "Level %d  \xC2\xB7  Victory", run.level());
  else if (run.past_victory()) std::snprintf(b, sizeof b, "Level %d  \xC2\xB7  Endless  \xC2\xB7  Wave %d reached", run.level(), run.wave());
  else std::snprintf(b, sizeof b, "Level %d  \xC2\xB7  Reached wave %d", run.level(), run.wave());
  col->add_child(ui::fitted(b, 24, ui::TEXT, room))->set_name("Result");

  std::snprintf(b, sizeof b, "%d thoughts defeated  \xC2\xB7  %d memories gathered  \xC2\xB7  %s", run.totals().kills,
                run.totals().memories, clock_text(run.totals().time).c_str());
  col->add_child(ui::fitted(b, 19, ui::MUTED, room))->set_name("Stats");

  if (level_unlocked) {
    std::snprintf(b, sizeof b, "Level %d Unlocked", run.level() + 1);
    col->add_child(ui::fitted(b, 24, ui::GOOD, room))->set_name("Unlocked");
  }
  if (!run.shop().unlocks.empty()) {
    std::string names;
    for (const std::string& id : run.shop().unlocks) {
      const data::WeaponDef* w = data::weapon(id);
      if (!names.empty()) names += ", ";
      // An id with no weapon definition is listed as the id itself.
      names += w ? std::string(w->name) : id;
    }
    col->add_child(ui::fitted("New starting weapons: " + names, 20, ui::GOOD, room))->set_name("Weapons");
  }

  auto* row = col->add<HBoxContainer>("Buttons");
  row->set_separation(20);
  row->set_alignment(BoxAlign::Center);
  out.try_again = row->add_child(ui::button("Try Again", [&run] { run.try_again(); }, 24, {200, 64}));
  out.main_menu = row->add_child(ui::button("Main Menu", [&run] { run.quit_to_menu(); }, 24, {200, 64}));
  // At full size the pair takes 2 * 200 + 20 = 420 across, which a narrow screen may not have.
  ui::squeeze_row({out.try_again, out.main_menu}, 20, room);
  out.root = std::move(col);
  return out;
}

}  // namespace umbra
