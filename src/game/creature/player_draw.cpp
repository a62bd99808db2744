/*
 * Paints the creature from back to front in body units: shadow, pulses, speed trail and orbs, then
 * tentacles, weapons, body and eye, with the accessories laid between. Textures and tip
 * measurements are looked up once per Art and kept; the pose is read from the creature on every
 * draw. Parts whose sprite is missing are drawn as plain shapes instead. Tentacles are textured
 * strips bent along a curve that asks the creature for its points, and world positions such as
 * trail points and beam targets are first brought into the body's frame.
 */
#include "game/creature/player_draw.h"

#include <cmath>

#include "game/creature/player.h"
#include "game/thoughts/enemy.h"

namespace umbra {

namespace {

// The order must match tip_slot: 0 for ordinary tentacles, 1 for the antimemetic one, 2 for the
// memetic one.
constexpr std::string_view TIP_IDS[3] = {"oggle/tentacle_pad", "oggle/spade_antimemetic", "oggle/spade_memetic"};
constexpr Color COL_HURT{1.0f, 0.35f, 0.4f};
constexpr Color COL_VEIN{0.9f, 0.4f, 0.55f, 0.45f};
constexpr Color COL_ORB{0.33f, 0.22f, 0.6f, 0.85f};
constexpr Color COL_ORB_RIM{0.72f, 0.58f, 1.0f};

bool is_special(int i) { return i == Player::ANTIMEMETIC_TENTACLE || i == Player::MEMETIC_TENTACLE; }

// A tentacle's curve by distance; beyond the tip it runs straight on.
class TentacleCurve final : public StripCurve {
 public:
  // Keeps a reference to the creature and the length of this moment, so a curve is meant for one
  // draw, not for storing.
  TentacleCurve(const Player& p, int i) : p_(p), i_(i), len_(p.tentacle_length(i)) {}
  Vec2 point_at(float d) const override {
    if (d >= 0.0f && d <= len_) return p_.tentacle_point(i_, d);
    if (d > len_) {
      // The direction comes from the last half unit of the tentacle, so a tip sprite reaching past
      // the end continues it without a kink.
      Vec2 tip = p_.tentacle_point(i_, len_);
      Vec2 dir = (tip - p_.tentacle_point(i_, std::max(0.0f, len_ - 0.5f))).normalized();
      return tip + dir * (d - len_);
    }
    // Mirrors the case above at the root: d is negative, so the point runs backward from it.
    Vec2 root = p_.tentacle_point(i_, 0.0f);
    Vec2 dir = (p_.tentacle_point(i_, std::min(len_, 0.5f)) - root).normalized();
    return root + dir * d;
  }

 private:
  const Player& p_;
  int i_;
  float len_;
};

// A straight segment as a curve (the beam).
class SegmentCurve final : public StripCurve {
 public:
  // Only the direction is kept; the caller's d1 decides where the segment ends.
  SegmentCurve(Vec2 a, Vec2 b) : a_(a), dir_((b - a).normalized()) {}
  Vec2 point_at(float d) const override { return a_ + dir_ * d; }

 private:
  Vec2 a_, dir_;
};

// Inverse of the creature's to_world_offset: a point 52 units away at size 2 lands 26 body units
// out. A scale of 0 counts as 1 to avoid dividing by it.
Vec2 to_body(const Player& p, Vec2 world) {
  float s = p.size_scale > 0.0f ? p.size_scale : 1.0f;
  return (world - p.position).rotated(-p.body_rotation()) / s;
}

float glow_of(const Player& p, int i, const DrawOptions& o) {
  float g = 0.0f;
  // The timer holds seconds left, so the glow is full down to 0.9 s and then fades evenly: 0.45 s
  // gives 0.5. Ordinary tentacles stay at 0.
  if (i == Player::MEMETIC_TENTACLE) g = p.recall_glow / 0.9f;
  if (i == Player::ANTIMEMETIC_TENTACLE) g = p.forget_glow / 0.9f;
  g = std::clamp(g, 0.0f, 1.0f);
  return o.reduce_flashing ? g * 0.45f : g;
}

Color tip_color(int i) { return i == Player::MEMETIC_TENTACLE ? COL_MEMETIC : COL_ANTIMEMETIC; }

}  // namespace

TipMeasure measure_tip(Art& art, std::string_view tip_id) {
  TipMeasure m;
  const Texture* tex = art.tex(tip_id);
  // Without a usable texture the measure stays invalid, and callers then leave the tip sprite out.
  if (!tex || tex->height() <= 0) return m;
  m.valid = true;
  Vec2 stem = art.band(tip_id, 0.02f, 0.12f);
  m.stem_share = stem.x;
  m.stem_center = stem.y;
  m.aspect = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
  const std::vector<float>& profile = art.column_profile(tip_id, 64);
  if (profile.size() > 8) {
    // Column 4 of 64 stands for the stem; the size check above keeps this index in range.
    float stem_thick = profile[4];
    for (size_t k = 4; k < profile.size(); ++k) {
      // The first column over 1.4 times the stem's thickness is where the tip widens. Drawing
      // starts TIP_STUB_KEEP before it: at k = 16 that is 0.25 less the stub, but never under
      // TIP_EDGE_SKIP. If no column is that wide, u0 keeps its default.
      if (profile[k] > 1.4f * stem_thick) {
        m.u0 = std::max(TIP_EDGE_SKIP, static_cast<float>(k) / 64.0f - TIP_STUB_KEEP);
        break;
      }
    }
  }
  return m;
}

// Here d must be a unit vector, since the outline is laid out from p in plain units along d and
// its normal.
void draw_spade(Canvas& canvas, Vec2 p, Vec2 d, Color color) {
  Vec2 n = d.orthogonal();
  Vec2 outline[7] = {p + d * 18.0f,          p + d * 8.0f + n * 8.0f, p - d * 4.0f + n * 9.0f, p + n * 2.5f,
                     p - n * 2.5f,           p - d * 4.0f - n * 9.0f, p + d * 8.0f - n * 8.0f};
  canvas.polygon(outline, color.darkened(0.25f));
  // Half of the outline closed by a point on the axis, painted lighter over the dark whole to give
  // the spade a lit side.
  Vec2 right[5] = {outline[0], outline[1], outline[2], outline[3], p + d * 4.0f};
  canvas.polygon(right, color.lightened(0.2f));
  canvas.polyline(outline, COL_OUTLINE, 1.5f, true);
}

void PlayerPainter::look_up(Art& art) {
  // The Art's address is the cache key, so these string lookups run once and not every frame. A
  // different Art clears everything before refilling.
  if (art_.art == &art) return;
  art_ = Looked{};
  art_.art = &art;
  art_.body = art.tex("oggle/body");
  art_.iris = art.tex("oggle/iris");
  art_.strip = art.tex("oggle/tentacle_body");
  art_.beam = art.tex("projectiles/tunnel_vision");
  art_.orb = art.tex("oggle/items/defense_mechanism");
  for (int k = 0; k < 3; ++k) {
    art_.tips[k] = art.tex(TIP_IDS[k]);
    art_.tip_glows[k] = art.white_silhouette(art_.tips[k]);
    art_.tip_measure[k] = measure_tip(art, TIP_IDS[k]);
  }
  // Icons are stored in the order of data::WEAPONS, because draw_weapons finds them by row index.
  for (size_t w = 0; w < data::WEAPONS.size(); ++w) {
    std::string id = "icons/weapon_" + std::string(data::WEAPONS[w].id);
    art_.icons[w] = art.tex(id);
  }
  if (art_.strip) art_.strip_band = art.band("oggle/tentacle_body", 0.0f, 1.0f);
}

int PlayerPainter::tip_slot(int i) const {
  if (i == Player::ANTIMEMETIC_TENTACLE) return 1;
  if (i == Player::MEMETIC_TENTACLE) return 2;
  return 0;
}

float PlayerPainter::tip_drawn_width(const Player& p, int i) const {
  const TipMeasure& m = art_.tip_measure[static_cast<size_t>(tip_slot(i))];
  if (!m.valid) return 0.0f;
  float h = (is_special(i) ? TIP_HEIGHT_SPECIAL : TIP_HEIGHT) * p.thickness_scale();
  // The cut-off part before u0 takes no room: height 20, aspect 2 and u0 0.25 give 20 * 2 * 0.75 =
  // 30.
  return h * m.aspect * (1.0f - m.u0);
}

Vec2 PlayerPainter::tip_visual_center(const Player& p, int i) const {
  // Without strip or tip sprite, the plain end of the tentacle serves as the centre.
  if (!art_.strip || !art_.tip_measure[static_cast<size_t>(tip_slot(i))].valid) return p.tentacle_tip(i);
  TentacleCurve curve(p, i);
  // The tip sprite starts TIP_BLEND before the tentacle's end, so its centre is measured from
  // there, 65% along its drawn width.
  return curve.point_at(p.tentacle_length(i) - TIP_BLEND + 0.65f * tip_drawn_width(p, i));
}

void PlayerPainter::draw(Canvas& canvas, Art& art, const Player& p, const DrawOptions& options) {
  if (art.headless()) return;
  // The invulnerability blink is the node's own opacity (set by the creature's update).
  look_up(art);

  // 1. The shadow falls straight down the screen whatever the body's turn.
  canvas.push_transform(Transform2D::make(Vec2{}, -canvas.transform().rotation()));
  canvas.ellipse(Vec2{0, 56.0f}, Vec2{31.2f, 31.2f * 0.35f}, 0.0f, Color{0, 0, 0, 0.35f}, 32);
  canvas.pop_transform();

  // 2. Pulses, speed trail, shield orbs.
  draw_underlay(canvas, p, options);

  // Summed anew from the item list on each draw, so a fresh item shows at once.
  AccessoryAmounts amounts = oggle_accessories::amounts(p.items);
  Vec2 o = p.body_bob();
  // The gaze is a world direction and is turned back into the body's frame. draw_body_and_eye
  // repeats this formula; both must agree or the front accessories slide off the iris.
  Vec2 iris = o + p.look_dir.rotated(-p.body_rotation()) * 9.0f;
  oggle_accessories::AccessoryFrame frame{o, iris, options};

  // 3-5. Back accessories, tentacles, tentacle accessories.
  oggle_accessories::draw_back(canvas, art, p, amounts, frame);
  // Drawn in index order, so where tentacles cross, the higher index lies on top.
  for (int i = 0; i < Player::TENTACLE_COUNT; ++i) draw_tentacle(canvas, p, i, options);
  oggle_accessories::draw_tentacles(canvas, art, p, amounts, frame);

  // 6. Beams and weapon icons at the tips.
  draw_weapons(canvas, p);

  // 7-8. Body and iris; 9. front accessories.
  draw_body_and_eye(canvas, p, options);
  oggle_accessories::draw_front(canvas, art, p, amounts, frame);
}

void PlayerPainter::draw_underlay(Canvas& canvas, const Player& p, const DrawOptions& options) {
  float scale = p.size_scale > 0.0f ? p.size_scale : 1.0f;
  for (const auto& pulse : p.pulses) {
    if (pulse.dur <= 0.0f) continue;
    float k = std::clamp(pulse.t / pulse.dur, 0.0f, 1.0f);
    // The square root makes the ring burst out and then slow: a quarter of the way through its
    // life it has half its radius. Dividing by scale cancels the node's own, so the radius counts
    // in world units.
    float radius = pulse.radius * std::sqrt(k) / scale;
    Color c = pulse.color.faded((1.0f - k) * (options.reduce_flashing ? 0.4f : 1.0f));
    float width = 3.0f + 6.0f * (1.0f - k);
    // With the colorblind setting this pulse is told apart by shape as well as hue: 24 dashes,
    // each half a step long, with equal gaps. It is recognised by its exact colour.
    if (options.colorblind && pulse.color == COL_ANTIMEMETIC) {
      for (int d = 0; d < 24; ++d) {
        float a = TAU * static_cast<float>(d) / 24.0f;
        canvas.arc(Vec2{}, radius, a, a + TAU / 48.0f, c, width, 4);
      }
    } else {
      canvas.arc(Vec2{}, radius, 0.0f, TAU, c, width, 72);
    }
  }

  if (p.speed_trail.size() >= 2) {
    // Speed 1.2 gives 0.5 and 1.4 or more gives full strength; slighter boosts still show at 0.3.
    float strength = std::clamp((p.stats.speed_mult - 1.0f) / 0.4f, 0.3f, 1.0f);
    if (options.reduce_flashing) strength *= 0.6f;
    for (size_t k = 1; k < p.speed_trail.size(); ++k) {
      const auto& older = p.speed_trail[k - 1];
      const auto& newer = p.speed_trail[k];
      float kk = std::clamp(1.0f - newer.t / Player::SPEED_TRAIL_TIME, 0.0f, 1.0f);
      // Trail points are stored in world space, so they stay where the creature passed while the
      // body moves and turns.
      Vec2 a = to_body(p, older.p), b = to_body(p, newer.p);
      canvas.line(a, b, COL_SPEED_TRAIL.faded(0.12f * strength * kk), 44.2f * (0.4f + 0.6f * kk));
      canvas.line(a, b, COL_SPEED_TRAIL_CORE.faded(0.22f * strength * kk), 17.68f * (0.4f + 0.6f * kk));
    }
  }

  int orbs = p.orb_count();
  if (orbs > 0) {
    float glow = 0.12f + 0.06f * (0.5f + 0.5f * std::sin(4.0f * p.time));
    for (int k = 0; k < orbs; ++k) {
      float ang = p._orb_angle + TAU * static_cast<float>(k) / static_cast<float>(orbs);
      // Goes through world space on purpose: to_body takes out the body's turn, so the orbs circle
      // by _orb_angle alone. The scale cancels, leaving 74 body units.
      Vec2 at = to_body(p, p.position + Vec2::from_angle(ang) * (74.0f * scale));
      canvas.circle(at, 1.7f * 12.0f, COL_SPEED_TRAIL.faded(glow));
      if (art_.orb) {
        Art::draw_fitted(canvas, art_.orb, at, 2.4f * 12.0f);
      } else {
        canvas.circle(at, 12.0f, COL_ORB);
        canvas.ring(at, 12.0f, COL_ORB_RIM, 2.0f, 24);
        canvas.circle(at + Vec2{-3.5f, -4.0f}, 2.6f, Color{1, 1, 1, 0.85f});
      }
    }
  }
}

void PlayerPainter::draw_tentacle(Canvas& canvas, const Player& p, int i, const DrawOptions& options) {
  float thick = p.thickness_scale();
  float len = p.tentacle_length(i) * TEX_LENGTH_MULT;
  bool special = is_special(i);
  float g = special ? glow_of(p, i, options) : 0.0f;
  TentacleCurve curve(p, i);
  const TipMeasure& tip = art_.tip_measure[static_cast<size_t>(tip_slot(i))];
  const Texture* tip_tex = art_.tips[static_cast<size_t>(tip_slot(i))];

  if (art_.strip) {
    float b = (special ? TEX_SPECIAL_TENTACLE_WIDTH : TEX_TENTACLE_WIDTH) * thick;
    float h = (special ? TIP_HEIGHT_SPECIAL : TIP_HEIGHT) * thick;
    // The strip ends as wide as the tip's stem, so the two meet without a step; without a tip it
    // tapers to 55%.
    float end_width = tip.valid ? h * std::max(tip.stem_share, 0.05f) : 0.55f * b;
    // The art fills only this share of the texture's height, so the mesh is made taller: a width
    // of 10 with t = 0.5 needs a mesh 20 high.
    float t = std::max(art_.strip_band.x, 0.05f);
    float natural = (b / t) * static_cast<float>(art_.strip->width()) / static_cast<float>(art_.strip->height());
    // A tentacle shorter than the texture's natural length shows only part of it, and a longer one
    // stretches the whole: with natural 60, a length of 45 ends at 0.75 and 90 at 1.
    float u1 = len / std::max(natural, len);
    mesh_.build_and_draw(canvas, art_.strip, curve,
                         StripDesc{.d0 = 0.0f, .d1 = len, .quads = TEX_BODY_SEGS, .height0 = b / t,
                                   .height1 = end_width / t, .center = art_.strip_band.y, .u0 = 0.0f, .u1 = u1});
    if (tip.valid) {
      float w = tip_drawn_width(p, i);
      if (g > 0.0f) {
        Vec2 at = curve.point_at(len - TIP_BLEND + 0.65f * w);
        Color tc = tip_color(i);
        const float radii[] = {34.0f * g + 10.0f, 20.0f * g + 7.0f};
        const Color colors[] = {tc.faded(0.15f * g), tc.faded(0.3f * g)};
        canvas.disc_layers(at, radii, colors);
      }
      // Drawn after the strip and overlapping its end by TIP_BLEND, with a fade of the same length
      // to hide the seam.
      mesh_.build_and_draw(canvas, tip_tex, curve,
                           StripDesc{.d0 = len - TIP_BLEND, .d1 = len - TIP_BLEND + w, .quads = TEX_TIP_SEGS,
                                     .height0 = h, .height1 = h, .center = tip.stem_center, .u0 = tip.u0,
                                     .u1 = 1.0f, .color = Color{1 + g, 1 + g, 1 + g, 1}, .fade = TIP_BLEND});
      // Tints clamp at 1 in the backend, so the over-bright share of the glow
      // is laid on as the tip's white silhouette.
      const Texture* glow = art_.tip_glows[static_cast<size_t>(tip_slot(i))];
      if (g > 0.0f && glow) {
        mesh_.build_and_draw(canvas, glow, curve,
                             StripDesc{.d0 = len - TIP_BLEND, .d1 = len - TIP_BLEND + w, .quads = TEX_TIP_SEGS,
                                       .height0 = h, .height1 = h, .center = tip.stem_center, .u0 = tip.u0,
                                       .u1 = 1.0f, .color = Color{1, 1, 1, 0.5f * g}, .fade = TIP_BLEND});
      }
    }
    return;
  }

  // Fallback: joined lines tapering from root to end, rounded at every joint.
  std::array<Vec2, Player::TENTACLE_POINTS> pts;
  p.tentacle_polyline(i, pts);
  Vec2 widths = (special ? SPECIAL_TENTACLE_WIDTH : TENTACLE_WIDTH) * thick;
  constexpr int last = Player::TENTACLE_POINTS - 1;
  for (int k = 0; k < last; ++k) {
    // Each segment takes the width at its middle; the circles that follow use the exact width at
    // each point and fill the gaps at the bends.
    float w = lerpf(widths.x, widths.y, (static_cast<float>(k) + 0.5f) / last);
    canvas.line(pts[k], pts[k + 1], COL_TENTACLE, w);
  }
  for (int k = 0; k <= last; ++k)
    canvas.circle(pts[k], 0.5f * lerpf(widths.x, widths.y, static_cast<float>(k) / last), COL_TENTACLE, 12);

  Vec2 tip_p = pts[last];
  Vec2 dir = (pts[last] - pts[last - 1]).normalized();
  if (special) {
    Color tc = tip_color(i);
    if (g > 0.0f) {
      Vec2 at = tip_p + dir * 7.0f;
      const float radii[] = {30.0f * g + 8.0f, 18.0f * g + 6.0f};
      const Color colors[] = {tc.faded(0.15f * g), tc.faded(0.3f * g)};
      canvas.disc_layers(at, radii, colors);
    }
    draw_spade(canvas, tip_p, dir, tc.lightened(0.45f * g));
    return;
  }
  // Two rows of hairs along the inner points, swaying out of step.
  for (int k = 1; k < last; ++k) {
    Vec2 d = (pts[k + 1] - pts[k - 1]).normalized();
    Vec2 n = d.orthogonal();
    float half = 0.5f * lerpf(widths.x, widths.y, static_cast<float>(k) / last);
    for (float side : {-1.0f, 1.0f}) {
      float sway = 0.5f * std::sin(9.0f * p.time + 1.7f * static_cast<float>(i) + static_cast<float>(k) + side);
      Vec2 base = pts[k] + n * (side * half);
      Vec2 out = (n * side).rotated(sway);
      canvas.line(base, base + out * 4.0f, COL_CILIA, 1.0f);
    }
  }
  canvas.circle(tip_p, 5.5f, COL_TENTACLE, 16);
  canvas.circle(tip_p, 4.0f, COL_PAD, 16);
  canvas.circle(tip_p, 2.0f, COL_TENTACLE.darkened(0.35f), 12);
}

void PlayerPainter::draw_weapons(Canvas& canvas, const Player& p) {
  float scale = p.size_scale > 0.0f ? p.size_scale : 1.0f;
  for (const WeaponSlot& slot : p.weapons) {
    if (!slot.def) continue;
    Vec2 at = tip_visual_center(p, slot.tentacle);
    Color wc = slot.def->color;
    // The target may be gone while the beam is still lit, so it is checked before its position is
    // read.
    if (slot.beam_t > 0.0f && slot.beam_target.alive()) {
      Vec2 to = to_body(p, slot.beam_target->global_position());
      float length = at.distance_to(to);
      // A beam this short is skipped, which also keeps the segment's direction from coming out of
      // two equal points.
      if (length >= 2.0f) {
        float f = 0.85f + 0.15f * std::sin(40.0f * p.time);
        // Beam widths are divided by scale, so they stay the same while the creature grows or
        // shrinks.
        canvas.line(at, to, wc.faded(0.25f * f), 10.0f / scale);
        if (art_.beam) {
          SegmentCurve seg(at, to);
          mesh_.build_and_draw(canvas, art_.beam, seg,
                               StripDesc{.d0 = 0.0f, .d1 = length, .quads = 1, .height0 = 12.0f / scale,
                                         .height1 = 12.0f / scale, .color = Color{1, 1, 1, f}});
        } else {
          canvas.line(at, to, Color{1, 1, 1, 0.9f}, 3.0f / scale);
        }
      }
    }
    // The slot's def points into data::WEAPONS, so the pointer difference is its row. Anything
    // outside the table fails the bound check and gets the plain dot.
    size_t index = static_cast<size_t>(slot.def - data::WEAPONS.data());
    const Texture* icon = index < art_.icons.size() ? art_.icons[index] : nullptr;
    if (icon) {
      Art::draw_fitted(canvas, icon, at, 18.0f);
    } else {
      float size = static_cast<float>(slot.def->size);
      canvas.circle(at, size + 4.0f, COL_OUTLINE, 16);
      canvas.circle(at, size + 2.0f, wc, 16);
    }
  }
}

void PlayerPainter::draw_body_and_eye(Canvas& canvas, const Player& p, const DrawOptions& options) {
  Vec2 o = p.body_bob();
  // The flash fades with hurt_flash from a full tint to none; with reduced flashing it peaks at
  // 0.4.
  float hurt = std::clamp(p.hurt_flash, 0.0f, 1.0f) * (options.reduce_flashing ? 0.4f : 1.0f);
  Color tint = Color::white().lerp(COL_HURT, hurt);
  if (art_.body) {
    Art::draw_fitted(canvas, art_.body, o, 59.8f, tint);
  } else {
    canvas.circle(o, 29.0f, COL_OUTLINE, 48);
    canvas.circle(o, 26.0f, COL_SCLERA * tint, 48);
    for (int k = 0; k < 5; ++k) {
      Vec2 dir = Vec2::from_angle(0.4f + TAU * static_cast<float>(k) / 5.0f);
      Vec2 side = dir.orthogonal();
      // Veins run inward from just inside the rim, bending sideways at the middle point, and leave
      // the centre free for the iris.
      Vec2 vein[3] = {o + dir * 25.5f, o + dir * 21.0f + side * 1.6f, o + dir * 17.0f};
      canvas.polyline(vein, COL_VEIN, 1.3f);
    }
  }

  Vec2 look = p.look_dir.rotated(-p.body_rotation());
  Vec2 iris = o + look * 9.0f;
  if (art_.iris) {
    Art::draw_fitted(canvas, art_.iris, iris, 28.0f);
    return;
  }
  canvas.circle(iris, 13.0f, COL_IRIS, 32);
  canvas.circle(iris, 9.5f, COL_IRIS_INNER, 32);
  // The pupil sits 1.5 units further along the gaze than the iris, whatever the gaze's strength,
  // because the direction is normalized.
  canvas.ellipse(iris + look.normalized() * 1.5f, Vec2{1.6f, 4.25f}, 0.0f, COL_PUPIL, 20);
  canvas.circle(iris + Vec2{-5.0f, -6.0f}, 3.2f, Color{1, 1, 1, 0.9f}, 12);
}

}  // namespace umbra
