// The house look shared by every generated sprite: the game's palette, soft
// shapes lit from the upper left with a dark plum outline, and glints.
#pragma once

#include "svg.h"

namespace sprite_gen {

// The creature's outline colour, used for every outline so sprites sit with
// the drawn parts of the game.
inline constexpr Color OUTLINE{0.16f, 0.07f, 0.22f};
inline constexpr Color SCLERA{0.96f, 0.93f, 1.0f};
inline constexpr Color PUPIL{0.05f, 0.0f, 0.08f};
inline constexpr Color TENTACLE{0.32f, 0.16f, 0.42f};
inline constexpr Color PAD{0.62f, 0.4f, 0.72f};
inline constexpr Color MEMETIC{1.0f, 0.42f, 0.72f};
inline constexpr Color ANTIMEMETIC{0.33f, 0.25f, 0.85f};
inline constexpr Color PINK{1.0f, 0.45f, 0.75f};
inline constexpr Color WHITE{1.0f, 1.0f, 1.0f};

// A body lit from the upper left: a radial fill from the colour lightened
// to the colour darkened, with an outline of `outline` width (none at 0).
void soft_fill(Svg& svg, const PathD& shape, Vec2 centre, float radius, Color base, float outline);
void soft_circle(Svg& svg, Vec2 c, float r, Color base, float outline);
// A white glint: a small tilted ellipse at the upper left of a body.
void glint(Svg& svg, Vec2 c, float r, float alpha = 0.75f);
// A four-pointed sparkle.
void sparkle(Svg& svg, Vec2 c, float r, Color color, float alpha = 1.0f);
// An eye: sclera, iris in `iris`, pupil, glint; looking along `look` (unit).
void eye(Svg& svg, Vec2 c, float r, Color iris, Vec2 look = {0, 0});
// A tapered streak from `tail` to `head` (width at the head), fading out to the tail.
void streak(Svg& svg, Vec2 tail, Vec2 head, float width, Color color, float alpha);

}  // namespace sprite_gen
