// The curves of a run: wave lengths, spawn pace and kinds, item tiers, prices,
// the planned shop spending and the memory economy, thought strength by wave.
// Every division is real; nothing truncates until a count is floored.
#include <algorithm>
#include <cmath>

#include "game/data/data.h"
#include "platform/rng.h"

namespace umbra::data {

namespace {

// The creature has six weapon tentacles; with all taken the shop offers no weapon.
constexpr int WEAPON_TENTACLE_COUNT = 6;
// Below WEAPON_GUARANTEE_BELOW weapons one of the four slots is a sure weapon.
constexpr double GUARANTEED_WEAPON_SHARE = 0.25;

constexpr double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The mean covers the whole WEAPONS table, so adding or repricing a weapon also moves memory_rate.
// The nine costs sum to 228, giving about 25.33.
double mean_weapon_cost() {
  double sum = 0.0;
  for (const WeaponDef& w : WEAPONS) sum += w.cost;
  return sum / WEAPONS.size();
}

double mean_item_cost() {
  double sum = 0.0;
  for (const ItemDef& it : ITEMS) sum += it.cost;
  return sum / ITEMS.size();
}

}  // namespace

// The three pieces meet at their joints: wave 1 lasts 10 seconds, wave 10 lasts 30, wave 15 lasts
// 35, wave 16 lasts 37. Changing one slope means moving the next base too.
double wave_duration(int w) {
  if (w <= 10) return 10.0 + (w - 1) * 20.0 / 9.0;
  if (w <= 15) return 30.0 + (w - 10);
  return 35.0 + (w - 15) * 2.0;
}

// A BOSS_WAVE_TIME entry wins outright. For the recursion to end, the first BOSS_WAVES entry of a
// returning boss must be listed there or lie before ENDLESS.from_wave.
double wave_time_limit(int w) {
  for (const WaveSeconds& b : BOSS_WAVE_TIME)
    if (b.wave == w) return b.seconds;
  // A returning boss keeps at least the time of its own first wave.
  if (w >= ENDLESS.from_wave) {
    std::string_view boss = boss_for_wave(w);
    for (const BossWave& bw : BOSS_WAVES)
      if (!boss.empty() && bw.kind == boss) return std::max(wave_duration(w), wave_time_limit(bw.wave));
  }
  return wave_duration(w);
}

double spawns_per_second(int w) {
  // The boost is whole at wave 1 and falls in a straight line to zero at wave EARLY_BOOST_WAVES;
  // max keeps it from turning negative afterwards.
  double boost = EARLY_BOOST * std::max(0.0, 1.0 - (w - 1) / static_cast<double>(EARLY_BOOST_WAVES - 1));
  return 1.0 + SPAWN_RATE_GROWTH * (w - 1) + boost;
}

double spawn_weight(const EnemyDef& def, int w) {
  if (w < def.min_wave || def.weight <= 0) return 0.0;
  // Never negative after the return above, so the size check alone keeps the INTRO_WEIGHT index in
  // bounds. Once past that table a kind has its full weight.
  int since = w - def.min_wave;
  double f = since < static_cast<int>(INTRO_WEIGHT.size()) ? INTRO_WEIGHT[static_cast<size_t>(since)] : 1.0;
  return def.weight * f;
}

double spawn_weight(std::string_view kind, int w) {
  const EnemyDef* def = enemy(kind);
  return def ? spawn_weight(*def, w) : 0.0;
}

std::vector<std::string_view> new_enemies_at(int w) {
  std::vector<std::string_view> kinds;
  for (const EnemyDef& e : ENEMIES)
    if (e.min_wave == w && e.weight > 0) kinds.push_back(e.id);
  return kinds;
}

double TierWeights::weight(int tier) const {
  if (tier < 1 || tier > TIER_COUNT) return 0.0;
  return weights[static_cast<size_t>(tier - 1)];
}

TierWeights tier_weights(int w) {
  double t = std::clamp((w - 1) / 19.0, 0.0, 1.0);
  double lesser = lerp(0.45, 0.1, t);
  double greater = lerp(0.05, 0.4, t);
  return {{lesser, 1.0 - lesser - greater, greater}};
}

double upgrades_per_wave(int w) { return UPGRADES_PER_WAVE * (1.0 + LATE_BONUS * std::max(w - 10, 0)); }

double price_scale(int w) { return 1.0 + PRICE_GROWTH * (w - 1); }

// Expected price of one offer. Tiers scale items but not weapons: the tier factor is 0.8375 at
// wave 1 and 1.275 at wave 20.
double average_offer_price(int w, int weapons_held) {
  TierWeights tw = tier_weights(w);
  double tier_factor = 0.0;
  for (const ItemTier& t : ITEM_TIERS) tier_factor += tw.weight(t.tier) * t.cost;

  double weapon_share = WEAPON_OFFER_CHANCE;
  // Full tentacles must be tested first. Under the guarantee, a quarter of the offers are sure
  // weapons and the rest still roll: a chance of 0.2 would give 0.25 + 0.75 * 0.2 = 0.4.
  if (weapons_held >= WEAPON_TENTACLE_COUNT)
    weapon_share = 0.0;
  else if (weapons_held < WEAPON_GUARANTEE_BELOW)
    weapon_share = GUARANTEED_WEAPON_SHARE + (1.0 - GUARANTEED_WEAPON_SHARE) * WEAPON_OFFER_CHANCE;

  double mean = weapon_share * mean_weapon_cost() + (1.0 - weapon_share) * tier_factor * mean_item_cost();
  return mean * price_scale(w);
}

double spawn_interval(int w, const LevelMods& mods) {
  double rate = mods.spawn_rate;
  // The rate divides both terms, so a harder level also lowers the floor: 0.2 seconds at rate 1,
  // about 0.174 at 1.15. The rate must be above zero.
  return std::max(0.2 / rate, 1.0 / (spawns_per_second(w) * rate));
}

int spawn_batch(int) { return 1; }

double elite_chance(int w, const LevelMods& mods) {
  if (w < ELITE_MIN_WAVE) return 0.0;
  if (w < ENDLESS.from_wave) return mods.elite_chance;
  double grown = mods.elite_chance + ENDLESS.elite_per_wave * (w - ENDLESS.from_wave + 1);
  // ELITE.max limits the endless growth, but the outer max keeps a level's own chance even when
  // that is higher.
  return std::max(mods.elite_chance, std::min(grown, ENDLESS.elite_max));
}

int crowd_cap(int w) {
  int past = std::max(w - ENDLESS.from_wave + 1, 0);
  return std::min(ENDLESS.crowd_base + ENDLESS.crowd_per_wave * past, ENDLESS.crowd_max);
}

double endless_strength(int w) {
  int past = w - ENDLESS.from_wave + 1;
  return past > 0 ? std::pow(1.0 + ENDLESS.strength_growth, past) : 1.0;
}

double boss_return_factor(int w) { return std::pow(1.0 + ENDLESS.boss_return_hp, boss_returns(w)); }

int spawn_events(int w, const LevelMods& mods) {
  // At least one second remains for spawning, however short the wave.
  double window = std::max(wave_time_limit(w) - FIRST_SPAWN_DELAY - std::max(SPAWN_STOP_BEFORE_END, REACH_TIME), 1.0);
  double interval = spawn_interval(w, mods);
  if (boss_for_wave(w).empty()) return static_cast<int>(std::floor(window / interval)) + 1;
  // Once the boss is out the pace drops to a quarter.
  double before = std::max(BOSS_DELAY - FIRST_SPAWN_DELAY, 0.0);
  // The full-pace and thinned phases are floored apart, so a leftover part of an interval doesn't
  // carry over. The final 1 counts the spawn that opens the window.
  return static_cast<int>(std::floor(before / interval) +
                          std::floor(std::max(window - before, 0.0) / (interval * BOSS_SPAWN_THIN))) +
         1;
}

SpawnWeightTotals spawn_weight_totals(int w) {
  SpawnWeightTotals totals;
  for (const EnemyDef& e : ENEMIES) {
    double weight = spawn_weight(e, w);
    totals.total_weight += weight;
    // Pack counts here because one pick brings the whole pack: at full weight a nightmare adds 1 *
    // 6 * 2 = 12.
    totals.weighted_value += weight * e.value * e.pack;
  }
  return totals;
}

double expected_wave_value(int w, const LevelMods& mods) {
  SpawnWeightTotals totals = spawn_weight_totals(w);
  double elite_factor = 1.0 + elite_chance(w, mods) * (ELITE.value - 1);
  // With nothing to spawn both totals are zero, and the floor of 1 makes the result 0 instead of a
  // division by zero.
  return spawn_events(w, mods) * spawn_batch(w) * elite_factor * totals.weighted_value /
         std::max(totals.total_weight, 1.0);
}

// Sets the rate so that rate times expected wave value pays for the planned upgrades at the
// average offer price.
double memory_rate(int w, int weapons_held, const LevelMods& mods) {
  return upgrades_per_wave(w) * average_offer_price(w, weapons_held) / std::max(expected_wave_value(w, mods), 1.0);
}

// Bosses skip the per-wave growth, enemy_hp and the endless strength; they scale by boss_hp and
// their return count instead. thought_damage makes no such exception.
double thought_health(const EnemyDef& def, int w, const LevelMods& mods, bool elite) {
  double hp = def.boss ? def.hp * mods.boss_hp * boss_return_factor(w)
                      : def.hp * (1.0 + ENEMY_HP_GROWTH * (w - 1)) * mods.enemy_hp * endless_strength(w);
  return elite ? hp * ELITE.hp : hp;
}

double thought_damage(const EnemyDef& def, int w, const LevelMods& mods, bool elite) {
  double damage = def.damage * (1.0 + ENEMY_DAMAGE_GROWTH * (w - 1)) * mods.enemy_damage * endless_strength(w);
  return elite ? damage * ELITE.damage : damage;
}

double thought_radius(const EnemyDef& def, int w, bool elite) {
  double radius = def.radius;
  if (!def.boss)
    radius *= ENEMY_SCALE * std::max(ENEMY_MIN_SCALE, 1.0 - ENEMY_SHRINK_PER_WAVE * std::max(w - def.min_wave, 0));
  return elite ? radius * ELITE.size : radius;
}

double thought_speed(const EnemyDef& def, Rng& rng, bool elite) {
  // One random draw is made whether or not the thought is elite, so the elite flag doesn't shift
  // the random sequence.
  double speed = def.speed * rng.randf_range(0.9f, 1.1f);
  return elite ? speed * ELITE.speed : speed;
}

int thought_value(const EnemyDef& def, bool elite) { return elite ? def.value * ELITE.value : def.value; }

}  // namespace umbra::data
