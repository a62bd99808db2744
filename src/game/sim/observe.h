// Fills a Sight from a game screen the way its picture shows the run to a
// player: only what is on screen, as it is drawn. Reads the screen, never
// changes it. Main thread only.
#pragma once

#include "game/sim/sight.h"

namespace umbra {

class GameScreen;

// The view a landscape screen gives at the game's zoom, in world units.
Vec2 sim_view_size();

// The wave as seen now; `out` keeps its containers' capacity.
void look(const GameScreen& main, Sight& out);
// The shop screen as seen now.
void look_at_shop(const GameScreen& main, ShopSight& out);

}  // namespace umbra
