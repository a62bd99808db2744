// Weapons, items, item tiers, stat labels and memory denominations, with the
// item-key functions and the display texts built from them.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/data/data.h"

namespace umbra::data {

// Rows without a kind take the plain-shot wording in weapon_stats. Damage is per hit, so compare
// weapons through the cooldown: tunnel_vision deals 2.4 every 0.25 seconds, 9.6 per second,
// against about 9.4 for gaze_bolt. Costs also feed mean_weapon_cost, so a new price moves the
// memory economy.
constexpr std::array<WeaponDef, WEAPON_COUNT> WEAPONS = {{
    {.id = "gaze_bolt", .name = "Gaze Bolt", .cost = 20, .damage = 8.0, .cooldown = 0.85, .range = 420.0,
     .speed = 760.0, .pierce = 0, .count = 1, .spread = 0.0, .size = 5.0, .sfx = "shoot_gaze_bolt",
     .color = {0.88f, 0.82f, 1.0f}, .desc = "Your stare, weaponized. Reliable single shots."},
    {.id = "barbed_lash", .name = "Barbed Lash", .cost = 22, .damage = 11.0, .cooldown = 0.55, .range = 170.0,
     .speed = 950.0, .pierce = 2, .count = 1, .spread = 0.0, .size = 7.0, .sfx = "shoot_barbed_lash",
     .color = {0.78f, 0.32f, 0.92f}, .desc = "Short reach, fast, cuts through crowds."},
    {.id = "ichor_spit", .name = "Ichor Spit", .cost = 24, .damage = 5.0, .cooldown = 1.1, .range = 320.0,
     .speed = 560.0, .pierce = 0, .count = 3, .spread = 0.5, .size = 6.0, .sfx = "shoot_ichor_spit",
     .color = {0.45f, 0.95f, 0.5f}, .desc = "A wet fan of three globs."},
    {.id = "dream_needle", .name = "Dream Needle", .cost = 26, .damage = 4.0, .cooldown = 0.35, .range = 540.0,
     .speed = 1100.0, .pierce = 1, .count = 1, .spread = 0.0, .size = 3.0, .sfx = "shoot_dream_needle",
     .color = {0.6f, 0.9f, 1.0f}, .desc = "Tiny, rapid, long-range. Slips through one foe."},
    {.id = "tunnel_vision", .name = "Tunnel Vision", .cost = 26, .damage = 2.4, .cooldown = 0.25, .range = 300.0,
     .speed = 0.0, .pierce = 0, .count = 1, .spread = 0.0, .size = 6.0, .kind = "beam", .sfx = "shoot_gaze_bolt",
     .color = {0.8f, 0.6f, 1.0f},
     .desc = "A steady beam locked on one thought. Melts the big ones, ignores the crowd."},
    {.id = "recurring_dream", .name = "Recurring Dream", .cost = 24, .damage = 7.0, .cooldown = 1.4, .range = 300.0,
     .speed = 520.0, .pierce = 99, .count = 1, .spread = 0.0, .size = 9.0, .kind = "boomerang",
     .sfx = "shoot_barbed_lash", .color = {0.55f, 0.65f, 1.0f},
     .desc = "A crescent that flies out and comes back, cutting through everything both ways."},
    {.id = "train_of_thought", .name = "Train of Thought", .cost = 28, .damage = 6.0, .cooldown = 1.0,
     .range = 380.0, .speed = 900.0, .pierce = 0, .count = 1, .spread = 0.0, .size = 5.0, .kind = "chain",
     .chain = 3, .sfx = "shoot_dream_needle", .color = {1.0f, 0.85f, 0.3f},
     .desc = "A spark that jumps from thought to thought, three times."},
    {.id = "rabbit_hole", .name = "Rabbit Hole", .cost = 30, .damage = 3.0, .cooldown = 3.5, .range = 360.0,
     .speed = 420.0, .pierce = 0, .count = 1, .spread = 0.0, .size = 7.0, .kind = "vortex",
     .sfx = "shoot_ichor_spit", .color = {0.3f, 0.85f, 0.8f},
     .desc = "Lobs an orb that opens a hole, pulling thoughts in and hurting all of them."},
    {.id = "outburst", .name = "Outburst", .cost = 28, .damage = 14.0, .cooldown = 2.2, .range = 340.0,
     .speed = 460.0, .pierce = 0, .count = 1, .spread = 0.0, .size = 8.0, .kind = "bomb",
     .sfx = "shoot_ichor_spit", .color = {1.0f, 0.45f, 0.55f},
     .desc = "Lobs a bomb that swells for a moment, then bursts, hurting every thought nearby."},
}};

// Stats, effect and cost describe the plain tier 2 item; the other tiers are worked out from
// ITEM_TIERS. The effect string repeats what item_effect builds from the stats, so change both
// together. stat_count must match the number of filled stat pairs.
constexpr std::array<ItemDef, ITEM_COUNT> ITEMS = {{
    {.id = "thick_eyelid", .name = "Thick Eyelid", .desc = "Blink harder.", .effect = "+2 Armor", .cost = 15,
     .stats = {{{"armor", 2.0}}}, .stat_count = 1},
    {.id = "second_iris", .name = "Second Iris", .desc = "Twice the focus.", .effect = "+12% Damage", .cost = 22,
     .stats = {{{"damage_mult", 0.12}}}, .stat_count = 1},
    {.id = "racing_pulse", .name = "Racing Pulse", .desc = "Something is beating faster.",
     .effect = "+12% Attack Speed", .cost = 22, .stats = {{{"attack_speed_mult", 0.12}}}, .stat_count = 1},
    {.id = "ink_sac", .name = "Ink Sac", .desc = "Extra substance.", .effect = "+4 Max HP", .cost = 15,
     .stats = {{{"max_hp", 4.0}}}, .stat_count = 1},
    {.id = "long_suckers", .name = "Elongated Suckers", .desc = "Reach a little further.", .effect = "+15% Range",
     .cost = 18, .stats = {{{"range_mult", 0.15}}}, .stat_count = 1},
    {.id = "weightless_drift", .name = "Weightless Drift", .desc = "Float like a bad dream.",
     .effect = "+8% Move Speed", .cost = 18, .stats = {{{"speed_mult", 0.08}}}, .stat_count = 1},
    {.id = "lodestone_memory", .name = "Lodestone Memory", .desc = "Memories come to you.",
     .effect = "+40 Pickup Range", .cost = 12, .stats = {{{"pickup_range", 40.0}}}, .stat_count = 1},
    {.id = "tear_ducts", .name = "Tear Ducts", .desc = "Weep, and mend.", .effect = "+0.5 HP Regen/s", .cost = 20,
     .stats = {{{"hp_regen", 0.5}}}, .stat_count = 1},
    {.id = "defense_mechanism", .name = "Defense Mechanism", .desc = "Something to hide behind.",
     .effect = "+1 Shield Orb", .cost = 24, .stats = {{{"shield_orbs", 1.0}}}, .stat_count = 1},
    // Damage is listed first on purpose: stats apply in this order.
    {.id = "glass_eye", .name = "Glass Eye", .desc = "Sharper, but fragile.", .effect = "+25% Damage, -3 Max HP",
     .cost = 20, .stats = {{{"damage_mult", 0.25}, {"max_hp", -3.0}}}, .stat_count = 2},
}};

constexpr std::array<ItemTier, TIER_COUNT> ITEM_TIERS = {{
    {.tier = 1, .prefix = "Lesser ", .mult = 0.5, .cost = 0.55},
    {.tier = 2, .prefix = "", .mult = 1.0, .cost = 1.0},
    {.tier = 3, .prefix = "Greater ", .mult = 1.75, .cost = 1.8},
}};

// The flag marks stats stored as fractions, which item_effect prints as percentages: 0.12 becomes
// 12%. Stats without it print as they are, through number_text.
constexpr std::array<StatLabel, STAT_LABEL_COUNT> STAT_LABELS = {{
    {"armor", "Armor", false},
    {"damage_mult", "Damage", true},
    {"attack_speed_mult", "Attack Speed", true},
    {"max_hp", "Max HP", false},
    {"range_mult", "Range", true},
    {"speed_mult", "Move Speed", true},
    {"pickup_range", "Pickup Range", false},
    {"hp_regen", "HP Regen/s", false},
    {"turn_speed", "Turn Speed", true},
    {"shield_orbs", "Shield Orbs", false},
}};

// Listed from the largest amount down to 1; the 1 means that any whole sum can be made up exactly.
constexpr std::array<CurrencyTier, CURRENCY_TIER_COUNT> CURRENCY_TIERS = {{
    {25, "crystal", 1.55},
    {10, "cluster", 1.3},
    {5, "twin", 1.15},
    {1, "shard", 1.0},
}};

namespace {

// Built at compile time from WEAPONS, so the ids can't drift from the table and keep its order.
// The storage is static, which keeps the span from weapon_ids valid.
constexpr auto WEAPON_IDS = [] {
  std::array<std::string_view, WEAPON_COUNT> ids{};
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = WEAPONS[i].id;
  return ids;
}();

constexpr auto ITEM_IDS = [] {
  std::array<std::string_view, ITEM_COUNT> ids{};
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = ITEMS[i].id;
  return ids;
}();

// floor(x / 0.01 + 0.5) * 0.01: the creature receives these amounts, so the
// shop text and the applied stat agree.
double snap_hundredth(double x) { return std::floor(x / 0.01 + 0.5) * 0.01; }

// Arguments go straight to a C variadic call, so strings must be passed as c_str() and integer
// types must match the format exactly.
std::string format(const char* fmt, auto... args) {
  char buf[400];  // room for the widest double printed with %.0f
  int n = std::snprintf(buf, sizeof buf, fmt, args...);
  if (n < 0) return {};
  // snprintf returns the length the full text would have had, which can exceed the buffer.
  // Clamping to 399 keeps the copy inside the characters really written.
  return std::string(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

// The two pointers fail separately: a known id with a bad tier leaves only tier null. Callers test
// both before using either.
struct ResolvedKey {
  const ItemDef* def = nullptr;
  const ItemTier* tier = nullptr;
};

ResolvedKey resolve(std::string_view key) {
  ItemParts parts = item_parts(key);
  return {item(parts.id), item_tier(parts.tier)};
}

}  // namespace

// The pointer leads into the static table, so it stays valid and must not be freed. An unknown id
// gives null.
const WeaponDef* weapon(std::string_view id) {
  for (const WeaponDef& w : WEAPONS)
    if (w.id == id) return &w;
  return nullptr;
}

std::span<const std::string_view> weapon_ids() { return WEAPON_IDS; }

// Takes a bare id, not a key: "ink_sac:3" finds nothing here. Split keys with item_parts first, as
// resolve does.
const ItemDef* item(std::string_view id) {
  for (const ItemDef& it : ITEMS)
    if (it.id == id) return &it;
  return nullptr;
}

std::span<const std::string_view> item_ids() { return ITEM_IDS; }

const ItemTier* item_tier(int tier) {
  for (const ItemTier& t : ITEM_TIERS)
    if (t.tier == tier) return &t;
  return nullptr;
}

const StatLabel* stat_label(std::string_view key) {
  for (const StatLabel& l : STAT_LABELS)
    if (l.key == key) return &l;
  return nullptr;
}

// A stat the item lacks reads as 0.0, the same as a stat with no effect.
double ItemStats::get(std::string_view key) const {
  for (const StatAmount& s : *this)
    if (s.key == key) return s.amount;
  return 0.0;
}

// Tier 2 is written without a suffix, so a plain id is also a valid key: tier 2 of ink_sac is
// "ink_sac", tier 3 is "ink_sac:3". Neither the id nor the tier is checked here.
std::string item_key(std::string_view id, int tier) {
  std::string key(id);
  if (tier != 2) {
    key += ':';
    key += std::to_string(tier);
  }
  return key;
}

// The reverse of item_key. The returned id is a view into the key, so the key's text must outlive
// it. "ink_sac:2" is accepted too, and means the same item as "ink_sac".
ItemParts item_parts(std::string_view key) {
  size_t colon = key.find(':');
  if (colon == std::string_view::npos) return {key, 2};
  std::string_view digits = key.substr(colon + 1);
  int tier = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), tier);
  // from_chars stops quietly at the first character that isn't a digit, so "3x" would pass as 3
  // without the end test. Empty or overflowing digits set ec. Tier 0 matches no row of ITEM_TIERS,
  // which makes the whole key invalid.
  if (ec != std::errc() || end != digits.data() + digits.size()) tier = 0;
  return {key.substr(0, colon), tier};
}

bool item_key_valid(std::string_view key) {
  ResolvedKey r = resolve(key);
  return r.def && r.tier;
}

std::string item_name(std::string_view key) {
  ResolvedKey r = resolve(key);
  // An unknown key is shown as it stands, so the caller still gets some text. A valid "ink_sac:3"
  // becomes "Greater Ink Sac".
  if (!r.def || !r.tier) return std::string(key);
  std::string name(r.tier->prefix);
  name += r.def->name;
  return name;
}

// Scales each stat by the tier and snaps it to hundredths, keeping the table order. For
// "long_suckers:3", 0.15 * 1.75 = 0.2625 becomes 0.26. An invalid key gives an empty list, and
// entries must have room for the largest stat_count.
ItemStats item_stats(std::string_view key) {
  ItemStats out;
  ResolvedKey r = resolve(key);
  if (!r.def || !r.tier) return out;
  for (const StatAmount& s : r.def->stat_list()) out.entries[out.count++] = {s.key, snap_hundredth(s.amount * r.tier->mult)};
  return out;
}

// Price before price_scale: "ink_sac:3" costs 15 * 1.8 = 27. A result of 0 means an invalid key,
// not a free item.
double item_cost(std::string_view key) {
  ResolvedKey r = resolve(key);
  if (!r.def || !r.tier) return 0.0;
  return r.def->cost * r.tier->cost;
}

std::string number_text(double v) {
  double nearest = std::round(v);
  // The tolerance grows with the value, so large numbers lose their fraction: 100000.4 has a
  // tolerance of about 1 and prints as 100000. The fixed minimum serves values near zero.
  double tolerance = std::max(0.00001 * std::fabs(v), 0.00001);
  if (std::fabs(v - nearest) <= tolerance) {
    // Beyond the range of long long the float formatter still prints the integer.
    if (std::fabs(nearest) < 9.0e18) return format("%lld", static_cast<long long>(nearest));
    return format("%.0f", nearest);
  }
  std::string s = format("%.2f", v);
  // Trailing zeros may go only after a decimal point: "0.50" becomes "0.5". Infinity and NaN reach
  // this line too and print without a point, so they are left alone.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";  // a tiny negative rounds to zero without a sign
  return s;
}

// Joins the tier-scaled stats with commas, so glass_eye reads "+25% Damage, -3 Max HP". An invalid
// key has no stats and gives an empty string.
std::string item_effect(std::string_view key) {
  std::string text;
  for (const StatAmount& s : item_stats(key)) {
    if (!text.empty()) text += ", ";
    // Orbs are worded as a count, not as a raw amount. Lesser gives 0.5, a weak orb; plain gives
    // 1; Greater gives 1.75, rounded up to 2. The margins of 0.01 absorb floating-point error
    // around whole numbers.
    if (s.key == "shield_orbs") {
      if (s.amount < 0.99)
        text += "+1 Weak Shield Orb";
      else if (s.amount > 1.01)
        text += format("+%d Shield Orbs", static_cast<int>(std::ceil(s.amount - 0.01)));
      else
        text += "+1 Shield Orb";
      continue;
    }
    const StatLabel* label = stat_label(s.key);
    text += s.amount >= 0.0 ? "+" : "-";
    // The sign is already in the text, so the number must be printed without one. Percentages are
    // rounded, not cut, since a product such as 0.29 * 100 lands just below 29.
    double magnitude = std::fabs(s.amount);
    if (label && label->percent)
      text += format("%lld%%", static_cast<long long>(std::llround(magnitude * 100.0)));
    else
      text += number_text(magnitude);
    text += ' ';
    text += label ? label->label : s.key;
  }
  return text;
}

// The kind picks the wording, and the range closes the line for all of them. With ", " as
// separator, gaze_bolt reads "Damage 8, Every 0.85s, Range 420".
std::string weapon_stats(const WeaponDef& def, std::string_view separator) {
  std::vector<std::string> pieces;
  std::string damage = number_text(def.damage);
  std::string every = format("Every %.2fs", def.cooldown);
  if (def.kind == "beam") {
    // A beam's cooldown is the gap between damage ticks, so it joins the damage phrase and the
    // separate "Every" piece is left out.
    pieces.push_back(format("Damage %s every %.2fs", damage.c_str(), def.cooldown));
  } else if (def.kind == "boomerang") {
    pieces.push_back(format("Damage %s each way", damage.c_str()));
    pieces.push_back(every);
    // Fixed text instead of the number, so the table's pierce of 99 doesn't show.
    pieces.push_back("Pierces everything");
  } else if (def.kind == "chain") {
    pieces.push_back(format("Damage %s", damage.c_str()));
    pieces.push_back(every);
    pieces.push_back(format("Jumps %d", def.chain));
  } else if (def.kind == "vortex") {
    // The cast drops any fraction of VORTEX_TIME, so the text is exact only for whole seconds.
    pieces.push_back(format("Damage %s/s for %ds", damage.c_str(), static_cast<int>(VORTEX_TIME)));
    pieces.push_back(every);
  } else if (def.kind == "bomb") {
    pieces.push_back(format("Damage %s in a blast", damage.c_str()));
    pieces.push_back(every);
  } else {
    pieces.push_back(format("Damage %s", damage.c_str()));
    pieces.push_back(every);
    // A single shot and zero pierce are the plain case and stay unmentioned; ichor_spit gets
    // "Shots 3" and barbed_lash "Pierces 2".
    if (def.count > 1) pieces.push_back(format("Shots %d", def.count));
    if (def.pierce > 0) pieces.push_back(format("Pierces %d", def.pierce));
  }
  pieces.push_back(format("Range %d", static_cast<int>(def.range)));

  std::string line;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) line += separator;
    line += pieces[i];
  }
  return line;
}

}  // namespace umbra::data
