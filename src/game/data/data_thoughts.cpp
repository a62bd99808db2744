// Thought kinds, the two bosses, elites and the difficulty levels.
#include <algorithm>

#include "game/data/data.h"

namespace umbra::data {

// Rows aren't sorted by wave: fragmented_thought debuts at wave 2 but stands after nightmare. The
// ordinary kinds have distinct min_wave values from 1 to 18, so each of those waves brings exactly
// one new kind. Both bosses have weight 0, which keeps them out of the random pool and out of
// new_enemies_at; min_wave 999 alone would not do so at wave 999. Boss waves appear in boss_wave,
// in the description and in BOSS_WAVES, which is what boss_for_wave reads, so moving a boss means
// changing all three.
constexpr std::array<EnemyDef, ENEMY_COUNT> ENEMIES = {{
    {.id = "stray_thought", .name = "Stray Thought", .hp = 6.0, .speed = 115.0, .damage = 3.0, .radius = 14.0,
     .value = 1, .color = {0.55f, 0.62f, 0.78f}, .shape = "circle", .min_wave = 1, .weight = 10,
     .desc = "Drifts toward you. Harmless alone, dangerous in crowds.",
     .lore = "Nobody invited it; it simply wandered in while you were thinking of something else. On its own it means nothing at all. The trouble is that nothing at all has friends."},
    {.id = "intrusive_thought", .name = "Intrusive Thought", .hp = 4.0, .speed = 200.0, .damage = 2.0,
     .radius = 11.0, .value = 1, .color = {0.95f, 0.5f, 0.4f}, .shape = "triangle", .min_wave = 3, .weight = 5,
     .desc = "Fast and fragile. Arrives out of nowhere.",
     .lore = "It arrives mid-sentence, sharp-edged and uninvited, and is gone before you can ask where it came from. It is not yours, it insists. It is only ever yours."},
    {.id = "repressed_memory", .name = "Repressed Memory", .hp = 32.0, .speed = 70.0, .damage = 6.0,
     .radius = 24.0, .value = 4, .color = {0.45f, 0.35f, 0.6f}, .shape = "hex", .min_wave = 5, .weight = 2,
     .desc = "Slow and heavy. Worth a lot of memories.",
     .lore = "You buried this one deep and built the rest of the mind on top of it. It has been climbing back up ever since, slowly, a layer at a time. Break it open and it gives back everything it kept."},
    {.id = "earworm", .name = "Earworm", .hp = 7.0, .speed = 150.0, .damage = 3.0, .radius = 16.0, .value = 1,
     .color = {0.95f, 0.35f, 0.8f}, .shape = "worm", .min_wave = 4, .weight = 4, .behavior = "weave",
     .desc = "Slithers toward you in a wide wave. Hard to shake, harder to aim at.",
     .lore = "Eight bars of a song you never liked, looping without end. It slips sideways whenever you try to pin it down. The only way out is through to the last note."},
    {.id = "deja_vu", .name = "Deja Vu", .hp = 10.0, .speed = 105.0, .damage = 3.0, .radius = 15.0, .value = 2,
     .color = {0.35f, 0.9f, 0.8f}, .shape = "double", .min_wave = 6, .weight = 3, .behavior = "blink",
     .desc = "When hurt, it blinks to the mirror-image spot on your other side. Haven't you seen this before?",
     .lore = "You have fought this before. You have fought this before. Strike it and it steps through the mirror of the moment to stand where it already was."},
    {.id = "nagging_doubt", .name = "Nagging Doubt", .hp = 8.0, .speed = 95.0, .damage = 2.0, .radius = 15.0,
     .value = 2, .color = {0.75f, 0.85f, 0.3f}, .shape = "doubt", .min_wave = 8, .weight = 2,
     .behavior = "spitter", .desc = "Keeps its distance and spits slow globs of doubt at you.",
     .lore = "It never comes close enough to argue with. It just hangs at the edge of your attention and lobs small questions: are you sure? Are you really sure?"},
    {.id = "false_memory", .name = "False Memory", .hp = 14.0, .speed = 175.0, .damage = 3.0, .radius = 14.0,
     .value = 3, .color = {1.0f, 0.5f, 0.75f}, .shape = "shard", .min_wave = 9, .weight = 2, .behavior = "mimic",
     .desc = "Looks exactly like a memory shard, until you get close. Watch for the red glint, and use Recall: "
             "fake memories can't come home.",
     .lore = "A glittering shard of something that never happened, cut to look exactly like something that did. It wants to be picked up and kept. Real memories come home when called; this one only pretends to."},
    {.id = "anxious_spiral", .name = "Anxious Spiral", .hp = 11.0, .speed = 130.0, .damage = 3.0, .radius = 13.0,
     .value = 2, .color = {0.45f, 0.7f, 1.0f}, .shape = "spiral", .min_wave = 10, .weight = 3,
     .behavior = "orbit", .desc = "Circles you, winding tighter, then darts straight in.",
     .lore = "It starts as a small worry circling at a polite distance. Each lap draws the loop a little tighter. By the time you notice it, it is already coming straight at you."},
    {.id = "nightmare", .name = "Nightmare", .hp = 24.0, .speed = 120.0, .damage = 6.0, .radius = 24.0, .value = 6,
     .color = {0.3f, 0.15f, 0.45f}, .shape = "ink", .min_wave = 13, .weight = 1, .pack = 2,
     .desc = "Big, fast and never alone. Nightmares arrive in pairs.",
     .lore = "Something that learned to walk in the dark while you slept. It grins with a mouth it borrowed from somewhere worse. Nightmares never come alone: one always brings the next."},
    {.id = "fragmented_thought", .name = "Fragmented Thought", .hp = 9.0, .speed = 105.0, .damage = 3.0,
     .radius = 15.0, .value = 2, .color = {0.3f, 0.45f, 0.95f}, .shape = "circle", .min_wave = 2, .weight = 3,
     .behavior = "split", .desc = "Breaks into three small, fast fragments when it's destroyed.",
     .lore = "A thought that never quite finished forming, held together by habit. Hit it hard enough and it falls into pieces, and every piece runs off on its own."},
    {.id = "panic_attack", .name = "Panic Attack", .hp = 8.0, .speed = 150.0, .damage = 7.0, .radius = 14.0,
     .value = 2, .color = {1.0f, 0.8f, 0.35f}, .shape = "circle", .min_wave = 7, .weight = 2, .behavior = "burst",
     .desc = "Rushes you, swells up and bursts, hurting everything nearby. Kill it first or get clear.",
     .lore = "Your heartbeat, given legs and a grudge. It rushes in and swells until it cannot hold itself together any longer. Do not be standing next to it when it lets go."},
    {.id = "absent_mind", .name = "Absent Mind", .hp = 9.0, .speed = 150.0, .damage = 2.0, .radius = 18.0,
     .value = 2, .color = {0.35f, 0.6f, 0.6f}, .shape = "circle", .min_wave = 11, .weight = 2, .behavior = "thief",
     .desc = "Ignores you and steals memories off the floor. Kill it and it drops everything it took; Recall gets "
             "there first.",
     .lore = "It does not care about you in the slightest; it is looking for something it put down somewhere. Whatever it picks up, it pockets and forgets. Catch it and everything it took spills back out."},
    {.id = "denial", .name = "Denial", .hp = 18.0, .speed = 80.0, .damage = 5.0, .radius = 20.0, .value = 3,
     .color = {0.6f, 0.42f, 0.25f}, .shape = "circle", .min_wave = 12, .weight = 2, .behavior = "shield",
     .desc = "Its shield stops shots from the front until it cracks. Hit it from the side or behind; it turns "
             "slowly.",
     .lore = "It has decided this is not happening, and it holds that shield up to prove it. Nothing gets through from the front. Come at it from an angle it refuses to look at."},
    {.id = "brain_fog", .name = "Brain Fog", .hp = 14.0, .speed = 85.0, .damage = 2.0, .radius = 18.0, .value = 2,
     .color = {0.62f, 0.58f, 0.72f}, .shape = "circle", .min_wave = 14, .weight = 2, .behavior = "fog",
     .desc = "Leaves patches of fog behind it. Inside the fog you move and attack slower.",
     .lore = "A soft grey tiredness that trails from it like breath on a cold morning. Everything inside the haze moves slower, thinks slower, hits slower. It is in no hurry at all."},
    {.id = "guilt", .name = "Guilt", .hp = 10.0, .speed = 135.0, .damage = 2.0, .radius = 15.0, .value = 2,
     .color = {0.55f, 0.1f, 0.2f}, .shape = "circle", .min_wave = 15, .weight = 2, .behavior = "leech",
     .desc = "Latches on and slowly drains your health. Keep moving fast, use Forget, or kill it to shake it off.",
     .lore = "It found a small thing you did wrong and has been feeding on it ever since. Once it latches on it drinks slowly and never lets go of its own accord. Move, forget, or face it."},
    {.id = "hindsight", .name = "Hindsight", .hp = 9.0, .speed = 90.0, .damage = 5.0, .radius = 21.0, .value = 3,
     .color = {0.9f, 0.9f, 0.82f}, .shape = "circle", .min_wave = 16, .weight = 2, .behavior = "sniper",
     .desc = "Keeps its distance, takes aim along a red line, then fires a beam down it. Step off the line.",
     .lore = "It sees with perfect clarity what you should have done a moment ago. It lines you up patiently along a thin red line of regret. Then it fires, always a little too late to be useful and just in time to hurt."},
    {.id = "rumination", .name = "Rumination", .hp = 24.0, .speed = 65.0, .damage = 4.0, .radius = 22.0,
     .value = 4, .color = {0.4f, 0.5f, 0.2f}, .shape = "circle", .min_wave = 17, .weight = 1,
     .behavior = "summoner", .desc = "Slow, and keeps calling up Stray Thoughts until you deal with it.",
     .lore = "It sits in the middle of the mind and turns the same thought over, and over, and over. Every turn shakes another stray thought loose. Silence it and the room finally goes quiet."},
    {.id = "tip_of_the_tongue", .name = "Tip of the Tongue", .hp = 7.0, .speed = 165.0, .damage = 4.0,
     .radius = 14.0, .value = 2, .color = {1.0f, 0.65f, 0.55f}, .shape = "circle", .min_wave = 18, .weight = 2,
     .behavior = "lurk", .desc = "Nearly invisible until it's close, then it flickers into view and bites.",
     .lore = "You know it. You almost have it. It hovers just out of sight, a word you can feel but cannot see, until it is close enough to bite."},
    {.id = "the_blackout", .name = "The Blackout", .hp = 200.0, .speed = 58.0, .damage = 3.0, .radius = 58.0,
     .value = 6, .color = {0.12f, 0.1f, 0.16f}, .shape = "hex", .min_wave = 999, .weight = 0,
     .desc = "Wave 10. Swoops, sends swarms of static moths, and puts out the lights around you. Beat it before "
             "time runs out.",
     .lore = "The gap where an evening should be. It moves with a rustle of static, and the moths that fly from it eat whatever light you bring. Halfway through, the mind goes dark; it is what lives in the dark.",
     .boss = true, .boss_wave = 10, .attacks = {"moths", "darkness", "swoop", "moths"}, .attack_count = 4,
     .dps_seconds = 17.5, .has_aura = true, .aura = {0.75f, 0.82f, 1.0f}},
    {.id = "the_unforgettable", .name = "The Unforgettable", .hp = 580.0, .speed = 62.0, .damage = 5.0,
     .radius = 62.0, .value = 60, .color = {0.35f, 0.18f, 0.5f}, .shape = "hex", .min_wave = 999, .weight = 0,
     .desc = "Wave 20. Charges, sprays shards of memory, and calls other thoughts to it. Beat it before time runs "
             "out.",
     .lore = "The one memory that will not fade, however many times you try. It is made of everything it refused to let go, and it calls the other thoughts home to it like a tide. Beat it and, for once, the mind is your own.",
     .boss = true, .boss_wave = 20, .attacks = {"charge", "shards", "summon", "shards"}, .attack_count = 4,
     .dps_seconds = 13.0, .fallback_sprite = "enemies/repressed_memory"},
}};

// These values change nothing: multipliers of 1 and an elite chance of 0. The order of the rows
// matters, because the static_assert below compares them by position with the fields of LevelMods,
// and entries() returns its pairs in this order. A new modifier needs a row here, a field, a
// branch in LevelMods::field and a place in that check.
constexpr std::array<ModValue, MOD_COUNT> LEVEL_DEFAULTS = {{
    {"enemy_damage", 1.0},
    {"enemy_hp", 1.0},
    {"spawn_rate", 1.0},
    {"elite_chance", 0.0},
    {"regen_mult", 1.0},
    {"boss_hp", 1.0},
    {"boss_tempo", 1.0},
}};

// The index is the level number. Each row lists only what changes, and level() applies the rows
// from 0 upwards, so a value here replaces the earlier one and is not multiplied or added: level 4
// sets elite_chance to 0.06, not 0.03 + 0.06. Level 5 thus keeps the 1.25 enemy damage of level 1.
// The descriptions repeat the numbers by hand, so change them together, and keep set_count equal
// to the number of pairs.
constexpr std::array<LevelDef, MAX_LEVEL + 1> LEVELS = {{
    {.name = "Level 0", .desc = "The base game."},
    {.name = "Level 1", .desc = "Enemies hit 25% harder.", .sets = {{{"enemy_damage", 1.25}}}, .set_count = 1},
    {.name = "Level 2", .desc = "Enemies have 12% more HP and arrive 15% faster.",
     .sets = {{{"enemy_hp", 1.12}, {"spawn_rate", 1.15}}}, .set_count = 2},
    {.name = "Level 3", .desc = "Elite thoughts appear from wave 4: bigger, tougher, worth more.",
     .sets = {{{"elite_chance", 0.03}}}, .set_count = 1},
    {.name = "Level 4", .desc = "Elites are twice as common. HP regeneration is 40% weaker.",
     .sets = {{{"elite_chance", 0.06}, {"regen_mult", 0.6}}}, .set_count = 2},
    {.name = "Level 5", .desc = "Both bosses are tougher: 40% more health, and they attack more often.",
     .sets = {{{"boss_hp", 1.4}, {"boss_tempo", 1.3}}}, .set_count = 2},
}};

namespace {

// Built at compile time in table order, so the ids follow ENEMIES without a second list to
// maintain. The two bosses are included.
constexpr auto ENEMY_IDS = [] {
  std::array<std::string_view, ENEMY_COUNT> ids{};
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = ENEMIES[i].id;
  return ids;
}();

// The table's defaults and the struct's must agree, or level 0 would not be neutral.
static_assert([] {
  // Default construction gives the struct's own initial values, which the loop compares with the
  // table while compiling. LevelMods must therefore stay usable in a constant expression.
  LevelMods m;
  // Listed in the same order as LEVEL_DEFAULTS. Only values are compared, not names, so two
  // swapped entries that both hold 1.0 would pass unnoticed.
  const double fields[MOD_COUNT] = {m.enemy_damage, m.enemy_hp, m.spawn_rate, m.elite_chance,
                                    m.regen_mult,   m.boss_hp,  m.boss_tempo};
  // Exact comparison of doubles is fine here, since both sides are constants and not results of
  // arithmetic. A mismatch stops the build.
  for (int i = 0; i < MOD_COUNT; ++i)
    if (fields[i] != LEVEL_DEFAULTS[static_cast<size_t>(i)].value) return false;
  return true;
}());

}  // namespace

// Finds bosses as well as ordinary kinds. Null means an unknown id, and spawn_weight relies on
// that to give such a kind no weight. The pointer leads into the static table and stays valid.
const EnemyDef* enemy(std::string_view kind) {
  for (const EnemyDef& e : ENEMIES)
    if (e.id == kind) return &e;
  return nullptr;
}

// Covers the whole table, bosses included, whatever wave they belong to. For the kinds that first
// appear in a given wave, use new_enemies_at.
std::span<const std::string_view> enemy_ids() { return ENEMY_IDS; }

// An empty result means a wave without a boss. spawn_events tests for it to choose between one
// steady pace and the thinned one, and wave_time_limit tests for it before looking for a boss's
// first wave. If a wave were listed twice, the first entry would win.
std::string_view boss_for_wave(int w) {
  for (const BossWave& b : BOSS_WAVES)
    if (b.wave == w) return b.kind;
  return {};
}

// Maps a modifier's text key to the field itself, which lets the level tables name modifiers by
// string. Every key in LEVEL_DEFAULTS must have a branch here, because entries() and level() use
// the result for those keys without testing for null.
const double* LevelMods::field(std::string_view key) const {
  if (key == "enemy_damage") return &enemy_damage;
  if (key == "enemy_hp") return &enemy_hp;
  if (key == "spawn_rate") return &spawn_rate;
  if (key == "elite_chance") return &elite_chance;
  if (key == "regen_mult") return &regen_mult;
  if (key == "boss_hp") return &boss_hp;
  if (key == "boss_tempo") return &boss_tempo;
  return nullptr;
}

double* LevelMods::field(std::string_view key) {
  // The cast to const picks the other overload; without it this method would call itself without
  // end. Removing const from the result is allowed because the object is not const in this
  // overload, and a null result passes through unchanged.
  return const_cast<double*>(static_cast<const LevelMods*>(this)->field(key));
}

// Pairs the current values with their keys, in the order of LEVEL_DEFAULTS rather than in an order
// of its own. The values are copies, so later changes to the modifiers don't reach the returned
// array.
std::array<ModValue, MOD_COUNT> LevelMods::entries() const {
  std::array<ModValue, MOD_COUNT> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = {LEVEL_DEFAULTS[i].key, *field(LEVEL_DEFAULTS[i].key)};
  return out;
}

// Builds the full set of modifiers for one level by laying the level rows over the defaults.
// Numbers outside the table are pulled to the nearest end, so a negative level behaves as level 0
// and one that is too high as MAX_LEVEL.
LevelMods level(int n) {
  n = std::clamp(n, 0, MAX_LEVEL);
  LevelMods mods;
  // Writes through the pointer without a null test, so a default whose key has no branch in
  // field() would crash here. Such a key must not enter the table.
  for (const ModValue& d : LEVEL_DEFAULTS) *mods.field(d.key) = d.value;
  // Rows must be applied in rising order, since the last write wins. For n = 4, elite_chance goes
  // from 0 to 0.03 at level 3 and then to 0.06. A key that field() doesn't know is skipped
  // silently, so a misspelt one in LEVELS would simply have no effect.
  for (int i = 0; i <= n; ++i)
    for (const ModValue& s : LEVELS[static_cast<size_t>(i)].set_list())
      if (double* f = mods.field(s.key)) *f = s.value;
  return mods;
}

// Lists what has been added up to the chosen level, in step with the way level() stacks the rows.
// For n = 2 it returns the lines of levels 1 and 2. The views refer to text in the static table,
// so they stay valid after the call.
std::vector<std::string_view> level_lines(int n) {
  n = std::clamp(n, 0, MAX_LEVEL);
  std::vector<std::string_view> lines;
  // Starts at 1 because level 0 adds no change worth listing; for n = 0 the result is therefore
  // empty.
  for (int i = 1; i <= n; ++i) lines.push_back(LEVELS[static_cast<size_t>(i)].desc);
  return lines;
}

}  // namespace umbra::data
