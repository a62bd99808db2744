/*
 * Drives a headless App by hand and checks how it advances time, swaps screens and honours a
 * pause. Small Counter nodes stand in for screens and services: they report through the test's own
 * variables how many are alive and how much time they were given. run() and step() need no window
 * here, so the results depend only on the number of steps.
 */
#include <gtest/gtest.h>

#include "platform/app.h"

using namespace umbra;

namespace {

// Counts itself in and out through alive_, which shows when a node is built and destroyed. A null
// elapsed_ means its time is not recorded.
struct Counter : Node {
  explicit Counter(int* alive, float* elapsed = nullptr) : alive_(alive), elapsed_(elapsed) { ++*alive_; }
  ~Counter() override { --*alive_; }
  void update(float delta) override {
    if (elapsed_) *elapsed_ += delta;
  }
  int* alive_;
  float* elapsed_;
};

AppDesc headless_desc() {
  AppDesc d;
  d.flags.headless = true;
  return d;
}

}  // namespace

TEST(App, HeadlessStepsAdvanceByTheFixedStep) {
  App app(headless_desc());
  ASSERT_TRUE(app.init());
  int alive = 0;
  float elapsed = 0;
  app.set_screen_now([&] { return std::make_unique<Counter>(&alive, &elapsed); });
  // Sixty steps make one second, so a step is 1/60 s whatever the real time taken.
  app.run(60);
  EXPECT_NEAR(elapsed, 1.0f, 1e-4f);
  EXPECT_FALSE(app.renderer().draws());
}

TEST(App, SwitchingScreensDestroysTheOldOneBeforeBuildingTheNew) {
  App app(headless_desc());
  ASSERT_TRUE(app.init());
  int alive = 0;
  // Starts at -1 so that a builder that never ran cannot pass for one that found no living screen.
  int alive_when_built = -1;
  app.set_screen_now([&] { return std::make_unique<Counter>(&alive); });
  Node* first = app.screen();
  app.switch_screen([&] {
    alive_when_built = alive;
    return std::make_unique<Counter>(&alive);
  });
  // Nothing changes until the frame ends.
  EXPECT_EQ(app.screen(), first);
  // The swap happens at the end of this step, and first points to a destroyed node from here on.
  app.step();
  EXPECT_EQ(alive_when_built, 0);
  EXPECT_EQ(alive, 1);
  EXPECT_NE(app.screen(), nullptr);
}

TEST(App, ServicesKeepRunningDuringThePause) {
  App app(headless_desc());
  ASSERT_TRUE(app.init());
  int alive = 0;
  float screen_time = 0, service_time = 0;
  app.set_screen_now([&] { return std::make_unique<Counter>(&alive, &screen_time); });
  app.services_root()->add<Counter>(&alive, &service_time);
  // Pausing the tree stops the screen but not what hangs under services_root(): 30 steps give the
  // service 0.5 s.
  app.tree().set_paused(true);
  app.run(30);
  EXPECT_EQ(screen_time, 0.0f);
  EXPECT_NEAR(service_time, 0.5f, 1e-4f);
}
