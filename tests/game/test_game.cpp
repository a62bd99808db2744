#include "game/game.h"

#include "game/audio/music.h"

#include <gtest/gtest.h>

#include "game/audio/now_playing.h"
#include "game/services/settings.h"
#include "game/ui/codex_screen.h"
#include "game/ui/options_screen.h"
#include "platform/app.h"
#include "platform/ui/control.h"

namespace umbra {
namespace {

AppDesc headless_app() {
  AppDesc d;
  d.flags.headless = true;
  return d;
}

// The device watch decides whether a first direction press only reveals the
// focus by asking whether any control holds it; the game must answer from
// the live tree, not leave the question unanswered.
TEST(Game, DeviceWatchSeesTheFocusedControlOfTheTree) {
  App app(headless_app());
  ASSERT_TRUE(app.init());
  GameOptions options;
  options.ephemeral = true;
  Game game(app, options);
  Control* button = nullptr;
  app.set_screen_now([&] {
    auto root = std::make_unique<Control>();
    button = root->add<Control>();
    button->focus_mode = FocusMode::All;
    return root;
  });
  ASSERT_TRUE(game.settings().device().has_focus_owner);
  EXPECT_FALSE(game.settings().device().has_focus_owner());
  button->grab_focus();
  EXPECT_TRUE(game.settings().device().has_focus_owner());
  button->release_focus();
  EXPECT_FALSE(game.settings().device().has_focus_owner());
}

// The now-playing card lives beside the services, so it outlasts every
// screen, and leaves with the game.
TEST(Game, BuildsTheNowPlayingCardBesideTheServices) {
  App app(headless_app());
  ASSERT_TRUE(app.init());
  GameOptions options;
  options.ephemeral = true;
  auto count = [&] {
    int n = 0;
    for (const auto& c : app.services_root()->children())
      if (dynamic_cast<NowPlaying*>(c.get())) ++n;
    return n;
  };
  {
    Game game(app, options);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(game.music().playback().track_changed.connection_count(), 1u);
  }
  EXPECT_EQ(count(), 0);
}

// The options and codex screens reopen on the tab they were left on for as
// long as the game runs, and a new game starts on the first tabs again.
TEST(Game, RemembersTheSubScreensTabsForItsOwnLife) {
  App app(headless_app());
  ASSERT_TRUE(app.init());
  GameOptions options;
  options.ephemeral = true;
  auto open_both = [&](Game& game, int options_tab, int codex_tab) {
    OptionsScreen* opts = nullptr;
    CodexScreen* codex = nullptr;
    app.set_screen_now([&] {
      auto root = std::make_unique<Control>();
      root->set_anchors_preset(LayoutPreset::FullRect);
      opts = root->add<OptionsScreen>(game.context(), OptionsHost::Title);
      codex = root->add<CodexScreen>(game.context());
      return root;
    });
    std::pair<int, int> shown{opts->tabs()->current_tab(), codex->tabs->current_tab()};
    if (options_tab >= 0) opts->tabs()->set_current_tab(options_tab);
    if (codex_tab >= 0) codex->tabs->set_current_tab(codex_tab);
    app.set_screen_now(nullptr);
    return shown;
  };
  {
    Game game(app, options);
    EXPECT_EQ(open_both(game, 3, 4), std::make_pair(0, 0));
    EXPECT_EQ(open_both(game, -1, -1), std::make_pair(3, 4));
  }
  Game again(app, options);
  EXPECT_EQ(open_both(again, -1, -1), std::make_pair(0, 0));
}

// A prepared scene draws the same chances every run (its song among them),
// with no seed given; normal play draws new ones each time.
TEST(Game, RepeatableRunsDrawTheSameChancesAndNormalPlayDoesNot) {
  App app(headless_app());
  ASSERT_TRUE(app.init());
  auto draws = [&](bool repeatable) {
    GameOptions options;
    options.ephemeral = true;
    options.repeatable = repeatable;
    Game game(app, options);
    std::vector<uint32_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(game.context().rng->next_u32());
    return out;
  };
  EXPECT_EQ(draws(true), draws(true));
  EXPECT_NE(draws(false), draws(false));
  GameOptions seeded;
  seeded.ephemeral = true;
  seeded.repeatable = true;
  seeded.has_seed = true;
  seeded.seed = 99;
  Game game(app, seeded);
  Rng expected(99);
  EXPECT_EQ(game.context().rng->next_u32(), expected.next_u32()) << "a given seed still wins";
}

}  // namespace
}  // namespace umbra
