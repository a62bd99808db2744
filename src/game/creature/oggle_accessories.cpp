/*
 * Sums the creature's items into one amount per item id and draws matching accessories on its body
 * and tentacles. amounts builds the table, and draw_back, draw_tentacles and draw_front read it,
 * skipping items whose amount is 0. Most accessories use a texture when there is one and plain
 * shapes otherwise. Nothing is stored between frames: motion is worked out from the player's time,
 * trail and look direction.
 */
#include "game/creature/oggle_accessories.h"

#include <cmath>

#include "game/creature/player.h"

namespace umbra {

// amount runs parallel to data::item_ids(), so an entry's index is the item's index there. An
// unknown id gives 0, which the drawing code treats as not owned.
float AccessoryAmounts::get(std::string_view item_id) const {
  auto ids = data::item_ids();
  for (size_t i = 0; i < ids.size() && i < amount.size(); ++i)
    if (ids[i] == item_id) return amount[i];
  return 0.0f;
}

namespace oggle_accessories {

namespace {

constexpr std::string_view ART_WEIGHTLESS_DRIFT = "oggle/items/weightless_drift";
constexpr std::string_view ART_INK_SAC = "oggle/items/ink_sac";
constexpr std::string_view ART_LODESTONE = "oggle/items/lodestone_memory";
constexpr std::string_view ART_RACING_PULSE = "oggle/items/racing_pulse";
constexpr std::string_view ART_SECOND_IRIS = "oggle/items/second_iris";
constexpr std::string_view ART_GLASS_EYE = "oggle/items/glass_eye";
constexpr std::string_view ART_TEAR_DUCTS = "oggle/items/tear_ducts";
constexpr std::string_view ART_THICK_EYELID = "oggle/items/thick_eyelid";

constexpr Color COL_OUTLINE{0.16f, 0.07f, 0.22f};
constexpr Color COL_SUCKER{0.85f, 0.6f, 0.9f};
constexpr Color COL_INK{0.08f, 0.03f, 0.12f};
constexpr Color COL_STONE{0.42f, 0.46f, 0.62f};
constexpr Color COL_LID{0.42f, 0.22f, 0.52f};
constexpr Color COL_LID_EDGE{0.2f, 0.08f, 0.28f};
constexpr Color COL_VEIN_RED{0.92f, 0.12f, 0.2f};
constexpr Color COL_TEAR{0.6f, 0.82f, 1.0f, 0.9f};

// Subtracting the floor keeps the result from 0 up to 1 for negative input too: -0.25 gives 0.75.
float fract(float x) { return x - std::floor(x); }

// World-orientation vector into the body frame (rotation only).
Vec2 into_body(const Player& p, Vec2 v) { return v.rotated(-p.body_rotation()); }

// Rounds up and stays between 1 and cap: 0.3 gives 1, 1.2 gives 2, and 7.5 with a cap of 5 gives
// 5.
int count_of(float amount, int cap) { return std::min(std::max(1, static_cast<int>(std::ceil(amount))), cap); }

// One lodestone at angle `theta`, drawn only when it lies in the wanted half.
void draw_stones(Canvas& canvas, Art& art, const Player& p, float amount, Vec2 o, bool back) {
  int n = count_of(amount, 5);
  Vec2 centre = o + Vec2{0, -2.6f};
  const Texture* tex = art.tex(ART_LODESTONE);
  for (int k = 0; k < n; ++k) {
    // Stones are spread evenly and circle at 1.4 radians a second, about 4.5 seconds a turn.
    float theta = 1.4f * p.time + TAU * static_cast<float>(k) / static_cast<float>(n);
    bool far = std::sin(theta) < 0.0f;
    // Both passes work out the same angle from p.time, so a stone appears in exactly one of them
    // as long as the time does not change in between.
    if (far != back) continue;
    // The flattened ellipse makes the orbit look tilted; y grows downward, so the far half is the
    // upper one. Far stones are also smaller, 10.8 against 13.5.
    Vec2 pos = centre + Vec2{52.0f * std::cos(theta), 18.2f * std::sin(theta)};
    float size = far ? 3.0f * 3.6f : 3.0f * 4.5f;
    if (tex) {
      Art::draw_fitted(canvas, tex, pos, size, far ? Color{0.7f, 0.7f, 0.75f} : Color::white());
      continue;
    }
    Color c = far ? COL_STONE.darkened(0.35f) : COL_STONE;
    canvas.circle(pos, size * 0.5f + 1.0f, COL_OUTLINE);
    canvas.circle(pos, size * 0.5f, c);
    canvas.circle(pos + Vec2{-size * 0.15f, -size * 0.15f}, size * 0.14f, c.lightened(0.5f));
  }
}

}  // namespace

// Copies of an item add up, each by its tier's multiplier: multipliers of 1 and 1.5 give 2.5. A
// key with an unknown tier is skipped, and an unknown id adds nothing.
AccessoryAmounts amounts(std::span<const std::string> items) {
  AccessoryAmounts out;
  auto ids = data::item_ids();
  for (const std::string& key : items) {
    data::ItemParts parts = data::item_parts(key);
    const data::ItemTier* tier = data::item_tier(parts.tier);
    if (!tier) continue;
    for (size_t i = 0; i < ids.size() && i < out.amount.size(); ++i) {
      if (ids[i] == parts.id) {
        out.amount[i] += static_cast<float>(tier->mult);
        break;
      }
    }
  }
  return out;
}

// An amount of 1 gives 0.72 R; growth stops at 4, with 1.38 R.
float ink_sac_size(float amount) { return R * (0.5f + 0.22f * std::min(amount, 4.0f)); }

void draw_back(Canvas& canvas, Art& art, const Player& p, const AccessoryAmounts& amounts,
               const AccessoryFrame& f) {
  Vec2 o = f.body_center;
  if (amounts.get("weightless_drift") > 0.0f) {
    if (const Texture* tex = art.tex(ART_WEIGHTLESS_DRIFT)) {
      // The trail is turned into the body frame and reversed, then scaled so that a length of 280
      // becomes 1.
      Vec2 g = -into_body(p, p._trail) / 280.0f;
      float len = g.length();
      // A very short trail has no useful direction and could divide by zero, so the drift then
      // points down the body.
      Vec2 dir = len <= 0.1f ? Vec2{0, 1} : g / len;
      // A trail of 140 gives a size of 20.8; the clamp keeps it between 10.4 and 41.6.
      Art::draw_fitted(canvas, tex, o + dir * 41.6f, 41.6f * std::clamp(len, 0.25f, 1.0f));
    }
  }
  if (float a = amounts.get("ink_sac"); a > 0.0f) {
    float s = ink_sac_size(a);
    Vec2 at = o + Vec2{0, 24.7f};
    if (const Texture* tex = art.tex(ART_INK_SAC)) {
      Art::draw_fitted(canvas, tex, at, 2.0f * s);
    } else {
      float r = 0.62f * s;
      canvas.circle(at, r + 1.5f, COL_OUTLINE);
      canvas.circle(at, r, COL_INK);
      canvas.circle(at + Vec2{-0.35f * r, -0.35f * r}, 0.22f * r, COL_INK.lightened(0.35f));
      // A drop falls from the sac's bottom and shrinks as it goes.
      float k = fract(p.time * 0.7f);
      // k runs from 0 to 1 in about 1.4 seconds and starts over, at which point the drop has
      // shrunk to nothing, so the jump back does not show.
      canvas.circle(at + Vec2{0, r + 2.0f + 16.0f * k}, std::max(0.0f, 0.2f * r * (1.0f - k)),
                    COL_INK.faded(1.0f - 0.5f * k));
    }
  }
  if (float a = amounts.get("lodestone_memory"); a > 0.0f) draw_stones(canvas, art, p, a, o, true);
}

void draw_tentacles(Canvas& canvas, Art& art, const Player& p, const AccessoryAmounts& amounts,
                    const AccessoryFrame& f) {
  float a = amounts.get("long_suckers");
  if (a <= 0.0f) return;
  // The fraction of 2a is cut off: 1.3 gives 4 suckers, and from 3 on there are 8.
  int count = std::min(2 + static_cast<int>(2.0f * a), 8);
  for (const WeaponSlot& slot : p.weapons) {
    int i = slot.tentacle;
    float len = p.tentacle_length(i);
    for (int k = 0; k < count; ++k) {
      // share stays below 1. With 4 suckers they sit at 0.25, 0.425, 0.6 and 0.775 of the length,
      // leaving the root and tip bare, and their radius falls from 2.6 to 1.55 before scaling.
      float share = static_cast<float>(k) / static_cast<float>(count);
      Vec2 at = p.tentacle_point(i, len * (0.25f + 0.7f * share));
      float r = (2.6f - 1.4f * share) * p.thickness_scale();
      canvas.circle(at, r + 0.9f, COL_OUTLINE);
      canvas.circle(at, r, COL_SUCKER);
    }
  }
}

// Later items are painted over earlier ones, so the order of these blocks matters: the eyelid
// comes last and covers whatever lies beneath it.
void draw_front(Canvas& canvas, Art& art, const Player& p, const AccessoryAmounts& amounts,
                const AccessoryFrame& f) {
  Vec2 o = f.body_center;
  if (float a = amounts.get("lodestone_memory"); a > 0.0f) draw_stones(canvas, art, p, a, o, false);

  if (float a = amounts.get("racing_pulse"); a > 0.0f) {
    // An amount of 1 beats at 5 radians a second, or 2 with reduce_flashing.
    float rate = (3.0f + 2.0f * a) * (f.options.reduce_flashing ? 0.4f : 1.0f);
    // The negative half of the sine becomes a rest, and the sixth power narrows the rest to a
    // short thump: a sine of 0.5 leaves only about 0.016.
    float beat = std::pow(std::max(std::sin(rate * p.time), 0.0f), 6.0f);
    if (const Texture* tex = art.tex(ART_RACING_PULSE)) {
      Art::draw_fitted(canvas, tex, o, 62.4f * (1.0f + 0.05f * beat));
    } else {
      int veins = std::min(3 + static_cast<int>(2.0f * a), 9);
      Color vein = COL_VEIN_RED.with_alpha(0.45f + 0.4f * beat);
      for (int k = 0; k < veins; ++k) {
        float ang = 0.9f + TAU * static_cast<float>(k) / static_cast<float>(veins);
        Vec2 dir = Vec2::from_angle(ang), side = dir.orthogonal();
        // Runs from just inside the rim towards the centre, with the middle point pushed sideways
        // so that the vein bends.
        Vec2 pts[3] = {o + dir * (R - 0.5f), o + dir * (R - 5.0f) + side * 1.5f, o + dir * (R - 9.0f)};
        canvas.polyline(pts, vein, 1.4f);
      }
      canvas.ring(o, R + 1.0f, COL_VEIN_RED.with_alpha(0.55f * beat), 2.5f, 48);
    }
  }

  if (float a = amounts.get("second_iris"); a > 0.0f) {
    int n = count_of(a, 6);
    // Turned into the body frame so the extra eyes look the same way on screen however the body is
    // turned.
    Vec2 look = into_body(p, p.look_dir);
    const Texture* tex = art.tex(ART_SECOND_IRIS);
    for (int k = 0; k < n; ++k) {
      float fk = static_cast<float>(k);
      // Neighbouring eyes are 0.55 + 0.62 = 1.17 radians apart. Six of them span 5.85, less than a
      // full turn, so the last does not land on the first.
      float ang = -PI / 2.0f + (fk - static_cast<float>(n - 1) / 2.0f) * 0.55f - 0.9f + 0.62f * fk;
      Vec2 at = o + Vec2::from_angle(ang) * (0.86f * R);
      if (tex) {
        Art::draw_fitted(canvas, tex, at, 14.3f);
        continue;
      }
      canvas.circle(at, 6.2f, COL_OUTLINE);
      canvas.circle(at, 5.0f, Color{0.96f, 0.93f, 1.0f});
      // With a look direction of length 1, the iris reaches 1.8 + 2.9 = 4.7 from the eye's centre
      // and stays inside the white of radius 5.
      Vec2 iris = at + look * 1.8f;
      canvas.circle(iris, 2.9f, Color{0.55f, 0.2f, 0.75f});
      canvas.circle(iris + look * 0.4f, 1.4f, Color{0.05f, 0.0f, 0.08f});
    }
  }

  if (float a = amounts.get("glass_eye"); a > 0.0f) {
    if (const Texture* tex = art.tex(ART_GLASS_EYE)) {
      Art::draw_fitted(canvas, tex, o, 57.2f);
    } else {
      // Above 3 the glint stops growing, at an alpha of 0.8 and a width of 3.7.
      float k = std::min(a, 3.0f);
      Color glint{0.85f, 0.95f, 1.0f, 0.35f + 0.15f * k};
      // With y growing downward, angles just past PI lie at the upper left.
      canvas.arc(o, R - 4.0f, PI + 0.35f, PI + 1.25f, glint, 1.6f + 0.7f * k, 12);
      canvas.arc(o, R - 8.5f, PI + 0.55f, PI + 1.05f, glint.faded(0.8f), 1.0f + 0.5f * k, 8);
      Vec2 crack[4] = {o + Vec2{14.0f, -21.0f}, o + Vec2{11.5f, -16.0f}, o + Vec2{14.5f, -12.5f},
                       o + Vec2{11.0f, -8.5f}};
      canvas.polyline(crack, Color{0.85f, 0.9f, 1.0f, 0.7f}, 1.0f);
    }
  }

  if (float a = amounts.get("tear_ducts"); a > 0.0f) {
    int n = count_of(a, 4);
    const Texture* tex = art.tex(ART_TEAR_DUCTS);
    for (int k = 0; k < n; ++k) {
      float side = (k % 2 == 0) ? -1.0f : 1.0f;
      // Integer division gives both tears of a pair the same spread: 0.55 for the first two, 0.8
      // for the next two.
      float spread = 0.55f + 0.25f * static_cast<float>(k / 2);
      Vec2 start = o + Vec2{side * std::sin(spread) * R * 0.8f, std::cos(spread) * R * 0.55f};
      // The offset staggers the tears: at time 0 the four phases are 0, 0.37, 0.74 and 0.11.
      float phase = fract(p.time * 0.6f + 0.37f * static_cast<float>(k));
      Vec2 at = start + Vec2{0, 0.9f * R * phase};
      // A tear is fully faded when its phase wraps, which hides its return to the start.
      float fade = 1.0f - phase;
      if (tex) {
        Art::draw_fitted(canvas, tex, at, 13.0f, Color{1, 1, 1, fade});
        continue;
      }
      // The triangle's tip sits above the circle drawn next, and together they form a drop.
      Vec2 tri[3] = {at + Vec2{0, -5.5f}, at + Vec2{2.6f, -0.5f}, at + Vec2{-2.6f, -0.5f}};
      canvas.polygon(tri, COL_TEAR.faded(fade));
      canvas.circle(at, 2.7f, COL_TEAR.faded(fade));
    }
  }

  if (float a = amounts.get("thick_eyelid"); a > 0.0f) {
    // The lid hangs with gravity: undo the body's turn so it stays upright on screen.
    Transform2D upright = Transform2D::make(o, -canvas.transform().rotation()) * Transform2D::translation(-o);
    // The transform shifts the body centre to the origin before turning, so the lid rotates about
    // that centre. Both branches below must reach the matching pop.
    canvas.push_transform(upright);
    if (const Texture* tex = art.tex(ART_THICK_EYELID)) {
      Art::draw_fitted(canvas, tex, o + Vec2{0, -14.3f}, 57.2f);
    } else {
      // t is the share of the body's height that is covered. An amount of 1 gives 0.32, a cut of
      // -0.36 R and a half angle of about 1.2 radians; from 4 on it stays at 0.62, so the eye is
      // never fully shut.
      float t = std::clamp(0.22f + 0.1f * a, 0.22f, 0.62f);
      float cut = -R + 2.0f * R * t;  // lower edge height, relative to the centre
      // Angle from straight up to where the rim meets the lower edge (y grows downward).
      float half = std::acos(std::clamp(-cut / R, -1.0f, 1.0f));
      constexpr int ARC = 14, EDGE = 8;
      Vec2 pts[ARC + 1 + EDGE];
      int n = 0;
      // Follows the rim from the left end over the top to the right end, one unit outside R.
      for (int k = 0; k <= ARC; ++k) {
        float ang = -PI / 2.0f - half + 2.0f * half * static_cast<float>(k) / ARC;
        pts[n++] = o + Vec2::from_angle(ang) * (R + 1.0f);
      }
      Vec2 edge[EDGE + 2];
      edge[0] = pts[ARC];
      // Returns from right to left with inner points only, since the arc already supplies both
      // ends. The sag is 0 at the ends and 2.5 in the middle, so the edge joins the arc without a
      // step.
      for (int k = 1; k <= EDGE; ++k) {
        float s = static_cast<float>(k) / (EDGE + 1);
        float x = lerpf(pts[ARC].x, pts[0].x, s);
        float sag = 2.5f * std::sin(PI * s);
        pts[n++] = Vec2{x, o.y + cut + sag};
        edge[k] = pts[n - 1];
      }
      // Ends the edge line at the arc's first point, so the stroke spans the whole lower edge
      // while the rim stays unstroked.
      edge[EDGE + 1] = pts[0];
      canvas.polygon(std::span<const Vec2>(pts, static_cast<size_t>(n)), COL_LID);
      canvas.polyline(edge, COL_LID_EDGE, 2.0f);
    }
    canvas.pop_transform();
  }
}

}  // namespace oggle_accessories
}  // namespace umbra
