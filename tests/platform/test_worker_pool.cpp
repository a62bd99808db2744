#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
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
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::atomic<bool> entered{false};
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
    pool.post_to_main([&, result] {
      applied_thread = std::this_thread::get_id();
      applied = result;
    });
  });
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
  for (auto& h : handles) h.wait();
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
  EXPECT_TRUE(empty.is_finished());
  empty.wait();
}

TEST(WorkerPool, DestructionDrainsEveryQueuedTaskAndDropsMainCalls) {
  std::atomic<int> done{0};
  bool main_call_ran = false;
  {
    WorkerPool pool({.threads = 2});
    for (int i = 0; i < 40; ++i) {
      pool.submit([&, i] {
        std::this_thread::sleep_for(100us);
        // Work queued by a task during the drain still runs.
        if (i == 39) pool.submit([&] { ++done; });
        ++done;
      });
    }
    pool.post_to_main([&] { main_call_ran = true; });
  }
  EXPECT_EQ(done, 41);
  EXPECT_FALSE(main_call_ran);
}

TEST(WorkerPool, TrackedMainCallsSkipExpiredOwners) {
  WorkerPool pool({.threads = 1});
  int calls = 0;
  auto listener = std::make_unique<Trackable>();
  std::weak_ptr<void> token = listener->life_token();
  Trackable keeper;
  pool.submit([&, token] { pool.post_to_main(token, [&] { calls += 1; }); }).wait();
  pool.submit([&, t = keeper.life_token()] { pool.post_to_main(t, [&] { calls += 10; }); }).wait();
  listener.reset();  // the screen that asked went away before the frame's end
  EXPECT_EQ(pool.run_main_thread_calls(), 1u);
  EXPECT_EQ(calls, 10);
}

TEST(WorkerPool, AThrowingTaskIsLoggedFinishedAndThePoolGoesOn) {
  std::vector<std::string> log;
  std::mutex log_mutex;
  set_log_sink([&](bool, const std::string& line) {
    std::lock_guard lock(log_mutex);
    log.push_back(line);
  });
  {
    WorkerPool pool({.threads = 1});
    TaskHandle bad = pool.submit([] { throw std::runtime_error("bad tag"); });
    bad.wait();
    EXPECT_TRUE(bad.is_finished());
    std::atomic<bool> ran{false};
    pool.submit([&] { ran = true; }).wait();
    EXPECT_TRUE(ran);
  }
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
  EXPECT_EQ(pool.run_main_thread_calls(), 1u);
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(pool.run_main_thread_calls(), 1u);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
