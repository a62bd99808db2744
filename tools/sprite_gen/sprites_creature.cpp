// Oggle's tentacles: the strip bent along every tentacle and the three tips
// (the sucker pad of the weapon tentacles, the Recall and Forget spades).
//
// The tentacle drawing measures these pictures rather than assuming sizes:
// the strip's solid band (rows more than 60 % opaque) gives the tentacle's
// thickness and centre line, so the strip keeps its band solid and only
// faint hairs outside it; a tip's first tenth is its stub, which must be as
// thick as the tentacle's end and coloured like the strip so the two blend,
// and the tip starts where its opaque columns grow past 1.4 times the stub.
#include <cmath>

#include "look.h"
#include "sprite_gen.h"

namespace sprite_gen {

namespace {

// The strip's shading from its top edge to its bottom edge.
std::string tentacle_paint(Svg& s, float top, float bottom) {
  return s.linear({0, top}, {0, bottom},
                  {{0.0f, TENTACLE.lightened(0.32f)}, {0.4f, TENTACLE.lightened(0.08f)}, {1.0f, TENTACLE.darkened(0.4f)}});
}

void tentacle_strip(Svg& s) {
  const float top = 8.0f, bottom = 32.0f, len = 400.0f;
  // Faint hairs in the margins sway in the fallback; here they stand still and thin.
  for (int k = 0; k < 20; ++k) {
    float x = 10.0f + 19.5f * static_cast<float>(k);
    float lean = (k % 2 == 0) ? 3.0f : -2.0f;
    s.path(PathD().move({x, top + 1}).line({x + lean, top - 5}), stroked(Color{0.55f, 0.36f, 0.66f}, 1.4f, 0.55f));
    s.path(PathD().move({x + 8, bottom - 1}).line({x + 8 - lean, bottom + 5}), stroked(Color{0.55f, 0.36f, 0.66f}, 1.4f, 0.45f));
  }
  s.path(polygon({{0, top}, {len, top}, {len, bottom}, {0, bottom}}), filled(tentacle_paint(s, top, bottom)));
  // Soft rings across the tentacle, and suckers along its underside.
  for (int k = 1; k < 14; ++k) {
    float x = 28.0f * static_cast<float>(k);
    s.path(PathD().move({x, top + 2}).quad({x + 5, 20}, {x, bottom - 2}), stroked(TENTACLE.darkened(0.35f), 1.6f, 0.45f));
  }
  for (int k = 0; k < 12; ++k) {
    float x = 20.0f + 32.0f * static_cast<float>(k);
    s.ellipse({x, bottom - 5.0f}, {4.0f, 2.6f}, outlined(hex(PAD), OUTLINE, 0.9f));
  }
  s.path(PathD().move({0, top + 4}).line({len, top + 4}), stroked(WHITE, 1.6f, 0.18f));
  s.path(PathD().move({0, top + 1}).line({len, top + 1}), stroked(OUTLINE, 2.0f));
  s.path(PathD().move({0, bottom - 1}).line({len, bottom - 1}), stroked(OUTLINE, 2.0f));
}

// The stub of a tip: the tentacle's own end, `thick` high about `mid`, `len` long.
void tip_stub(Svg& s, float mid, float thick, float len) {
  float top = mid - thick * 0.5f, bottom = mid + thick * 0.5f;
  s.path(polygon({{0, top}, {len, top}, {len, bottom}, {0, bottom}}), filled(tentacle_paint(s, top, bottom)));
  s.path(PathD().move({0, top + 0.8f}).line({len, top + 0.8f}), stroked(OUTLINE, 1.6f));
  s.path(PathD().move({0, bottom - 0.8f}).line({len, bottom - 0.8f}), stroked(OUTLINE, 1.6f));
}

void tentacle_pad(Svg& s) {
  tip_stub(s, 16.0f, 10.0f, 26.0f);
  PathD pad = smooth_closed({{20, 16}, {28, 6}, {44, 3}, {60, 9}, {62, 16}, {60, 23}, {44, 29}, {28, 26}}, 0.9f);
  soft_fill(s, pad, {40, 14}, 20.0f, PAD, 2.2f);
  s.ellipse({43, 16}, {9.0f, 7.5f}, outlined(hex(PAD.darkened(0.2f)), OUTLINE, 1.6f));
  s.ellipse({43, 16}, {4.0f, 3.2f}, filled(hex(TENTACLE.darkened(0.35f))));
  s.ellipse({36, 9}, {5.0f, 2.2f}, filled(hex(WHITE), 0.45f));
}

void spade(Svg& s, Color c) {
  tip_stub(s, 20.0f, 10.0f, 24.0f);
  const Vec2 point{63, 20}, shoulder_up{44, 5}, shoulder_dn{44, 35}, barb_up{24, 2}, barb_dn{24, 38};
  const Vec2 notch_up{30, 17}, notch_dn{30, 23};
  PathD whole = smooth_closed({point, shoulder_up, barb_up, notch_up, notch_dn, barb_dn, shoulder_dn}, 0.35f);
  s.path(whole, filled(hex(c.darkened(0.25f))));
  // The lit half, like the drawn spade: the upper side of its midline.
  PathD lit;
  lit.move(point).line(shoulder_up).line(barb_up).line(notch_up).line({38, 20}).close();
  s.path(lit, filled(s.linear({24, 4}, {60, 20}, {{0.0f, c.lightened(0.45f)}, {1.0f, c.lightened(0.15f)}}), 0.9f));
  s.path(whole, stroked(OUTLINE, 2.2f));
  s.path(PathD().move({34, 20}).line({58, 20}), stroked(c.darkened(0.5f), 1.4f, 0.7f));
  s.ellipse({46, 12}, {5.0f, 2.0f}, filled(hex(WHITE), 0.55f));
}

void spade_memetic(Svg& s) { spade(s, MEMETIC); }
void spade_antimemetic(Svg& s) { spade(s, ANTIMEMETIC); }

}  // namespace

void add_creature_sprites(std::vector<SpriteRecipe>& out) {
  out.push_back({"oggle/tentacle_body", 400, 40, tentacle_strip});
  out.push_back({"oggle/tentacle_pad", 64, 32, tentacle_pad});
  out.push_back({"oggle/spade_memetic", 64, 40, spade_memetic});
  out.push_back({"oggle/spade_antimemetic", 64, 40, spade_antimemetic});
}

}  // namespace sprite_gen
