/*
 * Steps tweens through a scene tree in fixed slices of time and checks the values they write, the
 * frame in which they end and when they leave the tree's tween list. A tween is built as a chain
 * of steps on an owner node, then advances only as frames are processed, so tests set up first,
 * run frames, and compare exact or near values. The last test calls the tween list directly and
 * uses the replaced global allocator to prove that running tweens need no heap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/tween.h"

using namespace umbra;

// Counts heap allocations while `g_counting` is on, to check steady frames.
// GCC cannot see that the replaced new and delete pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<bool> g_counting{false};
// Atomic because the replaced operators serve the whole program, whatever thread allocates.
static std::atomic<int> g_allocations{0};
// A request for zero bytes still asks malloc for one, since new must return a non-null pointer and
// malloc(0) may give null.
void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form has to be replaced as well, so that memory from malloc goes back through free
// whichever delete is called.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const Ease kCurves[] = {Ease::Linear, Ease::Sine, Ease::Quad,    Ease::Cubic, Ease::Quart,
                        Ease::Expo,   Ease::Back, Ease::Elastic, Ease::Bounce};
const EaseMode kModes[] = {EaseMode::In, EaseMode::Out, EaseMode::InOut};

// A tree with one owner node; steps of 0.125 s add up exactly in floats.
struct TweenTest : ::testing::Test {
  // Declared first because owner and tweens are initialised from it, in member order.
  SceneTree tree;
  Node* owner = tree.root()->add<Node>("owner");
  Tweens& tweens = tree.tweens();
  void run(int frames, float delta = 0.125f) {
    for (int i = 0; i < frames; ++i) tree.process(delta);
  }
};

TEST(Ease, EveryCurvePinsBothEndsAndKnownMidpointsHold) {
  for (Ease c : kCurves) {
    for (EaseMode m : kModes) {
      SCOPED_TRACE(testing::Message() << int(c) << "/" << int(m));
      // The ends are compared exactly, not nearly: a tween must be able to land on its goal, and
      // time outside 0 to 1 clamps to the nearer end.
      EXPECT_EQ(ease(0.0f, c, m), 0.0f);
      EXPECT_EQ(ease(1.0f, c, m), 1.0f);
      EXPECT_EQ(ease(-0.5f, c, m), 0.0f);
      EXPECT_EQ(ease(1.5f, c, m), 1.0f);
      // Continuous near the ends: no jump onto the pinned values.
      EXPECT_NEAR(ease(0.999f, c, m), 1.0f, 0.03f);
      EXPECT_NEAR(ease(0.001f, c, m), 0.0f, 0.03f);
    }
  }
  struct Mid {
    Ease c;
    EaseMode m;
    float t, want;
  };
  const Mid mids[] = {
      {Ease::Linear, EaseMode::In, 0.3f, 0.3f},   {Ease::Quad, EaseMode::In, 0.5f, 0.25f},
      {Ease::Quad, EaseMode::Out, 0.5f, 0.75f},   {Ease::Quad, EaseMode::InOut, 0.25f, 0.125f},
      {Ease::Cubic, EaseMode::In, 0.5f, 0.125f},  {Ease::Cubic, EaseMode::Out, 0.5f, 0.875f},
      {Ease::Sine, EaseMode::Out, 0.5f, 0.70710678f}, {Ease::Sine, EaseMode::InOut, 0.5f, 0.5f},
      {Ease::Expo, EaseMode::In, 0.5f, 0.03125f}, {Ease::Bounce, EaseMode::Out, 0.5f, 0.765625f},
  };
  // For example, Quad InOut at 0.25 is 2 × 0.25² = 0.125, and Quad Out at 0.5 is 1 − 0.5² = 0.75.
  for (auto& mid : mids) {
    SCOPED_TRACE(testing::Message() << int(mid.c) << "/" << int(mid.m) << " at " << mid.t);
    EXPECT_NEAR(ease(mid.t, mid.c, mid.m), mid.want, 1e-5f);
  }
}

TEST(Ease, BackOutOvershootsByAboutTenPercentAndBackInDipsBelowZero) {
  float high = 0, low = 1;
  for (int i = 1; i < 1000; ++i) {
    high = std::max(high, ease(i / 1000.0f, Ease::Back, EaseMode::Out));
    low = std::min(low, ease(i / 1000.0f, Ease::Back, EaseMode::In));
  }
  EXPECT_NEAR(high, 1.1f, 0.01f);
  EXPECT_NEAR(low, -0.1f, 0.01f);
  // The plain curves stay inside [0, 1].
  for (Ease c : {Ease::Linear, Ease::Sine, Ease::Quad, Ease::Cubic, Ease::Quart, Ease::Expo, Ease::Bounce})
    for (int i = 0; i <= 100; ++i) {
      // Back and Elastic are left out of this loop because they swing past the ends by design.
      float v = ease(i / 100.0f, c, EaseMode::InOut);
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
}

TEST_F(TweenTest, EveryCurveLandsExactlyOnTheGoalWithUnevenFrames) {
  struct Target {
    float f = 0;
    Vec2 v;
    Color c;
  };
  // Sized up front: the tweens keep pointers into these elements, and growing the vector would
  // move them.
  std::vector<Target> targets(std::size(kCurves) * std::size(kModes));
  size_t i = 0;
  for (Ease c : kCurves)
    for (EaseMode m : kModes) {
      Target& t = targets[i++];
      tweens.create(*owner)
          .set_ease(c, m)
          // Pairs for which from + (to - from) * 1 misses `to` in floats.
          .property(&t.f, 0.3f, 0.1f, 0.3f)
          .parallel()
          .property(&t.v, Vec2{-1.1f, 0.3f}, Vec2{0.4f, 0.1f}, 0.3f)
          .parallel()
          .property(&t.c, Color{-1.1f, 0.3f, 0.1f, 0.3f}, Color{0.2f, 0.1f, 0.001f, 0.01f}, 0.3f);
    }
  // The fourth frame stops at 0.28 s and the fifth at 0.35 s, so the goal has to be written
  // exactly by an overshooting frame.
  run(7, 0.07f);  // 0.49 s, never on the 0.3 s boundary
  EXPECT_EQ(tweens.size(), 0u);
  for (auto& t : targets) {
    EXPECT_EQ(t.f, 0.1f);
    EXPECT_EQ(t.v, (Vec2{0.4f, 0.1f}));
    EXPECT_EQ(t.c, (Color{0.2f, 0.1f, 0.001f, 0.01f}));
  }
}

TEST_F(TweenTest, BackOutTweenPassesTheGoalThenSettlesOnIt) {
  float x = 0, highest = 0;
  tweens.create(*owner).set_ease(Ease::Back, EaseMode::Out).property(&x, 0.0f, 10.0f, 1.0f);
  // The tween ends on frame 32; the other eight show that x stays put afterwards.
  for (int i = 0; i < 40; ++i) {
    tree.process(1.0f / 32);
    highest = std::max(highest, x);
  }
  EXPECT_GT(highest, 10.5f);
  EXPECT_EQ(x, 10.0f);
}

TEST_F(TweenTest, DelayHoldsTheNextStep) {
  float x = 5;
  tweens.create(*owner).delay(0.5f).property(&x, 1.0f, 3.0f, 1.0f);
  run(3);  // 0.375 s
  // The explicit start value of 1 is not written while the delay runs, so x keeps its old 5.
  EXPECT_EQ(x, 5.0f) << "the property step has not begun";
  run(3);  // 0.75 s: a quarter into the step
  // 0.25 s into a 1 s step from 1 to 3 gives 1 + 2 × 0.25 = 1.5.
  EXPECT_FLOAT_EQ(x, 1.5f);
  run(6);
  EXPECT_EQ(x, 3.0f);
}

TEST_F(TweenTest, SequenceRunsStepsInTurnParallelRunsThemTogether) {
  float a = 0, b = 0, c = 0, d = 0;
  int seq_done_frame = -1, par_done_frame = -1, frame = 0;
  Tween& seq = tweens.create(*owner).property(&a, 0.0f, 1.0f, 0.25f).property(&b, 0.0f, 1.0f, 0.5f);
  // The handlers capture frame by reference, so it must be set before each run for them to record
  // the right number.
  seq.finished.connect([&] { seq_done_frame = frame; });
  Tween& par = tweens.create(*owner).property(&c, 0.0f, 1.0f, 0.25f).parallel().property(&d, 0.0f, 1.0f, 0.5f);
  par.finished.connect([&] { par_done_frame = frame; });

  frame = 1;
  run(1);  // 0.125 s
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_FLOAT_EQ(d, 0.25f);
  frame = 2;
  run(1);  // 0.25 s
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(c, 1.0f);
  frame = 3;
  run(1);  // 0.375 s
  // b began at 0.25 s and has run 0.125 of its 0.5 s, while d has run since the start: 0.375 / 0.5
  // = 0.75.
  EXPECT_FLOAT_EQ(b, 0.25f);
  EXPECT_FLOAT_EQ(d, 0.75f);
  for (frame = 4; frame <= 7; ++frame) run(1);
  EXPECT_EQ(par_done_frame, 4) << "parallel steps end with the longer one, at 0.5 s";
  EXPECT_EQ(seq_done_frame, 6) << "sequenced steps end at 0.25 + 0.5 s";
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(d, 1.0f);
}

TEST_F(TweenTest, StepWithoutFromStartsWhereThePreviousStepLeftTheTarget) {
  Vec2 p{0, 0};
  tweens.create(*owner).property(&p, Vec2{8, 0}, 0.25f).property(&p, Vec2{8, 8}, 0.25f);
  p = Vec2{4, 0};  // moved before the tween began: the first step starts here
  run(1);
  // Halfway from 4 to 8; a start read when the chain was built would have given 4.
  EXPECT_EQ(p, (Vec2{6, 0}));
  run(2);
  // At 0.375 s the second step is halfway, having started from the (8, 0) the first one left.
  EXPECT_EQ(p, (Vec2{8, 4}));
}

TEST_F(TweenTest, CallbacksRunInOrderAndMayKillTheirTween) {
  std::vector<std::string> log;
  float x = 0;
  Tween& t = tweens.create(*owner);
  // The second callback kills the tween from inside its own step, so the property step behind it
  // must never begin.
  t.callback([&] { log.push_back("start"); }).delay(0.25f).callback([&] {
     log.push_back("stop");
     t.kill();
   }).property(&x, 0.0f, 1.0f, 0.25f);
  bool finished = false;
  t.finished.connect([&] { finished = true; });
  run(1);
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  run(4);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "stop"}));
  EXPECT_EQ(x, 0.0f);
  EXPECT_FALSE(finished) << "a killed tween does not finish";
  EXPECT_EQ(tweens.size(), 0u);
}

TEST_F(TweenTest, KilledWithItsOwnerNode) {
  Node* doomed = tree.root()->add<Node>("doomed");
  float x = 0;
  bool finished = false;
  // A TweenRef can be asked about its tween after that is gone, which a plain reference could not.
  TweenRef ref = tweens.create(*doomed).property(&x, 0.0f, 1.0f, 1.0f);
  ref->finished.connect([&] { finished = true; });
  run(2);
  EXPECT_FLOAT_EQ(x, 0.25f);
  doomed->queue_free();
  run(1);  // the node still finishes this frame, tween included
  EXPECT_FLOAT_EQ(x, 0.375f);
  EXPECT_FALSE(ref.is_running()) << "the owner is gone at the frame's end";
  run(8);
  EXPECT_FLOAT_EQ(x, 0.375f);
  EXPECT_FALSE(finished);
  EXPECT_FALSE(ref);
  EXPECT_EQ(tweens.size(), 0u);
}

TEST_F(TweenTest, RealClockIgnoresTimeScaleGameClockFollowsIt) {
  float game = 0, real = 0;
  tweens.create(*owner).property(&game, 0.0f, 1.0f, 1.0f);
  tweens.create(*owner).set_clock(TweenClock::Real).property(&real, 0.0f, 1.0f, 1.0f);
  tree.time_scale = 0.25f;
  run(4, 0.25f);
  EXPECT_EQ(real, 1.0f);
  // Four frames of 0.25 s make one real second, but at a scale of 0.25 only a quarter of a game
  // second.
  EXPECT_FLOAT_EQ(game, 0.25f);
  tree.time_scale = 0.0f;
  run(4, 0.25f);
  EXPECT_FLOAT_EQ(game, 0.25f);
}

TEST_F(TweenTest, PausedOwnerStandsStillExemptOwnerKeepsGoing) {
  Node* menu = tree.root()->add<Node>("menu");
  menu->set_process_mode(ProcessMode::Always);
  Node* child = owner->add<Node>("child");  // inherits pausable
  float world = 0, ui = 0, real = 0;
  tweens.create(*child).property(&world, 0.0f, 1.0f, 1.0f);
  tweens.create(*owner).set_clock(TweenClock::Real).property(&real, 0.0f, 1.0f, 1.0f);
  tweens.create(*menu).property(&ui, 0.0f, 1.0f, 1.0f);
  run(2);
  tree.set_paused(true);
  run(2);
  EXPECT_FLOAT_EQ(world, 0.25f);
  EXPECT_FLOAT_EQ(real, 0.25f) << "real time ignores the time scale, not the pause";
  // The menu's tween counts all four frames, 4 × 0.125 = 0.5, while the other two stopped after
  // the first two.
  EXPECT_FLOAT_EQ(ui, 0.5f);
  tree.set_paused(false);
  run(2);
  EXPECT_FLOAT_EQ(world, 0.5f);
}

TEST_F(TweenTest, OwnerOutsideTheTreeDoesNotAdvance) {
  Node loose("loose");
  float x = 0;
  tweens.create(loose).property(&x, 0.0f, 1.0f, 0.5f);
  run(8);
  EXPECT_EQ(x, 0.0f);
  // The tween is held, not dropped: it still counts in the list though its owner is in no tree.
  EXPECT_EQ(tweens.size(), 1u);
}

TEST_F(TweenTest, LoopsRepeatAndZeroLengthEndlessLoopRunsOncePerFrame) {
  int ticks = 0, loop_events = 0;
  float x = 0;
  // Three loops means three passes in total, not three repeats after the first.
  Tween& t = tweens.create(*owner).set_loops(3).property(&x, 0.0f, 1.0f, 0.25f).callback([&] { ++ticks; });
  t.loop_finished.connect([&](int) { ++loop_events; });
  run(2);
  EXPECT_EQ(ticks, 1);
  run(10);
  EXPECT_EQ(ticks, 3);
  // The last pass emits loop_finished too.
  EXPECT_EQ(loop_events, 3);
  EXPECT_EQ(x, 1.0f);

  int spins = 0;
  TweenRef forever;
  // The kill only stops a runaway loop so the test fails instead of hanging.
  forever = tweens.create(*owner).set_loops(0).callback([&] {
    if (++spins > 100) forever.kill();
  });
  run(5);
  EXPECT_EQ(spins, 5);
  EXPECT_TRUE(forever.is_running());
  forever.kill();
  run(1);
  EXPECT_FALSE(forever);
}

TEST_F(TweenTest, SettersAndTweensMadeInCallbacksStartNextFrame) {
  Color seen{0.3f, 0.3f, 0.3f, 1};
  std::vector<float> values;
  tweens.create(*owner)
      .property([&](float v) { values.push_back(v); }, 2.0f, 4.0f, 0.25f)
      .callback([&] {
        tweens.create(*owner).property([&](Color c) { seen = c; }, Color{0, 0, 0, 1}, Color{1, 1, 1, 1}, 0.25f);
      });
  run(1);
  // Beginning the step calls the setter with the start value, then the same frame writes the
  // halfway value: two calls in one frame.
  EXPECT_EQ(values, (std::vector<float>{2.0f, 3.0f}));
  run(1);  // first tween ends and makes the second, which has not advanced yet
  EXPECT_EQ(values.back(), 4.0f);
  // Not even the new tween's start colour, black, has been written yet.
  EXPECT_EQ(seen.r, 0.3f);
  run(1);
  EXPECT_FLOAT_EQ(seen.r, 0.5f);
  run(1);
  EXPECT_EQ(seen.r, 1.0f);
}

TEST_F(TweenTest, SteadyFramesAllocateNothing) {
  std::vector<float> values(200);
  std::vector<Vec2> points(200);
  for (size_t i = 0; i < values.size(); ++i) {
    tweens.create(*owner)
        .set_ease(Ease::Sine, EaseMode::InOut)
        .property(&values[i], 0.0f, 1.0f, 4.0f)
        .parallel()
        .property(&points[i], Vec2{1, 2}, 0.5f)
        .property([](float) {}, 0.0f, 1.0f, 4.0f)
        .set_loops(0);
  }
  tweens.process(0.016f, 0.016f);  // first frame begins the groups
  g_allocations = 0;
  g_counting = true;
  // 121 frames of 0.016 s stay under the 4 s first group, so no new group begins while counting.
  for (int i = 0; i < 120; ++i) tweens.process(0.016f, 0.016f);
  // Switched off before the checks, whose own allocations would otherwise be counted.
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GT(values[0], 0.0f);
}

}  // namespace
