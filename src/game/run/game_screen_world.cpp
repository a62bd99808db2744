// The game screen's world services: bringing thoughts, bosses, shots,
// hazards, memories and effects into their layers, clearing the arena for the
// director, and the developer panel's tools.
#include <cmath>

#include "game/art/art.h"
#include "game/entities/ability_glow.h"
#include "game/entities/bomb.h"
#include "game/entities/darkness.h"
#include "game/entities/enemy_projectile.h"
#include "game/entities/enemy_shot.h"
#include "game/entities/floating_text.h"
#include "game/entities/fog_patch.h"
#include "game/entities/fx_ring.h"
#include "game/entities/pickup.h"
#include "game/entities/projectile.h"
#include "game/entities/vortex.h"
#include "game/run/game_screen.h"
#include "game/run/rewards.h"
#include "game/thoughts/boss.h"
#include "game/thoughts/enemy.h"

namespace umbra {

namespace {

constexpr float DROP_SCATTER = 14.0f;
constexpr float FRAGMENT_SPREAD = 0.6f;  // share of the parent's radius
constexpr float FRAGMENT_PUSH = 320.0f;
constexpr Color VANISH_RING{0.75f, 0.6f, 1.0f};

Enemy& as_enemy(const std::unique_ptr<Node>& n) { return static_cast<Enemy&>(*n); }

}  // namespace

// --- thoughts and bosses ------------------------------------------------------------------

// Every child of the thoughts layer is an Enemy (or a boss built on it):
// only the spawner, the boss schedule and the fragment service add to it.
Enemy* GameScreen::spawn_enemy(std::string_view kind, Vec2 pos, bool elite) {
  const data::EnemyDef* def = data::enemy(kind);
  if (!def) return nullptr;
  auto e = std::make_unique<Enemy>();
  e->kind = std::string(def->id);
  e->setup(*def, run_->wave(), player, this, run_->mods(), elite, general_rng());
  if (Art* art = context_.art) {
    std::string id = "enemies/" + e->kind;
    if (elite) e->sprite = art->tex(id + "_elite");
    if (e->sprite) {
      e->custom_elite_art = true;
    } else {
      e->sprite = art->tex(id);  // none: the thought draws its shape
    }
  }
  run_->thought_spawned(def->id);
  e->arena = ARENA;
  e->position = pos;
  return enemies_layer->add_child(std::move(e));
}

Enemy* GameScreen::spawn_boss_at(std::string_view kind, Vec2 pos) {
  const data::EnemyDef* def = data::enemy(kind);
  if (!def) return nullptr;
  const data::LevelMods& mods = run_->mods();
  int wave = run_->wave();
  auto e = std::make_unique<Boss>();
  e->kind = std::string(def->id);
  e->setup(*def, wave, player, this, mods, general_rng());
  // A boss lasts at least as long as the build needs to deal its dps_seconds
  // (longer at each return of an endless run).
  float by_dps = player->estimated_dps() * float(def->dps_seconds) * float(mods.boss_hp) *
                 float(data::boss_return_factor(wave));
  if (by_dps > e->max_hp) {
    e->max_hp = by_dps;
    e->hp = by_dps;
  }
  if (Art* art = context_.art) {
    e->sprite = art->tex("enemies/" + e->kind);
    if (!e->sprite && !def->fallback_sprite.empty()) {
      e->sprite = art->tex(def->fallback_sprite);
      e->fallback_art = e->sprite != nullptr;
    }
  }
  e->arena = ARENA;
  e->position = pos;
  return enemies_layer->add_child(std::move(e));
}

const ThoughtGrid* GameScreen::thought_grid() {
  if (!tree()) return nullptr;
  // A small crowd under few shots is walked faster than the grid is rebuilt;
  // both answer alike.
  if (tree()->group_size("enemies") < GRID_MIN_CROWD && int(projectiles_layer->child_count()) < GRID_MIN_SHOTS)
    return nullptr;
  if (grid_generation_ != WorldHost::crowd_generation()) {
    grid_.rebuild(tree()->group("enemies"));
    grid_generation_ = WorldHost::crowd_generation();
  }
  return &grid_;
}

int GameScreen::disguised_count() const {
  int n = 0;
  for (const auto& c : enemies_layer->children())
    if (static_cast<const Enemy&>(*c).disguised) ++n;
  return n;
}

void GameScreen::spawn_fragments(Enemy& parent) {
  if (!parent.def) return;
  for (int k = 0; k < Enemy::FRAGMENTS; ++k) {
    if (thought_count() >= run_->crowd_cap()) return;
    auto e = std::make_unique<Enemy>();
    e->kind = parent.kind;
    e->setup(*parent.def, run_->wave(), player, this, run_->mods(), false, general_rng());
    e->make_fragment();
    if (context_.art) e->sprite = context_.art->tex("enemies/" + e->kind);
    e->arena = ARENA;
    Vec2 dir = Vec2::from_angle(TAU * float(k) / 3.0f + run_->rng().randf());
    e->position = ARENA.clamp_point(parent.position + dir * (parent.radius * FRAGMENT_SPREAD));
    e->knockback = dir * FRAGMENT_PUSH;
    enemies_layer->add_child(std::move(e));
  }
}

void GameScreen::clear_arena() {
  // Every child of the thoughts layer is a thought; removal waits for the
  // frame's end, so walking the layer here is safe.
  for (auto& c : enemies_layer->children()) {
    as_enemy(c).vanish();
    c->queue_free();
  }
  for (auto& c : projectiles_layer->children()) c->queue_free();
  for (auto& c : hazards_layer->children()) c->queue_free();
}

void GameScreen::clear_for_boss_fall(const Enemy& boss) {
  for (const auto& c : enemies_layer->children()) {
    Enemy& other = as_enemy(c);
    if (&other == &boss || other.dead) continue;
    spawn_ring(other.position, 2.0f * other.radius, VANISH_RING);
    other.vanish();
  }
  // The thoughts' shots go with them; removal waits for the frame's end.
  for (const auto& c : projectiles_layer->children())
    if (dynamic_cast<EnemyShot*>(c.get())) c->queue_free();
}

// --- memories ---------------------------------------------------------------------------------

void GameScreen::drop_memories(Vec2 pos, int total, std::string_view kind) {
  MemorySplit split = split_memories(total);
  const Texture* gem_art = context_.art ? context_.art->tex("pickups/memory_shard") : nullptr;
  Rng& rng = run_->rng();
  for (size_t t = 0; t < split.counts.size(); ++t) {
    for (int k = 0; k < split.counts[t]; ++k) {
      auto p = std::make_unique<Pickup>();
      p->world = this;
      p->player = player;
      p->set_tier(data::CURRENCY_TIERS[t], kind);
      float dx = rng.randf_range(-DROP_SCATTER, DROP_SCATTER);
      float dy = rng.randf_range(-DROP_SCATTER, DROP_SCATTER);
      p->position = pos + Vec2{dx, dy};
      // The bob is a look only: it must not shift the run's own chances.
      p->time = general_rng().randf_range(0.0f, TAU);
      p->sprite = gem_art;
      pickups_layer->add_child(std::move(p));
    }
  }
}

int GameScreen::collect_floor() {
  int total = 0;
  for (auto& c : pickups_layer->children()) {
    auto* p = dynamic_cast<Pickup*>(c.get());
    if (!p || p->collected) continue;
    p->collected = true;
    total += p->value;
    run_->collect_shards(p->value);
    p->queue_free();
  }
  return total;
}

// --- shots, hazards and effects ------------------------------------------------------------

void GameScreen::spawn_text(Vec2 pos, std::string_view text, Color color, int size) {
  if (headless() || !damage_numbers_) return;
  auto* t = fx_layer->add<FloatingText>(text, color, size);
  t->position = pos;
}

void GameScreen::spawn_projectile(const ShotDesc& shot) {
  auto p = std::make_unique<Projectile>();
  p->setup(shot, this);
  if (!shot.sprite_id.empty() && context_.art) p->sprite = context_.art->tex(shot.sprite_id);
  projectiles_layer->add_child(std::move(p));
}

void GameScreen::spawn_vortex(Vec2 pos, float dps, std::string_view source) {
  auto v = std::make_unique<Vortex>();
  v->position = pos;
  v->dps = dps;
  v->source.assign(source);
  if (context_.art) v->sprite = context_.art->tex("projectiles/rabbit_hole_vortex");
  hazards_layer->add_child(std::move(v));
}

void GameScreen::spawn_bomb(Vec2 pos, float dmg, std::string_view source) {
  auto b = std::make_unique<Bomb>();
  b->world = this;
  b->position = pos;
  b->damage = dmg;
  b->source.assign(source);
  b->reduce_flashing = draw_options_.reduce_flashing;
  if (context_.art) {
    b->sprite = context_.art->tex("projectiles/outburst");
    b->blast_sprite = context_.art->tex("projectiles/outburst_blast");
  }
  hazards_layer->add_child(std::move(b));
}

void GameScreen::spawn_fog(Vec2 pos) {
  auto f = std::make_unique<FogPatch>();
  f->player = player;
  f->position = pos;
  // The puffs' turn is a look: it must not shift the run's own chances.
  f->seed_angle = general_rng().randf_range(0.0f, TAU);
  hazards_layer->add_child(std::move(f));
}

void GameScreen::start_darkness(float seconds) { darkness->start(seconds); }

EnemyProjectile* GameScreen::fire_enemy_shot(const EnemyShotDesc& desc) {
  auto shot = make_enemy_shot(desc, player, ARENA, context_.art);
  return projectiles_layer->add_child(std::move(shot));
}

void GameScreen::spawn_ring(Vec2 pos, float r, Color col) {
  if (headless()) return;
  auto ring = std::make_unique<FxRing>();
  ring->position = pos;
  ring->radius = r;
  ring->color = col;
  ring->reduce_flashing = draw_options_.reduce_flashing;
  fx_layer->add_child(std::move(ring));
}

void GameScreen::spawn_ability_glow(Vec2 pos, float r, Color col, bool area) {
  if (headless()) return;
  auto glow = std::make_unique<AbilityGlow>();
  glow->position = pos;
  glow->radius = r;
  glow->color = col;
  glow->area = area;
  glow->reduce_flashing = draw_options_.reduce_flashing;
  hazards_layer->add_child(std::move(glow));
}

// --- the developer panel's tools -------------------------------------------------------------

void GameScreen::spawn_around(std::string_view kind, int n, bool elite, float near, float far) {
  Rng& rng = general_rng();
  for (int i = 0; i < n; ++i) {
    float dist = rng.randf_range(near, far);
    Vec2 at = player->position + Vec2::from_angle(rng.randf() * TAU) * dist;
    spawn_enemy(kind, ARENA.clamp_point(at), elite);
  }
}

void GameScreen::bring_boss(std::string_view kind) {
  if (run_->bosses().alive()) return;
  run_->spawn_boss(kind);
}

void GameScreen::kill_all() {
  // Kills may add fragments to the layer: take the thoughts first, then hit them.
  std::vector<Enemy*> alive;
  for (const auto& c : enemies_layer->children()) {
    auto* e = static_cast<Enemy*>(c.get());
    if (!e->dead) alive.push_back(e);
  }
  for (Enemy* e : alive) {
    e->disguised = false;
    e->take_hit(99999.0f, Vec2{});
  }
}

void GameScreen::set_game_speed(float scale) {
  if (tree()) tree()->time_scale = scale;
}

}  // namespace umbra
