// The game's balance data: what the creature can own (weapons, items in three
// tiers, stat labels, memory denominations), the thoughts and bosses, the six
// difficulty levels, and the curves that shape a run (wave lengths, spawn pace,
// thought strength, shop prices and the memory economy).
//
// Everything here is static and read-only: constexpr tables in their listed
// order (every list of kinds follows that order) plus pure functions. No state;
// only the display texts and the few lists returned as vectors allocate, and
// nothing here is meant for a per-thought, per-frame path except the lookups
// and the strength functions. Any thread may call anything. Records live for the whole process, so
// pointers returned by the lookups never dangle; a lookup of an unknown id
// answers nullptr and the item-key functions answer empty results.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace umbra {
class Rng;
}

namespace umbra::data {

// ---------------------------------------------------------------- weapons

struct WeaponDef {
  std::string_view id{};
  std::string_view name{};
  int cost = 0;            // base price; the shop scales it by the wave
  double damage = 0.0;     // per hit (per second for "vortex", per tick of a "beam")
  double cooldown = 0.0;   // seconds between shots before attack speed
  double range = 0.0;      // targeting reach in world units
  double speed = 0.0;      // shot speed, units per second
  int pierce = 0;          // thoughts a shot may pass through before it is spent
  int count = 1;           // shots per firing
  double spread = 0.0;     // radians the shots of one firing are fanned over
  double size = 0.0;       // shot radius
  std::string_view kind = "shot";  // "shot", "beam", "boomerang", "chain", "vortex", "bomb"
  int chain = 0;           // jumps of a "chain" shot
  std::string_view sfx{};    // sound played on firing
  Color color{};
  std::string_view desc{};
};

inline constexpr int WEAPON_COUNT = 9;
extern const std::array<WeaponDef, WEAPON_COUNT> WEAPONS;

inline constexpr double CHAIN_FALLOFF = 0.2;   // damage lost at each jump
inline constexpr double CHAIN_RANGE = 220.0;   // jump search distance
inline constexpr double VORTEX_TIME = 2.0;
inline constexpr double VORTEX_RADIUS = 95.0;
inline constexpr double VORTEX_PULL = 170.0;
inline constexpr double BOMB_FUSE = 0.8;
inline constexpr double BOMB_RADIUS = 85.0;

// The first is the fallback wherever a weapon is missing or invalid.
inline constexpr std::array<std::string_view, 2> STARTING_WEAPONS = {"gaze_bolt", "barbed_lash"};

const WeaponDef* weapon(std::string_view id);
std::span<const std::string_view> weapon_ids();

// ---------------------------------------------------------------- items

struct StatAmount {
  std::string_view key{};  // a stat of the creature ("armor", "damage_mult", ...)
  double amount = 0.0;
};

inline constexpr int MAX_ITEM_STATS = 2;

struct ItemDef {
  std::string_view id{};
  std::string_view name{};
  std::string_view desc{};    // flavour line
  std::string_view effect{};  // the tier-2 effect text
  int cost = 0;
  std::array<StatAmount, MAX_ITEM_STATS> stats{};  // tier-2 amounts, in application order
  int stat_count = 0;

  constexpr std::span<const StatAmount> stat_list() const {
    return std::span<const StatAmount>(stats.data(), static_cast<size_t>(stat_count));
  }
};

inline constexpr int ITEM_COUNT = 10;
extern const std::array<ItemDef, ITEM_COUNT> ITEMS;

struct ItemTier {
  int tier = 2;
  std::string_view prefix{};  // "Lesser ", "", "Greater "
  double mult = 1.0;        // stat factor
  double cost = 1.0;        // price factor
};

inline constexpr int TIER_COUNT = 3;
extern const std::array<ItemTier, TIER_COUNT> ITEM_TIERS;

struct StatLabel {
  std::string_view key{};
  std::string_view label{};
  bool percent = false;  // shown as a percentage
};

inline constexpr int STAT_LABEL_COUNT = 10;
extern const std::array<StatLabel, STAT_LABEL_COUNT> STAT_LABELS;

struct CurrencyTier {
  int value = 1;
  std::string_view shape{};
  double scale = 1.0;
};

// Largest first.
inline constexpr int CURRENCY_TIER_COUNT = 4;
extern const std::array<CurrencyTier, CURRENCY_TIER_COUNT> CURRENCY_TIERS;

const ItemDef* item(std::string_view id);
std::span<const std::string_view> item_ids();
const ItemTier* item_tier(int tier);  // nullptr outside 1..3
const StatLabel* stat_label(std::string_view key);

// An item key names an item at a tier: the bare id for tier 2, "id:tier"
// otherwise. The creature's items, offers and saved runs hold keys.
struct ItemParts {
  std::string_view id{};  // a view into the key passed in: keep the key alive while using it
  int tier = 2;
};

// A stat dictionary in application order, small enough to pass by value.
struct ItemStats {
  std::array<StatAmount, MAX_ITEM_STATS> entries{};
  int count = 0;

  const StatAmount* begin() const { return entries.data(); }
  const StatAmount* end() const { return entries.data() + count; }
  int size() const { return count; }
  bool empty() const { return count == 0; }
  // 0 for a stat the item does not have.
  double get(std::string_view key) const;
};

std::string item_key(std::string_view id, int tier);
// A tier that is not an integer reads as 0, which names no tier.
ItemParts item_parts(std::string_view key);
// Keys naming no item or no tier: the name is the key itself, the stats are
// empty, the cost is 0 and the effect text is empty.
std::string item_name(std::string_view key);
ItemStats item_stats(std::string_view key);
double item_cost(std::string_view key);  // not rounded: the shop rounds after the wave's price scale
std::string item_effect(std::string_view key);
// True when the key names a known item at a known tier.
bool item_key_valid(std::string_view key);

inline constexpr std::string_view STAT_SEPARATOR = "  \u00b7  ";
std::string weapon_stats(const WeaponDef& def, std::string_view separator = STAT_SEPARATOR);
// A number for display: integers without decimals, else at most two.
std::string number_text(double v);

// ---------------------------------------------------------------- thoughts

inline constexpr int MAX_BOSS_ATTACKS = 4;

struct EnemyDef {
  std::string_view id{};
  std::string_view name{};
  double hp = 0.0;      // at wave 1, before modifiers
  double speed = 0.0;
  double damage = 0.0;  // contact damage at wave 1; base of the kind's other attacks
  double radius = 0.0;  // before the size factor
  int value = 0;        // memories before the wave's memory rate
  Color color{};
  std::string_view shape{};
  int min_wave = 1;     // 999 for bosses
  int weight = 0;       // spawn weight from its third wave on; 0 never drawn
  std::string_view behavior = "chase";
  int pack = 1;         // thoughts created per spawn
  std::string_view desc{};
  std::string_view lore{};  // the Collection's story of the kind; empty shows its placeholder
  bool has_gem = false;   // tints dropped memories with `gem` instead of `color`
  Color gem{};
  // Bosses only.
  bool boss = false;
  int boss_wave = 0;
  std::array<std::string_view, MAX_BOSS_ATTACKS> attacks{};  // the attack cycle, repeated
  int attack_count = 0;
  double dps_seconds = 0.0;  // lower bound on health from the creature's estimated dps
  bool has_aura = false;     // without one the boss entity's default aura applies
  Color aura{};
  std::string_view fallback_sprite{};  // used when the boss's own sprite is missing

  constexpr std::span<const std::string_view> attack_list() const {
    return std::span<const std::string_view>(attacks.data(), static_cast<size_t>(attack_count));
  }
};

// 18 regular kinds, then the two bosses.
inline constexpr int ENEMY_COUNT = 20;
extern const std::array<EnemyDef, ENEMY_COUNT> ENEMIES;

struct BossWave {
  int wave = 0;
  std::string_view kind{};
};
inline constexpr std::array<BossWave, 2> BOSS_WAVES = {{{10, "the_blackout"}, {20, "the_unforgettable"}}};

inline constexpr int ELITE_MIN_WAVE = 4;

// Factors applied to a thought spawned as an elite, after the wave growth.
struct EliteFactors {
  double hp = 5.0;
  double damage = 1.5;
  double size = 1.45;
  int value = 5;
  double speed = 0.9;
};
inline constexpr EliteFactors ELITE{};

const EnemyDef* enemy(std::string_view kind);
std::span<const std::string_view> enemy_ids();  // every kind, bosses last
std::string_view boss_for_wave(int w);          // "" when the wave has no boss; endless waves included

// ---------------------------------------------------------------- levels

struct ModValue {
  std::string_view key{};
  double value = 0.0;
};

inline constexpr int MOD_COUNT = 7;
extern const std::array<ModValue, MOD_COUNT> LEVEL_DEFAULTS;

// The merged modifiers of a difficulty level (the run director's `mods`).
struct LevelMods {
  double enemy_damage = 1.0;
  double enemy_hp = 1.0;
  double spawn_rate = 1.0;  // divides the spawn interval
  double elite_chance = 0.0;
  double regen_mult = 1.0;
  double boss_hp = 1.0;
  double boss_tempo = 1.0;

  // The field of a modifier key; nullptr for a key that is no modifier.
  double* field(std::string_view key);
  const double* field(std::string_view key) const;
  // Every modifier in the order of LEVEL_DEFAULTS.
  std::array<ModValue, MOD_COUNT> entries() const;
  bool operator==(const LevelMods&) const = default;
};

inline constexpr int MAX_LEVEL_MODS = 2;

struct LevelDef {
  std::string_view name{};
  std::string_view desc{};
  std::array<ModValue, MAX_LEVEL_MODS> sets{};
  int set_count = 0;

  constexpr std::span<const ModValue> set_list() const {
    return std::span<const ModValue>(sets.data(), static_cast<size_t>(set_count));
  }
};

inline constexpr int MAX_LEVEL = 5;
extern const std::array<LevelDef, MAX_LEVEL + 1> LEVELS;

// Levels are cumulative: level n carries every modifier of levels 0..n, the
// later overriding the earlier. n is clamped to 0..5.
LevelMods level(int n);
// The descriptions of levels 1..n, the modifiers in force; empty for level 0.
std::vector<std::string_view> level_lines(int n);

// ---------------------------------------------------------------- curves

struct WaveSeconds {
  int wave = 0;
  double seconds = 0.0;
};
inline constexpr std::array<WaveSeconds, 2> BOSS_WAVE_TIME = {{{10, 57.0}, {20, 60.0}}};
inline constexpr double BOSS_EXTENSION = 15.0;
inline constexpr double BOSS_EXTEND_AT = 0.5;
inline constexpr double HP_PER_WAVE = 1.0;
inline constexpr double SPAWN_RATE_GROWTH = 0.2;
inline constexpr double EARLY_BOOST = 0.5;
inline constexpr int EARLY_BOOST_WAVES = 4;
inline constexpr std::array<double, 2> INTRO_WEIGHT = {0.35, 0.7};
inline constexpr double UPGRADES_PER_WAVE = 1.3;
inline constexpr double LATE_BONUS = 0.03;
inline constexpr double PRICE_GROWTH = 0.12;
inline constexpr double WEAPON_OFFER_CHANCE = 0.35;
inline constexpr int WEAPON_GUARANTEE_BELOW = 3;
inline constexpr double ENEMY_HP_GROWTH = 0.12;
inline constexpr double ENEMY_DAMAGE_GROWTH = 0.1;
inline constexpr double OGGLE_GROWTH_PER_WAVE = 0.0;
inline constexpr double ENEMY_SCALE = 1.21;
inline constexpr double ENEMY_SHRINK_PER_WAVE = 0.003;
inline constexpr double ENEMY_MIN_SCALE = 0.95;

// The run director's pacing constants; the expected wave value needs them too,
// so they live here and the director uses these.
inline constexpr double FIRST_SPAWN_DELAY = 0.5;
inline constexpr double SPAWN_STOP_BEFORE_END = 1.5;
inline constexpr double REACH_TIME = 4.0;  // what a thought spawned late needs to reach the creature
inline constexpr double BOSS_DELAY = 2.0;
inline constexpr double BOSS_SPAWN_THIN = 4.0;

double wave_duration(int w);    // seconds of a wave without a boss
double wave_time_limit(int w);  // the boss waves run longer
double spawns_per_second(int w);
double spawn_weight(const EnemyDef& def, int w);
double spawn_weight(std::string_view kind, int w);  // 0 for an unknown kind
std::vector<std::string_view> new_enemies_at(int w);

struct TierWeights {
  std::array<double, TIER_COUNT> weights{};  // tiers 1, 2, 3 in that order
  double weight(int tier) const;             // 0 outside 1..3
};
TierWeights tier_weights(int w);

double upgrades_per_wave(int w);
double price_scale(int w);
double average_offer_price(int w, int weapons_held = 1);

// The pace and economy with the run's level modifiers applied.
double spawn_interval(int w, const LevelMods& mods);
int spawn_batch(int w);
double elite_chance(int w, const LevelMods& mods);
int spawn_events(int w, const LevelMods& mods);  // spawn events the wave is planned for

struct SpawnWeightTotals {
  double total_weight = 0.0;    // sum of spawn weights
  double weighted_value = 0.0;  // sum of weight x value x pack
};
SpawnWeightTotals spawn_weight_totals(int w);
double expected_wave_value(int w, const LevelMods& mods);
// Memories per unit of thought value in wave w, so that a wave's kills pay
// for the planned purchases of the following shop.
double memory_rate(int w, int weapons_held, const LevelMods& mods);

// ---------------------------------------------------------------- endless

// The rules of an endless run past the final wave, tuned here in one place.
// Waves up to ENDLESS.from_wave - 1 follow the normal curves untouched; the
// curves that are formulas (wave length, spawn pace, prices, planned
// upgrades) simply carry on past them, and the others change as below.
struct EndlessRules {
  int from_wave = 21;              // the first wave past the victory
  double strength_growth = 0.08;   // thoughts' health and damage, compounded per wave
  int crowd_base = 140;            // the normal crowd cap
  int crowd_per_wave = 60;         // added per wave past the victory
  int crowd_max = 1000;
  double elite_per_wave = 0.02;    // elite chance added per wave past the victory
  double elite_max = 0.5;
  int boss_every = 5;              // waves 25, 30, ... bring a boss back, in turn
  double boss_return_hp = 0.5;     // more health at each of that boss's returns, compounded
};
inline constexpr EndlessRules ENDLESS{};

// The most thoughts the arena holds in wave w (fragments and summons included).
int crowd_cap(int w);
// The extra strength factor of thoughts in wave w: 1 up to the final wave.
double endless_strength(int w);
// How many times the boss of wave w has come back (0 for a first visit or no boss).
int boss_returns(int w);
// The health factor of the boss of wave w: 1 at its first visit.
double boss_return_factor(int w);

// Thought strength at creation, by wave and level; elites already folded in.
double thought_health(const EnemyDef& def, int w, const LevelMods& mods, bool elite = false);
double thought_damage(const EnemyDef& def, int w, const LevelMods& mods, bool elite = false);
double thought_radius(const EnemyDef& def, int w, bool elite = false);
double thought_speed(const EnemyDef& def, Rng& rng, bool elite = false);  // draws one random factor
int thought_value(const EnemyDef& def, bool elite = false);

}  // namespace umbra::data
