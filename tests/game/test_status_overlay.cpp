/*
 * Tests the overlay that shows the frame rate and a clickable version label, using a scene tree,
 * settings and a host with fixed answers. The overlay takes up a changed setting or wave state
 * when the tree is processed, so tests step the tree before they look. Mouse events go through the
 * tree, and their handled flag shows whether the label took them.
 */
#include <gtest/gtest.h>

#include "game/input/status_overlay.h"
#include "game/services/settings.h"
#include "platform/host.h"

using namespace umbra;

namespace {

struct FpsHost : NullHost {
  double frames_per_second() const override { return 59.6; }
  bool has_display() const override { return true; }
  // Keeps the address instead of opening it, so a test can compare it.
  bool open_url(const std::string& url) override {
    opened = url;
    return true;
  }
  std::string opened;
};

struct OverlayFixture : ::testing::Test {
  FpsHost host;
  SettingsDesc desc() {
    SettingsDesc d;
    d.host = &host;
    d.version = "0.1.0";
    d.carry_over = false;
    return d;
  }
  // Members are built in the order declared: desc() takes the host's address, and the overlay
  // needs settings, tree and host, so it must come last.
  Settings settings{desc()};
  SceneTree tree;
  StatusOverlay* overlay = tree.root()->add<StatusOverlay>(settings, host);

  InputEvent mouse(InputType type, Vec2 at) {
    InputEvent e;
    e.type = type;
    e.position = at;
    // Only a button event counts as pressed; a motion event carries the left button but leaves it
    // up.
    e.pressed = type == InputType::MouseButton;
    e.mouse_button = MouseButton::Left;
    return e;
  }
};

}  // namespace

TEST_F(OverlayFixture, CounterFollowsTheSettingAndShowsRoundedFps) {
  tree.process(0.016f);
  EXPECT_FALSE(overlay->fps_shown());
  settings.set_value(settings::SHOW_FPS, SettingValue(true));
  tree.process(0.016f);
  EXPECT_TRUE(overlay->fps_shown());
  // The host reports 59.6, which rounds to 60, where cutting off the fraction would give 59.
  EXPECT_EQ(overlay->fps_text(), "60 FPS");
}

TEST_F(OverlayFixture, VersionLabelHighlightsAndOpensHistoryOutsideWaves) {
  tree.process(0.016f);
  Vec2 inside = overlay->version_rect().center();
  tree.dispatch_input(mouse(InputType::MouseMotion, inside));
  EXPECT_TRUE(overlay->version_highlighted());
  EXPECT_EQ(overlay->version_text(), "Alpha: 0.1.0  \u00b7 Version History");
  InputEvent click = mouse(InputType::MouseButton, inside);
  tree.dispatch_input(click);
  EXPECT_TRUE(click.handled);
  EXPECT_EQ(host.opened, settings.version_history_url());
}

TEST_F(OverlayFixture, DuringAWaveTheLabelLetsTheMouseThroughAndDropsItsHighlight) {
  tree.process(0.016f);
  Vec2 inside = overlay->version_rect().center();
  // Highlights the label first, so that there is a highlight for the wave to drop.
  tree.dispatch_input(mouse(InputType::MouseMotion, inside));
  settings.in_wave = true;
  tree.process(0.016f);
  EXPECT_FALSE(overlay->version_takes_mouse());
  EXPECT_FALSE(overlay->version_highlighted());
  InputEvent click = mouse(InputType::MouseButton, inside);
  tree.dispatch_input(click);
  EXPECT_FALSE(click.handled);
  EXPECT_EQ(host.opened, "");
  // The pause menu takes the mouse back.
  tree.set_paused(true);
  tree.process(0.016f);
  EXPECT_TRUE(overlay->version_takes_mouse());
}
