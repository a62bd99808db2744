/*
 * Draws memory gems and flies them home. set_tier turns a denomination and a thought kind into
 * value, shape, colour and a shared recolouring material; draw asks that material for a shifted
 * copy of the sprite, or falls back to a plain diamond. update moves the pickup once it is
 * recalled or near enough, and pays its value to the world once, on arrival.
 */
#include "game/entities/pickup.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "game/art/art.h"
#include "platform/texture_atlas.h"
#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/world/world_host.h"

namespace umbra {

namespace {

struct Hsv {
  float h = 0, s = 0, v = 0;
};

// Hue comes out in 0..1, saturation as the channel spread over the largest channel. The default
// gem (1, 0.45, 0.8) has spread 0.55 with red largest, so h is -0.64 + 6 = 5.36 and the hue 0.89.
// Greys have no spread and keep hue 0.
Hsv to_hsv(Color c) {
  float mx = std::max({c.r, c.g, c.b});
  float mn = std::min({c.r, c.g, c.b});
  float d = mx - mn;
  Hsv out;
  out.v = mx;
  out.s = mx > 0.0f ? d / mx : 0.0f;
  if (d > 0.0f) {
    float h;
    if (mx == c.r)
      h = (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f);
    else if (mx == c.g)
      h = (c.b - c.r) / d + 2.0f;
    else
      h = (c.r - c.g) / d + 4.0f;
    out.h = h / 6.0f;
  }
  return out;
}

Color kind_color(const data::EnemyDef& def) { return def.has_gem ? def.gem : def.color; }

struct TierLook {
  int value;
  int pips;
  float semitones;
};
constexpr TierLook TIER_LOOKS[] = {{25, 4, -12.0f}, {10, 3, -7.0f}, {5, 2, -5.0f}, {1, 1, 0.0f}};

// Matches exact values only; for any other value the callers turn nullptr into one pip and an
// unshifted pitch.
const TierLook* look_of(int value) {
  for (const auto& t : TIER_LOOKS)
    if (t.value == value) return &t;
  return nullptr;
}

struct Gem {
  float x, y, size, tilt;
};

}  // namespace

const HueShiftMaterial* hue_material_for(std::string_view kind) {
  if (kind.empty()) return nullptr;
  const data::EnemyDef* def = data::enemy(kind);
  if (!def) return nullptr;
  // Node pointers into the map stay valid as it grows.
  static std::map<std::string, HueShiftMaterial, std::less<>> cache;
  auto it = cache.find(kind);
  if (it == cache.end()) {
    HueShiftMaterial m;
    m.target_hue = to_hsv(kind_color(*def)).h;
    it = cache.emplace(std::string(kind), m).first;
  }
  return &it->second;
}

const Texture* HueShiftMaterial::apply(const Texture* art) const {
  if (!art || !art->image()) return art;
  for (const auto& [id, tex] : shifted_)
    if (id == art->id()) return tex.get();
  TextureRef tex = Texture::from_image(art->image()->hue_shifted(target_hue, saturation, brightness));
  // Beside its source in the art's atlas, so memories of every kind share a draw call.
  if (auto atlas = TextureAtlas::of(*art)) atlas->add(*tex);
  // The reference kept here holds the copy alive, so the raw pointer returned stays valid after
  // tex goes out of scope.
  shifted_.emplace_back(art->id(), tex);
  return tex.get();
}

Pickup::Pickup() : Node("Pickup") {}

void Pickup::set_tier(const data::CurrencyTier& tier, std::string_view kind) {
  value = tier.value;
  draw_scale = static_cast<float>(tier.scale);
  shape = tier.shape.empty() ? std::string_view("shard") : tier.shape;
  const data::EnemyDef* def = kind.empty() ? nullptr : data::enemy(kind);
  // Without a known kind, colour and material stay as they were.
  if (!def) return;
  Hsv hsv = to_hsv(kind_color(*def));
  // The floor of 0.55 keeps a greyish kind's gem visibly coloured.
  gem_color = Color::from_hsv(hsv.h, std::min(std::max(hsv.s, 0.55f), 1.0f), 1.0f);
  material = hue_material_for(kind);
}

float Pickup::sound_pitch(int value) {
  const TierLook* t = look_of(value);
  // Twelve semitones down halve the factor: value 25 at -12 gives 0.5, value 5 at -5 gives about
  // 0.75.
  return std::pow(2.0f, (t ? t->semitones : 0.0f) / 12.0f);
}

int Pickup::pips(int value) {
  const TierLook* t = look_of(value);
  return t ? t->pips : 1;
}

void Pickup::update(float delta) {
  time += delta;
  if (collected || !player) return;
  Vec2 to_player = player->position - position;
  float d = to_player.length();
  // Pickups fly whether or not the creature is active, and never expire.
  if (recalled || d < player->stats.pickup_range) {
    Vec2 goal = to_player.normalized() * FLY_SPEED;
    // velocity is kept when the creature leaves the range, so a pickup that stopped resumes at its
    // old speed instead of easing in from rest.
    velocity = approach(velocity, goal, FLY_EASE, delta);
    position += velocity * delta;
    // d was measured before this frame's move, so payment comes the frame after the gem gets
    // close.
    if (d < COLLECT_DISTANCE) {
      collected = true;
      if (world) {
        world->collect_shards(value);
        world->play_sfx("pickup", sound_pitch(value));
      }
      queue_free();
    }
  }
}

// color reaches only the fallback diamond, since art arrives already recoloured. Both paths must
// pop the transform pushed here.
void Pickup::draw_gem(Canvas& canvas, const Texture* art, Vec2 at, float size, float tilt, Color color) const {
  canvas.push_transform(Transform2D::make(at, tilt));
  if (art) {
    Art::draw_fitted(canvas, art, {}, size);
    canvas.pop_transform();
    return;
  }
  float hh = size * 0.5f, hw = 0.36f * size;
  const Vec2 diamond[4] = {{0, -hh}, {hw, 0}, {0, hh}, {-hw, 0}};
  canvas.polygon(diamond, color);
  const Vec2 shine[3] = {{0, -hh}, {hw, 0}, {0, 0}};
  canvas.polygon(shine, Color{1, 1, 1, 0.45f});
  canvas.pop_transform();
}

void Pickup::draw(Canvas& canvas) {
  float s = BASE_SIZE * draw_scale;
  if (!canvas.may_show({}, 3.0f * s + 4.0f)) return;
  Vec2 bob{0.0f, 2.0f * std::sin(3.0f * time)};
  // The colour shift of a kind's memories lands on the gem colour itself.
  Color c = gem_color;
  if (material) c = Color::from_hsv(material->target_hue, std::min(1.0f, to_hsv(gem_color).s * material->saturation),
                                     material->brightness);
  // The art is pink; the kind's effect turns it to the kind's hue.
  const Texture* art = material ? material->apply(sprite) : sprite;
  // Offsets and sizes are fractions of s, so each shape scales with the tier; the gem drawn last
  // lies on top.
  if (shape == "twin") {
    draw_gem(canvas, art, bob + Vec2{-0.2f * s, 0.05f * s}, 0.8f * s, -0.3f, c);
    draw_gem(canvas, art, bob + Vec2{0.22f * s, -0.05f * s}, 0.8f * s, 0.25f, c);
  } else if (shape == "cluster") {
    draw_gem(canvas, art, bob + Vec2{-0.3f * s, 0.12f * s}, 0.62f * s, -0.45f, c);
    draw_gem(canvas, art, bob + Vec2{0.3f * s, 0.12f * s}, 0.62f * s, 0.45f, c);
    draw_gem(canvas, art, bob + Vec2{0.0f, -0.08f * s}, 0.8f * s, 0.0f, c);
  } else if (shape == "crystal") {
    draw_gem(canvas, art, bob + Vec2{-0.36f * s, 0.25f * s}, 0.45f * s, -0.5f, c);
    draw_gem(canvas, art, bob + Vec2{0.36f * s, 0.25f * s}, 0.45f * s, 0.5f, c);
    draw_gem(canvas, art, bob + Vec2{0.0f, -0.05f * s}, s, 0.0f, c);
  } else {
    draw_gem(canvas, art, bob, s, 0.0f, c);
  }
  // Read at draw time, so a change of the setting marks the memories already lying there.
  if (world && world->draw_options().colorblind) {
    int n = pips(value);
    float y = bob.y + 13.0f * draw_scale;
    // Centres the row at 6 units a pip: four run from x -9 to 9, a single one sits at 0.
    float x0 = -(n - 1) * 3.0f;
    for (int i = 0; i < n; ++i) {
      Vec2 p{x0 + 6.0f * i, y};
      canvas.circle(p, 2.6f, Color{0, 0, 0, 0.8f});
      canvas.circle(p, 1.8f, Color::white());
    }
  }
}

}  // namespace umbra
