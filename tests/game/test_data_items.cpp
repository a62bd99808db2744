// Weapons, items, tiers and their display texts, checked against the balance
// sheet the designers work from.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/data/data.h"

namespace umbra::data {
namespace {

struct StatRow {
  const char* key;
  double amount;
};

// One item at one tier. A key is the item id, a colon and the tier; tier 2 is the plain id. The
// order of stats matters, because they are compared by position.
struct ItemRow {
  const char* key;
  const char* name;
  std::vector<StatRow> stats;
  const char* effect;
  double cost;
};

// The ten items in table order, each at tiers 1 to 3. Costs are the tier 2 cost times 0.55, 1 or
// 1.8; amounts are the tier 2 amount times 0.5, 1 or 1.75, rounded to hundredths. Tear Ducts at
// tier 3 cost 20 x 1.8 = 36 and give 0.5 x 1.75 = 0.875, stored as 0.88. The static list is built
// on the first call and kept, so the returned reference stays valid.
const std::vector<ItemRow>& item_rows() {
  static const std::vector<ItemRow> rows = {
      {"thick_eyelid:1", "Lesser Thick Eyelid", {{"armor", 1.0}}, "+1 Armor", 8.25},
      {"thick_eyelid", "Thick Eyelid", {{"armor", 2.0}}, "+2 Armor", 15},
      {"thick_eyelid:3", "Greater Thick Eyelid", {{"armor", 3.5}}, "+3.5 Armor", 27},
      {"second_iris:1", "Lesser Second Iris", {{"damage_mult", 0.06}}, "+6% Damage", 12.1},
      {"second_iris", "Second Iris", {{"damage_mult", 0.12}}, "+12% Damage", 22},
      {"second_iris:3", "Greater Second Iris", {{"damage_mult", 0.21}}, "+21% Damage", 39.6},
      {"racing_pulse:1", "Lesser Racing Pulse", {{"attack_speed_mult", 0.06}}, "+6% Attack Speed", 12.1},
      {"racing_pulse", "Racing Pulse", {{"attack_speed_mult", 0.12}}, "+12% Attack Speed", 22},
      {"racing_pulse:3", "Greater Racing Pulse", {{"attack_speed_mult", 0.21}}, "+21% Attack Speed", 39.6},
      {"ink_sac:1", "Lesser Ink Sac", {{"max_hp", 2.0}}, "+2 Max HP", 8.25},
      {"ink_sac", "Ink Sac", {{"max_hp", 4.0}}, "+4 Max HP", 15},
      {"ink_sac:3", "Greater Ink Sac", {{"max_hp", 7.0}}, "+7 Max HP", 27},
      {"long_suckers:1", "Lesser Elongated Suckers", {{"range_mult", 0.08}}, "+8% Range", 9.9},
      {"long_suckers", "Elongated Suckers", {{"range_mult", 0.15}}, "+15% Range", 18},
      {"long_suckers:3", "Greater Elongated Suckers", {{"range_mult", 0.26}}, "+26% Range", 32.4},
      {"weightless_drift:1", "Lesser Weightless Drift", {{"speed_mult", 0.04}}, "+4% Move Speed", 9.9},
      {"weightless_drift", "Weightless Drift", {{"speed_mult", 0.08}}, "+8% Move Speed", 18},
      {"weightless_drift:3", "Greater Weightless Drift", {{"speed_mult", 0.14}}, "+14% Move Speed", 32.4},
      {"lodestone_memory:1", "Lesser Lodestone Memory", {{"pickup_range", 20.0}}, "+20 Pickup Range", 6.6},
      {"lodestone_memory", "Lodestone Memory", {{"pickup_range", 40.0}}, "+40 Pickup Range", 12},
      {"lodestone_memory:3", "Greater Lodestone Memory", {{"pickup_range", 70.0}}, "+70 Pickup Range", 21.6},
      {"tear_ducts:1", "Lesser Tear Ducts", {{"hp_regen", 0.25}}, "+0.25 HP Regen/s", 11},
      {"tear_ducts", "Tear Ducts", {{"hp_regen", 0.5}}, "+0.5 HP Regen/s", 20},
      {"tear_ducts:3", "Greater Tear Ducts", {{"hp_regen", 0.88}}, "+0.88 HP Regen/s", 36},
      {"defense_mechanism:1", "Lesser Defense Mechanism", {{"shield_orbs", 0.5}}, "+1 Weak Shield Orb", 13.2},
      {"defense_mechanism", "Defense Mechanism", {{"shield_orbs", 1.0}}, "+1 Shield Orb", 24},
      {"defense_mechanism:3", "Greater Defense Mechanism", {{"shield_orbs", 1.75}}, "+2 Shield Orbs", 43.2},
      {"glass_eye:1", "Lesser Glass Eye", {{"damage_mult", 0.13}, {"max_hp", -1.5}}, "+13% Damage, -1.5 Max HP", 11},
      {"glass_eye", "Glass Eye", {{"damage_mult", 0.25}, {"max_hp", -3.0}}, "+25% Damage, -3 Max HP", 20},
      {"glass_eye:3", "Greater Glass Eye", {{"damage_mult", 0.44}, {"max_hp", -5.25}}, "+44% Damage, -5.25 Max HP",
       36},
  };
  return rows;
}

TEST(DataItems, EveryItemKeyMatchesTheSheet) {
  ASSERT_EQ(item_rows().size(), 30u);
  for (const ItemRow& row : item_rows()) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(item_key_valid(row.key));
    EXPECT_EQ(item_name(row.key), row.name);
    EXPECT_EQ(item_effect(row.key), row.effect);
    EXPECT_NEAR(item_cost(row.key), row.cost, 1e-9);

    ItemStats stats = item_stats(row.key);
    // A fatal check, because the loop below uses the position in stats as an index into row.stats
    // and would run past its end if the counts differed.
    ASSERT_EQ(stats.size(), static_cast<int>(row.stats.size()));
    int i = 0;
    for (const StatAmount& s : stats) {
      EXPECT_EQ(s.key, row.stats[static_cast<size_t>(i)].key);
      // Snapped amounts must be exact to the hundredth, not merely close.
      EXPECT_NEAR(s.amount, row.stats[static_cast<size_t>(i)].amount, 1e-9);
      EXPECT_DOUBLE_EQ(stats.get(s.key), s.amount);
      ++i;
    }
  }
}

TEST(DataItems, KeysCoverEveryItemAtEveryTierInTableOrder) {
  std::vector<std::string> keys;
  // Tiers are the inner loop, so the expected order is the three tiers of one item, then the next
  // item. item_rows() has to stay in that order.
  for (std::string_view id : item_ids())
    for (int tier = 1; tier <= 3; ++tier) keys.push_back(item_key(id, tier));
  ASSERT_EQ(keys.size(), item_rows().size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], item_rows()[i].key);
}

TEST(DataItems, TierTwoEffectTextEqualsTheCodexEffect) {
  // The plain id is the key of tier 2, so the text from item_effect must match the effect written
  // in the table, number formatting included.
  for (const ItemDef& def : ITEMS) {
    SCOPED_TRACE(std::string(def.id));
    EXPECT_EQ(item_effect(def.id), def.effect);
  }
}

TEST(DataItems, SnappingRoundsHalfUpToTheHundredth) {
  // Plain multiplication would give 0.2625, 0.875 and 0.125.
  EXPECT_NEAR(item_stats("long_suckers:3").get("range_mult"), 0.26, 1e-12);
  EXPECT_NEAR(item_stats("tear_ducts:3").get("hp_regen"), 0.88, 1e-12);
  // This case tells half up from rounding halves to the even digit: 0.125 gives 0.13 one way and
  // 0.12 the other, while 0.875 gives 0.88 both ways.
  EXPECT_NEAR(item_stats("glass_eye:1").get("damage_mult"), 0.13, 1e-12);
  EXPECT_NEAR(item_stats("long_suckers:1").get("range_mult"), 0.08, 1e-12);
}

TEST(DataItems, GlassEyeAppliesDamageBeforeHealth) {
  ItemStats stats = item_stats("glass_eye");
  ASSERT_EQ(stats.size(), 2);
  EXPECT_EQ(stats.entries[0].key, "damage_mult");
  EXPECT_EQ(stats.entries[1].key, "max_hp");
  EXPECT_EQ(stats.get("armor"), 0.0);
}

TEST(DataItems, KeyPartsRoundTrip) {
  struct Case {
    const char* key;
    const char* id;
    int tier;
  };
  // No colon means tier 2, even for the empty key. After a colon the whole rest must be a number:
  // x, 3x and nothing at all give tier 0, which is no tier, while the id part is still returned.
  const Case cases[] = {
      {"ink_sac", "ink_sac", 2}, {"ink_sac:1", "ink_sac", 1}, {"ink_sac:3", "ink_sac", 3},
      {"ink_sac:2", "ink_sac", 2}, {"ink_sac:x", "ink_sac", 0}, {"ink_sac:", "ink_sac", 0},
      {"ink_sac:3x", "ink_sac", 0}, {"", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ItemParts parts = item_parts(c.key);
    EXPECT_EQ(parts.id, c.id);
    EXPECT_EQ(parts.tier, c.tier);
  }
  // Tier 2 is written without a suffix, yet ink_sac:2 is read as well, so two spellings can mean
  // the same item. Compare the parts, not the raw keys, where the explicit form may turn up.
  EXPECT_EQ(item_key("ink_sac", 2), "ink_sac");
  EXPECT_EQ(item_key("ink_sac", 1), "ink_sac:1");
  EXPECT_EQ(item_key("ink_sac", 3), "ink_sac:3");
  for (std::string_view id : item_ids())
    for (int tier = 1; tier <= 3; ++tier) {
      std::string key = item_key(id, tier);
      ItemParts parts = item_parts(key);
      EXPECT_EQ(parts.id, id);
      EXPECT_EQ(parts.tier, tier);
    }
}

TEST(DataItems, UnknownItemsAndTiersGiveEmptyResults) {
  // A damaged save may hold any text: nothing here may crash or invent stats.
  for (const char* key : {"no_such_item", "no_such_item:3", "ink_sac:0", "ink_sac:4", "ink_sac:-1", "ink_sac:x", ""}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(item_key_valid(key));
    EXPECT_TRUE(item_stats(key).empty());
    EXPECT_EQ(item_cost(key), 0.0);
    EXPECT_EQ(item_effect(key), "");
    // The name falls back to the key itself, so an unknown entry can still be told apart, while
    // cost and effect fall back to zero and empty text.
    EXPECT_EQ(item_name(key), key);
  }
  EXPECT_EQ(item("no_such_item"), nullptr);
  EXPECT_EQ(item_tier(0), nullptr);
  EXPECT_EQ(item_tier(4), nullptr);
  // The explicit tier-2 spelling still names the item, as the parts say.
  EXPECT_TRUE(item_key_valid("ink_sac:2"));
  EXPECT_EQ(item_name("ink_sac:2"), "Ink Sac");
}

TEST(DataItems, NumberText) {
  struct Case {
    double v;
    const char* text;
  };
  // Several cases hold edges. 2.005 has no exact double and is stored slightly below, so it rounds
  // down to 2. -0.001 rounds to zero and must lose its sign, or the text would be -0. 1e20 is too
  // large for a 64-bit integer and must still come out in full digits, without an exponent.
  const Case cases[] = {
      {2.0, "2"},       {1.5, "1.5"},    {0.25, "0.25"},  {2.4, "2.4"},    {-3.0, "-3"},   {0.0, "0"},
      {8.0, "8"},       {3.5, "3.5"},    {0.88, "0.88"},  {5.25, "5.25"},  {1.10, "1.1"},  {1.999999, "2"},
      {-0.000001, "0"}, {100.0, "100"},  {2.005, "2"},    {1234567.0, "1234567"},           {0.001, "0"},
      {-1.5, "-1.5"},   {-0.001, "0"},   {10.1, "10.1"},  {1e20, "100000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(number_text(c.v), c.text);
  }
}

TEST(DataItems, ShieldOrbTexts) {
  EXPECT_EQ(item_effect("defense_mechanism:1"), "+1 Weak Shield Orb");
  EXPECT_EQ(item_effect("defense_mechanism"), "+1 Shield Orb");
  EXPECT_EQ(item_effect("defense_mechanism:3"), "+2 Shield Orbs");
}

TEST(DataItems, WeaponStatLines) {
  struct Row {
    const char* id;
    const char* name;
    const char* line;
  };
  // Pieces with nothing to tell are left out, such as pierce 0 or a single shot. Pierce 99 reads
  // as everything, and the beam joins damage and cooldown into one piece. The cooldown keeps two
  // decimals, as in 1.10s, while the damage drops trailing zeros.
  const Row rows[] = {
      {"gaze_bolt", "Gaze Bolt", "Damage 8  ·  Every 0.85s  ·  Range 420"},
      {"barbed_lash", "Barbed Lash", "Damage 11  ·  Every 0.55s  ·  Pierces 2  ·  Range 170"},
      {"ichor_spit", "Ichor Spit", "Damage 5  ·  Every 1.10s  ·  Shots 3  ·  Range 320"},
      {"dream_needle", "Dream Needle", "Damage 4  ·  Every 0.35s  ·  Pierces 1  ·  Range 540"},
      {"tunnel_vision", "Tunnel Vision", "Damage 2.4 every 0.25s  ·  Range 300"},
      {"recurring_dream", "Recurring Dream",
       "Damage 7 each way  ·  Every 1.40s  ·  Pierces everything  ·  Range 300"},
      {"train_of_thought", "Train of Thought", "Damage 6  ·  Every 1.00s  ·  Jumps 3  ·  Range 380"},
      {"rabbit_hole", "Rabbit Hole", "Damage 3/s for 2s  ·  Every 3.50s  ·  Range 360"},
      {"outburst", "Outburst", "Damage 14 in a blast  ·  Every 2.20s  ·  Range 340"},
  };
  // rows is indexed up to WEAPONS.size(), so a new weapon needs its row here, at the same
  // position.
  ASSERT_EQ(std::size(rows), WEAPONS.size());
  for (size_t i = 0; i < WEAPONS.size(); ++i) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(WEAPONS[i].id, rows[i].id);  // table order is the listed order
    EXPECT_EQ(WEAPONS[i].name, rows[i].name);
    EXPECT_EQ(weapon_stats(WEAPONS[i]), rows[i].line);
  }
  // The codex lays the pieces out one per line.
  EXPECT_EQ(weapon_stats(*weapon("barbed_lash"), "\n"), "Damage 11\nEvery 0.55s\nPierces 2\nRange 170");
}

TEST(DataItems, WeaponTableColumns) {
  struct Row {
    const char* id;
    int cost;
    double damage, cooldown, range, speed;
    int pierce, count;
    double spread, size;
    const char* kind;
    int chain;
    const char* sfx;
  };
  // Speed 0 belongs to the beam, and only the chain weapon has a chain count. The last five
  // weapons reuse the sounds of the first four, so sfx cannot be derived from the id.
  const Row rows[] = {
      {"gaze_bolt", 20, 8.0, 0.85, 420, 760, 0, 1, 0.0, 5, "shot", 0, "shoot_gaze_bolt"},
      {"barbed_lash", 22, 11.0, 0.55, 170, 950, 2, 1, 0.0, 7, "shot", 0, "shoot_barbed_lash"},
      {"ichor_spit", 24, 5.0, 1.1, 320, 560, 0, 3, 0.5, 6, "shot", 0, "shoot_ichor_spit"},
      {"dream_needle", 26, 4.0, 0.35, 540, 1100, 1, 1, 0.0, 3, "shot", 0, "shoot_dream_needle"},
      {"tunnel_vision", 26, 2.4, 0.25, 300, 0, 0, 1, 0.0, 6, "beam", 0, "shoot_gaze_bolt"},
      {"recurring_dream", 24, 7.0, 1.4, 300, 520, 99, 1, 0.0, 9, "boomerang", 0, "shoot_barbed_lash"},
      {"train_of_thought", 28, 6.0, 1.0, 380, 900, 0, 1, 0.0, 5, "chain", 3, "shoot_dream_needle"},
      {"rabbit_hole", 30, 3.0, 3.5, 360, 420, 0, 1, 0.0, 7, "vortex", 0, "shoot_ichor_spit"},
      {"outburst", 28, 14.0, 2.2, 340, 460, 0, 1, 0.0, 8, "bomb", 0, "shoot_ichor_spit"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    const WeaponDef* w = weapon(r.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cost, r.cost);
    EXPECT_DOUBLE_EQ(w->damage, r.damage);
    EXPECT_DOUBLE_EQ(w->cooldown, r.cooldown);
    EXPECT_DOUBLE_EQ(w->range, r.range);
    EXPECT_DOUBLE_EQ(w->speed, r.speed);
    EXPECT_EQ(w->pierce, r.pierce);
    EXPECT_EQ(w->count, r.count);
    EXPECT_DOUBLE_EQ(w->spread, r.spread);
    EXPECT_DOUBLE_EQ(w->size, r.size);
    EXPECT_EQ(w->kind, r.kind);
    EXPECT_EQ(w->chain, r.chain);
    EXPECT_EQ(w->sfx, r.sfx);
    EXPECT_FALSE(w->desc.empty());
    EXPECT_EQ(w->color.a, 1.0f);
  }
  EXPECT_EQ(weapon("no_such_weapon"), nullptr);
  EXPECT_EQ(weapon(""), nullptr);
  ASSERT_EQ(weapon_ids().size(), WEAPONS.size());
  for (size_t i = 0; i < WEAPONS.size(); ++i) EXPECT_EQ(weapon_ids()[i], WEAPONS[i].id);
  // Each starting weapon has to be in the table, since looking up an unknown id returns null.
  for (std::string_view id : STARTING_WEAPONS) EXPECT_NE(weapon(id), nullptr);
  EXPECT_EQ(STARTING_WEAPONS[0], "gaze_bolt");
}

TEST(DataItems, EveryItemStatHasALabelAndIdsAreUnique) {
  // One set serves items and weapons, so an id may not occur in both tables either. The second
  // part of insert's result is false when the id is already there.
  std::set<std::string_view> ids;
  for (const ItemDef& def : ITEMS) {
    EXPECT_TRUE(ids.insert(def.id).second) << def.id;
    // stat_label returns null for a stat it does not know, so a new stat on an item needs a label
    // too.
    for (const StatAmount& s : def.stat_list()) EXPECT_NE(stat_label(s.key), nullptr) << s.key;
  }
  for (const WeaponDef& w : WEAPONS) EXPECT_TRUE(ids.insert(w.id).second) << w.id;
  EXPECT_EQ(stat_label("damage_mult")->label, "Damage");
  EXPECT_TRUE(stat_label("turn_speed")->percent);
  EXPECT_FALSE(stat_label("hp_regen")->percent);
  EXPECT_EQ(stat_label("no_such_stat"), nullptr);
}

TEST(DataItems, CurrencyTiersLargestFirst) {
  const int values[] = {25, 10, 5, 1};
  const char* shapes[] = {"crystal", "cluster", "twin", "shard"};
  const double scales[] = {1.55, 1.3, 1.15, 1.0};
  // The loop runs over the table, so a new tier needs an entry in each of the three lists above.
  // The values fall from 25 to 1, and the final 1 lets any whole amount be made up exactly.
  for (size_t i = 0; i < CURRENCY_TIERS.size(); ++i) {
    EXPECT_EQ(CURRENCY_TIERS[i].value, values[i]);
    EXPECT_EQ(CURRENCY_TIERS[i].shape, shapes[i]);
    EXPECT_DOUBLE_EQ(CURRENCY_TIERS[i].scale, scales[i]);
  }
}

}  // namespace
}  // namespace umbra::data
