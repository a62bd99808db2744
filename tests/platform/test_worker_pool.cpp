/*
 * Checks a pool that runs tasks on worker threads or, without threads, in slices on the main
 * thread. In both modes a task hands its result over with post_to_main, and the result is applied
 * only when the main thread calls run_main_thread_calls. Without threads that same call also
 * advances the queued tasks, before it delivers what they posted. Tasks and posted calls capture
 * the tests' locals by reference, so the tests wait on handles or close the pool's scope before
 * they read those locals or let them go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/signal.h"
#include "platform/worker_pool.h"

using namespace umbra;
using namespace std::chrono_literals;

namespace {

// Holds a worker until released, so tests can queue behind it.
struct Gate {
  // Declared before the future, which is made from it: members are initialised in this order.
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::atomic<bool> entered{false};
  // Raises the flag before it blocks, so once wait_entered returns the worker is known to be
  // taken.
  void hold() {
    entered = true;
    opened.wait();
  }
  void wait_entered() {
    while (!entered) std::this_thread::sleep_for(1ms);
  }
};

TEST(WorkerPool, ResultsReachTheMainThreadOnlyWhenItRunsTheQueue) {
  WorkerPool pool({.threads = 2});
  const auto main_id = std::this_thread::get_id();
  std::thread::id task_thread;
  std::thread::id applied_thread;
  int applied = 0;  // main-thread state, never touched by the task

  TaskHandle h = pool.submit([&] {
    task_thread = std::this_thread::get_id();
    int result = 6 * 7;  // the task's own work
    // The result is copied because the task's own frame is gone by the time the main thread runs
    // this call.
    pool.post_to_main([&, result] {
      applied_thread = std::this_thread::get_id();
      applied = result;
    });
  });
  // The wait also orders the memory: task_thread is a plain variable, written by the worker and
  // read here afterwards.
  h.wait();
  EXPECT_TRUE(h.is_finished());
  EXPECT_NE(task_thread, main_id);
  EXPECT_EQ(applied, 0) << "finished, but the main thread has not run its queue";
  EXPECT_EQ(pool.run_main_thread_calls(), 1u);
  EXPECT_EQ(applied, 42);
  EXPECT_EQ(applied_thread, main_id);
  EXPECT_EQ(pool.run_main_thread_calls(), 0u) << "each call runs once";
}

TEST(WorkerPool, HighPriorityStartsFirstWithOneWorker) {
  WorkerPool pool({.threads = 1});
  Gate gate;
  std::vector<std::string> order;  // written by the single worker only
  pool.submit([&] { gate.hold(); });
  // Without this the gate task might still be queued, which would make the count below 5 and let
  // the high tasks overtake it.
  gate.wait_entered();
  std::vector<TaskHandle> handles;
  for (auto [name, prio] : std::vector<std::pair<std::string, TaskPriority>>{
           {"n1", TaskPriority::Normal}, {"h1", TaskPriority::High}, {"n2", TaskPriority::Normal},
           {"h2", TaskPriority::High}}) {
    handles.push_back(pool.submit([&order, name] { order.push_back(name); }, prio));
  }
  EXPECT_EQ(pool.queued_tasks(), 4u);
  EXPECT_FALSE(handles[0].is_finished());
  gate.open.set_value();
  // The pool is declared first and so outlives the gate and the list. These waits make sure that
  // no task still uses them when they go.
  for (auto& h : handles) h.wait();
  // Submitted as n1, h1, n2, h2: priority decides first, and submission order holds within each
  // priority.
  EXPECT_EQ(order, (std::vector<std::string>{"h1", "h2", "n1", "n2"}));
}

TEST(WorkerPool, WaitOnFinishedOrEmptyHandleReturnsAtOnce) {
  WorkerPool pool({.threads = 1});
  std::atomic<int> runs{0};
  TaskHandle h = pool.submit([&] { ++runs; });
  h.wait();
  h.wait();  // a second wait on a finished task must not block
  EXPECT_TRUE(h.is_finished());
  EXPECT_EQ(runs, 1);
  TaskHandle empty;
  EXPECT_FALSE(empty.valid());
  // A handle without a task counts as finished, so the wait below has nothing to block on.
  EXPECT_TRUE(empty.is_finished());
  empty.wait();
}

TEST(WorkerPool, DestructionDrainsEveryQueuedTaskAndDropsMainCalls) {
  std::atomic<int> done{0};
  bool main_call_ran = false;
  {
    // The inner scope runs the destructor before the checks, while the counters it still changes
    // live outside.
    WorkerPool pool({.threads = 2});
    for (int i = 0; i < 40; ++i) {
      pool.submit([&, i] {
        // Forty tasks of at least 100 us on two workers take 2 ms or more, so the destructor
        // should find a queue to drain.
        std::this_thread::sleep_for(100us);
        // Work queued by a task during the drain still runs.
        if (i == 39) pool.submit([&] { ++done; });
        ++done;
      });
    }
    pool.post_to_main([&] { main_call_ran = true; });
  }
  // Forty tasks plus the one that task 39 submits.
  EXPECT_EQ(done, 41);
  EXPECT_FALSE(main_call_ran);
}

TEST(WorkerPool, TrackedMainCallsSkipExpiredOwners) {
  WorkerPool pool({.threads = 1});
  int calls = 0;
  auto listener = std::make_unique<Trackable>();
  std::weak_ptr<void> token = listener->life_token();
  Trackable keeper;
  // Each wait makes sure the call is posted before the listener goes. The amounts 1 and 10 show
  // which call ran.
  pool.submit([&, token] { pool.post_to_main(token, [&] { calls += 1; }); }).wait();
  pool.submit([&, t = keeper.life_token()] { pool.post_to_main(t, [&] { calls += 10; }); }).wait();
  listener.reset();  // the screen that asked went away before the frame's end
  // The skipped call is not counted.
  EXPECT_EQ(pool.run_main_thread_calls(), 1u);
  EXPECT_EQ(calls, 10);
}

TEST(WorkerPool, AThrowingTaskIsLoggedFinishedAndThePoolGoesOn) {
  std::vector<std::string> log;
  std::mutex log_mutex;
  set_log_sink([&](bool, const std::string& line) {
    // The sink can be called from the worker thread, so the list needs a lock.
    std::lock_guard lock(log_mutex);
    log.push_back(line);
  });
  {
    WorkerPool pool({.threads = 1});
    TaskHandle bad = pool.submit([] { throw std::runtime_error("bad tag"); });
    bad.wait();
    EXPECT_TRUE(bad.is_finished());
    std::atomic<bool> ran{false};
    // With a single worker, this runs only if the pool got past the exception.
    pool.submit([&] { ran = true; }).wait();
    EXPECT_TRUE(ran);
  }
  // The sink refers to locals, so it is removed before they go, and before the ASSERT, which could
  // return early.
  set_log_sink({});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("bad tag"), std::string::npos);
}

TEST(WorkerPool, ThreadCountFollowsTheHardwareWithinOneToFour) {
  WorkerPool automatic;
  EXPECT_GE(automatic.thread_count(), 1);
  EXPECT_LE(automatic.thread_count(), 4);
  WorkerPool one({.threads = 1});
  EXPECT_EQ(one.thread_count(), 1);
}

TEST(WorkerPool, CallsPostedWhileTheQueueRunsWaitForTheNextRun) {
  WorkerPool pool({.threads = 1});
  std::vector<int> seen;
  pool.post_to_main([&] {
    seen.push_back(1);
    pool.post_to_main([&] { seen.push_back(2); });
  });
  // A run takes only the calls queued when it starts, so one that posts itself again can't keep
  // the frame from ending.
  EXPECT_EQ(pool.run_main_thread_calls(), 1u);
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(pool.run_main_thread_calls(), 1u);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace

// --- pools without threads (the browser build) -----------------------------------

namespace {

// A task of `count` slices that notes each one; true from the last.
std::function<bool()> counted_slices(std::vector<std::string>& trace, std::string name, int count) {
  // Shared, because std::function may be copied and every copy has to advance the same count. With
  // a count of 3 the calls note 1, 2, 3 and return false, false, true.
  auto done = std::make_shared<int>(0);
  return [&trace, name, count, done] {
    trace.push_back(name + std::to_string(++*done));
    return *done >= count;
  };
}

}  // namespace

TEST(WorkerPool, MainThreadPoolSpreadsSlicesOverFramesAndDeliversAtTheFrameEnd) {
  // A budget of 0 allows exactly one slice per frame.
  WorkerPool pool({.main_thread_only = true, .slice_budget_ms = 0.0});
  EXPECT_EQ(pool.thread_count(), 0);
  std::vector<std::string> trace;
  auto slices = counted_slices(trace, "s", 3);
  int delivered = 0;
  TaskHandle h = pool.submit_sliced([&, slices] {
    if (!slices()) return false;
    pool.post_to_main([&] { ++delivered; });
    return true;
  });
  EXPECT_TRUE(trace.empty()) << "nothing runs before the frame's turn";
  EXPECT_EQ(pool.queued_tasks(), 1u);
  // The first slice ran, but the return value counts delivered calls, not slices.
  EXPECT_EQ(pool.run_main_thread_calls(), 0u);
  EXPECT_EQ(trace, (std::vector<std::string>{"s1"}));
  EXPECT_EQ(pool.queued_tasks(), 0u) << "started tasks are no longer waiting";
  EXPECT_FALSE(h.is_finished());
  pool.run_main_thread_calls();
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(pool.run_main_thread_calls(), 1u) << "the last slice's result arrives in its own frame";
  EXPECT_TRUE(h.is_finished());
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(trace.size(), 3u);
  pool.run_main_thread_calls();
  EXPECT_EQ(trace.size(), 3u) << "a finished task never runs again";
}

TEST(WorkerPool, MainThreadPoolRunsHighPriorityFirstAndPlainTasksWhole) {
  WorkerPool pool({.main_thread_only = true, .slice_budget_ms = 0.0});
  std::vector<std::string> trace;
  pool.submit_sliced(counted_slices(trace, "n", 2), TaskPriority::Normal);
  pool.submit([&] { trace.push_back("plain"); }, TaskPriority::Normal);
  pool.submit_sliced(counted_slices(trace, "h", 2), TaskPriority::High);
  // One slice a frame: a started task keeps its place until done, and the plain task is a single
  // slice, so five frames finish all three.
  for (int frame = 0; frame < 5; ++frame) pool.run_main_thread_calls();
  EXPECT_EQ(trace, (std::vector<std::string>{"h1", "h2", "n1", "n2", "plain"}));
}

TEST(WorkerPool, WaitingOnAMainThreadTaskFinishesItThere) {
  WorkerPool pool({.main_thread_only = true, .slice_budget_ms = 0.0});
  std::vector<std::string> trace;
  TaskHandle h = pool.submit_sliced(counted_slices(trace, "s", 4));
  pool.run_main_thread_calls();
  // No other thread could finish the task, so the wait itself runs s2 to s4, whatever the frame
  // budget.
  h.wait();
  EXPECT_TRUE(h.is_finished());
  EXPECT_EQ(trace.size(), 4u);
  std::vector<std::string> other;
  TaskHandle next = pool.submit_sliced(counted_slices(other, "t", 1));
  // There is one slice to give in this frame; a finished task still in the queue would use it up.
  pool.run_main_thread_calls();
  EXPECT_EQ(trace.size(), 4u) << "the finished task left the queue";
  EXPECT_TRUE(next.is_finished()) << "and the one behind it got its turn";
}

TEST(WorkerPool, MainThreadPoolSurvivesAThrowingSliceAndDrainsAtTheEnd) {
  std::vector<std::string> log;
  // No lock here: without threads the sink is called on the main thread.
  set_log_sink([&](bool, const std::string& line) { log.push_back(line); });
  std::vector<std::string> trace;
  {
    WorkerPool pool({.main_thread_only = true, .slice_budget_ms = 0.0});
    // The return type is spelled out because a body that only throws would be deduced as void.
    TaskHandle bad = pool.submit_sliced([]() -> bool { throw std::runtime_error("bad frame"); });
    pool.run_main_thread_calls();
    EXPECT_TRUE(bad.is_finished());
    // Queued at destruction: runs to its end, and so does work it queues.
    pool.submit_sliced([&, slices = counted_slices(trace, "s", 2)] {
      if (!slices()) return false;
      pool.submit([&] { trace.push_back("queued"); });
      return true;
    });
  }
  set_log_sink({});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("bad frame"), std::string::npos);
  EXPECT_EQ(trace, (std::vector<std::string>{"s1", "s2", "queued"}));
}

TEST(WorkerPool, ThreadsCallASlicedTaskUntilItIsDone) {
  WorkerPool pool({.threads = 1});
  std::vector<std::string> trace;  // touched by the one worker only, until the wait
  TaskHandle h = pool.submit_sliced(counted_slices(trace, "s", 5));
  // No frame is run in this test: the worker repeats the slices by itself until the fifth returns
  // true.
  h.wait();
  EXPECT_EQ(trace.size(), 5u);
}
