/*
 * Feeds hand-made touch and drag events to a VirtualJoystick and checks what it then reports:
 * whether it is active, which finger it follows, its vector and its origin. A press inside the
 * stick's zone starts it, drags of that same finger steer it, and a release or reset() ends it. No
 * frames are run between events, since input() changes the state at once.
 */
#include "game/input/virtual_joystick.h"

#include <gtest/gtest.h>

#include "game/fake_host.h"

namespace umbra {
namespace {

using testing::drag_event;
using testing::touch_event;

std::unique_ptr<VirtualJoystick> make_stick(const char* side = "left") {
  auto j = std::make_unique<VirtualJoystick>();
  j->side = side;
  j->view_width = 1000;
  j->enabled = true;
  return j;
}

TEST(VirtualJoystick, ZoneDependsOnSide) {
  struct Case {
    const char* side;
    float x;
    bool starts;
  };
  for (Case c : {Case{"left", 700, false}, Case{"right", 700, true}, Case{"left", 500, true},
                 Case{"right", 500, true}, Case{"right", 300, false}, Case{"left", 599, true}}) {
    // The two zones overlap: on a view 1000 wide, x = 500 starts a stick on either side. The left
    // zone still takes 599 but not 700, and the right zone takes 500 but not 300.
    auto j_owner = make_stick(c.side);
    VirtualJoystick& j = *j_owner;
    j.input(touch_event(1, {c.x, 300}, true));
    EXPECT_EQ(j.active(), c.starts) << c.side << " " << c.x;
  }
}

TEST(VirtualJoystick, DragBeyondTheRadiusPullsTheCentre) {
  auto j_owner = make_stick();
    VirtualJoystick& j = *j_owner;
  j.input(touch_event(3, {100, 400}, true));
  EXPECT_EQ(j.vector(), Vec2(0, 0));
  EXPECT_EQ(j.origin(), Vec2(100, 400));
  // A drag of 45 units gives 0.5, so the radius is 90 while radius_scale is left alone.
  j.input(drag_event(3, {145, 400}));
  EXPECT_NEAR(j.vector().x, 0.5f, 1e-5);  // no dead zone: proportional
  // The finger is now 200 from the origin, 110 beyond the radius. The origin follows to 300 - 90 =
  // 210 and the vector keeps length 1.
  j.input(drag_event(3, {300, 400}));
  EXPECT_NEAR(j.vector().x, 1.0f, 1e-5);
  EXPECT_NEAR(j.vector().y, 0.0f, 1e-5);
  EXPECT_NEAR(j.origin().x, 210.0f, 1e-4);  // moved 110 right
  // Bigger stick, same rule.
  auto big_owner = make_stick();
    VirtualJoystick& big = *big_owner;
  // The radius becomes 90 x 1.5 = 135, so the origin ends at 400 - 135 = 265.
  big.radius_scale = 1.5f;
  big.input(touch_event(0, {100, 100}, true));
  big.input(drag_event(0, {100, 400}));
  EXPECT_NEAR(big.vector().y, 1.0f, 1e-5);
  EXPECT_NEAR(big.origin().y, 400 - 135.0f, 1e-3);
}

TEST(VirtualJoystick, FollowsOneFingerAtATime) {
  auto j_owner = make_stick();
    VirtualJoystick& j = *j_owner;
  j.input(touch_event(1, {100, 100}, true));
  j.input(touch_event(2, {200, 200}, true));
  EXPECT_EQ(j.touch_index(), 1);
  EXPECT_EQ(j.origin(), Vec2(100, 100));
  j.input(drag_event(2, {400, 400}));  // the other finger moves nothing
  EXPECT_EQ(j.vector(), Vec2(0, 0));
  // Releasing a finger the stick does not follow must not end the drag of the one it does.
  j.input(touch_event(2, {400, 400}, false));
  EXPECT_TRUE(j.active());
  j.input(touch_event(1, {100, 100}, false));
  EXPECT_FALSE(j.active());
  j.input(touch_event(4, {50, 60}, true));
  EXPECT_EQ(j.touch_index(), 4);
  EXPECT_EQ(j.origin(), Vec2(50, 60));
}

TEST(VirtualJoystick, DisabledOrResetLeavesNothingStuck) {
  auto j_owner = make_stick();
    VirtualJoystick& j = *j_owner;
  j.input(touch_event(1, {100, 100}, true));
  j.input(drag_event(1, {160, 100}));
  ASSERT_GT(j.vector().x, 0.0f);
  j.reset();  // the pause menu opened
  EXPECT_FALSE(j.active());
  EXPECT_EQ(j.vector(), Vec2(0, 0));
  // The reset forgot finger 1, so its later events count for nothing until it presses again.
  j.input(drag_event(1, {200, 100}));  // the same finger goes on after the reset
  j.input(touch_event(1, {200, 100}, false));
  EXPECT_EQ(j.vector(), Vec2(0, 0));
  j.enabled = false;
  j.input(touch_event(5, {100, 100}, true));
  EXPECT_FALSE(j.active());
  // Touches are never swallowed.
  j.enabled = true;
  InputEvent e = touch_event(6, {100, 100}, true);
  j.input(e);
  EXPECT_TRUE(j.active());
  EXPECT_FALSE(e.handled);
}

}  // namespace
}  // namespace umbra
