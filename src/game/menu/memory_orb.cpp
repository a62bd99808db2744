/*
 * Animates a circular menu button and paints it. Each update eases glow and dimness toward the
 * active and dim flags, then writes the node's position from center(). Painting derives scale and
 * opacity from those same eased values plus absorb, so movement, size and fading stay in step. The
 * costly translucent layers go through a cached picture, while sprites, arcs and text are drawn
 * afresh over it.
 */
#include "game/menu/memory_orb.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/art/art.h"
#include "game/services/settings.h"
#include "platform/picture.h"

namespace umbra {

namespace {

constexpr Color LABEL_OUTLINE{0.04f, 0.0f, 0.08f, 0.9f};
constexpr Color OVER_BRIGHT{1.35f, 1.3f, 1.4f};

}  // namespace

MemoryOrb::MemoryOrb(const MemoryOrbDesc& desc)
    : BaseButton("MemoryOrb"),
      id(desc.id),
      label_text(desc.label_text),
      tint(desc.tint),
      radius(desc.radius),
      tau(desc.tau),
      art_(desc.art),
      soft_layers_(std::make_unique<Picture>(PictureDesc{.texel_for_texel = true})) {
  focus_mode = FocusMode::All;
  if (Settings* st = desc.settings) {
    reduce_flashing_ = st->v(settings::REDUCE_FLASHING);
    st->changed.connect(*this, [this, st](SettingId key) {
      if (key == settings::REDUCE_FLASHING) reduce_flashing_ = st->v(settings::REDUCE_FLASHING);
    });
  }
  set_custom_minimum_size({2 * radius, 2 * radius});
  set_size({2 * radius, 2 * radius});
  // Without art, or with a headless one, both sprites stay null and paint falls back to the drawn
  // orb.
  if (art_ && !art_->headless()) {
    own_sprite_ = art_->tex("ui/menu_" + id);
    orb_sprite_ = art_->tex("ui/memory_orb");
  }
}

MemoryOrb::~MemoryOrb() = default;

// The two sines run at different rates, so the orb wanders instead of sliding along a line, at
// most 6 sideways and 8 vertically.
Vec2 MemoryOrb::bob() const { return {6.0f * std::sin(0.9f * tau), 8.0f * std::sin(1.3f * tau + 1.0f)}; }

// Squaring absorb makes the pull start slowly: at 0.5 the orb has covered a quarter of the way. At
// 1 it sits exactly on absorb_to, whatever the bob.
Vec2 MemoryOrb::center() const {
  Vec2 c = home + bob() + outward * (26.0f * dimness);
  return c + (absorb_to - c) * (absorb * absorb);
}

// Full glow gives 1.14, full dimness 0.92, and a fully absorbed orb keeps 15 percent of its size.
float MemoryOrb::draw_scale() const { return (1.0f + 0.14f * glow - 0.08f * dimness) * (1.0f - 0.85f * absorb); }

float MemoryOrb::draw_opacity() const { return (1.0f - 0.5f * dimness) * (1.0f - 0.6f * absorb); }

// Hits are tested against a circle with 5 percent slack, so the corners of the square control
// don't respond.
bool MemoryOrb::has_point(Vec2 local) const {
  return local.distance_to(Vec2{radius, radius}) <= 1.05f * radius;
}

void MemoryOrb::place() { position = center() - Vec2{radius, radius}; }

void MemoryOrb::update(float delta) {
  BaseButton::update(delta);
  tau += delta;
  // The inner clamp limits the step but never overshoots the target: a full change of glow takes
  // 0.2 s, one of dimness 0.25 s.
  glow = std::clamp(glow + std::clamp((active ? 1.0f : 0.0f) - glow, -5.0f * delta, 5.0f * delta), 0.0f, 1.0f);
  dimness = std::clamp(dimness + std::clamp((dim ? 1.0f : 0.0f) - dimness, -4.0f * delta, 4.0f * delta), 0.0f, 1.0f);
  place();
}

// The halo and, for the drawn orb, its three body discs: many large
// translucent layers that change only with the glow, the opacity and the
// size on screen. They are painted once into a picture at the orb's pixel
// size and drawn as one quad on whole pixels; a change of glow or dimming
// paints it again for the few frames it lasts.
void MemoryOrb::paint_soft_layers(Canvas& canvas, float opacity, bool body) {
  const float r = radius;
  const Transform2D& t = canvas.transform();
  const float scale = t.uniform_scale();
  // The largest halo ring reaches 1.6 r, so the picture must hold that plus a small margin: r = 66
  // at scale 1 gives 106 + 2 = 108, a 216 pixel square.
  const int half = int(std::ceil(1.6f * r * scale)) + 2;
  // Every value the painter reads must be in this key, or a stale picture is shown. Position is
  // left out, so bobbing alone causes no repaint.
  const float key[] = {tint.r, tint.g, tint.b, r, glow, opacity, scale, body ? 1.0f : 0.0f};
  const Texture* picture = soft_layers_->get(key, 2 * half, 2 * half, [&](Canvas& p) {
    p.push_transform(Transform2D::make(Vec2{float(half), float(half)}, 0.0f, Vec2{scale, scale}));
    p.push_opacity(opacity);
    // Halo rings of one colour: blended in any order they give the same
    // pixels, so they go largest first as one layered mesh.
    std::array<float, 5> halo_radii;
    std::array<Color, 5> halo_colors;
    for (int k = 0; k < 5; ++k) {
      halo_radii[size_t(4 - k)] = r * (1.0f + 0.12f * float(k + 1));
      halo_colors[size_t(4 - k)] = tint.with_alpha((0.05f + 0.07f * glow) * (1.0f - 0.15f * float(k)));
    }
    p.disc_layers({}, halo_radii, halo_colors);
    if (body) {
      p.circle({}, r, tint.darkened(0.75f).with_alpha(0.9f));
      p.circle({}, 0.92f * r, tint.darkened(0.45f).with_alpha(0.55f));
      p.circle({0.0f, 0.18f * r}, 0.7f * r, tint.darkened(0.7f).with_alpha(0.35f));
    }
    p.pop_opacity();
    p.pop_transform();
  });
  if (!picture) return;
  const Vec2 at = t.xform(Vec2{r, r});
  const Vec2 corner{std::round(at.x) - float(half), std::round(at.y) - float(half)};
  // The corner is already in target pixels; the current transform would move and scale it a second
  // time.
  canvas.push_absolute_transform(Transform2D{});
  soft_layers_->draw(canvas, Rect2{corner, Vec2{float(2 * half), float(2 * half)}});
  canvas.pop_transform();
}

void MemoryOrb::paint(Canvas& canvas) {
  const float r = radius;
  const Vec2 c{r, r};
  // Scales about the orb's centre. This must be pushed before the soft layers are painted, since
  // they take their pixel size from the canvas transform.
  canvas.push_transform(Transform2D::make(c, 0.0f, Vec2{draw_scale(), draw_scale()}) *
                        Transform2D::translation(-c));
  const bool drawn_body = !own_sprite_ && !orb_sprite_;
  // Opacity is painted into the picture, so it is passed here before push_opacity; the other order
  // would fade the halo twice.
  paint_soft_layers(canvas, draw_opacity(), drawn_body);
  canvas.push_opacity(draw_opacity());

  if (own_sprite_) {
    Color lift = Color::white().lerp(OVER_BRIGHT, glow);
    Art::draw_fitted(canvas, own_sprite_, c, 2.2f * r, lift);
    if (glow > 0.01f) {
      canvas.ring(c, 1.12f * r, tint.lightened(0.55f).with_alpha(0.35f * glow), 12.0f);
      canvas.ring(c, 1.12f * r, tint.lightened(0.8f).with_alpha(0.95f * glow), 4.0f);
    }
    // This early return skips the label and must undo both pushes itself.
    canvas.pop_opacity();
    canvas.pop_transform();
    return;
  }

  if (orb_sprite_) {
    Art::draw_fitted(canvas, orb_sprite_, c, 2.2f * r, tint.lightened(0.2f * glow));
  } else {
    float shimmer = 0.5f + 0.5f * std::sin(2.0f * tau);
    for (int w = 0; w < 3; ++w) {
      // Each arc turns at its own speed, 0.6, 0.85 and 1.1 radians per second from the inside out.
      float start = tau * (0.6f + 0.25f * float(w)) + 2.1f * float(w);
      canvas.arc(c, r * (0.45f + 0.13f * float(w)), start, start + 1.6f,
                 tint.lightened(0.4f).with_alpha(0.25f + 0.2f * glow), 2.0f);
    }
    canvas.ring(c, r, tint.lightened(0.3f).with_alpha(0.7f + 0.3f * glow), 2.5f + 1.5f * glow);
    // The highlight swings between 0.35 and 0.5, or holds at 0.35 when flashing is reduced.
    float highlight = 0.35f + (reduce_flashing_ ? 0.0f : 0.15f * shimmer);
    canvas.circle(c + Vec2{-0.38f * r, -0.42f * r}, 0.14f * r, Color{1, 1, 1, highlight});
    canvas.circle(c + Vec2{-0.2f * r, -0.55f * r}, 0.06f * r, Color{1, 1, 1, 0.3f});
  }

  float size = label_size();
  Color text = Color::white().lerp(tint.lightened(0.6f), 0.3f - 0.3f * glow);
  TextStyle st{.size = size, .color = text, .outline = 6.0f, .outline_color = LABEL_OUTLINE,
               .align = HAlign::Center, .valign = VAlign::Baseline};
  canvas.text(c + Vec2{0.0f, 0.35f * size}, label_text, st);

  canvas.pop_opacity();
  canvas.pop_transform();
}

}  // namespace umbra
