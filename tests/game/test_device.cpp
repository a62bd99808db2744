/*
 * Checks how input events and the window's shape steer the interface: pointer or focus navigation,
 * pad or keyboard, which direction presses are swallowed, and portrait or landscape. The Watch rig
 * joins a fake host, an input map and the watch under test, and records each announced change in
 * order. Events pass through the map and then the watch, so the watch can ask which actions are
 * held. Tests compare the watch's state, the host's cursor and window, and the recorded lists.
 */
#include "game/input/device.h"

#include <gtest/gtest.h>

#include "game/fake_host.h"
#include "game/input/bindings.h"

namespace umbra {
namespace {

using namespace umbra::testing;

// `host` and `map` are declared before `watch` because members are built in that order and the
// watch receives pointers to both. The callbacks capture `this`, so a Watch must stay where it was
// built and not be copied or moved.
struct Watch {
  FakeHost host;
  InputMap map;
  MenuKeys menu;
  DeviceWatch watch;
  bool focus_owner = true;
  std::vector<bool> devices, pointers, focus_shown;

  explicit Watch(bool mobile = false) : watch(DeviceWatchDesc{&host, &map, mobile, false}) {
    apply_input_map(map, default_key_bindings(), default_pad_bindings(), menu);
    watch.device_changed.connect([this](bool p) { devices.push_back(p); });
    watch.pointer_changed.connect([this](bool p) { pointers.push_back(p); });
    watch.show_focus = [this](bool on) { focus_shown.push_back(on); };
    watch.has_focus_owner = [this] { return focus_owner; };
  }
  // What the app does for every event: the actions first, then the watch.
  bool send(const InputEvent& e) {
    map.feed(e);
    watch.handle_input(e);
    // True means the watch swallowed the event, which it marks on the event itself.
    return e.handled;
  }
};

TEST(DeviceWatch, SmallMouseTwitchKeepsNavigationAClickReturnsToPointer) {
  Watch w;
  w.send(key_event(KEY_SPACE, true));
  EXPECT_FALSE(w.watch.pointer());
  EXPECT_FALSE(w.host.cursor_visible());
  w.send(mouse_motion({100, 100}, {2, 0}));
  EXPECT_FALSE(w.watch.pointer());
  EXPECT_FALSE(w.host.cursor_visible());
  w.send(mouse_motion({100, 100}, {3, 0}));  // not more than 3 units either
  EXPECT_FALSE(w.watch.pointer());
  w.send(mouse_click({100, 100}));
  EXPECT_TRUE(w.watch.pointer());
  EXPECT_TRUE(w.host.cursor_visible());
  // One entry per change: the key press leaves pointer mode and the click returns to it. The focus
  // list is the exact opposite, since the focus shows only while navigating.
  EXPECT_EQ(w.pointers, (std::vector<bool>{false, true}));
  EXPECT_EQ(w.focus_shown, (std::vector<bool>{true, false}));
  w.send(key_event(KEY_SPACE, false));
  w.send(mouse_motion({110, 100}, {10, 0}));
  EXPECT_TRUE(w.watch.pointer());
  EXPECT_TRUE(w.host.cursor_visible());
}

TEST(DeviceWatch, PadAxisCountsBeyondThreshold) {
  Watch w;
  // 0.25 is taken as stick drift and changes nothing. The later -0.5 counts, so it is the distance
  // from the centre that matters, not the sign.
  w.send(pad_axis_event(PAD_AXIS_LEFT_X, 0.25f));
  EXPECT_FALSE(w.watch.using_pad());
  EXPECT_TRUE(w.watch.pointer());
  EXPECT_TRUE(w.host.cursor_visible());
  w.send(pad_axis_event(PAD_AXIS_LEFT_X, -0.5f));
  EXPECT_TRUE(w.watch.using_pad());
  EXPECT_FALSE(w.watch.pointer());
  EXPECT_FALSE(w.host.cursor_visible());
  // Only real changes are announced.
  w.send(pad_button_event(PAD_A, true));
  w.send(pad_button_event(PAD_A, false));
  // The stick had already switched to the pad, so pressing a button adds no second entry.
  EXPECT_EQ(w.devices, std::vector<bool>{true});
  w.send(key_event(KEY_W, true));
  EXPECT_FALSE(w.watch.using_pad());
  EXPECT_EQ(w.devices, (std::vector<bool>{true, false}));
  // Going from pad to keyboard changes the device but not the mode: both navigate without the
  // pointer, so there is still only one entry.
  EXPECT_EQ(w.pointers, std::vector<bool>{false});
}

TEST(DeviceWatch, FirstDirectionAfterTheMouseOnlyShowsTheFocus) {
  Watch w;
  // The press is swallowed because it only reveals where the focus is; moving at once would skip
  // the focused control. The release passes through.
  EXPECT_TRUE(w.send(key_event(KEY_DOWN, true)));
  EXPECT_FALSE(w.send(key_event(KEY_DOWN, false)));
  EXPECT_FALSE(w.send(key_event(KEY_DOWN, true)));  // the next one moves it
  w.send(key_event(KEY_DOWN, false));
  w.send(mouse_click({5, 5}));
  // A key that is no direction switches mode but is not swallowed.
  EXPECT_FALSE(w.send(key_event(KEY_ENTER, true)));
  w.send(mouse_click({5, 5}));
  w.focus_owner = false;  // nothing focused: nothing to reveal
  EXPECT_FALSE(w.send(key_event(KEY_DOWN, true)));
  EXPECT_FALSE(w.watch.pointer());
}

TEST(DeviceWatch, HeldDirectionIsSwallowedUntilPressedAgain) {
  Watch w;
  w.send(key_event(KEY_UP, true));
  // The map saw the press before the watch swallowed it, so the direction still counts as held
  // here.
  w.watch.block_held_nav();
  EXPECT_TRUE(w.watch.nav_blocked());
  InputEvent repeat = key_event(KEY_UP, true);
  repeat.echo = true;
  // The first press already turned navigation on, so this repeat is swallowed by the block and not
  // by the rule for revealing the focus.
  EXPECT_TRUE(w.send(repeat));
  EXPECT_FALSE(w.send(key_event(KEY_DOWN, true)));  // other directions are free
  w.send(key_event(KEY_DOWN, false));
  // The release lifts the block and is itself let through, so the next press of the same direction
  // works normally.
  EXPECT_FALSE(w.send(key_event(KEY_UP, false)));
  EXPECT_FALSE(w.watch.nav_blocked());
  EXPECT_FALSE(w.send(key_event(KEY_UP, true)));
  // Nothing held: nothing blocked.
  w.send(key_event(KEY_UP, false));
  w.watch.block_held_nav();
  EXPECT_FALSE(w.watch.nav_blocked());
}

TEST(DeviceWatch, PadDirectionHeldIntoAMenuIsBlockedToo) {
  Watch w;
  w.send(pad_button_event(PAD_DPAD_LEFT, true));
  w.watch.block_held_nav();
  // A second press without a release plays the part of a repeat; only after the release does the
  // direction get through.
  EXPECT_TRUE(w.send(pad_button_event(PAD_DPAD_LEFT, true)));
  w.send(pad_button_event(PAD_DPAD_LEFT, false));
  EXPECT_FALSE(w.send(pad_button_event(PAD_DPAD_LEFT, true)));
}

TEST(DeviceWatch, NothingChangesOnMobileOrWithoutDisplay) {
  Watch phone(true);
  phone.send(key_event(KEY_W, true));
  phone.send(pad_button_event(PAD_A, true));
  EXPECT_FALSE(phone.watch.using_pad());
  EXPECT_TRUE(phone.watch.pointer());
  EXPECT_TRUE(phone.host.cursor_visible());
  Watch headless;
  // The display goes away after the watch was built, so it has to be asked for when events arrive
  // and not just once at construction.
  headless.host.display = false;
  headless.send(pad_button_event(PAD_A, true));
  EXPECT_FALSE(headless.watch.using_pad());
  EXPECT_TRUE(headless.devices.empty());
}

TEST(DeviceWatch, WindowFitForPortraitWorkedExample) {
  Rect2 r = DeviceWatch::fit_window(PORTRAIT_BASE, Rect2(0, 0, 1920, 1040));
  EXPECT_EQ(r.size, Vec2(514, 915));
  // The window is centred in the usable area with fractions dropped: (1920 - 514) / 2 = 703, and
  // (1040 - 915) / 2 = 62.5 becomes 62.
  EXPECT_EQ(r.position, Vec2(703, 62));
  Rect2 offset = DeviceWatch::fit_window(LANDSCAPE_BASE, Rect2(100, 30, 1920, 1040));
  EXPECT_EQ(offset.size, Vec2(1627, 915));
  // The area's own origin is added to the centring. In whole numbers 293 / 2 = 146 and 125 / 2 =
  // 62, so the corner lands at (246, 92).
  EXPECT_EQ(offset.position, Vec2(100 + (1920 - 1627) / 2, 30 + (1040 - 915) / 2));
}

TEST(DeviceWatch, OrientationShapesOnlyAWindowedDesktopWindow) {
  // One starting window and whether asking for the orientation should resize it. That takes
  // windowed mode and a shape that disagrees with the request; "auto" asks for nothing.
  struct Case {
    const char* orientation;
    WindowMode mode;
    Vec2 size;
    bool reshaped;
  };
  const Case cases[] = {
      {"portrait", WindowMode::Windowed, {1600, 900}, true},
      {"portrait", WindowMode::Windowed, {700, 900}, false},  // already tall
      {"landscape", WindowMode::Windowed, {1600, 900}, false},
      {"landscape", WindowMode::Windowed, {700, 900}, true},
      {"landscape", WindowMode::Windowed, {900, 900}, false},  // a square window is landscape already
      {"portrait", WindowMode::Windowed, {900, 900}, true},
      {"auto", WindowMode::Windowed, {1600, 900}, false},
      {"portrait", WindowMode::Fullscreen, {1600, 900}, false},
      {"portrait", WindowMode::Borderless, {1600, 900}, false},
  };
  for (const Case& c : cases) {
    // A fresh rig for each case keeps the request count at exactly 0 or 1.
    Watch w;
    w.host.mode = c.mode;
    w.host.size = c.size;
    w.watch.apply_orientation(c.orientation);
    EXPECT_EQ(w.host.size_requests, c.reshaped ? 1 : 0) << c.orientation << " " << c.size.x << "x" << c.size.y;
  }
  // A phone has no window to reshape, so the host is asked to turn the screen instead.
  Watch phone(true);
  phone.watch.apply_orientation("landscape");
  EXPECT_EQ(phone.host.orientations, std::vector<ScreenOrientation>{ScreenOrientation::SensorLandscape});
  EXPECT_EQ(phone.host.size_requests, 0);
}

TEST(DeviceWatch, WindowShapeSetsBaseSizeAndPortraitFlag) {
  Watch w;
  std::vector<bool> flips;
  w.watch.orientation_changed.connect([&](bool p) { flips.push_back(p); });
  struct Case {
    Vec2 size;
    bool portrait;
  };
  // The order matters, as one watch goes through all the sizes. It starts in landscape, so the
  // first size flips nothing; the next three flip to portrait, back for the square, and to
  // portrait again; the repeated last size is silent.
  for (Case c : {Case{{1280, 720}, false}, Case{{720, 721}, true}, Case{{800, 800}, false},
                 Case{{514, 915}, true}, Case{{514, 915}, true}}) {
    w.host.size = c.size;
    w.watch.check_window();
    EXPECT_EQ(w.watch.portrait(), c.portrait);
    EXPECT_EQ(w.host.base_size(), c.portrait ? PORTRAIT_BASE : LANDSCAPE_BASE);
  }
  EXPECT_EQ(flips, (std::vector<bool>{true, false, true}));
  Watch headless;
  headless.host.display = false;
  // This shape would be portrait, but without a display the flag keeps its initial value.
  headless.host.size = {400, 900};
  headless.watch.check_window();
  EXPECT_FALSE(headless.watch.portrait());
}

}  // namespace
}  // namespace umbra
