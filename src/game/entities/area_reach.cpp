/*
 * Filters a tree's "enemies" group into a static vector, leaving out thoughts that are dead or
 * already queued for deletion.
 */
#include "game/entities/area_reach.h"

#include "game/thoughts/enemy.h"
#include "platform/node.h"

namespace umbra {

const std::vector<Enemy*>& live_thoughts(const SceneTree* tree) {
  static std::vector<Enemy*> buffer;
  buffer.clear();
  if (!tree) return buffer;
  for (Node* n : tree->group("enemies")) {
    // The cast is unchecked, so only Enemy nodes may join this group.
    auto* e = static_cast<Enemy*>(n);
    if (!e->dead && !e->is_queued_for_deletion()) buffer.push_back(e);
  }
  return buffer;
}

}  // namespace umbra
