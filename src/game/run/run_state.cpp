/*
 * Turns a run's shop state and its final record into JSON, and rebuilds the state from JSON that
 * may be damaged. Reading goes through a Reader, which looks values up by key, checks type and
 * range, replaces or drops what does not fit and counts it; run_state_from_json logs the total at
 * the end. The order of reads matters there: the endless flag sets the limit for the wave, and the
 * wave sets the default reroll price.
 */
#include "game/run/run_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/data/data.h"
#include "platform/log.h"

namespace umbra {

namespace {

// The highest wave a shop can follow; a later one would skip the victory.
constexpr int LAST_SHOP_WAVE = 19;
// Restored tallies stop well below the int limit, so the run that continues
// has room to count (and every tally saturates besides).
constexpr int MAX_RESTORED_COUNT = 1'000'000'000;
// Seconds; also keeps the float the run counts in finite.
constexpr double MAX_RESTORED_TIME = 1.0e9;

// Counts what a damaged record lacked, so the restore logs it once.
struct Reader {
  // Borrowed, not copied: the JSON must outlive the Reader and stay unchanged while pointers from
  // find() or list() are in use.
  const RunJson& d;
  int damaged = 0;

  const RunJson* find(const char* key) const {
    auto it = d.find(key);
    return it == d.end() ? nullptr : &*it;
  }

  // The whole part of a stored number; JSON may hand back reals for integers.
  int integer(const char* key, int fallback, int lo = std::numeric_limits<int>::min(),
              int hi = std::numeric_limits<int>::max()) {
    // A missing key gives the fallback without counting as damage, while a present value of the
    // wrong type counts. The fallback is returned as given, without a check against lo and hi.
    const RunJson* v = find(key);
    if (!v) return fallback;
    if (!v->is_number()) {
      ++damaged;
      return fallback;
    }
    double x = v->get<double>();
    if (!std::isfinite(x)) {
      ++damaged;
      return fallback;
    }
    // Truncating before the range check lets 19.9 pass an upper limit of 19 as 19. A stored 20
    // against that limit counts as damaged and becomes 19.
    x = std::trunc(x);
    if (x < lo || x > hi) ++damaged;
    // The clamp has to come before the cast, because converting a double outside int's range is
    // undefined behaviour.
    return static_cast<int>(std::clamp(x, static_cast<double>(lo), static_cast<double>(hi)));
  }

  double real(const char* key, double fallback) {
    const RunJson* v = find(key);
    if (!v) return fallback;
    // Negative values count as damage too. There is no upper limit here, so callers cap the result
    // themselves.
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0.0) {
      ++damaged;
      return fallback;
    }
    return v->get<double>();
  }

  const RunJson* list(const char* key) {
    const RunJson* v = find(key);
    if (!v) return nullptr;
    // Null tells the caller there is nothing to loop over, but only a value of the wrong type
    // counts as damage, not a missing key.
    if (!v->is_array()) {
      ++damaged;
      return nullptr;
    }
    return v;
  }

  std::vector<std::string> weapon_ids(const char* key) {
    std::vector<std::string> out;
    if (const RunJson* l = list(key)) {
      for (const auto& e : *l) {
        // Bad entries are dropped and counted one by one; the good ids close up in their stored
        // order, and duplicates stay.
        if (e.is_string() && data::weapon(e.get<std::string>()))
          out.push_back(e.get<std::string>());
        else
          ++damaged;
      }
    }
    return out;
  }
};

// A card has no defaults for kind, id and cost: one bad value rejects it whole. On false, `out`
// may be partly filled, so the caller must discard it.
bool read_offer(const RunJson& e, Offer& out) {
  if (!e.is_object()) return false;
  auto kind = e.find("kind");
  auto id = e.find("id");
  auto cost = e.find("cost");
  if (kind == e.end() || id == e.end() || cost == e.end()) return false;
  if (!kind->is_string() || !id->is_string() || !cost->is_number()) return false;
  out.kind = kind->get<std::string>();
  out.id = id->get<std::string>();
  double c = cost->get<double>();
  // Tested before the cast, so the result fits an int. The test sees the untruncated number: -0.5
  // is refused, while 2.7 becomes 2.
  if (!std::isfinite(c) || c < 0.0 || c > 1e9) return false;
  out.cost = static_cast<int>(std::trunc(c));
  if (out.kind == "weapon") {
    if (!data::weapon(out.id)) return false;
  } else if (out.kind == "item") {
    if (!data::item_key_valid(out.id)) return false;
  } else {
    return false;
  }
  // A missing or non-boolean flag reads as false and does not reject the card.
  auto flag = [&](const char* key) {
    auto it = e.find(key);
    return it != e.end() && it->is_boolean() && it->get<bool>();
  };
  out.sold = flag("sold");
  out.locked = flag("locked");
  return true;
}

}  // namespace

RunJson run_state_to_json(const RunStateRecord& r) {
  RunJson offers = RunJson::array();
  for (const auto& o : r.offers)
    offers.push_back(RunJson{{"kind", o.kind}, {"id", o.id}, {"cost", o.cost}, {"sold", o.sold}, {"locked", o.locked}});
  RunJson j = RunJson::object();
  j["version"] = r.version;
  j["wave"] = r.wave;
  j["shards"] = r.shards;
  j["reroll_cost"] = r.reroll_cost;
  j["offers"] = std::move(offers);
  j["weapons"] = r.weapons;
  j["items"] = r.items;
  j["level"] = r.level;
  j["start_weapon"] = r.start_weapon;
  j["run_kills"] = r.run_kills;
  j["run_memories"] = r.run_memories;
  j["run_elites"] = r.run_elites;
  j["run_time"] = r.run_time;
  j["run_bosses"] = r.run_bosses;
  j["locks"] = r.locks;
  j["unlocks"] = r.unlocks;
  if (r.endless) {
    j["endless"] = true;
    j["endless_base"] = RunJson{{"kills", r.endless_base.kills}, {"memories", r.endless_base.memories},
                                {"elites", r.endless_base.elites}, {"bosses", r.endless_base.bosses},
                                {"time", r.endless_base.time}};
  }
  return j;
}

RestoredRun run_state_from_json(const RunJson& d) {
  RestoredRun out;
  if (!d.is_object() || d.empty()) return out;
  // Set before the fields are read: damage inside the record is counted and logged but does not
  // turn the restore down.
  out.ok = true;
  RunStateRecord& s = out.state;
  Reader rd{d};

  s.level = rd.integer("level", 0, 0, data::MAX_LEVEL);
  if (const RunJson* w = rd.find("start_weapon")) {
    if (w->is_string() && data::weapon(w->get<std::string>()))
      s.start_weapon = w->get<std::string>();
    else
      ++rd.damaged;
  }
  s.weapons = rd.weapon_ids("weapons");
  if (const RunJson* l = rd.list("items")) {
    for (const auto& e : *l) {
      if (e.is_string() && data::item_key_valid(e.get<std::string>()))
        s.items.push_back(e.get<std::string>());
      else
        ++rd.damaged;
    }
  }
  // Must be read before the wave, whose upper limit depends on it: a stored wave of 25 stays 25 in
  // an endless run but becomes 19, with one entry counted, in a normal one.
  if (const RunJson* e = rd.find("endless")) {
    if (e->is_boolean()) s.endless = e->get<bool>();
    else ++rd.damaged;
  }
  s.wave = rd.integer("wave", 1, 1, s.endless ? LAST_ENDLESS_SHOP_WAVE : LAST_SHOP_WAVE);
  if (const RunJson* b = rd.find("endless_base"); b && s.endless) {
    if (b->is_object()) {
      // Keys are looked up in the object a Reader holds, so the nested object needs its own; its
      // count is added to the outer one below.
      Reader base{*b};
      // Filled by position, so this order must match the fields of RunTotals; two swapped int
      // counts would still compile.
      s.endless_base = {base.integer("kills", 0, 0, MAX_RESTORED_COUNT),
                        base.integer("memories", 0, 0, MAX_RESTORED_COUNT),
                        base.integer("elites", 0, 0, MAX_RESTORED_COUNT),
                        base.integer("bosses", 0, 0, MAX_RESTORED_COUNT), base.real("time", 0.0)};
      if (s.endless_base.time > MAX_RESTORED_TIME) {
        ++base.damaged;
        s.endless_base.time = MAX_RESTORED_TIME;
      }
      rd.damaged += base.damaged;
    } else {
      ++rd.damaged;
    }
  }
  s.shards = rd.integer("shards", 0, 0, MAX_RESTORED_COUNT);
  // The default equals the opening price set by Shop::open_after_wave and needs the wave already
  // limited above: 8 after wave 7.
  s.reroll_cost = rd.integer("reroll_cost", 1 + s.wave, 1, MAX_RESTORED_COUNT);
  s.run_kills = rd.integer("run_kills", 0, 0, MAX_RESTORED_COUNT);
  s.run_memories = rd.integer("run_memories", 0, 0, MAX_RESTORED_COUNT);
  s.run_elites = rd.integer("run_elites", 0, 0, MAX_RESTORED_COUNT);
  s.run_bosses = rd.integer("run_bosses", 0, 0, MAX_RESTORED_COUNT);
  s.locks = rd.integer("locks", 0, 0, MAX_RESTORED_COUNT);
  s.run_time = rd.real("run_time", 0.0);
  if (s.run_time > MAX_RESTORED_TIME) {
    ++rd.damaged;
    s.run_time = MAX_RESTORED_TIME;
  }
  s.unlocks = rd.weapon_ids("unlocks");
  if (const RunJson* l = rd.list("offers")) {
    for (const auto& e : *l) {
      Offer o;
      // The size test comes first, so once SHOP_SLOTS cards are in, further entries are counted
      // without being read. A refused card takes no place, and later ones move up.
      if (static_cast<int>(s.offers.size()) < SHOP_SLOTS && read_offer(e, o))
        s.offers.push_back(std::move(o));
      else
        ++rd.damaged;
    }
  }
  if (rd.damaged > 0)
    log_line("Run: the saved run is damaged (%d bad %s); restoring what was readable.", rd.damaged,
             rd.damaged == 1 ? "entry" : "entries");
  return out;
}

RunJson run_record_to_json(const RunRecord& r) {
  RunJson j = RunJson::object();
  j["level"] = r.level;
  j["weapon"] = r.weapon;
  j["wave"] = r.wave;
  j["result"] = r.result;
  j["kills"] = r.kills;
  j["memories"] = r.memories;
  j["elites"] = r.elites;
  j["boss"] = r.boss;
  j["bosses"] = r.bosses;
  j["time"] = r.time;
  j["weapons"] = r.weapons;
  j["items"] = r.items;
  if (r.endless) j["endless"] = true;
  return j;
}

}  // namespace umbra
