// What every shot of a thought shares, so that what must tell them from the
// creature's own shots in the shared projectiles layer (the shield orbs, the
// director clearing shots) can find them: a thought's shot is aimed at the
// creature and holds it.
//
// Lifetime: a thought's shot lives in the director's "Projectiles" layer; the
// creature outlives it. Main thread only.
#pragma once

#include <string>

#include "platform/node.h"

namespace umbra {

class Player;

class EnemyShot : public Node {
 public:
  using Node::Node;

  Player* player = nullptr;  // the creature it flies at
  float radius = 9.0f;       // collision radius
};

}  // namespace umbra
