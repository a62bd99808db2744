// Thought kinds, bosses, elites and difficulty levels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/data/data.h"

namespace umbra::data {
namespace {

TEST(DataThoughts, RegularKindsInTableOrderWithTheirColumns) {
  struct Row {
    const char* id;
    const char* name;
    double hp, speed, damage, radius;
    int value, min_wave, weight;
    const char* behavior;
    int pack;
    const char* shape;
  };
  // The order is that of the table, not of the first wave: the Intrusive Thought of wave 3 stands
  // before the Fragmented Thought of wave 2. A new kind goes before the two bosses, with its row
  // at the same position here.
  const Row rows[] = {
      {"stray_thought", "Stray Thought", 6, 115, 3, 14, 1, 1, 10, "chase", 1, "circle"},
      {"intrusive_thought", "Intrusive Thought", 4, 200, 2, 11, 1, 3, 5, "chase", 1, "triangle"},
      {"repressed_memory", "Repressed Memory", 32, 70, 6, 24, 4, 5, 2, "chase", 1, "hex"},
      {"earworm", "Earworm", 7, 150, 3, 16, 1, 4, 4, "weave", 1, "worm"},
      {"deja_vu", "Deja Vu", 10, 105, 3, 15, 2, 6, 3, "blink", 1, "double"},
      {"nagging_doubt", "Nagging Doubt", 8, 95, 2, 15, 2, 8, 2, "spitter", 1, "doubt"},
      {"false_memory", "False Memory", 14, 175, 3, 14, 3, 9, 2, "mimic", 1, "shard"},
      {"anxious_spiral", "Anxious Spiral", 11, 130, 3, 13, 2, 10, 3, "orbit", 1, "spiral"},
      {"nightmare", "Nightmare", 24, 120, 6, 24, 6, 13, 1, "chase", 2, "ink"},
      {"fragmented_thought", "Fragmented Thought", 9, 105, 3, 15, 2, 2, 3, "split", 1, "circle"},
      {"panic_attack", "Panic Attack", 8, 150, 7, 14, 2, 7, 2, "burst", 1, "circle"},
      {"absent_mind", "Absent Mind", 9, 150, 2, 18, 2, 11, 2, "thief", 1, "circle"},
      {"denial", "Denial", 18, 80, 5, 20, 3, 12, 2, "shield", 1, "circle"},
      {"brain_fog", "Brain Fog", 14, 85, 2, 18, 2, 14, 2, "fog", 1, "circle"},
      {"guilt", "Guilt", 10, 135, 2, 15, 2, 15, 2, "leech", 1, "circle"},
      {"hindsight", "Hindsight", 9, 90, 5, 21, 3, 16, 2, "sniper", 1, "circle"},
      {"rumination", "Rumination", 24, 65, 4, 22, 4, 17, 1, "summoner", 1, "circle"},
      {"tip_of_the_tongue", "Tip of the Tongue", 7, 165, 4, 14, 2, 18, 2, "lurk", 1, "circle"},
  };
  // The two extra entries are the bosses at the end. The check is fatal because the loop indexes
  // ENEMIES by row number.
  ASSERT_EQ(std::size(rows) + 2, ENEMIES.size());
  ASSERT_EQ(enemy_ids().size(), ENEMIES.size());
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.id);
    const EnemyDef& e = ENEMIES[i];
    EXPECT_EQ(e.id, r.id);
    EXPECT_EQ(enemy_ids()[i], r.id);
    // Compares addresses: the lookup must return the table's own entry, not a copy.
    EXPECT_EQ(enemy(r.id), &e);
    EXPECT_EQ(e.name, r.name);
    EXPECT_DOUBLE_EQ(e.hp, r.hp);
    EXPECT_DOUBLE_EQ(e.speed, r.speed);
    EXPECT_DOUBLE_EQ(e.damage, r.damage);
    EXPECT_DOUBLE_EQ(e.radius, r.radius);
    EXPECT_EQ(e.value, r.value);
    EXPECT_EQ(e.min_wave, r.min_wave);
    EXPECT_EQ(e.weight, r.weight);
    EXPECT_EQ(e.behavior, r.behavior);
    EXPECT_EQ(e.pack, r.pack);
    EXPECT_EQ(e.shape, r.shape);
    EXPECT_FALSE(e.boss);
    EXPECT_FALSE(e.desc.empty());
    EXPECT_FALSE(e.has_gem);
  }
  EXPECT_EQ(enemy("no_such_thought"), nullptr);
}

// The Collection tells every thought's and boss's story in two to four
// sentences of its own.
TEST(DataThoughts, EveryKindAndBossHasShortLore) {
  for (const EnemyDef& e : ENEMIES) {
    std::string_view lore = e.lore;
    // Fatal, because lore.back() below is undefined for empty text.
    ASSERT_FALSE(lore.empty()) << e.id;
    int sentences = 0;
    for (size_t i = 0; i < lore.size(); ++i) {
      bool end = lore[i] == '.' || lore[i] == '?' || lore[i] == '!';
      // A mark ends a sentence only before a space or at the end of the text, so an ellipsis
      // counts once and the point in 3.5 not at all. The length is tested first, which keeps
      // lore[i + 1] inside the text.
      if (end && (i + 1 == lore.size() || lore[i + 1] == ' ')) ++sentences;
    }
    EXPECT_GE(sentences, 2) << e.id;
    EXPECT_LE(sentences, 4) << e.id;
    EXPECT_TRUE(lore.back() == '.' || lore.back() == '?' || lore.back() == '!') << e.id;
    EXPECT_NE(lore, e.desc) << e.id;
  }
}

TEST(DataThoughts, SelectedColoursAndTexts) {
  EXPECT_EQ(enemy("stray_thought")->color, Color(0.55f, 0.62f, 0.78f, 1.0f));
  EXPECT_EQ(enemy("guilt")->color, Color(0.55f, 0.1f, 0.2f, 1.0f));
  EXPECT_EQ(enemy("the_blackout")->color, Color(0.12f, 0.1f, 0.16f, 1.0f));
  EXPECT_EQ(enemy("false_memory")->desc,
            "Looks exactly like a memory shard, until you get close. Watch for the red glint, and use Recall: fake "
            "memories can't come home.");
  EXPECT_EQ(enemy("nightmare")->desc, "Big, fast and never alone. Nightmares arrive in pairs.");
}

TEST(DataThoughts, BossesCloseTheTable) {
  // Other checks count the regular kinds as the table size minus 2, so the bosses have to stay the
  // last two entries.
  const EnemyDef& blackout = ENEMIES[ENEMY_COUNT - 2];
  const EnemyDef& unforgettable = ENEMIES[ENEMY_COUNT - 1];
  EXPECT_EQ(blackout.id, "the_blackout");
  EXPECT_EQ(unforgettable.id, "the_unforgettable");

  struct Row {
    const EnemyDef* def;
    const char* name;
    double hp, speed, damage, radius;
    int value, boss_wave;
    std::array<const char*, 4> attacks;
    double dps_seconds;
    bool has_aura;
    const char* fallback_sprite;
  };
  // An attack may fill more than one of the four slots: The Blackout opens and closes with moths.
  // Only The Blackout has an aura, and only The Unforgettable names a fallback sprite.
  const Row rows[] = {
      {&blackout, "The Blackout", 200, 58, 3, 58, 6, 10, {"moths", "darkness", "swoop", "moths"}, 17.5, true, ""},
      {&unforgettable, "The Unforgettable", 580, 62, 5, 62, 60, 20, {"charge", "shards", "summon", "shards"}, 13.0,
       false, "enemies/repressed_memory"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const EnemyDef& e = *r.def;
    EXPECT_TRUE(e.boss);
    EXPECT_EQ(e.name, r.name);
    EXPECT_DOUBLE_EQ(e.hp, r.hp);
    EXPECT_DOUBLE_EQ(e.speed, r.speed);
    EXPECT_DOUBLE_EQ(e.damage, r.damage);
    EXPECT_DOUBLE_EQ(e.radius, r.radius);
    EXPECT_EQ(e.value, r.value);
    EXPECT_EQ(e.shape, "hex");
    // First wave 999 and weight 0 both keep a boss out of the random mix; boss_wave says when it
    // comes.
    EXPECT_EQ(e.min_wave, 999);
    EXPECT_EQ(e.weight, 0);
    EXPECT_EQ(e.boss_wave, r.boss_wave);
    ASSERT_EQ(e.attack_list().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(e.attack_list()[i], r.attacks[i]);
    EXPECT_DOUBLE_EQ(e.dps_seconds, r.dps_seconds);
    EXPECT_EQ(e.has_aura, r.has_aura);
    EXPECT_EQ(e.fallback_sprite, r.fallback_sprite);
    EXPECT_EQ(boss_for_wave(e.boss_wave), e.id);
  }
  EXPECT_EQ(blackout.aura, Color(0.75f, 0.82f, 1.0f, 1.0f));
}

TEST(DataThoughts, BossScheduleOnlyOnItsWaves) {
  // The range reaches past both ends of the run, where the answer must be an empty id, as on waves
  // without a boss.
  for (int w = -1; w <= 25; ++w) {
    SCOPED_TRACE(w);
    std::string_view boss = boss_for_wave(w);
    if (w == 10)
      EXPECT_EQ(boss, "the_blackout");
    else if (w == 20)
      EXPECT_EQ(boss, "the_unforgettable");
    else
      EXPECT_TRUE(boss.empty());
  }
}

TEST(DataThoughts, EliteFactors) {
  EXPECT_DOUBLE_EQ(ELITE.hp, 5.0);
  EXPECT_DOUBLE_EQ(ELITE.damage, 1.5);
  EXPECT_DOUBLE_EQ(ELITE.size, 1.45);
  EXPECT_EQ(ELITE.value, 5);
  EXPECT_DOUBLE_EQ(ELITE.speed, 0.9);
  EXPECT_EQ(ELITE_MIN_WAVE, 4);
  EXPECT_EQ(thought_value(*enemy("stray_thought"), true), 5);
  // 6 x 5 = 30 is the worth of a single elite Nightmare. Its pack of 2 is not counted here, only
  // in the weighted value of the wave mix.
  EXPECT_EQ(thought_value(*enemy("nightmare"), true), 30);
  EXPECT_EQ(thought_value(*enemy("nightmare"), false), 6);
}

TEST(DataLevels, MergedModifiersByLevel) {
  struct Row {
    int level;
    LevelMods mods;
  };
  // Values stand in field order: enemy damage, enemy HP, spawn rate, elite chance, regeneration,
  // boss HP, boss tempo. Levels build on each other, so level 4 still has the damage of level 1
  // and the pace of level 2. Elite chance is neutral at 0, the other six at 1.
  const Row rows[] = {
      {0, {1.0, 1.0, 1.0, 0.0, 1.0, 1.0, 1.0}},      {1, {1.25, 1.0, 1.0, 0.0, 1.0, 1.0, 1.0}},
      {2, {1.25, 1.12, 1.15, 0.0, 1.0, 1.0, 1.0}},   {3, {1.25, 1.12, 1.15, 0.03, 1.0, 1.0, 1.0}},
      {4, {1.25, 1.12, 1.15, 0.06, 0.6, 1.0, 1.0}},  {5, {1.25, 1.12, 1.15, 0.06, 0.6, 1.4, 1.3}},
      // Out-of-range levels clamp.
      {-3, {1.0, 1.0, 1.0, 0.0, 1.0, 1.0, 1.0}},     {9, {1.25, 1.12, 1.15, 0.06, 0.6, 1.4, 1.3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    LevelMods m = level(r.level);
    EXPECT_DOUBLE_EQ(m.enemy_damage, r.mods.enemy_damage);
    EXPECT_DOUBLE_EQ(m.enemy_hp, r.mods.enemy_hp);
    EXPECT_DOUBLE_EQ(m.spawn_rate, r.mods.spawn_rate);
    EXPECT_DOUBLE_EQ(m.elite_chance, r.mods.elite_chance);
    EXPECT_DOUBLE_EQ(m.regen_mult, r.mods.regen_mult);
    EXPECT_DOUBLE_EQ(m.boss_hp, r.mods.boss_hp);
    EXPECT_DOUBLE_EQ(m.boss_tempo, r.mods.boss_tempo);
  }
}

TEST(DataLevels, ModifierDictionaryKeysFollowTheDefaults) {
  LevelMods m = level(5);
  auto entries = m.entries();
  const char* keys[] = {"enemy_damage", "enemy_hp", "spawn_rate", "elite_chance",
                        "regen_mult",   "boss_hp",  "boss_tempo"};
  // entries(), LEVEL_DEFAULTS and field() must agree on names and order, since values are also
  // read by position: index 5 is boss_hp, 1.4 at level 5.
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].key, keys[i]);
    EXPECT_EQ(LEVEL_DEFAULTS[i].key, keys[i]);
    ASSERT_NE(m.field(keys[i]), nullptr);
    EXPECT_DOUBLE_EQ(entries[i].value, *m.field(keys[i]));
  }
  EXPECT_DOUBLE_EQ(entries[5].value, 1.4);
  // name and desc belong to the level, not to its modifiers, so field() gives null for them.
  EXPECT_EQ(m.field("name"), nullptr);
  EXPECT_EQ(m.field("desc"), nullptr);
  *m.field("boss_tempo") = 2.0;
  // field() points into m itself, so writing through the pointer changes the member. m is an
  // object of its own, which keeps the change local.
  EXPECT_DOUBLE_EQ(m.boss_tempo, 2.0);
}

TEST(DataLevels, LinesListTheModifiersInForce) {
  EXPECT_TRUE(level_lines(0).empty());
  EXPECT_TRUE(level_lines(-2).empty());
  auto five = level_lines(5);
  // One line for each level from 1 up to the chosen one: five here, two for level 2.
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five.front(), "Enemies hit 25% harder.");
  // The figures in these sentences repeat the modifiers: 12% and 15% are the factors 1.12 and
  // 1.15, twice as common is 0.03 to 0.06, and 40% weaker is the factor 0.6. A change to a level
  // has to keep text and numbers together.
  EXPECT_EQ(five[1], "Enemies have 12% more HP and arrive 15% faster.");
  EXPECT_EQ(five[2], "Elite thoughts appear from wave 4: bigger, tougher, worth more.");
  EXPECT_EQ(five[3], "Elites are twice as common. HP regeneration is 40% weaker.");
  EXPECT_EQ(five.back(), "Both bosses are tougher: 40% more health, and they attack more often.");
  EXPECT_EQ(level_lines(12), five);
  ASSERT_EQ(level_lines(2).size(), 2u);
  EXPECT_EQ(LEVELS[0].name, "Level 0");
  EXPECT_EQ(LEVELS[0].desc, "The base game.");
  EXPECT_EQ(LEVELS[5].name, "Level 5");
}

TEST(DataThoughts, IdsAreUniqueAcrossAllTables) {
  std::set<std::string_view> ids;
  // enemy() finds a kind by its id, so of two entries with the same id one could not be reached.
  for (const EnemyDef& e : ENEMIES) EXPECT_TRUE(ids.insert(e.id).second) << e.id;
}

}  // namespace
}  // namespace umbra::data
