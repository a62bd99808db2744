// The run director's economy: kill rewards and memory drops, shots, hazards
// and effects, the shop's operations, the saved run and the run record.
#include <cmath>

#include "game/art/art.h"
#include "game/entities/ability_glow.h"
#include "game/entities/bomb.h"
#include "game/entities/darkness.h"
#include "game/entities/enemy_projectile.h"
#include "game/entities/fog_patch.h"
#include "game/entities/fx_ring.h"
#include "game/entities/pickup.h"
#include "game/entities/projectile.h"
#include "game/entities/vortex.h"
#include "game/run/main.h"
#include "game/run/playtest.h"
#include "game/run/rewards.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

// Applied to each axis on its own, so gems land in a square of 28 by 28 units round the spot, at
// most about 20 units away at a corner.
constexpr float DROP_SCATTER = 14.0f;

}  // namespace

// The run as the shop sees it.
class MainShopHost final : public ShopHost {
 public:
  // Keeps only a reference to the run. Each shop operation below builds one on the stack for a
  // single call, so the shop must not hold on to it afterwards.
  explicit MainShopHost(Main& m) : m_(m) {}
  int shards() const override { return m_.shards; }
  // Saturating, so an extreme amount cannot wrap the purse round to the other end of the int
  // range.
  void spend_shards(int amount) override { m_.shards = sat_sub(m_.shards, amount); }
  int weapons_held() const override { return int(m_.player->weapons.size()); }
  bool give_weapon(std::string_view id) override { return m_.give_weapon(id); }
  void apply_item(std::string_view key) override { m_.player->apply_item(key); }
  bool autostart() const override { return m_.autostart; }
  bool affordable_offers_setting() const override {
    const Settings* s = m_.context().settings;
    // With no settings service the option counts as on.
    return s ? s->v(settings::AFFORDABLE_OFFERS) : true;
  }
  bool unlock_weapon(std::string_view id) override {
    Profile* p = m_.context().profile;
    // Without a profile there is nowhere to keep an unlock, so the answer is false.
    return p && p->unlock_weapon(id);
  }
  void discover(std::string_view category, std::string_view id) override {
    if (Profile* p = m_.context().profile) p->discover(category, id);
  }
  void play_sfx(std::string_view id) override { m_.play_sfx(id); }
  void rebuild_shop_screen() override {
    // Only raises the signal; whichever screen listens rebuilds itself, so a run without a screen
    // needs no special case.
    m_.shop_changed.emit();
  }
  void save_run() override { m_.save_run(); }
  Rng& shop_rng() override { return m_.rng; }

 private:
  Main& m_;
};

// --- kill rewards ---------------------------------------------------------------------

void Main::drop_kill_memories(Vec2 pos, int value, const Enemy* enemy) {
  // A kill's value is not dropped directly: the run's pool and the wave's rate turn it into the
  // whole number of memories that falls.
  int total = draw_from_pool(memory_pool, value, wave_memory_rate);
  drop_memories(pos, total, enemy ? std::string_view(enemy->kind) : std::string_view());
}

void Main::drop_memories(Vec2 pos, int total, std::string_view kind) {
  MemorySplit split = split_memories(total);
  const Texture* gem_art = context().art ? context().art->tex("pickups/memory_shard") : nullptr;
  for (size_t t = 0; t < split.counts.size(); ++t) {
    // counts runs parallel to CURRENCY_TIERS: entry t says how many gems of tier t to drop, so the
    // two must keep the same order.
    for (int k = 0; k < split.counts[t]; ++k) {
      auto p = std::make_unique<Pickup>();
      p->world = this;
      p->player = player;
      p->set_tier(data::CURRENCY_TIERS[t], kind);
      // Both offsets come from the run's own generator, x before y. Adding, dropping or swapping a
      // draw here changes every later chance of a seeded run.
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

// Banks whatever still lies in the arena. Gems worth 5, 1 and 1 leave wave_uncollected at 7 and
// reach the purse through three collect_shards calls, so they count as income as well as
// uncollected.
void Main::collect_floor() {
  wave_uncollected = 0;
  for (auto& c : pickups_layer->children()) {
    auto* p = dynamic_cast<Pickup*>(c.get());
    if (!p || p->collected) continue;
    // Set before the payout because queue_free leaves the node in the layer until the frame's end;
    // the flag is what stops a second payout in the meantime.
    p->collected = true;
    wave_uncollected += p->value;
    collect_shards(p->value);
    p->queue_free();
  }
}

// --- shots and hazards ------------------------------------------------------------------

void Main::spawn_projectile(const ShotDesc& shot) {
  auto p = std::make_unique<Projectile>();
  p->setup(shot, this);
  if (!shot.sprite_id.empty() && context().art) p->sprite = context().art->tex(shot.sprite_id);
  projectiles_layer->add_child(std::move(p));
}

void Main::spawn_vortex(Vec2 pos, float dps, std::string_view source) {
  auto v = std::make_unique<Vortex>();
  v->position = pos;
  v->dps = dps;
  v->source.assign(source);
  if (context().art) v->sprite = context().art->tex("projectiles/rabbit_hole_vortex");
  hazards_layer->add_child(std::move(v));
}

void Main::spawn_bomb(Vec2 pos, float dmg, std::string_view source) {
  auto b = std::make_unique<Bomb>();
  b->world = this;
  b->position = pos;
  b->damage = dmg;
  b->source.assign(source);
  // Handed over when the bomb is made, as the entity has no access to the settings through this
  // code.
  b->reduce_flashing = setting_reduce_flashing();
  if (context().art) {
    b->sprite = context().art->tex("projectiles/outburst");
    b->blast_sprite = context().art->tex("projectiles/outburst_blast");
  }
  hazards_layer->add_child(std::move(b));
}

void Main::spawn_fog(Vec2 pos) {
  auto f = std::make_unique<FogPatch>();
  f->player = player;
  f->position = pos;
  // The puffs' turn is a look: it must not shift the run's own chances.
  f->seed_angle = general_rng().randf_range(0.0f, TAU);
  hazards_layer->add_child(std::move(f));
}

void Main::start_darkness(float seconds) { darkness->start(seconds); }

EnemyProjectile* Main::fire_enemy_shot(const EnemyShotDesc& desc) {
  auto shot = make_enemy_shot(desc, player, ARENA, context().art);
  // The layer owns the shot. The returned pointer is for adjusting it right after the launch and
  // must not be kept beyond the node's life.
  return projectiles_layer->add_child(std::move(shot));
}

void Main::spawn_ring(Vec2 pos, float r, Color col) {
  if (headless()) return;
  auto ring = std::make_unique<FxRing>();
  ring->position = pos;
  ring->radius = r;
  ring->color = col;
  ring->reduce_flashing = setting_reduce_flashing();
  fx_layer->add_child(std::move(ring));
}

void Main::spawn_ability_glow(Vec2 pos, float r, Color col, bool area) {
  if (headless()) return;
  auto glow = std::make_unique<AbilityGlow>();
  glow->position = pos;
  glow->radius = r;
  glow->color = col;
  glow->area = area;
  glow->reduce_flashing = setting_reduce_flashing();
  hazards_layer->add_child(std::move(glow));
}

// --- the shop -----------------------------------------------------------------------------

bool Main::give_weapon(std::string_view id) {
  // The creature decides first, so a refused weapon is never marked as discovered. Code that must
  // not discover, such as load_run, calls add_weapon on the creature directly.
  if (!player->add_weapon(id)) return false;
  if (autostart && context().profile) context().profile->discover("weapons", id);
  return true;
}

bool Main::afford_only() const {
  // The host needs a mutable run, hence the cast. It holds only while the shop's afford_only does
  // nothing but read through the host.
  MainShopHost host(const_cast<Main&>(*this));
  return shop.afford_only(host);
}

void Main::draw_offers() {
  MainShopHost host(*this);
  // The shop keeps its own copy of the wave number, which has to be current before cards are
  // drawn.
  shop.wave = wave;
  shop.draw_offers(host);
  if (playtest) playtest->offers_rolled();
}

// The shop tells no one what a press did; the log learns it from the cards.
void Main::note_purchase(int i, bool sold_before) {
  if (!playtest || i < 0 || i >= int(shop.offers.size())) return;
  // A purchase shows as a card going from unsold to sold across the call. A refused press, a lock
  // or a press on a sold card therefore logs nothing.
  if (!sold_before && shop.offers[size_t(i)].sold) playtest->bought(shop.offers[size_t(i)]);
}

void Main::buy(int i) {
  if (state != State::SHOP) return;
  MainShopHost host(*this);
  // Has to be read before the shop acts, since afterwards a new sale and an old one look alike.
  // The range check guards only this read; the shop receives the index as it came.
  bool sold_before = i >= 0 && i < int(shop.offers.size()) && shop.offers[size_t(i)].sold;
  shop.buy(host, i);
  note_purchase(i, sold_before);
}

void Main::reroll() {
  if (state != State::SHOP || shop.lock_picking) return;
  MainShopHost host(*this);
  shop.wave = wave;
  // The purse tells whether the reroll was paid for: going from 30 to 24 logs a cost of 6, while
  // an unchanged purse logs neither a reroll nor new offers.
  int purse_before = shards;
  shop.reroll(host);
  if (playtest && shards < purse_before) {
    playtest->rerolled(purse_before - shards);
    playtest->offers_rolled();
  }
}

void Main::toggle_lock_pick() {
  if (state != State::SHOP) return;
  MainShopHost host(*this);
  shop.toggle_lock_pick(host);
}

void Main::lock_card(int i) {
  if (state != State::SHOP) return;
  MainShopHost host(*this);
  shop.lock_card(host, i);
}

void Main::press_card(int i) {
  if (state != State::SHOP) return;
  MainShopHost host(*this);
  bool sold_before = i >= 0 && i < int(shop.offers.size()) && shop.offers[size_t(i)].sold;
  shop.press_card(host, i);
  note_purchase(i, sold_before);
}

void Main::open_shop() {
  // Set before anything else because past_victory() depends on it: an endless run at the final
  // wave counts as past its victory only once it is in the shop, and the save below relies on
  // that.
  state = State::SHOP;
  play_sfx("wave_end");
  play_music("shop");
  MainShopHost host(*this);
  shop.open_after_wave(host, wave);
  if (playtest) playtest->offers_rolled();
  shop_changed.emit();
  state_changed.emit(state);
  // Comes after the cards are drawn, so the saved record holds the very offers on show and loading
  // cannot be used to redraw them.
  save_run();
}

// --- saved run and records ------------------------------------------------------------------

RunStateRecord Main::run_state_record() const {
  RunStateRecord r;
  r.wave = wave;
  r.shards = shards;
  r.reroll_cost = shop.reroll_cost;
  r.offers = shop.offers;
  for (const auto& w : player->weapons) r.weapons.push_back(w.id);
  r.items = player->items;
  r.level = level;
  r.start_weapon = start_weapon;
  r.run_kills = run_kills;
  r.run_memories = run_memories;
  r.run_elites = run_elites;
  r.run_time = run_time;
  r.run_bosses = run_bosses;
  r.locks = shop.locks;
  r.unlocks = shop.unlocks;
  r.endless = endless;
  // Left at its default until the victory is behind the run, as there are no victory totals to
  // keep before that.
  if (past_victory()) r.endless_base = endless_base;
  return r;
}

void Main::save_run() {
  if (debug_run || !autostart || !context().profile) return;
  context().profile->save_run(run_state_to_json(run_state_record()));
}

bool Main::load_run(const RunJson& d) {
  // Parsed into a separate record first, so a refusal returns before any member of the run has
  // changed.
  RestoredRun r = run_state_from_json(d);
  if (!r.ok) return false;
  const RunStateRecord& s = r.state;
  set_level(s.level);
  start_weapon = s.start_weapon;
  // Restored weapons are not discovered again; the creature refuses a seventh.
  for (const auto& w : s.weapons) player->add_weapon(w);
  for (const auto& k : s.items) player->apply_item(k);
  wave = s.wave;
  // Replays the health gained at wave starts, which the record does not hold: a run saved at wave
  // 8 gets seven steps, one at wave 1 none. It must precede heal_full, which fills up to the new
  // maximum.
  player->stats.max_hp += float(data::HP_PER_WAVE) * float(wave - 1);
  shards = s.shards;
  shop.reroll_cost = s.reroll_cost;
  run_kills = s.run_kills;
  run_memories = s.run_memories;
  run_elites = s.run_elites;
  run_bosses = s.run_bosses;
  shop.locks = s.locks;
  run_time = float(s.run_time);
  shop.unlocks = s.unlocks;
  endless = s.endless;
  endless_base = s.endless_base;
  shop.wave = wave;
  shop.note.clear();
  shop.lock_picking = false;
  shop.offers = s.offers;
  // A record without cards gets a fresh draw. This waits until wave, purse, weapons, locks and
  // unlocks are restored, because the draw can consult them.
  if (shop.offers.empty()) draw_offers();
  player->set_size_scale(1.0f + float(data::OGGLE_GROWTH_PER_WAVE) * float(wave - 1));
  // Jumps straight to the goal, so the creature has its full size at once instead of growing into
  // it.
  player->size_scale = player->size_scale_goal;
  player->heal_full();
  player->active = false;
  // Enters the shop without open_shop, which would run the after-wave steps again and overwrite
  // the save just loaded.
  state = State::SHOP;
  play_music("shop");
  shop_changed.emit();
  state_changed.emit(state);
  return true;
}

RunRecord Main::run_record(std::string_view result) const {
  RunRecord r;
  r.level = level;
  r.weapon = start_weapon;
  r.wave = wave;
  r.result = std::string(result);
  r.kills = run_kills;
  r.memories = run_memories;
  r.elites = run_elites;
  r.boss = run_bosses > 0;
  r.bosses = run_bosses;
  r.time = run_time;
  for (const auto& w : player->weapons) r.weapons.push_back(w.id);
  r.items = player->items;
  // A win is filed with the full totals even in an endless run. With 900 kills at the victory and
  // 1150 at the fall, the later record shows 250, so the two add up without counting anything
  // twice. Wave, weapons and items still describe the whole run.
  if (past_victory() && result != "won") {
    // The stretch past the victory: its own counts, as the win holds the rest.
    r.endless = true;
    r.kills = std::max(run_kills - endless_base.kills, 0);
    r.memories = std::max(run_memories - endless_base.memories, 0);
    r.elites = std::max(run_elites - endless_base.elites, 0);
    r.bosses = std::max(run_bosses - endless_base.bosses, 0);
    // Worked out again from the reduced count, so bosses beaten before the victory do not mark
    // this stretch.
    r.boss = r.bosses > 0;
    r.time = std::max(double(run_time) - endless_base.time, 0.0);
  }
  return r;
}

bool Main::record_run(std::string_view result) {
  if (debug_run || !autostart || !context().profile) return false;
  bool unlocked = context().profile->record_run(run_record_to_json(run_record(result)));
  // The run is over once filed, so its save goes too and it cannot be resumed and recorded a
  // second time.
  context().profile->clear_saved_run();
  return unlocked;
}

}  // namespace umbra
