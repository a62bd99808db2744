// The creature's draw pass: shadow, ability pulses, speed trail and shield
// orbs, the accessories' three layers, the eight tentacles (textured strips
// bent along the rig's curves, or plain lines without the art), the special
// tips with their glows, the weapon icons and beams, the body and the iris.
// Every piece of art has a drawn fallback.
//
// Drawing is in the creature's body frame: the caller's canvas transform
// already carries the body's position, rotation and size scale. A
// PlayerPainter owns the reusable strip buffers and the art it looked up, so
// a steady frame allocates nothing; keep one per drawn creature. Its art
// pointers stay valid as long as the Art it was given. Main thread only.
#pragma once

#include <array>

#include "game/art/art.h"
#include "game/creature/oggle_accessories.h"
#include "platform/canvas.h"
#include "platform/cell_cover.h"
#include "platform/strip.h"

namespace umbra {

class Player;

// Creature colours.
inline constexpr Color COL_SCLERA{0.96f, 0.93f, 1.0f};
inline constexpr Color COL_OUTLINE{0.16f, 0.07f, 0.22f};
inline constexpr Color COL_IRIS{0.55f, 0.2f, 0.75f};
inline constexpr Color COL_IRIS_INNER{0.85f, 0.4f, 0.9f};
inline constexpr Color COL_PUPIL{0.05f, 0.0f, 0.08f};
inline constexpr Color COL_TENTACLE{0.32f, 0.16f, 0.42f};
inline constexpr Color COL_MEMETIC{1.0f, 0.42f, 0.72f};
inline constexpr Color COL_ANTIMEMETIC{0.33f, 0.25f, 0.85f};
inline constexpr Color COL_CILIA{0.55f, 0.36f, 0.66f, 0.8f};
inline constexpr Color COL_PAD{0.62f, 0.4f, 0.72f};
inline constexpr Color COL_SPEED_TRAIL{0.65f, 0.49f, 1.0f};
inline constexpr Color COL_SPEED_TRAIL_CORE{0.54f, 0.36f, 0.96f};

// Drawing constants (widths and heights before the thickness factor).
inline constexpr float TEX_TENTACLE_WIDTH = 10.0f;
inline constexpr float TEX_SPECIAL_TENTACLE_WIDTH = 13.0f;
inline constexpr Vec2 TENTACLE_WIDTH{10.0f, 3.5f};
inline constexpr Vec2 SPECIAL_TENTACLE_WIDTH{13.0f, 5.0f};
inline constexpr float TIP_HEIGHT = 20.0f;
inline constexpr float TIP_HEIGHT_SPECIAL = 32.0f;
inline constexpr int TEX_BODY_SEGS = 16;
inline constexpr int TEX_TIP_SEGS = 6;
inline constexpr float TEX_LENGTH_MULT = 1.0f;
inline constexpr float TIP_EDGE_SKIP = 0.06f;
inline constexpr float TIP_STUB_KEEP = 0.1f;
inline constexpr float TIP_BLEND = 8.0f;

// What a tip sprite's shape says about how to lay it on a tentacle.
struct TipMeasure {
  bool valid = false;
  float stem_share = 1.0f;   // s: thickness of the stem (where the tip joins the tentacle) as a share of the image height
  float stem_center = 0.5f;  // c: centre of the stem as a share of the height
  float u0 = TIP_EDGE_SKIP;  // first image column drawn, as a share of the width
  float aspect = 1.0f;       // width / height
};
// From Art's measurements of a tip sprite (invalid without the sprite).
TipMeasure measure_tip(Art& art, std::string_view tip_id);

// Spade outline of a special tentacle's fallback tip at p, pointing along d.
void draw_spade(Canvas& canvas, Vec2 p, Vec2 d, Color color);

class PlayerPainter {
 public:
  void draw(Canvas& canvas, Art& art, const Player& creature, const DrawOptions& options);

  // Where a weapon's icon and beam sit at tentacle i, body frame.
  Vec2 tip_visual_center(const Player& creature, int i) const;

  // Capsules in the creature's parent's space that together hold
  // everything draw() puts down for the creature's current pose (the
  // canvas's antialiasing fringe aside), appended to `out`.
  // `parent_rotation` is the parent's turn on the canvas, which the shadow
  // undoes.
  void shapes(Art& art, const Player& creature, const DrawOptions& options, float parent_rotation,
              std::vector<Capsule>& out);

 private:
  struct Looked {
    const Art* art = nullptr;
    const Texture* body = nullptr;
    const Texture* iris = nullptr;
    float body_reach = 0.0f;  // how far the drawn sprites' ink lies from their centres
    float iris_reach = 0.0f;
    const Texture* strip = nullptr;
    const Texture* beam = nullptr;
    const Texture* orb = nullptr;
    std::array<const Texture*, 3> tips{};  // pad, antimemetic, memetic
    std::array<const Texture*, 3> tip_glows{};  // their white silhouettes
    std::array<TipMeasure, 3> tip_measure{};
    std::array<const Texture*, data::WEAPON_COUNT> icons{};
    Vec2 strip_band{1.0f, 0.5f};
  };
  void look_up(Art& art);
  int tip_slot(int tentacle) const;
  float tip_drawn_width(const Player& p, int i) const;
  void draw_underlay(Canvas& canvas, const Player& p, const DrawOptions& options);
  void draw_tentacle(Canvas& canvas, const Player& p, int i, const DrawOptions& options);
  void draw_weapons(Canvas& canvas, const Player& p);
  void draw_body_and_eye(Canvas& canvas, const Player& p, const DrawOptions& options);
  // Appends capsules (body frame) that hold tentacle i's drawing: chains
  // along its actual curve, its tip's glow and its weapon's icon.
  void tentacle_shapes(const Player& p, int i, const DrawOptions& options, std::vector<Capsule>& out) const;

  Looked art_;
  StripMesh mesh_;
};

}  // namespace umbra
