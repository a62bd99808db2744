/*
 * Draws the shop's cards, prices them, and carries out buying, rerolling and locking. Opening a
 * shop and rerolling both go through Shop::draw_offers, which gathers wave, purse and weapon count
 * from the shop and its host and hands them to roll_offers. A card press ends in buy or lock_card,
 * depending on the lock picking mode. Operations check first and answer a refusal with a sound; a
 * purchase, reroll or lock then changes the state, sets the focus, has the screen rebuilt and
 * saves the run, in that order.
 */
#include "game/run/shop.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "game/data/data.h"
#include "platform/rng.h"
#include "platform/saturating.h"

namespace umbra {

namespace {

int scaled_price(double base, int wave) {
  // std::round takes halves away from zero, as the price rule wants.
  return static_cast<int>(std::round(base * data::price_scale(wave)));
}

// Fisher-Yates from the back, one draw per position, so a seeded run replays.
void shuffle(std::vector<std::string_view>& list, Rng& rng) {
  // An empty list starts at -1 and a single entry at 0, so neither takes a number from the
  // generator.
  for (int i = static_cast<int>(list.size()) - 1; i > 0; --i) {
    int j = rng.randi_range(0, i);
    std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
  }
}

void erase_id(std::vector<std::string_view>& list, std::string_view id) {
  std::erase_if(list, [&](std::string_view s) { return s == id; });
}

// Searches the shuffled list from the back for the first weapon that fits the budget and removes
// it, so it cannot come up twice in one draw. Weapons that are too dear stay in the list.
std::optional<Offer> take_weapon(std::vector<std::string_view>& weapons, const OfferDraw& draw) {
  for (int j = static_cast<int>(weapons.size()) - 1; j >= 0; --j) {
    std::string_view id = weapons[static_cast<size_t>(j)];
    int cost = weapon_price(id, draw.wave);
    if (!draw.budgeted || cost <= draw.budget) {
      weapons.erase(weapons.begin() + j);
      return Offer{"weapon", std::string(id), cost, false, false};
    }
  }
  return std::nullopt;
}

int draw_tier(const data::TierWeights& weights, Rng& rng) {
  double roll = rng.randf();
  for (int tier = 1; tier <= 3; ++tier) {
    // With weights of 0.6, 0.3 and 0.1, a roll of 0.7 leaves 0.1 after tier 1 and -0.2 after tier
    // 2, so tier 2 is drawn.
    roll -= weights.weight(tier);
    if (roll <= 0.0) return tier;
  }
  // Reached when the weights add up to less than the roll, for instance through rounding.
  return 3;
}

// Under a tight budget a cheaper tier of the same item is preferred to another
// item, so each item shows at most once per draw, at one tier.
std::optional<Offer> take_item(std::vector<std::string_view>& items, const OfferDraw& draw,
                               const data::TierWeights& weights, Rng& rng) {
  int tier = draw_tier(weights, rng);
  for (int j = static_cast<int>(items.size()) - 1; j >= 0; --j) {
    std::string_view id = items[static_cast<size_t>(j)];
    // The drawn tier is a ceiling: a draw of 2 tries tier 2, then tier 1, before moving to the
    // next item.
    for (int t = tier; t >= 1; --t) {
      std::string key = data::item_key(id, t);
      int cost = item_price(key, draw.wave);
      if (!draw.budgeted || cost <= draw.budget) {
        items.erase(items.begin() + j);
        return Offer{"item", std::move(key), cost, false, false};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

int weapon_price(std::string_view id, int wave) {
  const data::WeaponDef* def = data::weapon(id);
  // An unknown id is priced at 0 instead of failing.
  return def ? scaled_price(def->cost, wave) : 0;
}

int item_price(std::string_view key, int wave) { return scaled_price(data::item_cost(key), wave); }

std::vector<Offer> roll_offers(const std::vector<Offer>& current, const OfferDraw& draw, Rng& rng) {
  // Indexed by card place, so an empty entry marks a place that needs a new card.
  std::vector<std::optional<Offer>> kept(SHOP_SLOTS);
  for (size_t i = 0; i < current.size() && i < kept.size(); ++i)
    if (current[i].locked && !current[i].sold) kept[i] = current[i];

  auto wids = data::weapon_ids();
  auto iids = data::item_ids();
  std::vector<std::string_view> weapons(wids.begin(), wids.end());
  std::vector<std::string_view> items(iids.begin(), iids.end());
  // Kept cards leave the pools, so none is drawn a second time. Item keys carry a tier, hence the
  // reduction to the bare id: a kept item blocks its other tiers as well.
  for (const auto& k : kept) {
    if (!k) continue;
    if (k->kind == "weapon")
      erase_id(weapons, k->id);
    else
      erase_id(items, data::item_parts(k->id).id);
  }

  data::TierWeights weights = data::tier_weights(draw.wave);
  // From here on the order of generator calls is part of the result; moving one changes what a
  // given seed produces.
  shuffle(weapons, rng);
  shuffle(items, rng);

  int guaranteed = -1;
  if (draw.weapons_held < data::WEAPON_GUARANTEE_BELOW) guaranteed = rng.randi_range(0, SHOP_SLOTS - 1);
  bool free_tentacle = draw.weapons_held < SHOP_WEAPON_LIMIT;

  std::vector<Offer> out;
  out.reserve(SHOP_SLOTS);
  for (int i = 0; i < SHOP_SLOTS; ++i) {
    if (kept[static_cast<size_t>(i)]) {
      out.push_back(*kept[static_cast<size_t>(i)]);
      continue;
    }
    bool may_weapon = free_tentacle && !weapons.empty();
    bool want_weapon = false;
    // The guaranteed place skips the chance roll, and so does any place where no weapon may be
    // offered.
    if (may_weapon) want_weapon = i == guaranteed || rng.randf() < data::WEAPON_OFFER_CHANCE;

    std::optional<Offer> offer = want_weapon ? take_weapon(weapons, draw) : take_item(items, draw, weights, rng);
    // If nothing of the wanted kind fits, the other kind is tried, weapons only while a tentacle
    // is free.
    if (!offer) {
      if (want_weapon)
        offer = take_item(items, draw, weights, rng);
      else if (free_tentacle)
        offer = take_weapon(weapons, draw);
    }
    // Later places would fare no better, since the budget is per card and the pools do not grow.
    // The list then ends short and closes up: if place 1 finds nothing, a card kept at 3 moves to
    // 1.
    if (!offer) {
      // Nothing fits any more: only the kept cards of the later places follow.
      for (int k = i + 1; k < SHOP_SLOTS; ++k)
        if (kept[static_cast<size_t>(k)]) out.push_back(*kept[static_cast<size_t>(k)]);
      break;
    }
    out.push_back(std::move(*offer));
  }
  return out;
}

bool Shop::afford_only(const ShopHost& host) const {
  // A held lock lets the player save up for a card the purse cannot pay yet.
  if (locks > 0) return false;
  // A driven run ignores the player's setting and is always held to the budget.
  if (!host.autostart()) return true;
  return host.affordable_offers_setting();
}

void Shop::draw_offers(ShopHost& host) {
  OfferDraw draw;
  draw.wave = wave;
  draw.weapons_held = host.weapons_held();
  draw.budgeted = afford_only(host);
  draw.budget = host.shards();
  offers = roll_offers(offers, draw, host.shop_rng());
}

void Shop::open_after_wave(ShopHost& host, int survived) {
  wave = survived;
  reroll_cost = 1 + survived;
  note.clear();
  lock_picking = false;
  // Needs the new wave for its prices, and the lock flags still set, since roll_offers keeps cards
  // by them. They are cleared only afterwards, so a lock carries a card into one further shop.
  draw_offers(host);
  for (auto& o : offers) {
    if (!o.locked) continue;
    o.locked = false;
    note = NOTE_LOCKED_KEPT;
  }
}

void Shop::press_card(ShopHost& host, int i) {
  if (lock_picking)
    lock_card(host, i);
  else
    buy(host, i);
}

void Shop::buy(ShopHost& host, int i) {
  if (i < 0 || i >= static_cast<int>(offers.size())) {
    host.play_sfx("ui_denied");
    return;
  }
  // A reference into `offers`: the host calls below must not replace that list before `sold` is
  // set.
  Offer& o = offers[static_cast<size_t>(i)];
  if (o.sold || host.shards() < o.cost) {
    host.play_sfx("ui_denied");
    return;
  }
  if (o.kind == "weapon") {
    // Asked before any payment, so a refused weapon costs nothing.
    if (!host.give_weapon(o.id)) {
      host.play_sfx("ui_denied");
      return;
    }
    // The autostart test comes first, so a driven run never reaches the unlock.
    if (host.autostart() && host.unlock_weapon(o.id)) {
      unlocks.push_back(o.id);
      const data::WeaponDef* def = data::weapon(o.id);
      std::string name(def ? def->name : std::string_view(o.id));
      char buf[160];
      std::snprintf(buf, sizeof buf, NOTE_UNLOCKED_FMT, name.c_str());
      note = buf;
    }
  } else {
    host.apply_item(o.id);
    if (host.autostart()) host.discover("items", data::item_parts(o.id).id);
  }
  host.play_sfx("shop_buy");
  host.spend_shards(o.cost);
  o.sold = true;
  refocus = ShopFocus::on_card(int(i));
  host.rebuild_shop_screen();
  host.save_run();
}

void Shop::reroll(ShopHost& host) {
  if (host.shards() < reroll_cost) {
    host.play_sfx("ui_denied");
    return;
  }
  host.play_sfx("shop_reroll");
  // Paid before the draw, because draw_offers takes the remaining purse as its budget: 10 shards
  // and a price of 3 leave 7 for each card. The price rises only after it is paid, and saturates
  // instead of overflowing.
  host.spend_shards(reroll_cost);
  sat_add_to(reroll_cost, 1);
  draw_offers(host);
  refocus = {ShopFocus::Target::Reroll};
  host.rebuild_shop_screen();
  host.save_run();
}

void Shop::toggle_lock_pick(ShopHost& host) {
  // Only entering the mode needs a lock in hand; leaving it is always possible.
  if (!lock_picking && locks <= 0) {
    host.play_sfx("ui_denied");
    return;
  }
  lock_picking = !lock_picking;
  refocus = {ShopFocus::Target::Lock};
  // On entering, the focus goes to the first card that can still be locked, or stays on the lock
  // button if there is none.
  if (lock_picking) {
    for (size_t i = 0; i < offers.size(); ++i) {
      if (!offers[i].sold && !offers[i].locked) {
        refocus = ShopFocus::on_card(int(i));
        break;
      }
    }
  }
  host.rebuild_shop_screen();
}

void Shop::lock_card(ShopHost& host, int i) {
  if (i < 0 || i >= static_cast<int>(offers.size()) || locks <= 0) {
    host.play_sfx("ui_denied");
    return;
  }
  Offer& o = offers[static_cast<size_t>(i)];
  if (o.sold || o.locked) {
    host.play_sfx("ui_denied");
    return;
  }
  o.locked = true;
  locks -= 1;
  // One lock ends the mode. The refusals above return earlier, so after a denied press the player
  // is still picking.
  lock_picking = false;
  host.play_sfx("shop_buy");
  refocus = ShopFocus::on_card(int(i));
  host.rebuild_shop_screen();
  host.save_run();
}

}  // namespace umbra
