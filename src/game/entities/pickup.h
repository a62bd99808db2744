// A memory pickup: one gem (or a cluster of gems) worth a number of memories,
// lying where a thought fell until the creature comes within its pickup range
// or uses Recall, then flying home and paying into the purse on arrival.
//
// Lifetime: created by the run's drop_memories, owned by its
// "Pickups" layer, removed (queue_free) when collected or when the wave's end
// sweeps the floor. The director and the creature outlive every pickup. The
// per-kind colour materials are shared, immutable and live for the process.
// Main thread only.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/node.h"
#include "platform/texture.h"

namespace umbra {

class Player;
class WorldHost;

namespace data {
struct CurrencyTier;
}

// The recolouring of one thought kind's memories: the parameters of the
// colour-shift effect, which gives the memory art the kind's hue and keeps
// its shading. The renderer has no effect programs, so the shift is made on
// the CPU once per art texture and kept with the material.
struct HueShiftMaterial {
  float target_hue = 0.0f;  // 0..1
  float saturation = 1.0f;
  float brightness = 1.0f;

  // `art` seen through the effect; the art itself when it has no pixels to read.
  const Texture* apply(const Texture* art) const;

 private:
  // By the art texture's id (never reused), so an Art made again gets fresh copies.
  mutable std::vector<std::pair<uint64_t, TextureRef>> shifted_;
};
// The material of a thought kind, made on first use and then shared; nullptr
// for an empty or unknown kind.
const HueShiftMaterial* hue_material_for(std::string_view kind);

class Pickup : public Node {
 public:
  static constexpr float BASE_SIZE = 22.0f;
  static constexpr float COLLECT_DISTANCE = 24.0f;
  static constexpr float FLY_SPEED = 1100.0f;
  static constexpr float FLY_EASE = 5.0f;
  static constexpr Color DEFAULT_GEM{1.0f, 0.45f, 0.8f};

  Pickup();

  WorldHost* world = nullptr;  // where collected memories are paid; null outside a run
  Player* player = nullptr;
  int value = 1;
  std::string_view shape = "shard";  // "shard", "twin", "cluster", "crystal"
  float draw_scale = 1.0f;
  Color gem_color = DEFAULT_GEM;
  const HueShiftMaterial* material = nullptr;
  const Texture* sprite = nullptr;  // "pickups/memory_shard"; none draws the diamond
  bool recalled = false;
  Vec2 velocity;
  float time = 0.0f;  // bob clock
  bool collected = false;   // paid once; removal follows at the frame's end

  // Sets the denomination and, for a thought kind of the table, its colour.
  void set_tier(const data::CurrencyTier& tier, std::string_view kind = {});
  // The pickup sound's pitch factor for a denomination: larger ones sound lower.
  static float sound_pitch(int value);
  static int pips(int value);

  void update(float delta) override;
  void draw(Canvas& canvas) override;

 private:
  void draw_gem(Canvas& canvas, const Texture* art, Vec2 at, float size, float tilt, Color color) const;
};

}  // namespace umbra
