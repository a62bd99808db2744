/*
 * Tests what the player sees and can do on the shop screen: texts, disabled buttons, focus and
 * layout. The Shop fixture opens a shop after wave 5, swaps in four fixed cards and has the HUD
 * build the screen from them. Tests change the run's shop or purse, or press buttons, and then
 * look at the widgets. A change of shop state can replace the widgets, so most tests run a frame
 * or call show_shop() and fetch the buttons again through the HUD.
 */
#include <gtest/gtest.h>

#include "game/ui/how_to_popup.h"
#include "game/ui/shop_screen.h"
#include "screen_fixture.h"

using namespace umbra;
using umbra::testing::has_text;
using umbra::testing::ScreenRun;

namespace {

// A shop after wave 5 with four known cards: two weapons, two items.
void set_cards(GameScreen& m) {
  // The costs are picked around the fixture's purse of 40: 30, 12 and 20 are within reach and 42
  // is just out of it. The fields not named keep their defaults, so no card starts as sold or
  // locked.
  m.run().shop().offers = {
      Offer{.kind = "weapon", .id = "ichor_spit", .cost = 30},
      Offer{.kind = "item", .id = "thick_eyelid:3", .cost = 42},
      Offer{.kind = "item", .id = "second_iris:1", .cost = 12},
      Offer{.kind = "weapon", .id = "barbed_lash", .cost = 20},
  };
}

// The order in SetUp matters. The shop must be open before its cards can be replaced, and
// show_shop() comes after the cards and purse are set, because assigning to the offers does not
// redraw a screen by itself.
struct Shop : ::testing::Test {
  ScreenRun r;
  void SetUp() override {
    r.shop_after(5, 100);
    set_cards(*r.m);
    r.m->run().set_purse(40);
    r.hud().show_shop();
    r.frame();
  }
  Hud& h() { return r.hud(); }
  // Looks the button up anew on each call, since a rebuild puts other buttons in the list. The
  // at() throws on a missing card instead of reading past the end.
  Button* card(int i) { return h().card_buttons.at(size_t(i)); }
};

TEST_F(Shop, HidesTheHudAndShowsHeadNoteAndCards) {
  EXPECT_FALSE(h().hud->visible);
  ASSERT_NE(h().overlay, nullptr);
  EXPECT_TRUE(has_text(h().overlay, "Wave 5 Survived"));
  EXPECT_TRUE(has_text(h().overlay, "Memories: 40"));
  EXPECT_EQ(h().card_buttons.size(), 4u);
  // The label holds the card's cost alone; whether it can be paid shows in the disabled state.
  EXPECT_EQ(card(0)->text(), "Buy  30");
  EXPECT_EQ(h().reroll_btn->text(), "Reroll (" + std::to_string(r.m->run().shop().reroll_cost) + ")");
  EXPECT_EQ(h().start_btn->text(), "Start Wave 6");
  EXPECT_EQ(h().lock_btn, nullptr);  // no lock held
  // The tier at the end of the key becomes a word: ":3" reads as Greater and ":1" as Lesser.
  EXPECT_TRUE(has_text(h().overlay, "Greater Thick Eyelid"));
  EXPECT_TRUE(has_text(h().overlay, "Greater Item"));
  EXPECT_TRUE(has_text(h().overlay, "Lesser Item"));
  EXPECT_TRUE(has_text(h().overlay, "Weapon"));  // driven: no "NEW" marks
  EXPECT_TRUE(has_text(h().overlay, data::item_effect("thick_eyelid:3")));
}

TEST_F(Shop, CardButtonStates) {
  // 40 memories: the card priced 42 is out of reach, the others are not.
  EXPECT_TRUE(card(1)->disabled());
  EXPECT_EQ(card(1)->text(), "Buy  42");
  EXPECT_FALSE(card(0)->disabled());
  // The card costs 12, so the purse goes from 40 to 28.
  card(2)->press();  // buys it
  r.frame();
  EXPECT_EQ(r.m->run().purse(), 28);
  EXPECT_EQ(card(2)->text(), "Sold");
  EXPECT_TRUE(card(2)->disabled());
  EXPECT_TRUE(card(2)->has_focus());  // the rebuilt screen keeps the player on that card
}

TEST_F(Shop, LockPickingLocksAnyUnsoldCardWhateverThePurse) {
  // Two locks, so that one is left after the first is used and the lock button can be checked in
  // both states.
  r.m->run().shop().locks = 2;
  // Set before lock picking is turned on, so the screen built for picking already shows this card
  // as sold.
  r.m->run().shop().offers[2].sold = true;
  r.m->run().toggle_lock_pick();
  r.frame();
  ASSERT_NE(h().lock_btn, nullptr);
  EXPECT_TRUE(h().lock_btn->is_pressed());
  EXPECT_EQ(h().lock_btn->text(), "x2");
  EXPECT_EQ(h().lock_btn->tooltip_text, "Put the Lock back");
  EXPECT_TRUE(has_text(h().overlay, LOCK_PICK_NOTE));
  EXPECT_EQ(card(1)->text(), "Lock");
  EXPECT_FALSE(card(1)->disabled());  // 42 > 40, yet it can be locked
  EXPECT_EQ(card(2)->text(), "Sold");
  // Reroll and start are both shut while a card is being picked; the way out is to lock a card or
  // put the lock back.
  EXPECT_TRUE(h().reroll_btn->disabled());
  EXPECT_TRUE(h().start_btn->disabled());
  card(1)->press();
  r.frame();
  EXPECT_TRUE(r.m->run().shop().offers[1].locked);
  EXPECT_FALSE(r.m->run().shop().lock_picking);
  // Out of lock picking the locked card has its normal buy label again. It reads "Locked" only
  // while picking, as the second round below shows.
  EXPECT_EQ(card(1)->text(), "Buy  42");
  EXPECT_EQ(h().lock_btn->tooltip_text, "Lock: keep one card for the next wave");
  EXPECT_EQ(h().lock_btn->text(), "Lock");  // one lock left, no icon art: the word stands in
  r.m->run().toggle_lock_pick();
  r.frame();
  EXPECT_EQ(card(1)->text(), "Locked");
  EXPECT_TRUE(card(1)->disabled());
}

TEST_F(Shop, FullTentaclesBlockWeaponCards) {
  while (r.m->player->weapons.size() < 6) r.m->run().give_weapon("gaze_bolt");
  // With 500 the purse covers all four cards, so only the full set of weapons can disable a
  // button.
  r.m->run().set_purse(500);
  h().show_shop();
  EXPECT_EQ(card(0)->text(), "Tentacles Full");
  EXPECT_TRUE(card(0)->disabled());
  EXPECT_EQ(card(3)->text(), "Tentacles Full");
  EXPECT_FALSE(card(1)->disabled());  // items still sell
}

TEST_F(Shop, NothingAffordableSaysSoWithOrWithoutReroll) {
  struct Case { int purse; const char* text; };
  // The second purse is exactly the reroll price, the smallest sum at which the text may mention a
  // reroll. At 0 that advice would be of no use.
  for (const Case& c : {Case{0, "Nothing you can afford yet.\nSave up for the next wave."},
                        Case{r.m->run().shop().reroll_cost, "Nothing you can afford yet.\nSave up for the next wave, or reroll."}}) {
    // Both cases clear the offers themselves, so the texts are tested without relying on a draw
    // that happens to come out empty.
    r.m->run().shop().offers.clear();
    r.m->run().set_purse(c.purse);
    h().show_shop();
    r.frame();
    EXPECT_TRUE(h().card_buttons.empty());
    EXPECT_TRUE(has_text(h().overlay, c.text)) << c.purse;
    // With no card to land on, the focus goes to the start button, so keyboard play still has a
    // place to begin.
    EXPECT_TRUE(h().start_btn->has_focus());
  }
}

TEST_F(Shop, NavigationLinksCardsAndBottomRow) {
  Button* start = h().start_btn;
  Button* reroll = h().reroll_btn;
  CheckBox* check = h().afford_check;
  // Card 1 costs 42 and is disabled at a purse of 40, yet it stays a stop in the row. The player
  // can still move onto it and past it.
  EXPECT_EQ(card(0)->focus_neighbor(Side::Right), card(1));
  EXPECT_EQ(card(3)->focus_neighbor(Side::Right), card(0));  // the row wraps
  EXPECT_EQ(card(2)->focus_neighbor(Side::Bottom), start);
  // The bottom row is a ring as well: reroll, start, check box, and back to reroll.
  EXPECT_EQ(reroll->focus_neighbor(Side::Right), start);
  EXPECT_EQ(start->focus_neighbor(Side::Right), check);
  EXPECT_EQ(check->focus_neighbor(Side::Right), reroll);
  // No other card has been focused yet, so up leads to the first one.
  EXPECT_EQ(start->focus_neighbor(Side::Top), card(0));
  // Up from the bottom row returns to the card last focused.
  card(2)->grab_focus();
  // The link up is changed as the focus moves, without a rebuild: the start and reroll pointers
  // taken at the top still serve here.
  EXPECT_EQ(start->focus_neighbor(Side::Top), card(2));
  EXPECT_EQ(reroll->focus_neighbor(Side::Top), card(2));
  // Lock picking sends the cards down to the first bottom control.
  r.m->run().shop().locks = 1;
  r.m->run().toggle_lock_pick();
  r.frame();
  EXPECT_EQ(card(0)->focus_neighbor(Side::Bottom), h().lock_btn);
}

TEST_F(Shop, UpFromTheBottomRowReturnsToTheCardJustBought) {
  // Buying rebuilds the shop with the focus on the bought card; down and up
  // again lead back to it, not to the first card.
  r.m->run().set_purse(100);
  // Card 2 costs 12, so the purchase goes through and the screen is rebuilt.
  r.m->run().press_card(2);
  r.frame();
  ASSERT_TRUE(card(2)->has_focus());
  // Down and up are sent as real key presses, with a frame after each, so the whole way from input
  // to focus is tested and not just the neighbour links.
  r.press_key(KEY_DOWN);
  r.frame();
  ASSERT_TRUE(h().start_btn->has_focus());
  r.press_key(KEY_UP);
  r.frame();
  EXPECT_TRUE(card(2)->has_focus());
}

TEST_F(Shop, RefocusFollowsTheShopRequest) {
  r.m->run().set_purse(100);
  r.m->run().reroll();
  r.frame();
  EXPECT_TRUE(h().reroll_btn->has_focus());
  // The request is used once and then reset. Left in place, it would pull the focus back at the
  // next rebuild, whatever the player had moved to.
  EXPECT_EQ(r.m->run().shop().refocus, ShopFocus{});
  r.m->run().shop().locks = 1;
  r.m->run().toggle_lock_pick();  // picking starts on the first card that can be locked
  r.frame();
  EXPECT_TRUE(card(0)->has_focus());
  // Turning lock picking off again sends the focus to the lock button, where the player left off.
  r.m->run().toggle_lock_pick();
  r.frame();
  EXPECT_TRUE(h().lock_btn->has_focus());
}

TEST_F(Shop, AffordableCheckBoxStoresTheSettingAndClicks) {
  CheckBox* check = h().afford_check;
  EXPECT_EQ(check->text(), "Only Offer Cards I Can Afford");
  EXPECT_EQ(check->tooltip_text, "From the next reroll or shop. Off while you hold a Lock.");
  // The box starts ticked, so the press below turns the setting off.
  EXPECT_TRUE(check->is_pressed());
  EXPECT_EQ(check->parent(), h().start_btn->parent());  // landscape: ends the bottom row
  // Emptied so that the last sound can only come from the press.
  r.sounds.clear();
  check->press();
  EXPECT_FALSE(r.settings.value(settings::AFFORDABLE_OFFERS).as_bool(true));
  ASSERT_FALSE(r.sounds.empty());
  EXPECT_EQ(r.sounds.back(), "ui_click");
}

TEST_F(Shop, PortraitPutsCardsInTwoColumnsAndTheCheckBoxOnItsOwnLine) {
  r.m->force_portrait = true;
  // Builds the screen directly and reads the returned parts, so the layout is tested without going
  // through the HUD's overlay.
  ShopScreenParts parts = build_shop_screen(r.m->run(), *r.m, h().shop_screen_size());
  auto* grid = dynamic_cast<GridContainer*>(parts.cards);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->columns(), 2);
  // In portrait the check box is not in the button row but beside it: its parent is the row's own
  // parent.
  EXPECT_NE(parts.afford_check->parent(), parts.start_btn->parent());
  EXPECT_EQ(parts.afford_check->parent(), parts.start_btn->parent()->parent());  // a line of the column
  // One card stays a row even in portrait.
  r.m->run().shop().offers.resize(1);
  ShopScreenParts one = build_shop_screen(r.m->run(), *r.m, h().shop_screen_size());
  EXPECT_EQ(dynamic_cast<GridContainer*>(one.cards), nullptr);
}

TEST_F(Shop, OrientationChangeRebuildsTheShop) {
  // Kept only to compare addresses: a different overlay means the screen was built again and not
  // merely rearranged.
  Control* before = h().overlay;
  // Set before the signal, because the rebuild reads it to choose the layout.
  r.m->force_portrait = true;
  r.settings.orientation_changed.emit(true);  // the device turns
  EXPECT_NE(h().overlay, before);
  EXPECT_EQ(h().afford_check->parent(), h().start_btn->parent()->parent());  // its own line in portrait
}

TEST_F(Shop, ComingLineNamesTheNextWavesNewKinds) {
  // The shop after wave 5 announces wave 6's newcomers.
  std::vector<std::string_view> kinds = data::new_enemies_at(6);
  // Wave 6 must bring something new, or there would be no line to look for.
  ASSERT_FALSE(kinds.empty());
  std::string expected = "Next wave brings something new: " + new_thought_names(6);
  EXPECT_TRUE(has_text(h().overlay, expected));
  EXPECT_NE(umbra::testing::find<Control>(h().overlay, "Coming"), nullptr);
  // Before a wave that brings no new kind the line is not there.
  int quiet = 1;
  while (!data::new_enemies_at(quiet + 1).empty()) ++quiet;
  // The loop stops at the first wave whose successor brings no new kind. That wave must come
  // before the final one, so that a next wave exists for the shop to stay silent about.
  ASSERT_LT(quiet, FINAL_WAVE);
  r.shop_after(quiet, 100);
  EXPECT_TRUE(has_text(h().overlay, "Wave " + std::to_string(quiet) + " Survived"));
  EXPECT_EQ(umbra::testing::find<Control>(h().overlay, "Coming"), nullptr);
  // Also goes through all the texts on the overlay, in case the sentence appears in a widget with
  // another name.
  for (const std::string& t : umbra::testing::texts(h().overlay)) EXPECT_EQ(t.find("Next wave brings"), std::string::npos) << t;
}

TEST_F(Shop, LoadoutLine) {
  Player& p = *r.m->player;
  // Values with fractions, to test the rounding: armor keeps its decimal, while 1.125 times 100 is
  // exactly 112.5, which lround takes away from zero to 113.
  p.stats.armor = 1.5f;
  p.stats.damage_mult = 1.125f;
  p.apply_item("second_iris");
  // The stats were changed behind the screen's back, so it has to be built again to show them.
  h().show_shop();
  auto* line = umbra::testing::find<Label>(h().overlay, "Loadout");
  ASSERT_NE(line, nullptr);
  // The line breaks only between its parts: a space inside one is a no-break space.
  // Copied part by part: an in-place replace trips GCC 12's false -Wrestrict in release builds.
  std::string shown;
  std::string_view text = line->text();
  // A no-break space is two bytes in UTF-8, hence at + 2. With "HP", a no-break space and a
  // number, at is 2: "HP" and a plain space are copied and four bytes dropped. The part after the
  // last one is added below the loop.
  for (size_t at; (at = text.find("\xC2\xA0")) != std::string_view::npos; text.remove_prefix(at + 2))
    shown.append(text.substr(0, at)).append(" ");
  shown.append(text);
  EXPECT_EQ(shown,
            "Tentacles 1/6  \xC2\xB7  Items 1  \xC2\xB7  HP " + std::to_string(int(std::lround(p.max_hp()))) +
                "  \xC2\xB7  Armor 1.5  \xC2\xB7  Damage " + std::to_string(int(std::lround(p.stats.damage_mult * 100))) +
                "%  \xC2\xB7  Atk speed " + std::to_string(int(std::lround(p.stats.attack_speed_mult * 100))) +
                "%  \xC2\xB7  Range " + std::to_string(int(std::lround(p.stats.range_mult * 100))) +
                "%  \xC2\xB7  Speed " + std::to_string(int(std::lround(p.stats.speed_mult * 100))) + "%");
}

TEST_F(Shop, StartWaveClearsTheOverlayAndShowsTheHud) {
  h().start_btn->press();
  EXPECT_EQ(r.m->run().state(), RunState::WAVE);
  // The overlay and the card list must be cleared together, or the HUD would keep pointers to
  // buttons that are no longer on screen.
  EXPECT_EQ(h().overlay, nullptr);
  EXPECT_TRUE(h().hud->visible);
  EXPECT_TRUE(h().card_buttons.empty());
}

TEST(ShopRealRun, WeaponsNotYetStartingWeaponsAreMarkedNew) {
  ScreenRun r(/*autostart=*/true);
  // A run of this kind may open with the how-to popup, which has to go before the shop is shown.
  if (r.m->hud_ui->how_to) r.m->hud_ui->how_to->close();
  r.frame();
  r.shop_after(2, 100);
  r.m->run().shop().offers = {Offer{.kind = "weapon", .id = "ichor_spit", .cost = 10},
                      Offer{.kind = "weapon", .id = "barbed_lash", .cost = 10}};
  r.hud().show_shop();
  // The two profile checks are the ground for the result: one weapon is not yet a starting weapon
  // and the other is.
  ASSERT_FALSE(r.profile.is_weapon_unlocked("ichor_spit"));
  ASSERT_TRUE(r.profile.is_weapon_unlocked("barbed_lash"));
  std::vector<std::string> kinds;
  for (Button* b : r.hud().card_buttons) {
    // The label is looked up inside each card, not on the whole overlay, so a mark on the wrong
    // card would be noticed.
    Control* card = static_cast<Control*>(b->parent());
    kinds.push_back(umbra::testing::find<Label>(card, "Kind")->text());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"Weapon  \xC2\xB7  NEW", "Weapon"}));
}

TEST_F(Shop, CardColoursFollowKindAndTier) {
  // A weapon has a colour of its own, different from the item colour of the same tier, so kind
  // counts as well as tier.
  EXPECT_EQ(offer_tier_color("weapon", 1), (Color{0.5f, 0.8f, 1.0f}));
  EXPECT_EQ(offer_tier_color("item", 1), (Color{0.7f, 0.7f, 0.75f}));
  EXPECT_EQ(offer_tier_color("item", 2), (Color{1.0f, 0.5f, 0.8f}));
  EXPECT_EQ(offer_tier_color("item", 3), (Color{1.0f, 0.8f, 0.4f}));
}

}  // namespace
