// The run director's developer tools: the developer start of a run and the
// debug panel's toggle.
#include <algorithm>

#include "game/run/main.h"
#include "game/services/settings.h"

namespace umbra {

void Main::apply_debug_start() {
  const Settings* st = context_.settings;
  if (!st) return;
  const DebugRecord& d = st->v(settings::DEBUG_RECORD);
  debug_run = true;
  if (d.level >= 0) set_level(d.level);
  std::vector<std::string_view> wanted;
  for (const std::string& id : d.weapons)
    if (!id.empty()) wanted.push_back(id);
  if (!wanted.empty()) {
    // Not discovered: a developer's pick says nothing about the player's finds.
    player->weapons.clear();
    for (std::string_view id : wanted) player->add_weapon(id);
  }
  for (const auto& [key, count] : d.items.entries) {
    if (!data::item(data::item_parts(key).id)) continue;
    for (int i = 0; i < count; ++i) player->apply_item(key);
  }
  shards = d.memories;
  int start = std::clamp(d.start_wave, 1, FINAL_WAVE);
  wave = start - 1;
  // With the coming wave start's own growth this matches a normal run's.
  player->stats.max_hp += float(data::HP_PER_WAVE) * float(std::max(start - 2, 0));
  player->heal_full();
  player->debug_invincible = d.invincible;
}


}  // namespace umbra
