// The options screen's Debug tab (developer builds only): the values that
// shape a developer run, each written the moment it changes into the
// settings' debug record (kept in memory only, so they reset at every start),
// a button that starts such a run straight from the title screen, and one that
// unlocks every weapon and level in the profile.
//
// Built by the options screen into the tab's column and rebuilt with the tab.
// The screen, its context's services and the settings outlive the rows.
// Main thread only.
#pragma once

#include "platform/ui/containers.h"

namespace umbra {

class OptionsScreen;
struct GameContext;

// The weapon slots a developer run can start with.
inline constexpr int DEBUG_WEAPON_SLOTS = 6;

void add_debug_rows(OptionsScreen& screen, GameContext& context, VBoxContainer* col, float caption_min);

}  // namespace umbra
