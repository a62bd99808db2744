// The shop between two waves: the offer cards with their draw (budget, weapon
// chance and guarantee), prices, buying, rerolling, lock picking and locking,
// and the note above the cards.
//
// The shop's state lives as long as the run director that owns it. It talks to
// the run only through a ShopHost (the purse, the creature, the profile, the
// sounds, the shop screen and the saved run), so its rules can be driven with
// plain inputs. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace umbra {

class Rng;

inline constexpr int SHOP_SLOTS = 4;
// The creature's weapon tentacles; a full creature is offered no weapon.
inline constexpr int SHOP_WEAPON_LIMIT = 6;

// A control of the shop screen that a shop change asks to focus.
struct ShopFocus {
  enum class Target : uint8_t { None, Card, Reroll, Lock };
  Target target = Target::None;
  int card = 0;  // the card's index, for Target::Card

  static constexpr ShopFocus on_card(int i) { return {Target::Card, i}; }
  bool operator==(const ShopFocus&) const = default;
};

// One shop card.
struct Offer {
  std::string kind;  // "weapon" or "item"
  std::string id;    // a weapon id or an item key
  int cost = 0;      // fixed when the card was drawn
  bool sold = false;
  bool locked = false;  // survives rerolls and the next wave's draw

  bool operator==(const Offer&) const = default;
};

// Everything one draw depends on besides the generator.
struct OfferDraw {
  int wave = 1;           // the wave just survived: prices and tier weights
  int weapons_held = 0;
  bool budgeted = true;   // every card alone must fit the budget
  int budget = 0;         // the purse at the moment of the draw
};

// Prices after a wave: table cost x the wave's price scale, halves away from zero.
int weapon_price(std::string_view id, int wave);
int item_price(std::string_view key, int wave);

// Draws a new card list from the current one; unsold locked cards are kept
// at their index with their old price.
std::vector<Offer> roll_offers(const std::vector<Offer>& current, const OfferDraw& draw, Rng& rng);

// What the shop needs from the run it serves. Defaults do nothing, so a host
// only overrides what it has.
class ShopHost {
 public:
  virtual ~ShopHost() = default;
  virtual int shards() const = 0;
  virtual void spend_shards(int amount) = 0;
  virtual int weapons_held() const = 0;
  // Adds the weapon to the creature; false when no weapon tentacle is free.
  virtual bool give_weapon(std::string_view id) = 0;
  virtual void apply_item(std::string_view key) = 0;
  // False in driven mode: nothing of the run reaches the player's profile then.
  virtual bool autostart() const { return true; }
  // The player's "affordable_offers" setting.
  virtual bool affordable_offers_setting() const { return true; }
  // True only when the weapon was not a starting weapon before.
  virtual bool unlock_weapon(std::string_view id) { return false; }
  virtual void discover(std::string_view category, std::string_view id) {}
  virtual void play_sfx(std::string_view id) {}
  virtual void rebuild_shop_screen() {}
  virtual void save_run() {}
  virtual Rng& shop_rng() = 0;
};

inline constexpr const char* NOTE_LOCKED_KEPT = "Your locked card is still here.";
inline constexpr const char* NOTE_UNLOCKED_FMT = "%s unlocked as a starting weapon.";

// The shop state of the run director and its operations.
struct Shop {
  std::vector<Offer> offers;
  int reroll_cost = 2;
  int locks = 0;
  bool lock_picking = false;
  std::string note;
  // Where the focus goes when the shop screen is next rebuilt; taken (and
  // cleared) by the screen.
  ShopFocus refocus;
  // Weapons this run unlocked as starting weapons.
  std::vector<std::string> unlocks;
  // The wave whose shop this is (prices of new cards).
  int wave = 0;

  // Opening after wave `survived`: fresh reroll price, note and mode, a new draw;
  // cards that came back locked stand again unlocked.
  void open_after_wave(ShopHost& host, int survived);

  bool afford_only(const ShopHost& host) const;
  void draw_offers(ShopHost& host);
  // A card press: buys it, or locks it while lock picking.
  void press_card(ShopHost& host, int i);
  void buy(ShopHost& host, int i);
  void reroll(ShopHost& host);
  void toggle_lock_pick(ShopHost& host);
  void lock_card(ShopHost& host, int i);
};

}  // namespace umbra
