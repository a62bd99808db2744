// Shared helper of the area hazards and the shield orbs: the live thoughts of
// the set "enemies", copied out before anything is hit. A hit can kill a
// thought (it leaves the set) or split it (fragments join it), so the set is
// never walked while hits land.
//
// The copy lives in one process-wide buffer that is reused, so a steady frame
// allocates nothing; a caller must finish with it before the next call.
// Main thread only.
#pragma once

#include <vector>

namespace umbra {

class Enemy;
class SceneTree;

// Live, targetable thoughts in the set's order; empty without a tree.
const std::vector<Enemy*>& live_thoughts(const SceneTree* tree);

}  // namespace umbra
