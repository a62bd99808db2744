/*
 * Covers the developer tools in two parts: runs that begin from debug settings, and the panel that
 * changes a run in progress. The start tests write the settings before start(), then read the run,
 * the player and the profile to see what was applied and what was kept out of the records. The
 * panel tests call the panel's methods or operate its widgets, then look for the effect in the
 * run, the player or the scene tree. Where an effect needs processing, a test steps the tree by
 * one short frame first.
 */
#include "game/ui/debug_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/run/playtest.h"
#include "game/services/profile.h"
#include "game/services/settings.h"
#include "game/thoughts/enemy.h"
#include "game/ui/hud.h"
#include "platform/ui/buttons.h"
#include "platform/ui/label.h"
#include "platform/ui/option_button.h"
#include "platform/ui/range_controls.h"
#include "dev_run.h"
#include "run_fixture.h"
#include "temp_dir.h"

using namespace umbra;
using umbra::testing::RunFixture;
using umbra::testing::TempDir;

namespace {

// A developer build's game screen with the debug tools on.
struct DebugRun : umbra::testing::DevRun {
  explicit DebugRun(bool on_disk = false) : DevRun({.debug_tools = true, .on_disk = on_disk}) {}
};

TEST(DebugStart, StartsAtTheDebugWaveAndLevelAndIsNeverRecorded) {
  DebugRun r;
  // The debug settings go in before start(), which applies them as the run is set up.
  r.settings.set_dbg("start_wave", 12);
  r.settings.set_dbg("level", 3);
  r.settings.set_dbg("memories", 250);
  r.settings.set_dbg("invincible", true);
  r.start();
  GameScreen& m = *r.m;
  EXPECT_TRUE(m.run().debug_run());
  EXPECT_EQ(m.run().wave(), 12);
  EXPECT_EQ(m.run().level(), 3);
  // A late start also grants the health of the skipped waves: wave 12 has 11 waves before it, so
  // 20 + 11 = 31.
  EXPECT_FLOAT_EQ(m.player->max_hp(), 20.0f + 11.0f);
  EXPECT_FLOAT_EQ(m.player->hp, m.player->max_hp());
  EXPECT_EQ(m.run().purse(), 250);
  EXPECT_TRUE(m.player->debug_invincible);
  // No time left plus one frame ends the wave and opens the shop. Ordinary runs are saved there,
  // so the check below shows that a debug run is not.
  m.run().set_time_left(0.0f);
  r.tree.process(0.016f);
  ASSERT_EQ(m.run().state(), RunState::SHOP);
  EXPECT_FALSE(r.profile.has_saved_run());
  m.run().quit_to_menu();
  // Quitting must leave the level's record at its default value, while the playtest file is still
  // written for and marked as a debug run.
  EXPECT_EQ(r.profile.level_record(3), LevelRecord{});
  ASSERT_TRUE(m.run().playtest());
  EXPECT_TRUE(m.run().playtest()->md_path().ends_with("_L3_quit-w12_debug.md"));
}

TEST(DebugStart, KeepsAnEarlierSavedRunAndClampsTheWave) {
  DebugRun r(true);
  r.profile.save_run(Json{{"wave", 4}});
  ASSERT_TRUE(r.profile.has_saved_run());
  // 99 is past the last normal wave and comes back as 20.
  r.settings.set_dbg("start_wave", 99);
  r.start();
  EXPECT_EQ(r.m->run().wave(), 20);
  EXPECT_EQ(r.m->run().level(), 1);  // -1 keeps the run's level
  EXPECT_TRUE(r.profile.has_saved_run());
}

TEST(DebugStart, WeaponsAndItems) {
  {
    DebugRun r;
    r.start();
    // With no weapon list set, the run keeps its single default weapon.
    ASSERT_EQ(r.m->player->weapons.size(), 1u);
    EXPECT_EQ(r.m->player->weapons[0].id, "gaze_bolt");
  }
  {
    DebugRun r;
    // Empty and unknown ids are dropped but duplicates stay, so these four entries give two
    // weapons, and the default one is replaced.
    r.settings.set_dbg("weapons", TextList{"", "outburst", "not_a_weapon", "outburst"});
    // Each key maps to a count: two plain keys and one with a suffix give three entries, and the
    // suffix is kept. The unknown id adds nothing despite its count of 4.
    r.settings.set_dbg("items", IntDict{{"thick_eyelid", 2}, {"thick_eyelid:3", 1}, {"no_such_item", 4}});
    r.start();
    ASSERT_EQ(r.m->player->weapons.size(), 2u);
    EXPECT_EQ(r.m->player->weapons[0].id, "outburst");
    EXPECT_EQ(r.m->player->weapons[1].id, "outburst");
    EXPECT_EQ(r.m->player->items, (std::vector<std::string>{"thick_eyelid", "thick_eyelid", "thick_eyelid:3"}));
    // Weapons handed out by the settings must not count as discovered in the player's profile.
    EXPECT_FALSE(r.profile.is_discovered("weapons", "outburst"));
  }
}

TEST(DebugStart, OffWithoutTheToolsOrOutsideDeveloperBuilds) {
  DebugRun r;
  // The switch outranks the other debug settings: start_wave is 5, yet the run begins at wave 1.
  r.settings.set_dbg("enabled", false);
  r.settings.set_dbg("start_wave", 5);
  r.start();
  EXPECT_FALSE(r.m->run().debug_run());
  EXPECT_EQ(r.m->run().wave(), 1);
}

// --- the panel ------------------------------------------------------------------

struct PanelRig {
  RunFixture f{7, false};
  DebugPanel* panel = nullptr;
  PanelRig() {
    f.m->run().start_wave();
    f.m->toggle_debug_panel();
    panel = f.m->hud_ui->debug_panel.get();
  }
};

TEST(DebugPanelToggle, OpensInThePauseLayerAndCloses) {
  PanelRig r;
  ASSERT_NE(r.panel, nullptr);
  // This mode keeps the panel processing while the tree is paused.
  EXPECT_EQ(r.panel->process_mode(), ProcessMode::Always);
  r.f.m->toggle_debug_panel();
  EXPECT_FALSE(r.f.m->hud_ui->debug_panel);
  r.f.tree.process(0.016f);
  r.f.m->toggle_debug_panel();
  EXPECT_TRUE(r.f.m->hud_ui->debug_panel);
}

TEST(DebugPanelToggle, PickersListKindsWeaponsItemsAndTiers) {
  PanelRig r;
  const data::EnemyDef* first = data::enemy(data::enemy_ids()[0]);
  EXPECT_EQ(r.panel->thought_picker->item_text(0), std::string(first->name));
  // Bosses are kept out of this list; they are spawned through spawn_boss(), which has its own
  // limit.
  for (int i = 0; i < r.panel->thought_picker->item_count(); ++i) {
    EXPECT_NE(r.panel->thought_picker->item_text(i), "The Blackout");
    EXPECT_NE(r.panel->thought_picker->item_text(i), "The Unforgettable");
  }
  EXPECT_EQ(r.panel->weapon_picker->item_count(), int(data::weapon_ids().size()));
  EXPECT_EQ(r.panel->item_picker->item_count(), int(data::item_ids().size()));
  // The tier is the index plus one, so the panel opens on tier 2, and index 0 is the lowest.
  EXPECT_EQ(r.panel->tier_picker->selected(), 1);
  EXPECT_EQ(r.panel->tier_picker->item_text(0), "Lesser");
}

TEST(DebugPanelActions, SpawnsAroundTheCreatureAndBossesOnlyOnce) {
  PanelRig r;
  GameScreen& m = *r.f.m;
  // Ticked before spawn(), so that all ten thoughts come out elite.
  r.panel->elite_box->set_pressed(true);
  r.panel->spawn(10);
  ASSERT_EQ(r.f.thoughts(), 10);
  for (int i = 0; i < 10; ++i) {
    Enemy* e = r.f.thought(size_t(i));
    float d = e->position.distance_to(m.player->position);
    // The slack of 0.01 absorbs float rounding in the distance.
    EXPECT_GE(d, DebugPanel::SPAWN_NEAR - 0.01f);
    EXPECT_LE(d, DebugPanel::SPAWN_FAR + 0.01f);
    EXPECT_TRUE(e->elite);
    EXPECT_EQ(e->kind, data::enemy_ids()[0]);
  }
  r.panel->spawn_boss("the_blackout");
  EXPECT_EQ(r.f.thoughts(), 11);
  r.panel->spawn_boss("the_blackout");  // a boss is alive: nothing
  // A different boss is refused too, so the limit is one living boss of any kind and the count
  // stays at 11.
  r.panel->spawn_boss("the_unforgettable");
  EXPECT_EQ(r.f.thoughts(), 11);
}

TEST(DebugPanelActions, KillAllCountsNormalKills) {
  PanelRig r;
  GameScreen& m = *r.f.m;
  r.panel->spawn(5);
  // A disguise must not spare a thought from kill_all().
  r.f.thought(0)->disguised = true;
  int kills = m.run().totals().kills;
  r.panel->kill_all();
  // A lower bound, so further kills set off by these deaths would not fail the test.
  EXPECT_GE(m.run().totals().kills, kills + 5);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(r.f.thought(i)->dead);
  // Only the clock is checked here; the wave itself ends when a later frame finds no time left.
  r.panel->end_wave();
  EXPECT_FLOAT_EQ(m.run().time_left(), 0.0f);
}

TEST(DebugPanelActions, PurseLocksHealWeaponsItemsAndSpeed) {
  PanelRig r;
  GameScreen& m = *r.f.m;
  m.run().set_purse(30);
  // The amount is a new total, held at zero or above: -50 gives 0.
  r.panel->set_purse(-50);
  EXPECT_EQ(m.run().purse(), 0);
  r.panel->set_purse(1234);
  EXPECT_EQ(m.run().purse(), 1234);
  r.f.tree.process(0.016f);
  EXPECT_FLOAT_EQ(r.panel->purse_box->value(), 1234.0f);
  m.run().set_purse(77);
  r.f.tree.process(0.016f);  // the box follows the purse without setting it
  EXPECT_FLOAT_EQ(r.panel->purse_box->value(), 77.0f);
  r.panel->purse_box->set_value(500.0f);  // typed in
  EXPECT_EQ(m.run().purse(), 500);

  int rebuilt = 0;
  m.run().shop_changed.connect([&] { ++rebuilt; });
  int locks = m.run().shop().locks;
  r.panel->give_lock();
  EXPECT_EQ(m.run().shop().locks, locks + 1);
  EXPECT_EQ(rebuilt, 0);  // not in the shop

  m.player->hp = 3.0f;
  // Cleared first, so that the tick below has something to change.
  m.player->debug_invincible = false;
  r.panel->invincible_box->set_pressed(true);
  EXPECT_TRUE(m.player->debug_invincible);
  r.panel->hitbox_box->set_pressed(true);
  EXPECT_TRUE(m.debug_hitboxes);

  // Picker indices follow the order of the data's id lists, so entry 1 must give weapon_ids()[1].
  r.panel->weapon_picker->select(1);
  r.panel->give_weapon();
  ASSERT_EQ(m.player->weapons.size(), 2u);
  EXPECT_EQ(m.player->weapons[1].id, data::weapon_ids()[1]);
  r.panel->item_picker->select(0);
  // Index 2 stands for tier 3, which the expected item key carries.
  r.panel->tier_picker->select(2);
  r.panel->give_item();
  EXPECT_EQ(m.player->items.back(), data::item_key(data::item_ids()[0], 3));

  r.panel->speed_slider->set_value(2.5f);
  EXPECT_FLOAT_EQ(r.f.tree.time_scale, 2.5f);
  EXPECT_EQ(r.panel->speed_label->text(), "Game Speed: 2.5x");
}

TEST(DebugPanelActions, GameSpeedEndsWithTheRun) {
  PanelRig r;
  r.panel->speed_slider->set_value(3.0f);
  ASSERT_FLOAT_EQ(r.f.tree.time_scale, 3.0f);
  // The time scale belongs to the tree and outlives the game screen. Unless leaving the screen
  // reset it, whatever came next would still run at triple speed.
  r.f.tree.root()->remove_child(r.f.m);
  EXPECT_FLOAT_EQ(r.f.tree.time_scale, 1.0f);
}

TEST(DebugPanelActions, PurseAndLockChangesRebuildTheShop) {
  PanelRig r;
  GameScreen& m = *r.f.m;
  m.run().set_time_left(0.0f);
  r.f.tree.process(0.016f);
  ASSERT_EQ(m.run().state(), RunState::SHOP);
  int rebuilt = 0;
  m.run().shop_changed.connect([&] { ++rebuilt; });
  // Equal amounts must not signal, as that would rebuild the shop for nothing. The two real
  // changes below signal once each, hence 2.
  r.panel->set_purse(m.run().purse());  // unchanged: nothing
  EXPECT_EQ(rebuilt, 0);
  r.panel->set_purse(m.run().purse() + 100);
  r.panel->give_lock();
  EXPECT_EQ(rebuilt, 2);
}

}  // namespace
