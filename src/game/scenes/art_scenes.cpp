/*
 * Builds node trees that put the game's drawing on show without a wave being played. make_scene
 * matches a name to a builder, which hangs a floor, creatures, displayed enemies and labels under
 * one root; the order of adding matters, as it decides what updates and draws first. Driver nodes
 * feed touch input or refill timers each frame, so that effects which would run out stay visible.
 * Scenes that need chance make one generator from the context's seed and draw from it here only
 * while building, so a new draw in a builder shifts whatever is placed after it.
 */
#include "game/scenes/art_scenes.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/art/art.h"
#include "game/creature/player.h"
#include "game/data/data.h"
#include "game/entities/pickup.h"
#include "game/entities/projectile.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "game/thoughts/enemy_draw.h"
#include "game/world/world_host.h"
#include "platform/rng.h"

namespace umbra {

namespace {

// Kept in step by hand with the comparisons in make_scene: a name added here alone is listed but
// yields null, and one added there alone can be built but is not listed.
constexpr std::string_view SCENE_NAMES[] = {"oggle", "oggle-items", "thoughts", "thoughts-colorblind", "crowd"};
constexpr Color FLOOR{0.075f, 0.055f, 0.1f};
constexpr Color GRID{0.13f, 0.1f, 0.17f};
constexpr Color LABEL{0.82f, 0.78f, 0.9f};

// Without settings the DrawOptions defaults stand. The force flag can only switch the marks on;
// passing false leaves the player's own setting in place.
DrawOptions options_from(const GameContext& ctx, bool force_colorblind) {
  DrawOptions o;
  if (ctx.settings) {
    o.reduce_flashing = ctx.settings->v(settings::REDUCE_FLASHING);
    o.colorblind = ctx.settings->v(settings::COLORBLIND);
  }
  if (force_colorblind) o.colorblind = true;
  return o;
}

// Runs a function every frame, after the nodes added before it.
class Driver final : public Node {
 public:
  // The function must not be empty: update calls it without a check, and an empty std::function
  // throws.
  explicit Driver(std::function<void(float)> fn) : Node("Driver"), fn_(std::move(fn)) {}
  void update(float delta) override { fn_(delta); }

 private:
  std::function<void(float)> fn_;
};

// The floor: the tiled floor sprite, or a plain floor with a faint grid.
class Floor final : public Node {
 public:
  Floor(Art* art, Rect2 area, float grid) : Node("Floor"), art_(art), area_(area), grid_(grid) {}
  void draw(Canvas& canvas) override {
    if (!art_ || art_->headless()) return;
    if (const Texture* tile = art_->tex("arena/floor_tile")) {
      canvas.texture_rect(tile, area_, TextureDraw{.tile = true});
      return;
    }
    canvas.rect(area_, FLOOR);
    // Lines start one step in and stop short of the far edge, so a width of 1280 at a spacing of
    // 64 gets them from 64 to 1216. The spacing must be above zero, or the loop never ends.
    for (float x = area_.position.x + grid_; x < area_.end().x; x += grid_)
      canvas.line({x, area_.position.y}, {x, area_.end().y}, GRID, 1.0f);
    for (float y = area_.position.y + grid_; y < area_.end().y; y += grid_)
      canvas.line({area_.position.x, y}, {area_.end().x, y}, GRID, 1.0f);
  }

 private:
  Art* art_;
  Rect2 area_;
  float grid_;
};

class Labels final : public Node {
 public:
  struct Item {
    Vec2 at;
    std::string text;
    float size;
  };
  explicit Labels(Art* art) : Node("Labels"), art_(art) {}
  void add(Vec2 at, std::string text, float size = 13.0f) { items_.push_back({at, std::move(text), size}); }
  void draw(Canvas& canvas) override {
    if (!art_ || art_->headless()) return;
    for (const Item& it : items_) {
      TextStyle st{.size = it.size, .color = LABEL, .outline = 2.0f, .outline_color = Color{0.03f, 0.02f, 0.05f},
                   .align = HAlign::Center, .valign = VAlign::Center};
      canvas.text(it.at, it.text, st);
    }
  }

 private:
  Art* art_;
  std::vector<Item> items_;
};

// Thoughts on display: aged and cycled by the scene, drawn by the thought drawing.
class ThoughtShow final : public Node {
 public:
  struct Actor {
    std::unique_ptr<Enemy> thought;
    std::function<void(Enemy&, float)> animate;  // may be empty
    float opacity = 1.0f;                        // a lurking thought's fade
  };
  ThoughtShow(GameContext& ctx, bool colorblind) : Node("Thoughts"), ctx_(ctx), colorblind_(colorblind) {}

  // The returned reference survives later adds: the vector may move its Actors, but each Enemy
  // stays where it is on the heap. The scenes rely on this when they keep references to enemies
  // while adding more.
  Enemy& add(std::unique_ptr<Enemy> e, std::function<void(Enemy&, float)> animate = {}, float opacity = 1.0f) {
    actors_.push_back({std::move(e), std::move(animate), opacity});
    return *actors_.back().thought;
  }
  // Where the creature is, for the signs that point at it.
  Vec2 creature;
  // Takes precedence over the fixed point above when set. Not owned, and read on every draw, so
  // the creature must live as long as this node is drawn.
  const Player* follow = nullptr;

  void update(float delta) override {
    for (Actor& a : actors_) {
      // Age moves on before animate runs, so a callback that tests age sees this frame's value. A
      // flash of 1 fades at 6 per second and is gone after about 0.17 s.
      a.thought->age += delta;
      a.thought->flash = std::max(0.0f, a.thought->flash - 6.0f * delta);
      if (a.animate) a.animate(*a.thought, delta);
    }
  }
  void draw(Canvas& canvas) override {
    if (!ctx_.art || ctx_.art->headless()) return;
    DrawOptions options = options_from(ctx_, colorblind_);
    Vec2 target = follow ? follow->position : creature;
    for (Actor& a : actors_) {
      Enemy& e = *a.thought;
      // Puts the enemy at the origin, which is why the target is handed over relative to its
      // position. The opacity is pushed inside the transform and has to be popped before it, under
      // the same condition.
      canvas.push_transform(Transform2D::translation(e.position));
      if (a.opacity < 1.0f) canvas.push_opacity(a.opacity);
      draw_thought(canvas, *ctx_.art, e, options, target - e.position);
      if (a.opacity < 1.0f) canvas.pop_opacity();
      canvas.pop_transform();
    }
  }

 private:
  GameContext& ctx_;
  bool colorblind_;
  std::vector<Actor> actors_;
};

// Falls back to the first table entry when no ordinary kind has the behaviour, so callers can
// dereference the result without a check. The table must not be empty.
const data::EnemyDef* kind_with_behavior(std::string_view behavior) {
  for (const data::EnemyDef& d : data::ENEMIES)
    if (!d.boss && d.behavior == behavior) return &d;
  return &data::ENEMIES[0];
}

// The Enemy keeps a pointer to def, so def must outlive it; the callers here pass entries of the
// data::ENEMIES table. The three random draws happen with or without art, so a seed gives the same
// layout either way.
std::unique_ptr<Enemy> make_thought(Art* art, const data::EnemyDef& def, bool elite, Vec2 at, Rng& rng) {
  auto e = std::make_unique<Enemy>();
  e->kind = std::string(def.id);
  e->def = &def;
  e->radius = static_cast<float>(def.radius * data::ENEMY_SCALE) * (elite ? 1.45f : 1.0f);
  e->color = def.color;
  e->shape = def.shape.empty() ? std::string_view("circle") : def.shape;
  e->behavior = behavior_from_text(def.behavior);
  e->elite = elite;
  e->position = at;
  e->age = rng.randf_range(1.0f, 6.0f);
  e->wobble_seed = rng.randf_range(0.0f, TAU);
  // Half a turn over two points down the screen, as y grows downwards; the draw swings it by up to
  // 0.6 radians to either side.
  e->facing = Vec2::from_angle(rng.randf_range(-0.6f, 0.6f) + PI / 2.0f);
  if (def.behavior == "shield") e->shield_left = elite ? 8 : 5;
  if (art) {
    // An elite without a picture of its own borrows the plain kind's, and custom_elite_art is then
    // false so that the two cases can be told apart.
    const Texture* own = elite ? art->tex("enemies/" + std::string(def.id) + "_elite") : nullptr;
    e->sprite = own ? own : art->tex("enemies/" + std::string(def.id));
    e->custom_elite_art = own != nullptr;
  }
  return e;
}

// The parent owns the creature; the pointer is good for as long as the parent keeps it. The arena
// reaches 4000 units each way from the origin, far past the 1280 × 720 view, and the crowd scene
// replaces it with its own.
Player* add_creature(Node& parent, GameContext& ctx, Vec2 at) {
  auto* p = parent.add<Player>();
  p->art = ctx.art;
  p->settings = ctx.settings;
  p->headless = ctx.headless;
  p->position = at;
  p->arena = Rect2{-4000, -4000, 8000, 8000};
  return p;
}

// Steers a creature round a circle by its touch input, so it banks, trails and drags its tentacles.
void circle_driver(Node& parent, Player* p, float turn_rate) {
  auto phase = std::make_shared<float>(0.0f);
  // The angle sits behind a shared_ptr because the lambda is not mutable, so a float captured by
  // value could not be advanced. At 2.2 radians per second a full turn takes about 2.9 s. The
  // driver is added after the creature, so the heading it sets is there for the creature's next
  // update.
  p->active = true;
  parent.add<Driver>([p, phase, turn_rate](float delta) {
    *phase += turn_rate * delta;
    p->touch_vector = Vec2::from_angle(*phase);
  });
}

// The fixed fallback makes a scene repeat itself even when no seed was given.
uint64_t seed_of(const GameContext& ctx) { return ctx.has_seed ? ctx.seed : 7u; }

// --- the scenes -----------------------------------------------------------------

std::unique_ptr<Node> oggle_scene(GameContext& ctx) {
  auto root = std::make_unique<Node>("OggleScene");
  root->add<Floor>(ctx.art, Rect2{0, 0, 1280, 720}, 64.0f);
  Player* rest = add_creature(*root, ctx, {400, 380});
  rest->set_size_scale(1.8f);
  rest->size_scale = 1.8f;
  // Starts high in the view: the heading begins to the right and turns downwards, so the circle
  // lies below this point.
  Player* moving = add_creature(*root, ctx, {880, 170});
  moving->set_size_scale(1.8f);
  moving->size_scale = 1.8f;
  moving->stats.speed_mult = 1.3f;
  circle_driver(*root, moving, 2.2f);
  auto* labels = root->add<Labels>(ctx.art);
  labels->add({640, 40}, "Oggle", 24.0f);
  labels->add({400, 620}, "at rest");
  labels->add({880, 620}, "moving");
  return root;
}

std::unique_ptr<Node> oggle_items_scene(GameContext& ctx) {
  auto root = std::make_unique<Node>("OggleItemsScene");
  root->add<Floor>(ctx.art, Rect2{0, 0, 1280, 720}, 64.0f);
  Rng rng(seed_of(ctx));
  Player* p = add_creature(*root, ctx, {560, 390});
  p->set_size_scale(2.2f);
  p->size_scale = 2.2f;
  for (std::string_view id : {"tunnel_vision", "gaze_bolt", "barbed_lash", "ichor_spit", "dream_needle", "outburst"})
    p->add_weapon(id);
  for (std::string_view id : data::item_ids()) p->apply_item(id);
  p->apply_item("ink_sac:3");
  p->apply_item("second_iris");
  p->apply_item("lodestone_memory");

  auto* show = root->add<ThoughtShow>(ctx, false);
  show->follow = p;
  // Needs at least three entries in the enemy table. The enemy stands up and to the right of the
  // creature and is turned to face it.
  Enemy& target = show->add(make_thought(ctx.art, data::ENEMIES[2], false, {1040, 150}, rng));
  target.facing = (p->position - target.position).normalized();
  // Captured by value in the driver below, since this local is gone once the builder returns. The
  // enemy itself belongs to show.
  NodeRef<Enemy> target_ref(&target);
  root->add<Driver>([p, target_ref](float delta) {
    // The beam stays lit, the glows and pulses come back round.
    for (WeaponSlot& slot : p->weapons) {
      if (slot.id != "tunnel_vision") continue;
      // Refilled on every frame, so the beam's timer has no chance to run down.
      slot.beam_t = 0.15f;
      slot.beam_target = target_ref;
    }
    // Squaring the sine keeps it from going negative: the glow swings between 0.45 and 0.9, once
    // every 2.4 s or so.
    p->recall_glow = 0.45f + 0.45f * std::sin(p->time * 1.3f) * std::sin(p->time * 1.3f);
    p->forget_glow = 0.6f;
    // The next pulse waits until the newest one's t has passed 1.6. Its look depends on which 1.7
    // s slice of the creature's time it starts in: at 4.0 s that is slice 2, an even one, so it is
    // the pink pulse of radius 700.
    if (p->pulses.empty() || p->pulses.back().t > 1.6f) {
      bool recall = static_cast<int>(p->time / 1.7f) % 2 == 0;
      p->pulses.push_back({.t = 0.0f, .dur = recall ? 0.6f : 0.45f, .radius = recall ? 700.0f : 260.0f,
                           .color = recall ? Color{1.0f, 0.42f, 0.72f} : Color{0.33f, 0.25f, 0.85f}});
    }
    for (auto& pulse : p->pulses) pulse.t += delta;
    // A pulse stays listed past its own duration because its t times the next one. Dropped at 0.6
    // s, it would leave the list empty and a new pulse would start at once.
    std::erase_if(p->pulses, [](const Player::Pulse& q) { return q.t >= q.dur && q.t > 1.6f; });
    p->_orb_angle = std::fmod(p->_orb_angle + 2.6f * delta, TAU);
    p->look_override = Vec2{0.8f, -0.5f};
  });
  auto* labels = root->add<Labels>(ctx.art);
  labels->add({640, 40}, "Oggle with every item, six weapons and a lit beam", 22.0f);
  return root;
}

std::unique_ptr<Node> thoughts_scene(GameContext& ctx, bool colorblind) {
  auto root = std::make_unique<Node>(colorblind ? "ThoughtsColorblindScene" : "ThoughtsScene");
  root->add<Floor>(ctx.art, Rect2{0, 0, 1280, 720}, 64.0f);
  Rng rng(seed_of(ctx));
  auto* show = root->add<ThoughtShow>(ctx, colorblind);
  auto* labels = root->add<Labels>(ctx.art);
  labels->add({640, 28}, colorblind ? "Thoughts, colour-blind marks" : "Thoughts", 22.0f);
  // This scene has no creature, so the signs aim at a fixed point below the bottom edge of the
  // view.
  show->creature = {640, 900};

  std::vector<const data::EnemyDef*> kinds;
  for (const data::EnemyDef& d : data::ENEMIES)
    if (!d.boss) kinds.push_back(&d);
  float step = 1200.0f / static_cast<float>(kinds.size());
  for (size_t k = 0; k < kinds.size(); ++k) {
    float x = 40.0f + step * (static_cast<float>(k) + 0.5f);
    // Facing right, so trailing shapes trail along the row.
    show->add(make_thought(ctx.art, *kinds[k], false, {x, 120}, rng)).facing = Vec2{1, 0};
    show->add(make_thought(ctx.art, *kinds[k], true, {x, 290}, rng)).facing = Vec2{1, 0};
    // Neighbouring names alternate between two heights, so that long ones have room beside each
    // other.
    labels->add({x, k % 2 == 0 ? 190.0f : 205.0f}, std::string(kinds[k]->name), 11.0f);
  }
  labels->add({640, 360}, "elite", 13.0f);

  // The warning signs, each set on its fields and cycled as the behaviour would.
  struct Sign {
    const char* label;
    std::string_view behavior;
    std::function<void(Enemy&, float)> animate;
    float opacity = 1.0f;
  };
  // Makes a callback that holds one phase and runs its timer round. The length is added rather
  // than assigned, so overshoot carries over: with 0.65, a timer at -0.01 restarts at 0.64. One
  // addition is enough as long as a frame is shorter than the length.
  auto cycle = [](float length, Phase phase) {
    return [length, phase](Enemy& e, float delta) {
      e.phase = phase;
      e.phase_t -= delta;
      if (e.phase_t <= 0.0f) e.phase_t += length;
    };
  };
  std::vector<Sign> signs;
  signs.push_back({"disguised", "mimic", [](Enemy& e, float) { e.disguised = true; }});
  signs.push_back({"tell", "mimic", cycle(0.65f, Phase::Tell)});
  signs.push_back({"windup", "orbit", [](Enemy& e, float) { e.phase = Phase::Windup; }});
  // The ghost is placed anew each frame at a fixed offset up and to the left, and its timer
  // restarts at 0.4 whenever it runs out.
  signs.push_back({"blink ghost", "blink", [](Enemy& e, float delta) {
                     e.afterimage_t -= delta;
                     if (e.afterimage_t <= 0.0f) e.afterimage_t = 0.4f;
                     e.has_afterimage = true;
                     e.afterimage = e.position + Vec2{-34, -30};
                   }});
  signs.push_back({"forgotten", "chase", [](Enemy& e, float) { e.forget_time = 1.0f; }});
  // Needs no callback: make_thought has already given the shield behaviour its 5 points.
  signs.push_back({"shield", "shield", {}});
  signs.push_back({"latched", "leech", [](Enemy& e, float) { e.phase = Phase::Latched; }});
  signs.push_back({"lurking", "lurk", {}, 0.4f});
  // The flash starts when age falls in the first 0.02 s of a 1.2 s round. Frames of 1/60 s, about
  // 0.017, cannot step over that window; longer ones than 0.02 s can, and then miss a flash.
  signs.push_back({"hit flash", "chase", [](Enemy& e, float) {
                     if (std::fmod(e.age, 1.2f) < 0.02f) e.flash = 1.0f;
                   }});
  signs.push_back({"aim", "sniper", cycle(1.1f, Phase::Aim)});
  // The timer falls from 0.25 to -0.5 before it starts over, so it is above zero for a third of
  // each 0.75 s round.
  signs.push_back({"beam", "sniper", [](Enemy& e, float delta) {
                     e.beam_t -= delta;
                     if (e.beam_t <= -0.5f) e.beam_t = 0.25f;
                   }});
  signs.push_back({"fuse", "burst", cycle(0.75f, Phase::Fuse)});
  // Twelve signs give a step of 100, which centres the first at x = 90 and the last at 1190, with
  // an even margin on both sides.
  float sign_step = 1200.0f / static_cast<float>(signs.size());
  for (size_t k = 0; k < signs.size(); ++k) {
    float x = 40.0f + sign_step * (static_cast<float>(k) + 0.5f);
    const data::EnemyDef* def = kind_with_behavior(signs[k].behavior);
    // The callback is copied into the show, because the signs list ends with this function.
    Enemy& e = show->add(make_thought(ctx.art, *def, false, {x, 540}, rng), signs[k].animate, signs[k].opacity);
    e.aim_dir = Vec2{0, 1};
    e.facing = Vec2{0, 1};
    // A step of zero sets the sign's fields at once, so it shows even if the scene is drawn before
    // its first update.
    if (signs[k].animate) signs[k].animate(e, 0.0f);
    labels->add({x, 480}, signs[k].label, 12.0f);
  }
  return root;
}

// Memory pickups and shots of the busy arena, drawn by the pickups and
// projectiles themselves (with their art, the kinds' colour effect and the
// weapons' own shots) but moved here, so they never touch the thoughts.
// It stands in as the memories' world host, for the looks they draw with.
class Clutter final : public Node, public WorldHost {
 public:
  Clutter(GameContext& ctx, Rng& rng, const Player* creature) : Node("Clutter"), ctx_(ctx), creature_(creature) {
    const Texture* gem = ctx_.art && !ctx_.art->headless() ? ctx_.art->tex("pickups/memory_shard") : nullptr;
    std::vector<std::string_view> droppers;
    for (const data::EnemyDef& d : data::ENEMIES)
      if (!d.boss) droppers.push_back(d.id);
    for (int k = 0; k < 400; ++k) {
      auto p = std::make_unique<Pickup>();
      p->position = {rng.randf_range(60, 1740), rng.randf_range(60, 1140)};
      // Mostly single memories, as a wave leaves them, with a few larger drops.
      size_t tier = k % 23 == 0 ? 0 : k % 11 == 0 ? 1 : k % 5 == 0 ? 2 : 3;
      // The tests go from the rarest drop to the commonest, and the first match wins: k = 0 fits
      // all three and gets tier 0, 55 gets tier 1, 10 gets tier 2 and 1 gets tier 3. randi_range
      // includes its upper end, hence the size less one.
      p->set_tier(data::CURRENCY_TIERS[tier], droppers[static_cast<size_t>(rng.randi_range(0, int(droppers.size()) - 1))]);
      p->sprite = gem;
      p->time = rng.randf_range(0, TAU);
      // A plain pointer back to this node is enough, because the node owns the pickups and they go
      // with it.
      p->world = this;
      gems_.push_back(std::move(p));
    }
    auto ids = data::weapon_ids();
    for (int k = 0; k < 300; ++k) {
      const data::WeaponDef* w = data::weapon(ids[static_cast<size_t>(k) % ids.size()]);
      // A beam has no shot that travels. Skipping it leaves fewer than 300 shots, and it happens
      // before any random draw.
      if (w->kind == "beam") continue;
      auto shot = std::make_unique<Projectile>();
      shot->radius = static_cast<float>(w->size);
      shot->color = w->color;
      shot->kind = shot_kind_from_text(w->kind);
      if (ctx_.art && !ctx_.art->headless()) shot->sprite = ctx_.art->tex("projectiles/" + std::string(w->id));
      shot->age = rng.randf_range(0, 2);
      // Braces evaluate their parts from left to right, so the direction is drawn before the
      // distance on every compiler. Written as ordinary function arguments, the two draws could
      // change places and the same seed would give another picture.
      shots_.push_back({Vec2::from_angle(rng.randf_range(0, TAU)), rng.randf_range(30, 600), w, std::move(shot)});
    }
  }
  DrawOptions draw_options() const override { return looks_; }
  void update(float delta) override {
    for (Shot& s : shots_) {
      // Shots fly at half their weapon's speed, so 400 becomes 200 units per second. Past 640 they
      // start again at 30, which keeps their number constant without making new ones.
      s.distance += static_cast<float>(s.weapon->speed) * delta * 0.5f;
      if (s.distance > 640.0f) s.distance = 30.0f;
      s.shot->age += delta;
    }
    for (auto& g : gems_) g->time += delta;
  }
  void draw(Canvas& canvas) override {
    if (!ctx_.art || ctx_.art->headless()) return;
    // Has to come before the pickups draw, since draw_options hands them this copy.
    looks_ = options_from(ctx_, false);
    for (auto& g : gems_) {
      canvas.push_transform(Transform2D::make(g->position, 0.0f));
      g->draw(canvas);
      canvas.pop_transform();
    }
    // Distances are measured from the creature's present place, so the whole fan of shots moves
    // along with it.
    Vec2 from = creature_ ? creature_->position : Vec2{900, 600};
    for (Shot& s : shots_) {
      float angle = s.dir.angle();
      s.shot->rotation = angle;
      canvas.push_transform(Transform2D::make(from + s.dir * s.distance, angle));
      s.shot->draw(canvas);
      canvas.pop_transform();
    }
  }

 private:
  struct Shot {
    Vec2 dir;
    float distance;
    const data::WeaponDef* weapon;
    std::unique_ptr<Projectile> shot;
  };
  GameContext& ctx_;
  const Player* creature_;
  std::vector<std::unique_ptr<Pickup>> gems_;
  DrawOptions looks_;  // read once per frame, for every memory
  std::vector<Shot> shots_;
};

std::unique_ptr<Node> crowd_scene(GameContext& ctx) {
  auto root = std::make_unique<Node>("CrowdScene");
  // The whole 1800 × 1200 arena, scaled to fit the 1280 × 720 view.
  auto* world = root->add<Node>("World");
  // At 0.6 the arena measures 1080 × 720, which fills the height; the 200 units left over in width
  // are split into 100 on each side.
  world->position = {100, 0};
  world->scale = {0.6f, 0.6f};
  world->add<Floor>(ctx.art, Rect2{0, 0, 1800, 1200}, 90.0f);
  Rng rng(seed_of(ctx));

  // Added ahead of the creature so that the creature is drawn over the crowd.
  auto* show = world->add<ThoughtShow>(ctx, false);
  Player* p = add_creature(*world, ctx, {900, 330});
  p->arena = Rect2{0, 0, 1800, 1200};
  p->stats.speed_mult = 1.25f;
  for (std::string_view id :
       {"tunnel_vision", "gaze_bolt", "barbed_lash", "recurring_dream", "dream_needle", "rabbit_hole"})
    p->add_weapon(id);
  for (std::string_view id : data::item_ids()) p->apply_item(id);
  circle_driver(*world, p, 1.2f);
  show->follow = p;
  auto* clutter = world->add<Clutter>(ctx, rng, p);
  // Built this late because it needs the creature, then moved to index 1, straight after the
  // floor.
  world->move_child(clutter, 1);  // under the thoughts and the creature

  std::vector<const data::EnemyDef*> kinds;
  for (const data::EnemyDef& d : data::ENEMIES)
    if (!d.boss && d.min_wave <= 19) kinds.push_back(&d);
  std::vector<Enemy*> crowd;
  for (int k = 0; k < 140; ++k) {
    // At least one kind must have passed the filter, or the range would be empty. The draws for
    // kind, angle, distance, elite and then make_thought follow a fixed order; one more in between
    // changes all the enemies after it.
    const data::EnemyDef& def = *kinds[static_cast<size_t>(rng.randi_range(0, static_cast<int>(kinds.size()) - 1))];
    float ang = rng.randf_range(0, TAU);
    float dist = rng.randf_range(160, 640);
    // Stretching the ring by 1.3 across and 0.85 down suits the wide arena: a distance of 640
    // reaches 832 sideways and 544 up or down, still inside the margin of 40 used by the clamp.
    Vec2 at{900 + std::cos(ang) * dist * 1.3f, 600 + std::sin(ang) * dist * 0.85f};
    at = Rect2{40, 40, 1720, 1120}.clamp_point(at);
    bool elite = rng.randf() < 0.08f;
    Enemy& e = show->add(make_thought(ctx.art, def, elite, at, rng), [p](Enemy& self, float delta) {
      // Drift toward the creature and turn to face it, but never reach it.
      Vec2 to = p->position - self.position;
      float d = to.length();
      // The test keeps the division away from a zero length. Within 150 units an enemy stops
      // moving but goes on turning.
      if (d > 1.0f) self.facing = to / d;
      if (d > 150.0f) self.position += self.facing * (20.0f * delta);
    });
    crowd.push_back(&e);
  }
  // The beam is held on the first enemy made; the loop above always adds 140, so front() has
  // something to return.
  NodeRef<Enemy> target(crowd.front());
  world->add<Driver>([p, target](float) {
    for (WeaponSlot& slot : p->weapons)
      if (slot.id == "tunnel_vision") {
        slot.beam_t = 0.15f;
        slot.beam_target = target;
      }
  });
  // Hung on the root rather than on world, so the 0.6 scale does not shrink the text.
  auto* labels = root->add<Labels>(ctx.art);
  labels->add({640, 18}, "Wave 19", 18.0f);
  return root;
}

}  // namespace

// The span views a constant array that lasts as long as the program, so callers may keep it.
std::span<const std::string_view> art_scene_names() { return SCENE_NAMES; }

// Names must match exactly, including case. The caller owns the tree, and some of its nodes keep a
// reference to the context.
std::unique_ptr<Node> make_scene(std::string_view name, GameContext& context) {
  if (name == "oggle") return oggle_scene(context);
  if (name == "oggle-items") return oggle_items_scene(context);
  if (name == "thoughts") return thoughts_scene(context, false);
  if (name == "thoughts-colorblind") return thoughts_scene(context, true);
  if (name == "crowd") return crowd_scene(context);
  return nullptr;
}

}  // namespace umbra
