/*
 * Checks the shop from its parts up to a whole run. The price and draw tests call weapon_price,
 * item_price and roll_offers directly, the draws over many seeds so that a rule is tested and not
 * one lucky draw. The Shop tests drive a real Shop against FakeRun: the shop asks it for the
 * purse, the weapons held and the random numbers, and the tests read back what was spent, given,
 * saved and sounded. The last tests go through a Screen, one of them with a Profile in a temporary
 * folder, to show the same rules at work in a run and after a continue.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/data/data.h"
#include "game/run/shop.h"
#include "platform/rng.h"

using namespace umbra;

namespace {

// A run as the shop sees it, recording every call.
struct FakeRun : ShopHost {
  // Nothing here stops the purse from going below zero, so a refusal for lack of money has to come
  // from the shop itself. The tests would see a wrong charge as a changed purse.
  int purse = 0;
  std::vector<std::string> weapons;
  std::vector<std::string> items;
  bool driven = false;
  bool affordable = true;
  // Weapons that already count as starting weapons. unlock_weapon() adds to this list, so a second
  // unlock of the same id returns false.
  std::vector<std::string> unlocked_before;
  std::vector<std::string> sounds;
  std::vector<std::pair<std::string, std::string>> discovered;
  int rebuilds = 0;
  int saves = 0;
  // A fixed seed makes the draws of each FakeRun repeat from one test run to the next.
  Rng rng{7};

  int shards() const override { return purse; }
  void spend_shards(int amount) override { purse -= amount; }
  int weapons_held() const override { return static_cast<int>(weapons.size()); }
  bool give_weapon(std::string_view id) override {
    // Six is the weapon limit in this fake. At the limit it changes nothing and returns false,
    // which the shop has to treat as a refused sale.
    if (weapons.size() >= 6) return false;
    weapons.emplace_back(id);
    return true;
  }
  void apply_item(std::string_view key) override { items.emplace_back(key); }
  // A driven run is one that does not start by itself; the shop reads this to tell a player's run
  // from a scripted one.
  bool autostart() const override { return !driven; }
  bool affordable_offers_setting() const override { return affordable; }
  bool unlock_weapon(std::string_view id) override {
    for (auto& w : unlocked_before)
      if (w == id) return false;
    unlocked_before.emplace_back(id);
    return true;
  }
  void discover(std::string_view c, std::string_view id) override { discovered.emplace_back(c, id); }
  void play_sfx(std::string_view id) override { sounds.emplace_back(id); }
  void rebuild_shop_screen() override { ++rebuilds; }
  void save_run() override { ++saves; }
  Rng& shop_rng() override { return rng; }
};

// Works out a card's price afresh from its kind, id and wave, so a test can compare it with the
// cost the draw wrote on the card.
int price_of(const Offer& o, int wave) {
  return o.kind == "weapon" ? weapon_price(o.id, wave) : item_price(o.id, wave);
}

}  // namespace

TEST(ShopPrices, ScaleWithTheWaveAndRoundHalvesAway) {
  struct Case {
    const char* kind;
    const char* id;
    int wave;
    int price;
  };
  // The comments give the price before rounding. The cases fall on both sides of a half: 41.6 goes
  // up to 42, while 98.4 goes down to 98.
  const Case cases[] = {
      {"weapon", "gaze_bolt", 1, 20},           {"weapon", "gaze_bolt", 10, 42},  // 41.6
      {"item", "lodestone_memory:1", 1, 7},     // 6.6
      {"item", "thick_eyelid:1", 1, 8},         // 8.25
      {"item", "defense_mechanism:3", 20, 142},  // 43.2 x 3.28 = 141.7
      {"weapon", "rabbit_hole", 20, 98},        // 98.4
  };
  for (const auto& c : cases) {
    int got = std::string(c.kind) == "weapon" ? weapon_price(c.id, c.wave) : item_price(c.id, c.wave);
    EXPECT_EQ(got, c.price) << c.id << " after wave " << c.wave;
  }
}

TEST(ShopDraw, UnderABudgetEveryCardFitsAndEmptyPurseGivesNothing) {
  for (int wave : {1, 5, 12, 19}) {
    // The budgets run from nothing, through 7, which is just the lodestone's price after wave 1,
    // to sums that leave room for several kinds of card.
    for (int budget : {0, 7, 15, 30, 60}) {
      for (uint64_t seed = 1; seed <= 40; ++seed) {
        Rng rng(seed);
        OfferDraw d{.wave = wave, .weapons_held = 1, .budgeted = true, .budget = budget};
        auto offers = roll_offers({}, d, rng);
        // The lesser lodestone serves as the cheapest card. After wave 1 it costs 7, so a budget
        // of 0 must give an empty draw, while at 7 this check is skipped and only the per-card
        // checks below apply.
        if (budget < item_price("lodestone_memory:1", wave)) {
          EXPECT_TRUE(offers.empty());
        }
        for (const auto& o : offers) {
          EXPECT_LE(o.cost, budget);
          EXPECT_EQ(o.cost, price_of(o, wave));
          EXPECT_FALSE(o.sold);
          EXPECT_FALSE(o.locked);
        }
      }
    }
  }
}

TEST(ShopDraw, WithoutBudgetFourCardsEachItemOnceAndAWeaponWhenFewHeld) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    Rng rng(seed);
    OfferDraw d{.wave = 3, .weapons_held = 2, .budgeted = false, .budget = 0};
    auto offers = roll_offers({}, d, rng);
    ASSERT_EQ(offers.size(), 4u);
    int weapons = 0;
    // Counts cards by what they are, not by tier. An item is filed under its id without the tier,
    // so two tiers of one item would share a key and fail the count of 1. The "w:" prefix keeps
    // weapon keys apart from item keys.
    std::map<std::string, int> bases;
    for (const auto& o : offers) {
      if (o.kind == "weapon") {
        ++weapons;
        ++bases["w:" + o.id];
      } else {
        // The key must be valid before item_parts() splits it on the next line.
        ASSERT_TRUE(data::item_key_valid(o.id)) << o.id;
        ++bases[std::string(data::item_parts(o.id).id)];
      }
    }
    // With only 2 weapons held the draw owes the player at least one weapon card, on every seed
    // and not just on average.
    EXPECT_GE(weapons, 1) << "seed " << seed;
    for (auto& [k, n] : bases) EXPECT_EQ(n, 1) << k;
  }
}

TEST(ShopDraw, SixWeaponsHeldNeverOffersAWeapon) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    Rng rng(seed);
    OfferDraw d{.wave = 8, .weapons_held = 6, .budgeted = false, .budget = 0};
    auto offers = roll_offers({}, d, rng);
    // Ruling out weapons must not shorten the draw: all four places are filled with items.
    ASSERT_EQ(offers.size(), 4u);
    for (const auto& o : offers) EXPECT_EQ(o.kind, "item");
  }
}

TEST(ShopDraw, TightBudgetFallsBackToACheaperTierOfTheSameItemKind) {
  // 7 memories after wave 1 buys only Lesser Lodestone Memory (7) or Lesser
  // Thick Eyelid / Ink Sac (8 is too dear): whatever tier was drawn, only the
  // lodestone fits, and at most once.
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    Rng rng(seed);
    OfferDraw d{.wave = 1, .weapons_held = 1, .budgeted = true, .budget = 7};
    auto offers = roll_offers({}, d, rng);
    // One card, not four: the other places stay out of the list, since the only item that fits is
    // already offered. The assertion also guards the offers[0] reads below.
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].id, "lodestone_memory:1");
    EXPECT_EQ(offers[0].cost, 7);
  }
}

TEST(ShopDraw, LockedCardKeepsItsPlacePriceAndIsNotOfferedTwice) {
  // The fields are kind, id, cost, sold and locked. The cost of 31 is set by hand, and the test
  // compares the whole Offer, so a draw that priced the card again for wave 9 at another figure
  // would fail.
  Offer locked{"weapon", "outburst", 31, false, true};
  std::vector<Offer> current = {{"item", "ink_sac", 15, false, false},
                                {"item", "glass_eye", 20, true, false},
                                locked,
                                {"item", "tear_ducts", 20, false, false}};
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    Rng rng(seed);
    OfferDraw d{.wave = 9, .weapons_held = 1, .budgeted = false, .budget = 0};
    auto offers = roll_offers(current, d, rng);
    ASSERT_EQ(offers.size(), 4u);
    // The card stays at index 2, where it was locked, and still carries its locked flag. The draw
    // itself does not clear the flag; opening the next shop does.
    EXPECT_EQ(offers[2], locked);
    for (size_t i = 0; i < offers.size(); ++i)
      if (i != 2) {
        EXPECT_NE(offers[i].id, "outburst");
      }
  }
  // A sold locked card is not carried over.
  current[2].sold = true;
  Rng rng(3);
  auto offers = roll_offers(current, {.wave = 9, .weapons_held = 1, .budgeted = false}, rng);
  for (const auto& o : offers) EXPECT_FALSE(o.locked);
}

TEST(ShopDraw, LockedThirdCardSurvivesADrawThatRunsOutAtTheFirstPlace) {
  // At 70 the card is far beyond the budget of 0, which shows that the budget limits new cards
  // only and not one that was locked earlier.
  Offer locked{"item", "second_iris:3", 70, false, true};
  std::vector<Offer> current = {{"item", "ink_sac", 15, true, false}, {"item", "armor", 1, true, false}, locked};
  Rng rng(11);
  auto offers = roll_offers(current, {.wave = 4, .weapons_held = 1, .budgeted = true, .budget = 0}, rng);
  // Nothing can be drawn for the first two places, so they drop out and the locked card moves up
  // from index 2 to index 0. A draw that simply stopped at the first empty place would lose it.
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0], locked);
}

TEST(Shop, RerollPricesGrowWithinAShopAndResetAtTheNext) {
  FakeRun run;
  run.purse = 1000;
  run.weapons = {"gaze_bolt"};
  Shop shop;
  // The first reroll costs 1 plus the wave and each further one costs 1 more: 2, 3, 4 after wave
  // 1, and 11, 12 after wave 10.
  shop.open_after_wave(run, 1);
  std::vector<int> paid;
  for (int k = 0; k < 3; ++k) {
    int before = run.purse;
    shop.reroll(run);
    // The price is read from the drop in the purse, so this tests what was really charged and not
    // just the reroll_cost field.
    paid.push_back(before - run.purse);
  }
  EXPECT_EQ(paid, (std::vector<int>{2, 3, 4}));
  // Three rerolls give three saves, so each reroll saves once and opening the shop did not save by
  // itself.
  EXPECT_EQ(run.saves, 3);

  shop.open_after_wave(run, 10);
  paid.clear();
  for (int k = 0; k < 2; ++k) {
    int before = run.purse;
    shop.reroll(run);
    paid.push_back(before - run.purse);
  }
  EXPECT_EQ(paid, (std::vector<int>{11, 12}));
  shop.open_after_wave(run, 11);
  EXPECT_EQ(shop.reroll_cost, 12);

  // One short of the price of 12. The refusal must leave the purse alone and make just one sound,
  // hence the sound count taken before the call.
  run.purse = 11;
  int sounds = static_cast<int>(run.sounds.size());
  shop.reroll(run);
  EXPECT_EQ(run.purse, 11);
  EXPECT_EQ(run.sounds.back(), "ui_denied");
  EXPECT_EQ(static_cast<int>(run.sounds.size()), sounds + 1);
}

TEST(Shop, LockedCardSurvivesRerollsAndStandsUnlockedInTheNextShop) {
  FakeRun run;
  run.purse = 500;
  run.weapons = {"gaze_bolt"};
  Shop shop;
  // The lock has to be held before the shop opens, because the draw looks at it to decide whether
  // the purse is a limit.
  shop.locks = 1;
  shop.open_after_wave(run, 10);
  ASSERT_EQ(shop.offers.size(), 4u);
  // A held lock lifts the budget even with the setting on.
  EXPECT_FALSE(shop.afford_only(run));

  shop.toggle_lock_pick(run);
  EXPECT_TRUE(shop.lock_picking);
  EXPECT_EQ(shop.refocus, ShopFocus::on_card(0));
  // A copy taken before the press, since the rerolls below replace the offers while this card's id
  // and cost must stay the same.
  Offer chosen = shop.offers[1];
  // While lock picking is on, pressing a card locks it instead of buying it. That uses up the
  // lock, ends the picking and leaves the purse at 500.
  shop.press_card(run, 1);
  EXPECT_EQ(shop.locks, 0);
  EXPECT_FALSE(shop.lock_picking);
  EXPECT_TRUE(shop.offers[1].locked);
  EXPECT_EQ(run.purse, 500) << "locking is free";
  // The count is 1 after both calls: locking saves the run, while merely entering lock picking
  // does not.
  EXPECT_EQ(run.saves, 1);
  EXPECT_TRUE(shop.afford_only(run)) << "with the lock used the purse limits the draw again";

  for (int k = 0; k < 4; ++k) {
    shop.reroll(run);
    // The draw is held to the purse again and may be short, but index 1 must exist before it is
    // read.
    ASSERT_GE(shop.offers.size(), 2u);
    EXPECT_EQ(shop.offers[1].id, chosen.id);
    EXPECT_EQ(shop.offers[1].cost, chosen.cost);
    EXPECT_TRUE(shop.offers[1].locked);
  }
  // An old note, planted to show that opening a shop replaces it.
  shop.note = "something";
  shop.open_after_wave(run, 11);
  ASSERT_GE(shop.offers.size(), 2u);
  EXPECT_EQ(shop.offers[1].id, chosen.id);
  EXPECT_EQ(shop.offers[1].cost, chosen.cost) << "keeps the price it had when locked";
  // The card is carried into this shop but its flag is cleared, so it is kept for one shop and not
  // for good.
  EXPECT_FALSE(shop.offers[1].locked);
  EXPECT_EQ(shop.note, "Your locked card is still here.");

  // The lock is used up: the next shop's draw leaves it behind.
  shop.open_after_wave(run, 12);
  EXPECT_EQ(shop.note, "");
}

TEST(Shop, LockPickingRefusalsAndCancel) {
  FakeRun run;
  run.purse = 100;
  Shop shop;
  shop.open_after_wave(run, 2);
  // No lock is held yet, so picking is refused.
  shop.toggle_lock_pick(run);
  EXPECT_FALSE(shop.lock_picking);
  EXPECT_EQ(run.sounds.back(), "ui_denied");

  shop.locks = 1;
  shop.toggle_lock_pick(run);
  EXPECT_TRUE(shop.lock_picking);
  shop.toggle_lock_pick(run);
  EXPECT_FALSE(shop.lock_picking);
  EXPECT_EQ(shop.refocus, ShopFocus{ShopFocus::Target::Lock});
  // Leaving lock picking without a choice costs nothing; a lock is only spent when a card is
  // locked.
  EXPECT_EQ(shop.locks, 1);

  ASSERT_FALSE(shop.offers.empty());
  // The shop opened with no lock held, so its draw was held to the purse of 100 and the first card
  // can be paid for.
  shop.buy(run, 0);
  ASSERT_TRUE(shop.offers[0].sold);
  // Called directly, without lock picking, to test the check on the card itself.
  shop.lock_card(run, 0);
  EXPECT_FALSE(shop.offers[0].locked) << "a sold card cannot be locked";
  EXPECT_EQ(shop.locks, 1);
  EXPECT_EQ(run.sounds.back(), "ui_denied");
}

TEST(Shop, BuyingPaysMarksSoldSavesAndNotesANewStartingWeapon) {
  FakeRun run;
  run.purse = 200;
  run.weapons = {"gaze_bolt"};
  run.unlocked_before = {"gaze_bolt", "barbed_lash"};
  // The offers are written by hand instead of drawn, so ids and costs are known: 200 less 32
  // leaves 168.
  Shop shop;
  shop.wave = 3;
  shop.offers = {{"weapon", "dream_needle", 32, false, false},
                      {"item", "glass_eye:3", 45, false, false},
                      {"weapon", "gaze_bolt", 25, false, false}};
  shop.buy(run, 0);
  EXPECT_EQ(run.purse, 168);
  EXPECT_TRUE(shop.offers[0].sold);
  EXPECT_EQ(run.weapons.back(), "dream_needle");
  EXPECT_EQ(shop.unlocks, (std::vector<std::string>{"dream_needle"}));
  EXPECT_EQ(shop.note, "Dream Needle unlocked as a starting weapon.");
  EXPECT_EQ(shop.refocus, ShopFocus::on_card(0));
  EXPECT_EQ(run.sounds.back(), "shop_buy");
  EXPECT_EQ(run.saves, 1);
  EXPECT_EQ(run.rebuilds, 1);

  shop.buy(run, 0);  // sold already
  EXPECT_EQ(run.purse, 168);
  EXPECT_EQ(run.sounds.back(), "ui_denied");
  // The count has not moved, so a refused purchase does not save.
  EXPECT_EQ(run.saves, 1);

  shop.buy(run, 1);
  EXPECT_EQ(run.items, (std::vector<std::string>{"glass_eye:3"}));
  ASSERT_FALSE(run.discovered.empty());
  // The item is applied with its tier, as "glass_eye:3", but discovered without it: the tiers of
  // an item share one entry.
  EXPECT_EQ(run.discovered.back(), (std::pair<std::string, std::string>{"items", "glass_eye"}));

  // A weapon already unlocked leaves the note alone.
  shop.buy(run, 2);
  EXPECT_EQ(shop.unlocks.size(), 1u);
  EXPECT_EQ(shop.note, "Dream Needle unlocked as a starting weapon.");
  // One save for each of the three sales; the refused second press on card 0 adds none.
  EXPECT_EQ(run.saves, 3);
}

TEST(Shop, BuyingAWeaponWithEveryTentacleTakenIsRefused) {
  FakeRun run;
  run.purse = 200;
  // The purse of 200 covers the cost of 30, so the full set of weapons is the only reason left to
  // refuse. The card, purse and save count must all stay as they were.
  run.weapons.assign(6, "gaze_bolt");
  Shop shop;
  shop.offers = {{"weapon", "outburst", 30, false, false}};
  shop.buy(run, 0);
  EXPECT_FALSE(shop.offers[0].sold);
  EXPECT_EQ(run.purse, 200);
  EXPECT_EQ(run.sounds.back(), "ui_denied");
  EXPECT_EQ(run.saves, 0);
}

TEST(Shop, DrivenModeAlwaysBudgetsAndNeverTouchesTheProfile) {
  FakeRun run;
  // With the setting off, only driven mode can make afford_only() true here.
  run.driven = true;
  run.affordable = false;
  run.purse = 0;
  Shop shop;
  EXPECT_TRUE(shop.afford_only(run));
  shop.open_after_wave(run, 1);
  EXPECT_TRUE(shop.offers.empty());

  run.purse = 100;
  // Both cards would normally leave a trace, one as an unlock and both as discoveries. In a driven
  // run the purchases still go through the shop but the host hears of neither.
  shop.offers = {{"weapon", "outburst", 30, false, false}, {"item", "ink_sac", 15, false, false}};
  shop.buy(run, 0);
  shop.buy(run, 1);
  EXPECT_TRUE(run.unlocked_before.empty());
  EXPECT_TRUE(run.discovered.empty());
  EXPECT_TRUE(shop.unlocks.empty());

  // The counterpart: same setting and same empty purse in a player's run, where the budget is off
  // and the draw is full.
  FakeRun player;
  player.affordable = false;
  player.purse = 0;
  Shop open;
  open.open_after_wave(player, 1);
  EXPECT_EQ(open.offers.size(), 4u) << "the setting off draws regardless of the purse";
}

#include <filesystem>

#include "economy_fixture.h"
#include "game/services/profile.h"
#include "game/temp_dir.h"

using umbra::test::Screen;

namespace {

// Keeps the profile's files in a temporary folder and gives it a fixed clock. It must be declared
// before the Profile that uses it, so that the folder is still there when the Profile is
// destroyed.
struct ProfileDir {
  umbra::testing::TempDir temp;
  ProfileDesc desc() const {
    ProfileDesc d;
    d.data_dir = temp.data_str();
    d.now_text = [] { return std::string("2026-01-01 00:00:00"); };
    return d;
  }
};

}  // namespace

TEST(ShopInRun, ANewStartingWeaponIsUnlockedNotedAndSurvivesAContinue) {
  ProfileDir dir;
  Profile profile(dir.desc());
  ASSERT_FALSE(profile.is_weapon_unlocked("outburst"));
  {
    // This Screen lives only in the inner block. It is gone before the second one is made, so what
    // the second run shows has come through the profile.
    Screen s(true, &profile);
    s.frame();
    s.main->run().start_wave();  // wave 2, so the shop after it prices with wave 2
    s.main->run().end_wave();
    ASSERT_EQ(s.main->run().state(), RunState::SHOP);
    s.main->run().set_purse(200);
    // Replaces the drawn cards with two of known cost, which leaves 200 - 31 - 9 = 160.
    s.main->run().shop().offers = {{"weapon", "outburst", 31, false, false}, {"item", "ink_sac:1", 9, false, false}};
    s.main->run().buy(0);
    EXPECT_EQ(s.main->run().shop().note, "Outburst unlocked as a starting weapon.");
    EXPECT_EQ(s.main->run().shop().unlocks, (std::vector<std::string>{"outburst"}));
    EXPECT_TRUE(profile.is_weapon_unlocked("outburst"));
    EXPECT_TRUE(profile.is_discovered("weapons", "outburst"));
    s.main->run().buy(1);
    EXPECT_TRUE(profile.is_discovered("items", "ink_sac"));
    EXPECT_EQ(s.sound_count("shop_buy"), 2);
    EXPECT_EQ(s.main->run().purse(), 200 - 31 - 9);
    // While lock picking the reroll is refused outright.
    s.main->run().shop().locks = 1;
    s.main->run().toggle_lock_pick();
    // The purse of 160 easily covers the reroll, so an unchanged purse shows that lock picking was
    // the reason for the refusal.
    int before = s.main->run().purse();
    s.main->run().reroll();
    EXPECT_EQ(s.main->run().purse(), before);
  }
  profile.pending_run = Json{{"continue", true}};
  Screen back(true, &profile);
  back.frame();
  // The list of unlocks comes back with the run, while the note and the lock picking that was on
  // at the end do not.
  EXPECT_EQ(back.main->run().shop().unlocks, (std::vector<std::string>{"outburst"}));
  EXPECT_EQ(back.main->run().shop().note, "") << "notes are not saved";
  EXPECT_FALSE(back.main->run().shop().lock_picking);
}

TEST(ShopInRun, TheShopOpensAfterEachWaveWithItsRerollPriceAndAGuaranteedWeapon) {
  Screen s;
  // Far more than any four cards cost here, so the budget never shortens the draw and four cards
  // can be asked for.
  s.main->run().set_purse(10000);  // driven mode: the purse is the budget
  for (int w = 1; w <= 4; ++w) {
    s.main->run().start_wave();
    s.main->run().end_wave();
    ASSERT_EQ(s.main->run().state(), RunState::SHOP);
    // The first start_wave() leads to wave 1 here, so w is also the wave number, and the opening
    // price is 2, 3, 4 and then 5.
    EXPECT_EQ(s.main->run().shop().reroll_cost, 1 + w);
    ASSERT_EQ(s.main->run().shop().offers.size(), 4u);
    bool weapon = false;
    for (const auto& o : s.main->run().shop().offers) weapon = weapon || o.kind == "weapon";
    EXPECT_TRUE(weapon) << "one weapon held: a weapon card is guaranteed";
    // The count runs over the whole test, so it matches w only if each wave ends with one sound.
    EXPECT_EQ(s.sound_count("wave_end"), w);
  }
}
