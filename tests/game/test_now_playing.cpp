// The now-playing card: its three lines, its timing through the pause, where
// it sits with and without the frame-rate counter and beside the menus drawn
// over it, that it lets the mouse through, and how the "now_playing" setting
// silences it.
#include "game/audio/now_playing.h"

#include <gtest/gtest.h>

#include "game/services/settings.h"
#include "game/ui/ui.h"
#include "music_fixture.h"
#include "platform/recording_canvas.h"
#include "platform/ui/control.h"

using namespace umbra;
using umbra::testing::SongShelf;

namespace {

struct CardRig {
  SongShelf shelf;
  Settings settings{SettingsDesc{.carry_over = false}};
  SceneTree tree;
  NowPlaying* card = nullptr;
  int changes = 0;

  explicit CardRig(const std::vector<std::string>& songs) : shelf(songs) {
    tree.set_view_size({1280, 720});
    card = tree.root()->add<NowPlaying>(shelf.playback(), settings);
    shelf.playback().track_changed.connect([this](const TrackRef&) { ++changes; });
    tree.process(0.0f);
  }
  // Advances the card's tree (and the music beside it) by `seconds`.
  void run(float seconds, float dt = 0.05f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) tree.process(dt);
    ui_flush_layout(tree.root());
  }
  // Lets the music service begin whatever it is loading.
  void begin_song() {
    int before = changes;
    for (int i = 0; i < 200 && changes == before; ++i) shelf.frame(0.01);
    ASSERT_GT(changes, before) << "no song began";
    ui_flush_layout(tree.root());
  }
  float opacity() const { return card->card()->opacity(); }
  Rect2 box() const { return card->card()->rect(); }
};

}  // namespace

TEST(NowPlaying, NamesTheSongFadesInHoldsAndFadesOutThroughThePause) {
  CardRig r({"Umbra - Calm [Menu].wav"});
  EXPECT_EQ(r.card->layer, NowPlaying::LAYER);
  EXPECT_EQ(r.opacity(), 0.0f) << "idle, the card is fully transparent";
  EXPECT_FALSE(r.card->animating());

  // Music and its card go on while the game is paused or slowed down.
  r.tree.set_paused(true);
  r.tree.time_scale = 0.2f;
  r.shelf.playback().play_context("menu");
  r.begin_song();
  EXPECT_EQ(r.card->heading()->text(), "NOW PLAYING");
  EXPECT_EQ(r.card->title()->text(), "Calm  0:05");
  EXPECT_EQ(r.card->artist()->text(), "Umbra");
  EXPECT_TRUE(r.card->artist()->visible);
  EXPECT_TRUE(r.card->animating());

  const struct {
    float until;  // seconds since the song began
    float opacity;
  } steps[] = {{0.25f, 0.5f}, {0.5f, 1.0f}, {2.0f, 1.0f}, {4.0f, 1.0f}, {4.5f, 0.5f}, {5.0f, 0.0f}};
  float at = 0;
  for (const auto& s : steps) {
    r.run(s.until - at);
    at = s.until;
    EXPECT_NEAR(r.opacity(), s.opacity, 0.06f) << "at " << s.until << " s";
  }
  r.run(0.1f);
  EXPECT_FALSE(r.card->animating());
  EXPECT_EQ(r.opacity(), 0.0f) << "it stays gone until the next song";
}

TEST(NowPlaying, ANewSongRestartsTheCardWithItsOwnLines) {
  CardRig r({"Umbra - Calm [Menu].wav", "Still [Menu].wav"});
  r.shelf.playback().play_context("menu");
  r.begin_song();
  r.run(2.0f);
  ASSERT_NEAR(r.opacity(), 1.0f, 1e-4f);
  std::string first = r.card->title()->text();

  r.shelf.playback().next_track();
  r.begin_song();
  EXPECT_NE(r.card->title()->text(), first);
  EXPECT_EQ(r.opacity(), 0.0f) << "the animation starts over from transparent";
  r.run(3.0f);
  EXPECT_NEAR(r.opacity(), 1.0f, 1e-4f) << "a full hold for the new song, not the old one's remainder";
  r.run(2.1f);
  EXPECT_EQ(r.opacity(), 0.0f);
}

TEST(NowPlaying, GrowsUpFromItsBottomLineWhichTheFrameRateCounterLifts) {
  CardRig r({"Umbra - Calm [Menu].wav", "Still [Menu].wav"});
  r.shelf.playback().play_context("menu");
  r.begin_song();
  r.run(0.1f);
  Rect2 tall = r.box();
  EXPECT_FLOAT_EQ(tall.position.x, 12.0f);
  EXPECT_FLOAT_EQ(tall.position.y + tall.size.y, 720.0f - 34.0f);

  // Whichever song plays now, the other has a different artist line.
  bool had_artist = r.card->artist()->visible;
  r.shelf.playback().next_track();
  r.begin_song();
  r.run(0.1f);
  EXPECT_NE(r.card->artist()->visible, had_artist);
  Rect2 other = r.box();
  EXPECT_FLOAT_EQ(other.position.y + other.size.y, 720.0f - 34.0f) << "the bottom line stays put";
  EXPECT_NE(other.size.y, tall.size.y) << "the artist line comes and goes";
  Rect2 with_artist = had_artist ? tall : other;
  Rect2 without = had_artist ? other : tall;
  EXPECT_GT(with_artist.size.y, without.size.y);

  r.settings.set_value(settings::SHOW_FPS, SettingValue(true));
  r.run(0.05f);
  EXPECT_FLOAT_EQ(r.box().position.y + r.box().size.y, 720.0f - 58.0f);
  EXPECT_FLOAT_EQ(r.box().position.x, 12.0f);
  r.settings.set_value(settings::SHOW_FPS, SettingValue(false));
  r.run(0.05f);
  EXPECT_FLOAT_EQ(r.box().position.y + r.box().size.y, 720.0f - 34.0f);
}

// A menu's panel on a scaled layer of its own, at `at` in view units.
PanelContainer* panel_on_layer(CardRig& r, int layer, Rect2 at) {
  auto* menu = r.tree.root()->add<ScaledLayer>(&r.settings, layer, "Menu");
  auto* panel = menu->root()->add<PanelContainer>("Panel");
  panel->set_anchors_preset(LayoutPreset::TopLeft, true);
  panel->set_offset(Side::Left, at.position.x);
  panel->set_offset(Side::Top, at.position.y);
  panel->set_offset(Side::Right, at.end().x);
  panel->set_offset(Side::Bottom, at.end().y);
  ui_flush_layout(r.tree.root());
  return panel;
}

TEST(NowPlaying, KeepsOutFromUnderTheMenusDrawnOverIt) {
  struct Case {
    const char* what;
    int layer;
    Rect2 panel;
    bool shows;
    Vec2 corner;  // the card's top-left corner when it shows
  };
  const Case cases[] = {
      // A menu's panel reaching down over the corner: the top-left corner is free.
      {"over its corner", 10, {{100, 90}, {1080, 620}}, true, {12, 12}},
      // Filling the window but for a thin margin: nowhere to show whole.
      {"over the whole window", 10, {{16, 16}, {1248, 688}}, false, {}},
      // Drawn beneath the card (the shop's cards), a panel does not move it.
      {"beneath it", 1, {{0, 0}, {1280, 720}}, true, {12, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CardRig r({"Umbra - Calm [Menu].wav"});
    PanelContainer* panel = panel_on_layer(r, c.layer, c.panel);
    r.shelf.playback().play_context("menu");
    r.begin_song();
    r.run(1.0f);
    EXPECT_EQ(r.card->seated(), c.shows);
    EXPECT_EQ(r.card->card()->visible, c.shows);
    if (c.shows) {
      Rect2 box = r.box();
      EXPECT_FLOAT_EQ(box.position.x, c.corner.x);
      if (c.corner.y >= 0) {
        EXPECT_FLOAT_EQ(box.position.y, c.corner.y);
      } else {
        EXPECT_FLOAT_EQ(box.end().y, 720.0f - 34.0f) << "in its own corner";
      }
    }
    // The menu closes while the card shows: back to its own corner.
    panel->queue_free();
    r.run(0.1f);
    EXPECT_TRUE(r.card->card()->visible);
    EXPECT_FLOAT_EQ(r.box().position.x, 12.0f);
    EXPECT_FLOAT_EQ(r.box().end().y, 720.0f - 34.0f);
  }
}

TEST(NowPlaying, LetsTheMouseThrough) {
  CardRig r({"Umbra - Calm [Menu].wav"});
  r.shelf.playback().play_context("menu");
  r.begin_song();
  r.run(1.0f);
  ASSERT_NEAR(r.opacity(), 1.0f, 1e-4f);
  for (Control* c : {static_cast<Control*>(r.card->card()), static_cast<Control*>(r.card->title())}) {
    InputEvent e;
    e.type = InputType::MouseButton;
    e.mouse_button = MouseButton::Left;
    e.pressed = true;
    Rect2 at = c->screen_rect();
    e.position = at.position + at.size * 0.5f;
    r.tree.dispatch_input(e);
    EXPECT_FALSE(e.handled) << c->name() << " caught a click";
  }
}

TEST(NowPlaying, SwitchedOffItHidesAtOnceAndStaysQuietWhileSongsGoOn) {
  CardRig r({"Umbra - Calm [Menu].wav", "Still [Menu].wav"});
  r.shelf.playback().play_context("menu");
  r.begin_song();
  r.run(1.0f);
  ASSERT_NEAR(r.opacity(), 1.0f, 1e-4f);

  r.settings.set_value(settings::NOW_PLAYING, SettingValue(false));
  EXPECT_EQ(r.opacity(), 0.0f);
  EXPECT_FALSE(r.card->animating());
  std::string shown = r.card->title()->text();

  int before = r.changes;
  r.shelf.playback().next_track();
  r.begin_song();
  EXPECT_EQ(r.changes, before + 1) << "songs are still announced to everyone else";
  r.run(1.0f);
  EXPECT_EQ(r.opacity(), 0.0f);
  EXPECT_EQ(r.card->title()->text(), shown) << "the card was not filled in";

  // Other settings leave the card alone; on again, the next song shows.
  r.settings.set_value(settings::SHOW_FPS, SettingValue(true));
  r.settings.set_value(settings::NOW_PLAYING, SettingValue(true));
  EXPECT_EQ(r.opacity(), 0.0f) << "switching on shows nothing until a song begins";
  r.shelf.playback().next_track();
  r.begin_song();
  r.run(1.0f);
  EXPECT_NEAR(r.opacity(), 1.0f, 1e-4f);
}

TEST(NowPlaying, IdleOrFadedTheCardIsNeitherLaidOutNorDrawn) {
  CardRig r({"Umbra - Calm [Menu].wav"});
  auto drawn_texts = [&] {
    RecordingCanvas canvas;
    r.tree.draw(canvas);
    return canvas.count(DrawKind::Text);
  };
  EXPECT_FALSE(r.card->card()->visible) << "idle: out of the tree's layout and drawing";
  EXPECT_EQ(drawn_texts(), 0u);

  r.shelf.playback().play_context("menu");
  r.begin_song();
  r.run(1.0f);
  EXPECT_TRUE(r.card->card()->visible);
  EXPECT_GE(drawn_texts(), 3u);

  r.run(4.2f);  // faded out
  EXPECT_FALSE(r.card->card()->visible);
  EXPECT_EQ(drawn_texts(), 0u);

  r.card->hide_card();
  EXPECT_FALSE(r.card->card()->visible);
}
