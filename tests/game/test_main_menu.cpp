// The title screen: orb layouts, Oggle's reach and look, choosing an orb and
// its actions, sub-screens and the return to the orbs; and the memory orb's
// motion and drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "game/menu/main_menu.h"
#include "game/menu/memory_orb.h"
#include "game/ui/run_setup.h"
#include "platform/recording_canvas.h"
#include "menu_fixture.h"

using namespace umbra;
using namespace umbra::testing;

namespace {

// Test harness that puts one MainMenu into the fixture's tree. The tree owns the menu and `menu`
// is a borrowed pointer, null until open() runs, so ids() must come after open().
struct Menu : MenuWorld {
  MainMenu* menu = nullptr;
  // The run is saved here, before open() builds the menu, because the orb layout depends on
  // whether a saved run exists.
  explicit Menu(Options o = {}, bool saved = false) : MenuWorld(o) {
    if (saved) save_a_run(6);
  }
  MainMenu* open() {
    // The frame after adding lets the menu settle, so callers can read layout and focus as soon as
    // open() returns.
    menu = tree.root()->add<MainMenu>(ctx);
    frame();
    return menu;
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (MemoryOrb* o : menu->orbs) out.push_back(o->id);
    return out;
  }
  Control* focused() { return ui_focus_owner(tree); }
  // Presses an orb through the accept key while it has focus.
  void accept(MemoryOrb* o) {
    // Focus comes first because the key goes to the focused control. The release is sent too, so
    // the key is not left held for a later accept().
    o->grab_focus();
    send(key_event(KEY_ENTER, true));
    send(key_event(KEY_ENTER, false));
  }
};

using Ids = std::vector<std::string>;

}  // namespace

// The web and mobile rows lose "quit". A saved run puts "continue" in front and also swaps "codex"
// and "options". The first id in a row is the one that gets the first focus.
TEST(MainMenu, LayoutTablesByPlatformAndSavedRun) {
  const struct {
    bool mobile, web, saved;
    Ids want;
    const char* first_focus;
  } cases[] = {
      {false, false, true, {"continue", "play", "codex", "options", "quit"}, "continue"},
      {false, false, false, {"play", "options", "codex", "quit"}, "play"},
      {true, false, true, {"continue", "play", "codex", "options"}, "continue"},
      {true, false, false, {"play", "options", "codex"}, "play"},
      {false, true, true, {"continue", "play", "codex", "options"}, "continue"},
      {false, true, false, {"play", "options", "codex"}, "play"},
  };
  for (const auto& c : cases) {
    Menu m({.mobile = c.mobile, .web = c.web}, c.saved);
    m.open();
    EXPECT_EQ(m.ids(), c.want) << "mobile " << c.mobile << " web " << c.web << " saved " << c.saved;
    // The cast below is unchecked, so a missing focus owner has to stop the test here.
    ASSERT_NE(m.focused(), nullptr);
    EXPECT_EQ(static_cast<MemoryOrb*>(m.focused())->id, c.first_focus);
  }
}

TEST(MainMenu, OrbEntriesCarryTheirLabelsTintsAndSizes) {
  Menu m({}, true);
  m.open();
  MemoryOrb* play = m.menu->orb("play");
  MemoryOrb* codex = m.menu->orb("codex");
  ASSERT_TRUE(play && codex);
  EXPECT_EQ(play->label_text, "Play");
  EXPECT_FLOAT_EQ(play->radius, 80);
  EXPECT_NEAR(play->tint.g, ui::PINK.lightened(0.1f).g, 1e-4f);
  EXPECT_EQ(codex->label_text, "Collection");
  EXPECT_FLOAT_EQ(codex->radius, 66);
  EXPECT_FLOAT_EQ(codex->label_size(), 22) << "ten characters take the smaller size";
  EXPECT_FLOAT_EQ(play->label_size(), 26);
  EXPECT_EQ(m.menu->orb("quit")->tint, ui::INDIGO);
  EXPECT_EQ(m.menu->orb("continue")->tint, ui::PINK);
}

TEST(MainMenu, LandscapeGeometryAndReaches) {
  Menu m({}, true);
  m.open();
  MainMenu& menu = *m.menu;
  // For a 1280 x 720 view the creature stands at half the width and 0.56 of the height: 0.56 * 720
  // = 403.2. In world units, measured from the view's centre, that is 403.2 - 360 = 43.2.
  EXPECT_NEAR(menu.oggle_screen_position().x, 640.0f, 1e-3f);
  EXPECT_NEAR(menu.oggle_screen_position().y, 403.2f, 1e-3f);
  EXPECT_NEAR(menu.oggle->position.x, 0.0f, 1e-3f) << "the camera looks at the world origin";
  EXPECT_NEAR(menu.oggle->position.y, 43.2f, 1e-3f);
  EXPECT_FLOAT_EQ(menu.oggle->size_scale, MainMenu::OGGLE_SCALE) << "no growing in";

  MemoryOrb* play = menu.orb("play");
  // With a saved run Play sits at 220 degrees on an ellipse around the creature, with radii 0.34
  // of the width and 0.29 of the height: 640 - 0.766 * 435.2 = 306.6 and 403.2 - 0.643 * 208.8 =
  // 269.0.
  EXPECT_NEAR(play->home.x, 306.6f, 0.1f);
  EXPECT_NEAR(play->home.y, 269.0f, 0.1f);
  EXPECT_EQ(menu.nearest_tentacle(*play), 5);
  float d = play->home.distance_to(menu.oggle_screen_position());
  // The reach stops short of the orb's centre by 0.6 of its radius. Here d is about 359.4; less 48
  // that is 311.4, and a third of it is 103.8. Taking off the root offset and dividing by the
  // tentacle length gives a stretch factor where 1 is the rest length.
  float want = ((d - 0.6f * 80.0f) / 3.0f - Player::tentacle_root_offset()) / Player::TENTACLE_LENGTH;
  EXPECT_NEAR(menu.full_reach(*play), want, 1e-4f);
  EXPECT_GT(menu.full_reach(*play), 1.5f);

  MemoryOrb* quit = menu.orb("quit");
  // Quit lies straight below the creature: 403.2 + 208.8 = 612. That is close enough for the
  // computed stretch to fall to the floor of 1.
  EXPECT_NEAR(quit->home.x, 640.0f, 0.01f);
  EXPECT_NEAR(quit->home.y, 612.0f, 0.01f);
  EXPECT_FLOAT_EQ(menu.full_reach(*quit), 1.0f) << "bends only, never shorter than rest";
  EXPECT_EQ(menu.nearest_tentacle(*quit), 2);

  // Two tentacles are reserved and must not be picked for an orb, even where one of them would lie
  // nearest.
  for (MemoryOrb* o : menu.orbs) {
    int t = menu.nearest_tentacle(*o);
    EXPECT_NE(t, Player::ANTIMEMETIC_TENTACLE) << o->id;
    EXPECT_NE(t, Player::MEMETIC_TENTACLE) << o->id;
  }
}

TEST(MainMenu, LayoutFollowsTheVisibleSize) {
  Menu m({.view = {720, 1280}}, false);
  m.open();
  MemoryOrb* play = m.menu->orb("play");
  // Without a saved run Play's angle is 215 degrees, not the 220 of the saved layout. In the
  // portrait view this puts it near (159.5, 503.9).
  float a = 215.0f * PI / 180.0f;
  EXPECT_NEAR(play->home.x, 360.0f + std::cos(a) * 720.0f * 0.34f, 0.01f);
  EXPECT_NEAR(play->home.y, 1280.0f * 0.56f + std::sin(a) * 1280.0f * 0.29f, 0.01f);
  // The resize reaches the orbs by the next frame. `play` is still read afterwards: the existing
  // orb moves and is not replaced, and its x becomes about 283.5.
  m.tree.set_view_size({1280, 720});
  m.frame();
  EXPECT_NEAR(play->home.x, 640.0f + std::cos(a) * 1280.0f * 0.34f, 0.01f);
  EXPECT_NEAR(m.menu->oggle->position.y, 720.0f * 0.06f, 1e-3f);
}

TEST(MainMenu, NavigationFocusMakesAnOrbCurrent) {
  Menu m({}, true);
  m.open();
  std::vector<std::pair<std::string, float>> sounds;
  // Connected after open(), so the list holds just the sounds of the steps below. The id is copied
  // into a string because a string_view does not own its text.
  m.menu->sfx_played.connect([&](std::string_view id, float pitch) { sounds.emplace_back(std::string(id), pitch); });
  // The input mode decides what makes an orb current: focus in "nav", hover in "mouse". It has to
  // be switched before focus is moved.
  m.go_nav();
  m.menu->orb("play")->grab_focus();
  m.frame();
  MainMenu& menu = *m.menu;
  EXPECT_EQ(menu.input_mode, "nav");
  ASSERT_EQ(menu.active_orb, menu.orb("play"));
  for (MemoryOrb* o : menu.orbs) {
    EXPECT_EQ(o->active, o->id == "play") << o->id;
    EXPECT_EQ(o->dim, o->id != "play") << o->id;
  }
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].first, "ui_click");
  // 2^0.25 is about 1.189, three semitones above the plain pitch.
  EXPECT_NEAR(sounds[0].second, std::pow(2.0f, 0.25f), 1e-5f);
  EXPECT_EQ(menu.reach_tentacle, 5);
  Player& o = *menu.oggle;
  EXPECT_TRUE(o.tentacle_free[5]);
  // A current orb gets 70 % of the stretch beyond rest length. A full reach of 1.5 would give 1 +
  // 0.7 * 0.5 = 1.35; the rest of the way is kept for choosing the orb.
  EXPECT_NEAR(o.tentacle_extend_goal[5], 1.0f + 0.7f * (menu.full_reach(*menu.orb("play")) - 1.0f), 1e-4f);
  // The glow is held to a band, not an exact value. Its top stays below the 1.2 * GLOW_DURATION
  // that choosing an orb sets.
  EXPECT_GT(o.recall_glow, 0.3f * MainMenu::GLOW_DURATION - 0.02f);
  EXPECT_LT(o.recall_glow, 0.9f * MainMenu::GLOW_DURATION + 0.01f);
  EXPECT_NEAR(o.look_override.length(), 1.0f, 1e-4f);

  // Moving on releases the first reach and lights nothing for Options.
  o.recall_glow = 0;
  menu.orb("options")->grab_focus();
  m.frame();
  EXPECT_FALSE(o.tentacle_free[5]);
  EXPECT_FLOAT_EQ(o.tentacle_extend_goal[5], 1.0f);
  EXPECT_EQ(menu.reach_tentacle, menu.nearest_tentacle(*menu.orb("options")));
  // The glow was zeroed by hand before focus moved, so a value above zero here would have to come
  // from Options.
  EXPECT_FLOAT_EQ(o.recall_glow, 0.0f);
  EXPECT_EQ(sounds.size(), 2u);

  // Focus off the orbs: nothing is current, and the look is the creature's own.
  m.focused()->release_focus();
  m.frame();
  EXPECT_EQ(menu.active_orb, nullptr);
  // A zero vector means no override.
  EXPECT_EQ(o.look_override, Vec2{});
  // Dimming marks the orbs that are not current while another one is, so with no current orb none
  // may stay dim.
  for (MemoryOrb* each : menu.orbs) EXPECT_FALSE(each->dim);
}

TEST(MainMenu, PointerModeFollowsHoverAndTheCursor) {
  Menu m({}, false);
  m.open();
  MainMenu& menu = *m.menu;
  // Far from every orb: the eye follows the cursor, turning fully past 250 units.
  m.send(motion_event({640, 40}));
  m.frame();
  EXPECT_EQ(menu.input_mode, "mouse");
  EXPECT_EQ(menu.active_orb, nullptr);
  // The cursor is 363.2 units above the creature, past the 250 limit, so the look has full length.
  // Up is negative y.
  Vec2 look = menu.oggle->look_override;
  EXPECT_NEAR(look.length(), 1.0f, 1e-4f);
  EXPECT_LT(look.y, -0.99f);
  // Close to the creature the turn is shorter, never below 0.2.
  m.send(motion_event({640 + 100, 403.2f}));
  m.frame();
  // 100 units away gives 100 / 250 = 0.4.
  EXPECT_NEAR(menu.oggle->look_override.x, 0.4f, 1e-3f);
  m.send(motion_event({640 + 10, 403.2f}));
  m.frame();
  // 10 / 250 would be 0.04, so the lower bound of 0.2 applies and the eye still shows a direction.
  EXPECT_NEAR(menu.oggle->look_override.x, 0.2f, 1e-3f);

  // Hovering an orb's circle makes it hovered, focused and current.
  MemoryOrb* options = menu.orb("options");
  // center() is used instead of `home` because it includes the orb's bobbing, which is where the
  // hover circle really is.
  m.send(motion_event(options->center()));
  m.frame();
  EXPECT_EQ(menu.hovered_orb, options);
  EXPECT_EQ(m.focused(), options);
  EXPECT_EQ(menu.active_orb, options);
  // The square's corner lies outside the circle.
  Vec2 corner = options->position + Vec2{2, 2};
  // For a radius of 80 this point is 78 * 1.414 = 110 units from the middle. It is inside the
  // control's rectangle, so a plain rectangle test would wrongly count it as a hover.
  m.send(motion_event(corner));
  m.frame();
  EXPECT_EQ(menu.hovered_orb, nullptr);
  EXPECT_EQ(menu.active_orb, nullptr);
}

TEST(MainMenu, SwitchingBackToThePointerFocusesTheHoveredOrb) {
  Menu m({}, false);
  m.open();
  MemoryOrb* codex = m.menu->orb("codex");
  m.send(motion_event(codex->center()));
  m.frame();
  m.go_nav();
  m.menu->orb("play")->grab_focus();
  m.frame();
  // The cursor still rests over Codex, but in navigation mode the focused orb wins.
  EXPECT_EQ(m.menu->active_orb, m.menu->orb("play"));
  // A click over the still-hovered orb switches to pointer mode.
  m.send(motion_event(codex->center(), {20, 0}));
  // No frame runs between the motion event and this check, so focus must move while the event is
  // being handled.
  EXPECT_EQ(m.focused(), codex);
}

TEST(MainMenu, ChoosingPlaySwallowsTheOrbThenOpensRunSetup) {
  Menu m({}, true);
  m.open();
  std::vector<std::string> sounds;
  m.menu->sfx_played.connect([&](std::string_view id, float) { sounds.emplace_back(id); });
  MainMenu& menu = *m.menu;
  MemoryOrb* play = menu.orb("play");
  // A tap without hover: the press alone makes it current.
  m.send(click_event(play->center(), true));
  m.send(click_event(play->center(), false));
  // `busy` is set within the click itself, before a frame runs. It is the lock that makes later
  // presses and hovers do nothing.
  EXPECT_TRUE(menu.busy);
  EXPECT_EQ(menu.active_orb, play);
  // The click sound comes from the orb becoming current and "recall" from it being chosen, in that
  // order.
  EXPECT_EQ(sounds, (std::vector<std::string>{"ui_click", "recall"}));
  EXPECT_NEAR(menu.oggle->recall_glow, MainMenu::GLOW_DURATION * 1.2f, 1e-5f);
  // Choosing stretches 5 % past the full reach, where a merely current orb gets 70 % of the
  // stretch.
  EXPECT_NEAR(menu.oggle->tentacle_extend_goal[5], menu.full_reach(*play) * 1.05f, 1e-4f);
  // The orb is drawn in 35 % of the way toward the creature. For Play, x goes from 306.6 to about
  // 306.6 + 0.35 * 333.4 = 423.3.
  Vec2 to = play->home + (menu.oggle_screen_position() - play->home) * 0.35f;
  EXPECT_NEAR(play->absorb_to.x, to.x, 1e-3f);

  // A second press and another orb's hover change nothing.
  menu.choose(menu.orb("quit"));
  m.send(motion_event(menu.orb("codex")->center()));
  EXPECT_EQ(menu.hovered_orb, nullptr);
  EXPECT_EQ(m.quits, 0);

  // The checks sample the swallow at 0.15, 0.35 and 0.6 seconds: not begun, under way, finished
  // with the sub-screen open. Other tests run 0.7 seconds to be past its end.
  m.run(0.15f);
  EXPECT_FLOAT_EQ(play->absorb, 0.0f) << "a short reach before swallowing";
  m.run(0.2f);
  EXPECT_GT(play->absorb, 0.0f);
  EXPECT_LT(play->absorb, 1.0f);
  EXPECT_FALSE(menu.sub_screen_open());
  m.run(0.25f);
  ASSERT_TRUE(menu.sub_screen_open());
  EXPECT_NE(dynamic_cast<RunSetup*>(menu.sub_screen()), nullptr);
  EXPECT_FALSE(menu.orb_layer_root()->visible) << "title, hint and orbs hide under a sub-screen";
  // The lock outlasts the animation and is lifted when the sub-screen closes.
  EXPECT_TRUE(menu.busy);
  EXPECT_EQ(menu.sub_screen()->parent(), menu.sub_screen_root());
}

TEST(MainMenu, MemoryOrbAtFullSwallowIsSmallAndFaint) {
  MemoryOrb o(MemoryOrbDesc{.id = "play", .label_text = "Play", .radius = 80});
  o.home = {100, 100};
  o.absorb_to = {300, 100};
  o.absorb = 1.0f;
  EXPECT_NEAR(o.draw_scale(), 0.15f, 1e-5f);
  EXPECT_NEAR(o.draw_opacity(), 0.4f, 1e-5f);
  EXPECT_NEAR(o.center().x, 300.0f, 1e-4f);
  o.absorb = 0.5f;
  // The pull grows with the square of `absorb`: at 0.5 the orb has covered 0.25 of the 200 units,
  // so it starts slowly and speeds up.
  EXPECT_NEAR(o.center().x, 100.0f + o.bob().x + 200.0f * 0.25f, 1e-4f);
}

TEST(MainMenu, RunSetupStartAndContinueHandTheRunOver) {
  for (bool cont : {false, true}) {
    // A new world per pass keeps games_shown at zero and the profile free of the previous pass's
    // pending run.
    Menu m({}, false);
    m.open();
    // activate() opens the sub-screen at once, without the reach and swallow, so no time has to be
    // run.
    m.menu->activate("play");
    auto* setup = dynamic_cast<RunSetup*>(m.menu->sub_screen());
    ASSERT_NE(setup, nullptr);
    if (cont) setup->continue_run.emit();
    else setup->start.emit("barbed_lash", 2);
    EXPECT_EQ(m.games_shown, 1);
    if (cont) EXPECT_EQ(m.profile->pending_run, (Json{{"continue", true}}));
    else EXPECT_EQ(m.profile->pending_run, (Json{{"weapon", "barbed_lash"}, {"level", 2}}));
  }
}

// Continue opens no sub-screen, so nothing releases the lock. `busy` stays set and the later press
// on Play can neither open run setup nor hand over a second game.
TEST(MainMenu, ContinueOrbHandsTheSavedRunOverAndStaysSwallowed) {
  Menu m({}, true);
  m.open();
  m.accept(m.menu->orb("continue"));
  m.run(0.7f);
  EXPECT_EQ(m.games_shown, 1);
  EXPECT_EQ(m.profile->pending_run, (Json{{"continue", true}}));
  EXPECT_TRUE(m.menu->busy);
  EXPECT_FLOAT_EQ(m.menu->orb("continue")->absorb, 1.0f);
  m.accept(m.menu->orb("play"));
  m.run(0.7f);
  EXPECT_EQ(m.games_shown, 1);
  EXPECT_FALSE(m.menu->sub_screen_open());
}

TEST(MainMenu, QuitOrbEndsTheApplication) {
  Menu m({}, false);
  m.open();
  std::vector<std::string> sounds;
  m.menu->sfx_played.connect([&](std::string_view id, float) { sounds.emplace_back(id); });
  m.accept(m.menu->orb("quit"));
  // Quit lights the forget glow where Play lights the recall glow, at the same strength.
  EXPECT_NEAR(m.menu->oggle->forget_glow, MainMenu::GLOW_DURATION * 1.2f, 1e-5f);
  // Just the last sound is checked, since becoming current may add a click before it.
  EXPECT_EQ(sounds.back(), "forget");
  m.run(0.7f);
  EXPECT_EQ(m.quits, 1);
  EXPECT_TRUE(m.menu->busy);
}

TEST(MainMenu, BackFromRunSetupRebuildsTheOrbsWithFocusOnPlay) {
  Menu m({}, true);
  m.open();
  // Used just to press the orb. Coming back rebuilds the orbs, so after that Play is looked up
  // again by id and this pointer must not be read.
  MemoryOrb* old_play = m.menu->orb("play");
  m.accept(old_play);
  m.run(0.7f);
  auto* setup = dynamic_cast<RunSetup*>(m.menu->sub_screen());
  ASSERT_NE(setup, nullptr);
  m.frame();
  ASSERT_NE(setup->back_button(), nullptr);
  setup->back_button()->press();
  m.frame();
  MainMenu& menu = *m.menu;
  EXPECT_FALSE(menu.busy);
  EXPECT_FALSE(menu.sub_screen_open());
  EXPECT_TRUE(menu.orb_layer_root()->visible);
  MemoryOrb* play = menu.orb("play");
  ASSERT_NE(play, nullptr);
  EXPECT_FLOAT_EQ(play->absorb, 0.0f) << "a whole new orb";
  EXPECT_EQ(m.focused(), play);
  // Play need not be current yet one frame after the return, so null is accepted too, but not a
  // different orb.
  EXPECT_EQ(menu.active_orb == nullptr || menu.active_orb == play, true);
  EXPECT_EQ(m.ids(), (Ids{"continue", "play", "codex", "options", "quit"}));
}

TEST(MainMenu, OptionsThatEraseTheSavedRunLeaveNoContinueOrb) {
  Menu m({}, true);
  m.open();
  std::function<void()> close_options;
  // Replaces the factory for the options screen, so it must be set before the orb is chosen.
  // `closed` is the menu's return path; it is copied into close_options because the test calls it
  // long after this lambda has ended.
  m.menu->make_options = [&](GameContext& ctx, std::function<void()> closed) {
    close_options = [&ctx, closed] {
      // Erasing must come before closed(), because the menu looks for a saved run when it rebuilds
      // its orbs.
      ctx.profile->erase_all();
      closed();
    };
    return std::make_unique<Control>("Options");
  };
  m.accept(m.menu->orb("options"));
  m.run(0.7f);
  ASSERT_TRUE(m.menu->sub_screen_open());
  EXPECT_EQ(m.menu->sub_screen()->name(), "Options");
  close_options();
  m.frame();
  EXPECT_EQ(m.ids(), (Ids{"play", "options", "codex", "quit"}));
  // Focus returns by id and not by position: Options was fourth in the old layout and is second in
  // the new one.
  EXPECT_EQ(m.focused(), m.menu->orb("options"));
}

TEST(MainMenu, CodexWithoutAScreenComesStraightBack) {
  Menu m({}, false);
  m.open();
  m.accept(m.menu->orb("codex"));
  m.run(0.7f);
  // When there is no screen to show, the menu takes the same way back as after closing one: lock
  // released, orbs rebuilt, focus on the orb that was chosen. Otherwise it would stay locked with
  // nothing to close.
  EXPECT_FALSE(m.menu->busy);
  EXPECT_FALSE(m.menu->sub_screen_open());
  EXPECT_EQ(m.focused(), m.menu->orb("codex"));
  EXPECT_FLOAT_EQ(m.menu->orb("codex")->absorb, 0.0f);
}

TEST(MainMenu, EnteringLiftsThePauseAndAsksForMenuMusic) {
  Menu m({}, false);
  m.tree.set_paused(true);
  // Built by hand instead of through open(), because the music request is sent on entering the
  // tree and a listener connected later would miss it.
  auto menu = std::make_unique<MainMenu>(m.ctx);
  std::vector<std::string> music;
  menu->music_requested.connect([&](std::string_view c) { music.emplace_back(c); });
  m.tree.root()->add_child(std::move(menu));
  EXPECT_FALSE(m.tree.paused());
  EXPECT_EQ(music, (std::vector<std::string>{"menu"}));
}

TEST(MainMenu, DustRisesAndWrapsBelow) {
  Menu m({}, false);
  m.open();
  ASSERT_EQ(m.menu->dust.size(), size_t(MainMenu::DUST));
  for (const auto& d : m.menu->dust) {
    EXPECT_GE(d.speed, 6.0f);
    EXPECT_LE(d.speed, 22.0f);
    EXPECT_GE(d.radius, 1.0f);
    EXPECT_LE(d.radius, 3.0f);
  }
  auto& mote = m.menu->dust[0];
  // Rising lowers y. 0.2 seconds at speed 10 takes the mote from -619 to -621, past the -620 edge,
  // and it restarts at exactly 620 without carrying over the extra unit.
  mote.pos.y = -619.0f;
  mote.speed = 10.0f;
  m.frame(0.2f);
  EXPECT_FLOAT_EQ(mote.pos.y, 620.0f);
}

namespace {

// The alpha of the big highlight disc of a drawn orb at its clock `tau`.
float highlight_alpha(MemoryOrb& o) {
  RecordingCanvas canvas;
  o.draw(canvas);
  // The disc is recognised by its size, 0.14 * 80 = 11.2, so this helper works just for orbs of
  // radius 80. If no circle matches, the -1 returned below is no possible alpha and fails the
  // caller's check.
  float want_r = 0.14f * 80.0f;
  for (const DrawCall& c : canvas.calls())
    if (c.kind == DrawKind::Circle && std::fabs(c.radius - want_r) < 1e-3f) return c.color.a;
  return -1.0f;
}

// Builds a new orb for each call, so it shows what an orb created under the current settings looks
// like. The orb keeps the given settings pointer, which must outlive it.
float highlight_alpha(Settings* settings, float tau) {
  MemoryOrb o(MemoryOrbDesc{.id = "play", .label_text = "Play", .radius = 80, .tau = tau, .settings = settings});
  return highlight_alpha(o);
}

}  // namespace

TEST(MainMenu, ReduceFlashingStopsTheOrbShimmer) {
  MenuWorld w;
  float tau = PI / 4.0f;  // sin(2 tau) = 1: full shimmer
  // At this clock the shimmer adds 0.15 to a steady 0.35. A clock where the sine is zero could not
  // tell the two states apart.
  EXPECT_NEAR(highlight_alpha(w.settings.get(), tau), 0.5f, 1e-4f);
  w.settings->set_value(settings::REDUCE_FLASHING, SettingValue(true));
  EXPECT_NEAR(highlight_alpha(w.settings.get(), tau), 0.35f, 1e-4f);
}

TEST(MainMenu, OrbsOnScreenFollowReduceFlashingAsItChanges) {
  MenuWorld w;
  // One orb is kept throughout and update() is not called, so its clock stands still and a change
  // in alpha can come from the settings alone.
  MemoryOrb o(MemoryOrbDesc{.id = "play", .label_text = "Play", .radius = 80, .tau = PI / 4.0f,
                            .settings = w.settings.get()});
  EXPECT_NEAR(highlight_alpha(o), 0.5f, 1e-4f);
  w.settings->set_value(settings::REDUCE_FLASHING, SettingValue(true));
  EXPECT_NEAR(highlight_alpha(o), 0.35f, 1e-4f) << "the orb already shown stops shimmering";
  // Changing an unrelated setting must not bring the shimmer back.
  w.settings->set_value(settings::COLORBLIND, SettingValue(true));
  EXPECT_NEAR(highlight_alpha(o), 0.35f, 1e-4f);
  // Resetting the tab's keys puts reduce-flashing back to its default, and the orb has to notice
  // that as well as a direct set_value.
  w.settings->reset_keys(tab_keys("accessibility"));
  EXPECT_NEAR(highlight_alpha(o), 0.5f, 1e-4f);
}

TEST(MainMenu, DrawnOrbShowsItsLabelCentredUnderTheMiddle) {
  MemoryOrb o(MemoryOrbDesc{.id = "codex", .label_text = "Collection", .tint = {0.55f, 0.8f, 1.0f}, .radius = 66});
  RecordingCanvas canvas;
  o.draw(canvas);
  const DrawCall* text = canvas.first(DrawKind::Text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Collection");
  EXPECT_FLOAT_EQ(text->text_style.size, 22.0f);
  EXPECT_EQ(text->text_style.align, HAlign::Center);
  EXPECT_FLOAT_EQ(text->text_style.outline, 6.0f);
  // The control's square has sides of twice the radius, so its middle is at (66, 66). The text
  // position is lowered by 0.35 of the font size, 7.7 units, to y = 73.7, which makes the letters
  // look vertically centred.
  EXPECT_NEAR(text->points[0].x, 66.0f, 1e-3f);
  EXPECT_NEAR(text->points[0].y, 66.0f + 0.35f * 22.0f, 1e-3f);
  // At rest the text leans 30 % toward the lightened tint.
  Color want = Color::white().lerp(o.tint.lightened(0.6f), 0.3f);
  EXPECT_NEAR(text->text_style.color.r, want.r, 1e-4f);
  EXPECT_NEAR(text->text_style.color.g, want.g, 1e-4f);
}

TEST(MainMenu, OrbGlowAndDimnessEaseAtTheirRates) {
  MemoryOrb o(MemoryOrbDesc{.id = "play", .label_text = "Play", .radius = 80});
  o.active = true;
  // Glow moves by 5 per second, so 0.1 seconds gives 0.5. The next 0.2 seconds would bring it to
  // 1.5, and it is capped at 1.
  o.update(0.1f);
  EXPECT_NEAR(o.glow, 0.5f, 1e-5f);
  o.update(0.2f);
  EXPECT_FLOAT_EQ(o.glow, 1.0f);
  o.active = false;
  o.dim = true;
  // Glow falls as fast as it rose, while dimness climbs more slowly, at 4 per second.
  o.update(0.1f);
  EXPECT_NEAR(o.glow, 0.5f, 1e-5f);
  EXPECT_NEAR(o.dimness, 0.4f, 1e-5f);
  // The two effects add up: 1 + 0.07 - 0.032 = 1.038, so an orb losing focus can still be slightly
  // enlarged while it is already dimming.
  EXPECT_NEAR(o.draw_scale(), 1.0f + 0.14f * 0.5f - 0.08f * 0.4f, 1e-5f);
  EXPECT_NEAR(o.draw_opacity(), 0.8f, 1e-5f);
}
