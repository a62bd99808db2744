/*
 * Paints one thought in its own local frame, with its centre at the origin, from the state its
 * update leaves behind; nothing here changes the thought. draw_thought goes from back to front:
 * the ghost, the warning signs, the elite marks, then either the sprite or a body made by
 * draw_shape and draw_eye. A disguised thought takes a separate path and shows a false memory
 * instead. The drawn radius r and the flash strength fl are worked out near the top, raised by a
 * burning fuse and used by the layers that follow, so the order of the steps matters.
 */
#include "game/thoughts/enemy_draw.h"

#include <cmath>
#include <cstdint>

#include "game/thoughts/enemy.h"

namespace umbra {

namespace {

// Durations the drawing measures phases against (phase_t counts down).
constexpr float TELL_TIME = 0.65f;
constexpr float FUSE_TIME = 0.75f;
constexpr float AIM_LOCK_TIME = 0.35f;

constexpr Color COL_DISGUISE{1.0f, 0.6f, 0.85f};
constexpr Color COL_GLINT{1.0f, 0.1f, 0.15f};
constexpr Color COL_TELL{1.0f, 0.2f, 0.25f};
constexpr Color COL_TELL_MARK{1.0f, 0.25f, 0.3f};
constexpr Color COL_WINDUP{1.0f, 0.35f, 0.45f, 0.6f};
constexpr Color COL_BLAST{1.0f, 0.45f, 0.2f};
constexpr Color COL_BLAST_RING{1.0f, 0.4f, 0.2f};
constexpr Color COL_AIM{1.0f, 0.2f, 0.25f};
constexpr Color COL_BEAM_GLOW{0.7f, 0.95f, 1.0f};
constexpr Color COL_TETHER{0.6f, 0.05f, 0.15f, 0.8f};
constexpr Color COL_ELITE_GLOW{1.0f, 0.65f, 0.3f};
constexpr Color COL_HORN{0.95f, 0.85f, 0.7f};
constexpr Color COL_FORGOTTEN{0.35f, 0.3f, 0.9f};
constexpr Color COL_QUESTION{0.6f, 0.55f, 1.0f};
constexpr Color COL_SHIELD{0.85f, 0.65f, 0.35f};
constexpr Color COL_ZIGZAG{0.2f, 0.0f, 0.1f};
constexpr Color COL_GRIN{0.9f, 0.85f, 0.8f};
constexpr Color COL_INK_EYE{1.0f, 0.15f, 0.2f};
constexpr Color COL_EYE_WHITE{0.95f, 0.9f, 0.85f};
constexpr Color COL_EYE_PUPIL{0.05f, 0.02f, 0.08f};
constexpr Color COL_DARK_OUTLINE{0.1f, 0.02f, 0.05f};

constexpr std::string_view MEMORY_SPRITE = "pickups/memory_shard";

// A repeatable shake: the same age gives the same offset, so seeded scenes
// draw the same frames.
float jitter(float age, float seed, uint32_t axis) {
  // Age is cut into sixtieths of a second, so the offset holds within one step and jumps at the
  // next. The cast goes through a 64-bit integer so that a large age wraps instead of overflowing.
  uint32_t h = static_cast<uint32_t>(static_cast<int64_t>(age * 60.0f)) * 2654435761u;
  // The seed must not be negative, since casting a negative float to unsigned is undefined; setup
  // draws it between 0 and TAU. axis separates the sideways shake from the vertical one.
  h ^= static_cast<uint32_t>(seed * 1000.0f) * 40503u + axis * 0x9E3779B9u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;  // -1 … 1
}

void question_mark(Canvas& canvas, Vec2 at) {
  TextStyle st{.size = 20.0f, .color = COL_QUESTION, .outline = 2.0f, .outline_color = COL_DARK_OUTLINE,
               .align = HAlign::Center, .valign = VAlign::Center};
  canvas.text(at, "?", st);
}

void draw_disguise(Canvas& canvas, Art& art, const Enemy& e, const DrawOptions& options) {
  // The bob starts at a different point for each seed, so disguises side by side do not move in
  // step.
  Vec2 at{0, 2.0f * std::sin(3.0f * e.age + e.wobble_seed)};
  // Shows the memory sprite when there is one, and a plain diamond otherwise.
  if (const Texture* tex = art.tex(MEMORY_SPRITE)) {
    Art::draw_fitted(canvas, tex, at, 22.0f);
  } else {
    Vec2 diamond[4] = {at + Vec2{0, -8}, at + Vec2{6, 0}, at + Vec2{0, 8}, at + Vec2{-6, 0}};
    canvas.polygon(diamond, COL_DISGUISE);
    canvas.polyline(diamond, COL_DISGUISE.darkened(0.45f), 1.2f, true);
  }
  // The tell-tale glint: a short red flash once every 2.8 s.
  float phase = std::fmod(e.age + e.wobble_seed, 2.8f);
  // fmod keeps the sign of its input, so a negative sum is moved back into 0 to 2.8.
  if (phase < 0.0f) phase += 2.8f;
  // The glint fades as it goes: 0.125 s into the flash it is at half opacity.
  if (phase < 0.25f) canvas.circle(at + Vec2{2, -3}, 2.5f, COL_GLINT.faded(1.0f - phase / 0.25f), 10);
  if (options.colorblind) draw_pips(canvas, at + Vec2{0, 13.0f}, 1);
}

// facing must be a unit vector. The pupil reaches 0.30 r from the centre of the white, whose
// radius is 0.38 r, so it stays inside.
void draw_eye(Canvas& canvas, Vec2 centre, float r, Vec2 facing) {
  Vec2 white = centre + facing * (0.35f * r);
  canvas.circle(white, 0.38f * r, COL_EYE_WHITE);
  canvas.circle(white + facing * (0.12f * r), 0.18f * r, COL_EYE_PUPIL);
}

// Draws the body around the origin. f is the unit facing, which turns the triangle, the worm and
// the doubt's mark; the other shapes ignore it.
void draw_shape(Canvas& canvas, const Enemy& e, float r, Color c, Vec2 f) {
  std::string_view shape = e.shape;
  if (shape == "triangle") {
    float a = f.angle();
    // The nose points along the facing at 1.4 r and the two back corners lie 2.3 radians, about
    // 132 degrees, to either side.
    Vec2 pts[3] = {f * (1.4f * r), Vec2::from_angle(a + 2.3f) * r, Vec2::from_angle(a - 2.3f) * r};
    canvas.polygon(pts, c);
  } else if (shape == "hex") {
    Vec2 pts[6];
    for (int k = 0; k < 6; ++k) pts[k] = Vec2::from_angle(0.5f * e.age + TAU * static_cast<float>(k) / 6.0f) * r;
    canvas.polygon(pts, c);
  } else if (shape == "worm") {
    Vec2 side = f.orthogonal();
    // Goes from the tail tip to the head so that nearer segments cover further ones. The last one
    // is 3.75 r back with a radius of 0.35 r, about 4.1 r in all, which has to stay within
    // Enemy::DRAW_REACH.
    for (int k = 5; k >= 1; --k) {
      float fk = static_cast<float>(k);
      Vec2 at = -f * (0.75f * r * fk) + side * (0.45f * r * std::sin(6.0f * e.age - 0.9f * fk));
      canvas.circle(at, r * (0.75f - 0.08f * fk), c.darkened(0.08f * fk));
    }
    canvas.circle(Vec2{}, r, c);
  } else if (shape == "double") {
    canvas.circle(Vec2{0.45f * r, -0.3f * r}, 0.95f * r, c.faded(0.35f));
    canvas.circle(Vec2{}, r, c);
  } else if (shape == "doubt") {
    // The size has a floor of 8 so the mark stays readable on a tiny or still growing thought.
    TextStyle st{.size = std::max(8.0f, 1.6f * r), .color = c.darkened(0.3f), .align = HAlign::Center,
                 .valign = VAlign::Center};
    canvas.text(-f * (1.2f * r), "?", st);
    canvas.circle(Vec2{}, r, c);
  } else if (shape == "shard") {
    Vec2 pts[4] = {{0, -1.3f * r}, {r, 0}, {0, 1.3f * r}, {-r, 0}};
    canvas.polygon(pts, c);
    Vec2 zig[5] = {{-0.7f * r, 0}, {-0.35f * r, -0.18f * r}, {0, 0.12f * r}, {0.35f * r, -0.18f * r}, {0.7f * r, 0}};
    canvas.polyline(zig, COL_ZIGZAG, std::max(1.0f, 0.12f * r));
  } else if (shape == "spiral") {
    canvas.circle(Vec2{}, r, c.faded(0.35f));
    Vec2 pts[28];
    for (int k = 0; k < 28; ++k) {
      float t = static_cast<float>(k) / 27.0f;
      // The line winds 2.2 turns outward from 0.15 r to 1.1 r, and the age term spins the whole of
      // it.
      float ang = 6.0f * e.age + t * 2.2f * TAU;
      pts[k] = Vec2::from_angle(ang) * lerpf(0.15f * r, 1.1f * r, t);
    }
    canvas.polyline(pts, c.lightened(0.3f), 3.0f);
  } else if (shape == "ink") {
    // The drips come before the body, which hides their tops. The step of 1.9 radians per drip
    // keeps the three out of time with one another, with lengths between 0.15 r and 0.55 r.
    for (int k = 0; k < 3; ++k) {
      float x = (static_cast<float>(k) - 1.0f) * 0.55f * r;
      float drip = (0.35f + 0.2f * std::sin(2.0f * e.age + static_cast<float>(k) * 1.9f + e.wobble_seed)) * r;
      Vec2 stem[4] = {{x - 0.16f * r, 0.6f * r}, {x + 0.16f * r, 0.6f * r}, {x + 0.1f * r, 0.8f * r + drip},
                      {x - 0.1f * r, 0.8f * r + drip}};
      canvas.polygon(stem, c);
      canvas.circle(Vec2{x, 0.8f * r + drip}, 0.14f * r, c);
    }
    canvas.circle(Vec2{}, r, c);
    // Angles grow clockwise on screen because y points down, so this arc is the lower half of a
    // circle and reads as a grin.
    canvas.arc(Vec2{0, 0.1f * r}, 0.5f * r, 0.35f, PI - 0.35f, COL_GRIN, std::max(1.2f, 0.1f * r));
    canvas.circle(Vec2{-0.3f * r, -0.22f * r}, 0.14f * r, COL_INK_EYE);
    canvas.circle(Vec2{0.3f * r, -0.22f * r}, 0.14f * r, COL_INK_EYE);
  } else {
    // "circle", and any shape this drawing does not know.
    canvas.circle(Vec2{}, r, c);
  }
}

}  // namespace

// Pips sit 6 units apart and centred on the point: three go at -6, 0 and 6, one at 0, and a count
// of zero draws nothing. The dark disc under each white one keeps it visible on light ground.
void draw_pips(Canvas& canvas, Vec2 at, int count) {
  float start = -3.0f * static_cast<float>(count - 1);
  for (int k = 0; k < count; ++k) {
    Vec2 p = at + Vec2{start + 6.0f * static_cast<float>(k), 0};
    canvas.circle(p, 2.6f, Color{0, 0, 0, 0.8f}, 10);
    canvas.circle(p, 1.8f, Color::white(), 10);
  }
}

void draw_thought(Canvas& canvas, Art& art, const Enemy& e, const DrawOptions& options, Vec2 to_creature) {
  if (art.headless()) return;
  if (e.disguised) {
    draw_disguise(canvas, art, e, options);
    return;
  }

  // Grows in over the first 0.25 s and then breathes by 6 percent. Contact uses e.radius, so
  // neither effect changes what the thought can touch.
  float r = e.radius * std::min(e.age / 0.25f, 1.0f) * (1.0f + 0.06f * std::sin(8.0f * e.age + e.wobble_seed));
  float fl = e.flash * (options.reduce_flashing ? 0.35f : 1.0f);
  // The shapes and the eye need a unit facing, so one too short to normalise is replaced by
  // pointing right.
  Vec2 facing = e.facing.length_squared() > 1e-8f ? e.facing.normalized() : Vec2{1, 0};
  bool forgotten = e.forget_time > 0.0f;
  Vec2 creature_dir = to_creature.normalized();

  // 1. Blink ghost at the spot the thought jumped from.
  if (e.has_afterimage && e.afterimage_t > 0.0f) {
    // Opacity follows the ghost's remaining time out of 0.4 s: with 0.2 s left it is 0.175.
    float a = 0.35f * e.afterimage_t / 0.4f;
    // The ghost's place is stored in the arena's coordinates, so the thought's own position is
    // taken off to bring it into this frame.
    Vec2 ghost = e.afterimage - e.position;
    canvas.circle(ghost, r, e.color.faded(a));
    canvas.line(ghost, Vec2{}, e.color.faded(0.25f * a), 0.6f * r);
  }

  // 2. Mimic tell: spiky ring, "!", and the rest drawn shaking.
  bool shaken = false;
  if (e.phase == Phase::Tell) {
    // k goes from 0 to 1 as the tell runs out, closing the ring from 2.4 r to 1.3 r and widening
    // the shake from 2 units to 6.
    float k = std::clamp(1.0f - e.phase_t / TELL_TIME, 0.0f, 1.0f);
    float rho = lerpf(2.4f * r, 1.3f * r, k);
    Vec2 ring[16];
    for (int j = 0; j < 16; ++j) {
      float ang = 3.0f * e.age + TAU * static_cast<float>(j) / 16.0f;
      // Every second point is pulled in to 0.82 of the radius, which makes the spikes.
      ring[j] = Vec2::from_angle(ang) * (j % 2 == 0 ? rho : 0.82f * rho);
    }
    canvas.polyline(ring, COL_TELL.faded(0.55f + 0.45f * k), 2.5f, true);
    TextStyle st{.size = 26.0f, .color = COL_TELL_MARK, .outline = 3.0f, .outline_color = COL_DARK_OUTLINE,
                 .align = HAlign::Center, .valign = VAlign::Center};
    canvas.text(Vec2{0, -rho - 16.0f}, "!", st);
    float amp = 2.0f * (1.0f + 2.0f * k);
    // Everything after this shakes with the body. The transform is popped at the very end of the
    // function, so a return added in between would leave it on the canvas.
    canvas.push_transform(Transform2D::translation(
        Vec2{jitter(e.age, e.wobble_seed, 0) * amp, jitter(e.age, e.wobble_seed, 1) * amp}));
    shaken = true;
  }

  // 3. Orbit windup: a short line toward the creature.
  if (e.phase == Phase::Windup && to_creature.length_squared() > 0.0f)
    canvas.line(creature_dir * r, creature_dir * (4.0f * r), COL_WINDUP, 3.0f);

  // 4. Burst fuse: the blast area, and the body swells and flashes.
  if (e.phase == Phase::Fuse) {
    float k = std::clamp(1.0f - e.phase_t / FUSE_TIME, 0.0f, 1.0f);
    // The blast area is a fixed 110 units and does not follow r, which swells with the body.
    canvas.circle(Vec2{}, 110.0f, COL_BLAST.faded(0.08f + 0.12f * k), 64);
    canvas.ring(Vec2{}, 110.0f, COL_BLAST_RING.faded(0.5f + 0.4f * k), 2.5f, 64);
    // Changes r for good, so the elite marks, sprite and shape below grow with the fuse, up to
    // 1.45 times.
    r *= 1.0f + 0.45f * k;
    // Taking the larger value keeps a hit's flash visible when it is brighter than the fuse's
    // flicker.
    fl = std::max(fl, 0.5f + 0.5f * std::sin(30.0f * e.age));
  }

  // 5-6. Sniper aim line, then its beam.
  Vec2 aim = e.aim_dir.length_squared() > 1e-8f ? e.aim_dir.normalized() : Vec2{1, 0};
  if (e.phase == Phase::Aim) {
    // In the last 0.35 s of the aim the line turns thicker and brighter, as the sign that the shot
    // is close.
    bool locked = e.phase_t <= AIM_LOCK_TIME;
    // The 1100 units equal behaviours::BEAM_LENGTH; if one changes, this line and the beam below
    // must follow.
    canvas.line(aim * r, aim * 1100.0f, COL_AIM.faded(locked ? 0.9f : 0.45f), locked ? 3.0f : 1.5f);
  }
  // The beam depends on beam_t and not on the phase, so it goes on showing after the aim has
  // ended. It fades over its last 0.25 s.
  if (e.beam_t > 0.0f) {
    float a = std::min(e.beam_t / 0.25f, 1.0f);
    canvas.line(aim * r, aim * 1100.0f, COL_BEAM_GLOW.faded(0.35f * a), 16.0f);
    canvas.line(aim * r, aim * 1100.0f, Color{1, 1, 1, a}, 5.0f);
  }

  // 7. Leech tether.
  if (e.phase == Phase::Latched) canvas.line(Vec2{}, to_creature * 0.6f, COL_TETHER, 4.0f);

  // 8. Elite marks.
  bool own_elite_art = e.sprite && e.custom_elite_art;
  // The glow's outer disc is listed before the inner one. Horns are left out when the sprite has
  // elite art of its own, but a drawn shape gets them even if custom_elite_art is set.
  if (e.elite) {
    float pulse = options.reduce_flashing ? 0.5f : 0.5f + 0.5f * std::sin(4.0f * e.age);
    const float glow_radii[] = {1.55f * r, 1.25f * r};
    const Color glow_colors[] = {COL_ELITE_GLOW.faded(0.1f + 0.08f * pulse), COL_ELITE_GLOW.faded(0.12f + 0.08f * pulse)};
    canvas.disc_layers(Vec2{}, glow_radii, glow_colors);
    if (!own_elite_art) {
      for (float side : {-1.0f, 1.0f}) {
        Vec2 horn[3] = {Vec2{side * 0.35f * r, -0.8f * r}, Vec2{side * 0.75f * r, -0.55f * r},
                        Vec2{side * 0.72f * r, -1.45f * r}};
        canvas.polygon(horn, COL_HORN);
      }
    }
    if (options.colorblind) {
      for (int d = 0; d < 16; ++d) {
        float a0 = e.age + TAU * static_cast<float>(d) / 16.0f;
        // Each dash fills half of its sixteenth of the circle, which leaves gaps as long as the
        // dashes. The ring marks an elite without relying on colour.
        canvas.arc(Vec2{}, 1.45f * r, a0, a0 + TAU / 32.0f, Color{1, 1, 1, 0.85f}, 2.0f, 4);
      }
    }
  }

  // 9. Body colour.
  Color c = e.color.lerp(Color::white(), std::clamp(fl, 0.0f, 1.0f));
  if (forgotten) c = c.lerp(COL_FORGOTTEN, 0.55f);
  // The blends above also mix opacity, so the thought's own alpha is put back.
  c.a = e.color.a;

  if (e.sprite) {
    // 11. Sprite, tinted by state, breathing vertically.
    bool warm = e.elite && !e.custom_elite_art;
    bool shield_broken = e.behavior == Behavior::Shield && e.shield_left <= 0;
    // The tint goes past 1 on purpose: at half flash it is 2, and the part above 1 becomes the
    // white overlay further down.
    Color tint = Color::white().lerp(Color{3, 3, 3, 1}, std::clamp(fl, 0.0f, 1.0f));
    if (warm) tint = tint * ELITE_TINT;
    if (forgotten) tint = tint * Color{0.6f, 0.55f, 1.0f, 0.8f};
    if (shield_broken) tint = tint * Color{0.8f, 0.75f, 0.7f};
    float stretch = 1.0f + 0.05f * std::sin(8.0f * e.age + e.wobble_seed);
    canvas.push_transform(Transform2D::make(Vec2{}, 0.0f, Vec2{1.0f, stretch}));
    // A calm elite is drawn from its look baked once per sprite: one draw
    // instead of two for every elite of a crowd. Under a fade or a colour the
    // two draws blend differently from one, so those keep them.
    const Texture* baked = warm && fl <= 0.0f && !forgotten && !shield_broken && canvas.modulate() == Color::white()
                               ? art.baked_tint(e.sprite, ELITE_TINT)
                               : nullptr;
    // The baked look already holds the elite tint, so it is drawn with plain white; passing tint
    // here would apply the warmth twice.
    if (baked) {
      Art::draw_fitted(canvas, baked, Vec2{}, 2.8f * r, Color::white(), facing.x < 0.0f);
    } else {
      Art::draw_fitted(canvas, e.sprite, Vec2{}, 2.8f * r, tint, facing.x < 0.0f);
      // The backend clamps tints at 1, so the over-bright share is laid on
      // as a white silhouette of the sprite: tint 3 (a full flash) is white.
      float over = Art::over_bright_share(tint);
      // Scaled by the tint's alpha, so the white of a forgotten thought is as see-through as the
      // sprite beneath it.
      if (over > 0.0f) {
        if (const Texture* white = art.white_silhouette(e.sprite))
          Art::draw_fitted(canvas, white, Vec2{}, 2.8f * r, Color{1, 1, 1, over * tint.a}, facing.x < 0.0f);
      }
    }
    canvas.pop_transform();
    if (forgotten) question_mark(canvas, Vec2{0, -1.4f * r - 10.0f});
  } else {
    // 10. Shield arc, only on drawn shapes and while blocks remain.
    if (e.behavior == Behavior::Shield && e.shield_left > 0) {
      // The arc reaches 0.9 radians, about 52 degrees, to either side of the facing, slightly more
      // than the 45.6 degrees within which take_hit blocks.
      float a = facing.angle();
      canvas.arc(Vec2{}, 1.25f * r, a - 0.9f, a + 0.9f, COL_SHIELD, 5.0f);
    }
    // 12-13. Shape and eye.
    draw_shape(canvas, e, r, c, facing);
    // The ink shape has already drawn its own pair of eyes.
    if (e.shape != "ink") draw_eye(canvas, Vec2{}, r, facing);
    if (forgotten) question_mark(canvas, Vec2{0, -r - 12.0f});
  }

  // Matches the push made for the mimic's tell, so the canvas is handed back as it came.
  if (shaken) canvas.pop_transform();
}

}  // namespace umbra
