// The bomb a lobbed Outburst orb leaves where it lands: it throbs through a
// short fuse, then blasts every thought in its area once and shows the blast.
//
// Lifetime: created by the run director's spawn_bomb, owned by its "Hazards"
// layer; frees itself BLAST_LIFE after the blast, or goes with the other
// hazards when a wave ends. The director outlives it. Main thread only.
#pragma once

#include <string>

#include "game/data/data.h"
#include "platform/node.h"

namespace umbra {

class Texture;
class WorldHost;

class Bomb : public Node {
 public:
  static constexpr float BLAST_LIFE = 0.35f;
  static constexpr float BOMB_FUSE = float(data::BOMB_FUSE);
  static constexpr float BOMB_RADIUS = float(data::BOMB_RADIUS);
  static constexpr float BLAST_SHAKE = 3.0f;

  Bomb();

  WorldHost* world = nullptr;  // null outside a run
  float damage = 10.0f;
  std::string source = "outburst";
  float t = 0.0f;
  bool blasted = false;
  bool reduce_flashing = false;
  const Texture* sprite = nullptr;        // "projectiles/outburst"
  const Texture* blast_sprite = nullptr;  // "projectiles/outburst_blast"

  void update(float delta) override;
  void draw(Canvas& canvas) override;

 private:
  void blast();
};

}  // namespace umbra
