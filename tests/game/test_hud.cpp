/*
 * Runs game screens through waves, shops and hurts and reads back what the HUD shows. Tests write
 * state into the run or the player, advance a frame so that the HUD copies it into its controls,
 * and compare texts, colours, positions and opacities. Some call update_hud directly to read a
 * value before game time moves on. The pause button and its drawn eye are tested here too, the
 * latter on a canvas that records draw calls.
 */
#include <gtest/gtest.h>

#include "game/ui/how_to_popup.h"
#include "game/ui/pause_button.h"
#include "game/ui/scaled_layer.h"
#include "platform/recording_canvas.h"
#include "platform/ui/control.h"
#include "run_fixture.h"
#include "screen_fixture.h"

using namespace umbra;
using umbra::testing::ScreenRun;

namespace {

// Without a HUD the pointer stays null, so a wave, a hurt and the change to the shop all have to
// work with nothing to draw on.
TEST(Hud, HeadlessRunsBuildNoHud) {
  umbra::testing::RunFixture f(7, /*headless=*/true);
  EXPECT_EQ(f.m->hud_ui, nullptr);
  f.m->run().start_wave();
  f.run(0.5f);  // banners, hurts and the shop all go without a HUD
  f.m->on_player_hurt(5, "test", true);
  f.m->run().end_wave();
  EXPECT_EQ(f.m->run().state(), RunState::SHOP);
}

TEST(Hud, CountdownStartsAtTenTurnsRedAtFiveAndStopsAtZero) {
  ScreenRun r;
  r.m->run().start_wave();
  r.frame();
  Hud& h = r.hud();
  EXPECT_EQ(h.timer_label->text(), "10");
  EXPECT_EQ(h.timer_label->font_color(), Color::white());
  r.m->run().set_time_left(5.4f);
  r.frame();
  // The label rounds up, so 5.4 reads 6 and is still white. At exactly 5.0 it reads 5 and turns
  // red, so number and colour change together.
  EXPECT_EQ(h.timer_label->text(), "6");
  EXPECT_EQ(h.timer_label->font_color(), Color::white());
  r.m->run().set_time_left(5.0f);
  r.frame();
  EXPECT_EQ(h.timer_label->text(), "5");
  EXPECT_EQ(h.timer_label->font_color(), Hud::COUNTDOWN_RED);
  // The wave ends at 0; the HUD never reads below it.
  r.m->run().set_time_left(-3.0f);
  // Updating directly, without a frame, shows how the HUD treats -3 before the run can react to a
  // time below zero.
  h.update_hud();
  EXPECT_EQ(h.timer_label->text(), "0");
}

TEST(Hud, WaveLabelShowsTheLevelOnlyAboveZero) {
  struct Case { int level; const char* text; };
  for (const Case& c : {Case{0, "Wave 3 / 20"}, Case{2, "Wave 3 / 20   \xC2\xB7   Level 2"}}) {
    ScreenRun r;
    r.m->run().set_level(c.level);
    // Starting a wave moves the number on by one, so setting 2 here gives "Wave 3".
    r.m->run().set_wave(2);
    r.m->run().start_wave();
    r.frame();
    EXPECT_EQ(r.hud().wave_label->text(), c.text) << "level " << c.level;
  }
}

TEST(Hud, HealthPurseAndLocks) {
  ScreenRun r;
  r.m->run().start_wave();
  Hud& h = r.hud();
  // Fractional health tells the label and the bar apart: the label rounds both numbers up, 14.2 to
  // 15 and 20.6 to 21, while the bar keeps the exact values. A creature with a sliver of health
  // left therefore doesn't read as 0.
  r.m->player->stats.max_hp = 20.6f;
  r.m->player->hp = 14.2f;
  r.m->run().set_purse(57);
  r.frame();
  EXPECT_EQ(h.hp_label->text(), "15 / 21");
  EXPECT_FLOAT_EQ(h.hp_bar->max_value(), 20.6f);
  EXPECT_FLOAT_EQ(h.hp_bar->value(), 14.2f);
  EXPECT_EQ(h.shard_label->text(), "Memories: 57");
  EXPECT_FALSE(h.lock_hud->visible);

  struct Case { int locks; bool shown; const char* count; };
  // One screen goes through the cases in this order, so the last one also proves that the row
  // hides again after being shown. A single lock shows the icon without a count; "x2" appears from
  // two.
  for (const Case& c : {Case{1, true, ""}, Case{2, true, "x2"}, Case{0, false, ""}}) {
    r.m->run().shop().locks = c.locks;
    r.frame();
    EXPECT_EQ(h.lock_hud->visible, c.shown) << c.locks;
    EXPECT_EQ(h.lock_hud_count->text(), c.count) << c.locks;
  }
  EXPECT_EQ(h.lock_hud->tooltip_text, "Lock: in the shop, keeps one card for the next wave");
  // The icon (or its smaller "Lock" text) and the count share one centre line.
  r.m->run().shop().locks = 2;
  r.frame();
  auto* icon = static_cast<Control*>(h.lock_hud->child(0));
  // Works in screen coordinates, so the two controls can be compared whatever their own positions
  // inside the row.
  auto mid = [](const Control* c) { return c->screen_rect().position.y + c->size().y * 0.5f; };
  EXPECT_NEAR(mid(icon), mid(h.lock_hud_count), 1.0f);
  // Without the picture the smaller text sits centred, not pinned to the row's top.
  EXPECT_GT(icon->screen_rect().position.y, h.lock_hud->screen_rect().position.y + 1.0f);
}

TEST(Hud, AbilityButtonsShowPromptsOrCooldownsOnDesktop) {
  ScreenRun r;
  r.m->run().start_wave();
  Hud& h = r.hud();
  r.frame();
  EXPECT_EQ(h.recall_btn->text(), r.settings.prompt("recall"));
  EXPECT_EQ(h.forget_btn->text(), r.settings.prompt("forget"));
  EXPECT_FALSE(h.recall_btn->text().empty());
  EXPECT_FALSE(h.recall_btn->disabled());
  // Only one ability goes on cooldown, so the other button staying enabled shows that they are
  // tracked apart.
  r.m->player->recall_cd = 3.4f;
  r.frame();
  EXPECT_EQ(h.recall_btn->text(), "3.4");
  EXPECT_TRUE(h.recall_btn->disabled());
  EXPECT_FALSE(h.forget_btn->disabled());
  // Without a focus mode the button can't take keyboard or pad focus away from play.
  EXPECT_EQ(h.recall_btn->focus_mode, FocusMode::None);
  EXPECT_EQ(h.recall_btn->combined_minimum_size().x, 80.0f);
  EXPECT_GE(h.recall_btn->combined_minimum_size().y, 72.0f);
}

TEST(Hud, AbilityButtonsOnPhonesNameTheAbilityAndAreLarger) {
  ScreenRun r(/*autostart=*/false, /*mobile=*/true);
  r.m->run().start_wave();
  Hud& h = r.hud();
  // A single cooldown lets one screen show both forms: the ready button reads just its name, the
  // cooling one its name in capitals with the seconds on a second line.
  r.m->player->forget_cd = 7.25f;
  r.frame();
  EXPECT_EQ(h.recall_btn->text(), "Recall");
  EXPECT_EQ(h.forget_btn->text(), "FORGET\n7.2");
  EXPECT_TRUE(h.forget_btn->disabled());
  EXPECT_GE(h.recall_btn->combined_minimum_size().x, 152.0f);
  EXPECT_GE(h.recall_btn->combined_minimum_size().y, 132.0f);
}

TEST(Hud, AbilityRowSitsOppositeTheJoystick) {
  ScreenRun r;
  r.m->run().start_wave();
  Hud& h = r.hud();
  r.frame();
  // Stick on the left (default): the row at the bottom right, 176 x 92.
  EXPECT_FLOAT_EQ(h.abil_box->position.x, 1280 - 20 - 176);
  EXPECT_FLOAT_EQ(h.abil_box->position.y, 720 - 20 - 92);
  // Moving the stick to the right sends the row to the left margin on the next frame, with its
  // width unchanged.
  r.settings.set_value(settings::JOYSTICK_SIDE, SettingValue("right"));
  r.frame();
  EXPECT_FLOAT_EQ(h.abil_box->position.x, 20);
  EXPECT_FLOAT_EQ(h.abil_box->size().x, 176);
}

TEST(Hud, BannerSitsAtTheBottomAndClearsTheAbilityRowOnNarrowScreens) {
  ScreenRun desk;
  desk.frame();
  Hud& d = desk.hud();
  // No lift is needed on a wide screen: the line starts at y 660 and the pictures at 590, in the
  // middle, away from the row in the corner.
  EXPECT_FLOAT_EQ(d.banner_lift(), 0.0f);
  EXPECT_FLOAT_EQ(d.hint_label->position.y, 720 - 60);
  EXPECT_FLOAT_EQ(d.hint_label->size().x, 560);
  EXPECT_FLOAT_EQ(d.banner_art->position.y, 720 - 130);

  // The screen is not started yet, so that the portrait size is already in place when begin builds
  // the HUD.
  ScreenRun phone(/*autostart=*/false, /*mobile=*/true, /*start=*/false);
  phone.tree.set_view_size({720, 1280});
  phone.begin(false);
  phone.frame();
  phone.frame();
  Hud& p = phone.hud();
  Rect2 banner{p.hint_label->position, p.hint_label->size()};
  Rect2 row{p.abil_box->position, p.abil_box->size()};
  // On a narrow phone the banner and the row can't stand side by side, so the banner is raised
  // until its lower edge lies above the row's top.
  EXPECT_GT(p.banner_lift(), 0.0f);
  EXPECT_FALSE(banner.intersects(row)) << banner.position.y << " vs " << row.position.y;
  EXPECT_LT(banner.end().y, row.position.y);
}

TEST(Hud, BannerKeepsClearOfTheAbilityRowAndTheCreature) {
  // Screen sizes in interface units (a 1280x720 window at 150 % is 853x480),
  // desktop and touch rows, the joystick on either side (the row stands
  // opposite it): the banner's line and pictures stay inside the screen, off
  // the ability row, and in landscape below the creature, who stands in the
  // middle of the screen.
  struct Case {
    Vec2 view;
    bool mobile;
    const char* stick;
  };
  std::vector<Case> cases;
  // Two stick sides times eight screens make 16 cases. The side matters because the row moves with
  // it, so a banner that clears it on one side could still hit it on the other.
  for (const char* stick : {"left", "right"})
    for (auto [view, mobile] : {std::pair{Vec2{1280, 720}, false}, {Vec2{853, 480}, false}, {Vec2{1024, 600}, false},
                                {Vec2{1280, 720}, true}, {Vec2{853, 480}, true}, {Vec2{720, 1280}, false},
                                {Vec2{480, 853}, false}, {Vec2{720, 1280}, true}})
      cases.push_back({view, mobile, stick});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.view.x << "x" << c.view.y << (c.mobile ? " touch" : "")
                                      << ", stick " << c.stick);
    ScreenRun r(/*autostart=*/false, c.mobile, /*start=*/false);
    // Stick side and view size are set before begin, so the first layout already uses them.
    r.settings.set_value(settings::JOYSTICK_SIDE, SettingValue(c.stick));
    r.tree.set_view_size(c.view);
    r.begin(false);
    r.m->run().start_wave();
    r.frame();
    r.frame();
    Hud& h = r.hud();
    Rect2 row{h.abil_box->position, h.abil_box->size()};
    for (Control* part : {static_cast<Control*>(h.hint_label), static_cast<Control*>(h.banner_art)}) {
      Rect2 box{part->position, part->size()};
      EXPECT_GE(box.position.x, 0.0f);
      EXPECT_LE(box.end().x, c.view.x);
      EXPECT_FALSE(box.intersects(row)) << box.position.x << ".." << box.end().x << " vs " << row.position.x;
      // At 853x480 the top of the line and of the pictures must lie below 240 + 80 = 320. Portrait
      // screens are left out, since there the banner may be lifted over the row.
      if (c.view.x > c.view.y) {
        EXPECT_GT(box.position.y, c.view.y * 0.5f + 80.0f);
      }
    }
    // Keeping clear must not squeeze the line to nothing: it keeps at least the minimum half width
    // on both sides of its centre.
    EXPECT_GE(h.hint_label->size().x, 2 * Hud::MIN_BANNER_HALF);
  }
}

TEST(Hud, BannerPicturesStayOffTheShopAndEndPanels) {
  // A banner with pictures still showing when the wave ends: over the shop
  // or end panel only its text line shows; the next wave brings them back.
  ScreenRun r;
  r.m->run().start_wave();
  Hud& h = r.hud();
  // The hold of 3.5 seconds keeps the banner alive, so that it is the panel and not the fade that
  // hides the pictures.
  h.show_banner("New: Fragmented Thought", {1, 1, 1}, 3.5f, {"fragmented_thought"});
  r.frame();
  EXPECT_TRUE(h.banner_art->is_visible_in_tree());
  r.shop_after(1, 10);
  ASSERT_NE(h.overlay, nullptr);
  // is_visible_in_tree also counts hidden parents, so it tells what the player could see rather
  // than the control's own flag.
  EXPECT_TRUE(h.hint_label->is_visible_in_tree());
  EXPECT_FALSE(h.banner_art->is_visible_in_tree());
  r.m->run().start_wave();
  r.frame();
  EXPECT_TRUE(h.banner_art->is_visible_in_tree());
  h.show_end(false, false);
  EXPECT_FALSE(h.banner_art->is_visible_in_tree());
}

TEST(Hud, TopCentreColumnMovesDownInPortrait) {
  ScreenRun r;
  r.frame();
  Hud& h = r.hud();
  EXPECT_FLOAT_EQ(h.top_mid->position.y, 8);
  EXPECT_FLOAT_EQ(h.top_mid->size().x, 440);
  // The flag is set before the signal goes out, so whatever answers the signal already finds the
  // screen in portrait.
  r.m->force_portrait = true;
  r.settings.orientation_changed.emit(true);  // the device turns
  r.frame();
  EXPECT_FLOAT_EQ(h.top_mid->position.y, 96);
}

TEST(Hud, BossNameAndBarShowOnlyWhileABossLives) {
  ScreenRun r;
  r.m->run().set_wave(9);
  r.m->run().start_wave();
  r.frame();
  Hud& h = r.hud();
  EXPECT_FALSE(h.boss_bar->visible);
  Enemy* b = r.m->spawn_boss("the_blackout");
  ASSERT_NE(b, nullptr);
  // Half health makes the bar's value differ from its maximum, so a bar that simply stays full
  // would fail.
  b->hp = b->max_hp * 0.5f;
  r.frame();
  EXPECT_TRUE(h.boss_bar->visible);
  EXPECT_TRUE(h.boss_name->visible);
  EXPECT_EQ(h.boss_name->text(), "THE BLACKOUT");
  EXPECT_FLOAT_EQ(h.boss_bar->value(), b->hp);
  // Setting the flag is enough: the bar must go on the next frame, even though the test never
  // removes the enemy itself.
  b->dead = true;
  r.frame();
  EXPECT_FALSE(h.boss_bar->visible);
}

TEST(Hud, BannerFadesInHoldsAndFadesOutInGameTime) {
  ScreenRun r;
  r.m->run().set_wave(1);
  r.m->run().start_wave();  // wave 2: Fragmented Thought is new
  Hud& h = r.hud();
  EXPECT_EQ(h.hint_label->text(), "New: Fragmented Thought");
  EXPECT_FLOAT_EQ(h.hint_label->opacity(), 0.0f);
  // Half opacity after 0.2 s means the fade in takes 0.4 s. The small step keeps the sampled
  // moment close to the intended one.
  r.run(0.2f, 0.01f);
  EXPECT_NEAR(h.hint_label->opacity(), 0.5f, 0.03f);
  r.run(0.3f, 0.01f);
  EXPECT_FLOAT_EQ(h.hint_label->opacity(), 1.0f);
  // Paused, the banner waits.
  r.tree.set_paused(true);
  r.run(5.0f, 0.05f);
  EXPECT_FLOAT_EQ(h.hint_label->opacity(), 1.0f);
  r.tree.set_paused(false);
  // Game time is now 0.5 + 2.8 = 3.3 s, as the paused 5 s don't count. Fade in and hold end at 0.4
  // + 2.5 = 2.9 s, so the fade out has run for 0.4 s. The last step goes to 3.8 s, past its end.
  r.run(2.8f, 0.01f);  // through the rest of the hold (2.5 s) and half the fade out
  EXPECT_NEAR(h.hint_label->opacity(), 0.5f, 0.05f);
  r.run(0.5f, 0.01f);
  EXPECT_FLOAT_EQ(h.hint_label->opacity(), 0.0f);
  EXPECT_FLOAT_EQ(h.banner_art->opacity(), 0.0f);
}

TEST(Hud, NewBannerReplacesTheTextAtOnceAndRestartsItsFade) {
  ScreenRun r;
  r.m->run().start_wave();
  Hud& h = r.hud();
  h.show_banner("First", Hud::LOCK_COLOR, 1.0f);
  // After 1 s the first banner is fully shown and still holding, until 0.4 + 1.0 = 1.4 s. The drop
  // to zero opacity below therefore comes from the second banner and not from a fade out.
  r.run(1.0f, 0.01f);
  h.show_banner("Second", Hud::RECALL_COLOR, 1.0f);
  EXPECT_EQ(h.hint_label->text(), "Second");
  EXPECT_EQ(h.hint_label->font_color(), Hud::RECALL_COLOR);
  EXPECT_FLOAT_EQ(h.hint_label->opacity(), 0.0f);
  r.run(0.4f, 0.01f);
  EXPECT_NEAR(h.hint_label->opacity(), 1.0f, 0.03f);
}

TEST(Hud, HurtVignettePeaksByDamageAndFades) {
  struct Case { float dmg; bool reduce; float peak; };
  // The peak grows with the damage, from 0.43 at 1 to 0.65 at 20, and reduced flashing halves it:
  // 0.65 / 2 = 0.325.
  for (const Case& c : {Case{1, false, 0.43f}, Case{20, false, 0.65f}, Case{20, true, 0.325f}}) {
    ScreenRun r;
    r.settings.set_value(settings::REDUCE_FLASHING, SettingValue(c.reduce));
    r.m->run().start_wave();
    r.m->on_player_hurt(c.dmg, "test", true);
    // Reads the peak before any game time passes, since the vignette starts to fade at once.
    r.hud().update_hud();
    EXPECT_NEAR(r.hud().hurt_vignette->opacity(), c.peak, 1e-4f) << c.dmg;
    r.run(0.1f, 0.01f);
    // A drop of 0.18 in 0.1 s is a steady 1.8 per second. It is the same with reduced flashing, so
    // the weaker flash is also gone sooner.
    EXPECT_NEAR(r.hud().hurt_vignette->opacity(), c.peak - 0.18f, 0.01f) << c.dmg;
  }
  // A hurt without feedback (a drain) leaves it alone.
  ScreenRun r;
  r.m->run().start_wave();
  r.m->on_player_hurt(10, "drain", false);
  r.frame();
  EXPECT_FLOAT_EQ(r.hud().hurt_vignette->opacity(), 0.0f);
}

TEST(Hud, AnUnchangedHudNeverLaysOutAgain) {
  ScreenRun r;
  r.m->run().start_wave();
  r.m->run().set_time_left(7.5f);
  // These frames and the flush use up the layout work left from starting the wave, so the count
  // taken below is a settled baseline.
  r.frame();
  r.frame();
  Hud& h = r.hud();
  Control* root = h.hud_layer->root();
  ui_flush_layout(root);
  int before = h.hud_layout_passes();
  // No frame runs in this loop, so the time left stays at 7.5 and each update writes the same
  // texts again. Writing an equal value must not mark the layout as dirty.
  for (int i = 0; i < 200; ++i) {
    h.update_hud();
    ui_flush_layout(root);
  }
  EXPECT_EQ(h.hud_layout_passes(), before);
  // A real change does lay out (so the count above could have moved).
  r.m->run().set_purse(123456);
  h.update_hud();
  ui_flush_layout(root);
  EXPECT_GT(h.hud_layout_passes(), before);
}

TEST(PauseButton, NeverTakesFocusClicksAndOpensThePause) {
  ScreenRun r(/*autostart=*/true);
  // An open popup already pauses the tree, which would make the paused check at the end pass
  // without the button doing anything.
  if (r.m->hud_ui->how_to) r.m->hud_ui->how_to->close();
  r.frame();
  PauseButton* b = r.hud().pause_btn;
  EXPECT_TRUE(b->visible);
  EXPECT_EQ(b->focus_mode, FocusMode::None);
  EXPECT_EQ(b->tooltip_text, "Pause");
  // A direct request for focus has to be refused too, not just movement by keys or pad.
  b->grab_focus();
  EXPECT_FALSE(b->has_focus());
  r.sounds.clear();
  b->press();
  ASSERT_FALSE(r.sounds.empty());
  EXPECT_EQ(r.sounds.front(), "ui_click");
  EXPECT_TRUE(r.m->run().pause_open());
  EXPECT_TRUE(r.tree.paused());
}

TEST(PauseButton, TextInTheShopGlyphInWaves) {
  ScreenRun r;
  PauseButton* b = r.hud().pause_btn;
  EXPECT_FALSE(b->visible);  // driven screens show it not at all
  r.shop_after(1, 10);
  EXPECT_TRUE(b->show_text());
  EXPECT_EQ(b->text(), "Menu");
  EXPECT_EQ(b->combined_minimum_size(), PauseButton::TEXT_SIZE);
  // The button changes over as soon as the wave starts, with no frame in between, and its minimum
  // size changes with it.
  r.m->run().start_wave();
  EXPECT_FALSE(b->show_text());
  EXPECT_TRUE(b->text().empty());
  EXPECT_EQ(b->combined_minimum_size(), PauseButton::GLYPH_SIZE);
}

TEST(PauseButton, ClosedEyeIsALidAndFourLashes) {
  RecordingCanvas canvas;
  draw_closed_eye(canvas, {100, 50});
  int polylines = 0, lines = 0;
  for (const auto& cmd : canvas.calls()) {
    if (cmd.kind == DrawKind::Polyline) {
      ++polylines;
      ASSERT_EQ(cmd.points.size(), 17u);
      // The eye is centred at (100, 50). The lid starts 20 to the left and 4 above, at (80, 46),
      // and its middle point, index 8 of 17, hangs 3 below the centre, at 53.
      EXPECT_NEAR(cmd.points.front().x, 80, 1e-4);
      EXPECT_NEAR(cmd.points.front().y, 46, 1e-4);
      EXPECT_NEAR(cmd.points[8].y, 53, 1e-4);  // the middle of the lid hangs lowest
      EXPECT_FLOAT_EQ(cmd.width, 3.0f);
    }
    if (cmd.kind == DrawKind::Line) {
      ++lines;
      EXPECT_FLOAT_EQ(cmd.width, 2.5f);
    }
  }
  EXPECT_EQ(polylines, 1);
  EXPECT_EQ(lines, 4);
}

}  // namespace

namespace {

TEST(Hud, AbilityButtonsCallTheCreatureAndShowItsCooldown) {
  ScreenRun r;
  r.m->run().start_wave();
  r.frame();
  Hud& h = r.hud();
  ASSERT_FALSE(h.recall_btn->disabled());
  // Emits the signal itself, so this checks what is connected to the button and not how a click
  // gets there.
  h.recall_btn->pressed.emit();
  EXPECT_GT(r.m->player->recall_cd, 0.0f);
  r.frame();
  // The button cools down with the ability and shows the seconds left.
  EXPECT_TRUE(h.recall_btn->disabled());
  // The HUD shows its own copy of the cooldown, which must match the player's after a frame.
  EXPECT_FLOAT_EQ(h.recall_cd, r.m->player->recall_cd);
  EXPECT_FALSE(h.forget_btn->disabled());
  h.forget_btn->pressed.emit();
  EXPECT_GT(r.m->player->forget_cd, 0.0f);
}

}  // namespace
