// A small pool of worker threads for slow jobs (decoding songs, measuring
// their key), plus the queue that carries results back to the main thread.
//
// Tasks own their inputs. A task never touches game state: it hands its result
// over with post_to_main, and the call runs when the main thread calls
// run_main_thread_calls (once per frame, from the app loop). High-priority
// tasks start before normal ones; within a priority, first in, first out.
//
// A long task can be given as slices (submit_sliced): a function that does a
// short piece of the work per call and answers true once it is done. Where
// there are no threads (a browser) the pool runs the queued tasks on the main
// thread, inside run_main_thread_calls, one slice after another until the
// frame's budget is spent, so slow work spreads over frames instead of
// stalling one. Waiting on a task there runs its remaining slices at once.
//
// Lifetime: the app owns one pool. Destroying it lets every queued task run
// (tasks queued by running tasks included), joins the threads, and drops the
// main-thread calls still waiting, since their owners may already be gone.
//
// Threads: submit, post_to_main and the handles work from any thread;
// run_main_thread_calls only on the thread that built the pool. A task must not
// wait on a task queued behind it in a one-thread pool.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/web_page.h"

namespace umbra {

enum class TaskPriority : uint8_t { High, Normal };

class TaskHandle {
 public:
  TaskHandle() = default;
  bool valid() const { return state_ != nullptr; }
  // True once the task has run (or failed); an empty handle counts as finished.
  bool is_finished() const;
  // Blocks until the task has run; returns at once when it already has.
  void wait() const;

 private:
  friend class WorkerPool;
  struct State {
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable cv;
    std::function<bool()> slice;  // the work; true once it is done
    bool on_main_thread = false;  // run by the main thread, so a wait runs it
    bool started = false;         // main-thread pools only
    void run_to_end();
    void finish();
  };
  std::shared_ptr<State> state_;
};

struct WorkerPoolDesc {
  // 0: the hardware's thread count, at least 1 and at most 4.
  int threads = 0;
  // No threads: the main thread runs the tasks in slices (always in a browser).
  bool main_thread_only = web::in_browser();
  // How long run_main_thread_calls may spend on task slices in one call; one
  // slice always runs, so every task gets on.
  double slice_budget_ms = 4.0;
};

class WorkerPool {
 public:
  explicit WorkerPool(const WorkerPoolDesc& desc = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  TaskHandle submit(std::function<void()> task, TaskPriority priority = TaskPriority::Normal);
  // `slice` is called until it answers true.
  TaskHandle submit_sliced(std::function<bool()> slice, TaskPriority priority = TaskPriority::Normal);

  // Queues `fn` for the main thread. The tracked form skips the call when
  // `owner` has expired by then; take the token (Trackable::life_token) on the
  // main thread when the task is submitted, never inside the task.
  void post_to_main(std::function<void()> fn);
  void post_to_main(std::weak_ptr<void> owner, std::function<void()> fn);

  // Runs the calls queued so far, in order; calls they post wait for the next
  // run. Returns how many ran. In a main-thread pool, task slices run first,
  // within the budget. Main thread only.
  size_t run_main_thread_calls();

  // 0 for a main-thread pool.
  int thread_count() const { return int(threads_.size()); }
  // Tasks queued and not yet started.
  size_t queued_tasks() const;

 private:
  using Task = std::shared_ptr<TaskHandle::State>;
  struct MainCall {
    bool tracked;
    std::weak_ptr<void> owner;
    std::function<void()> fn;
  };
  void worker_loop();
  void run_slices();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> high_;
  std::deque<Task> normal_;
  bool stopping_ = false;
  bool main_thread_only_;
  double slice_budget_ms_;
  std::vector<std::thread> threads_;

  std::mutex main_mutex_;
  std::vector<MainCall> main_calls_;
  std::vector<MainCall> main_running_;  // reused so a steady frame does not allocate
  std::thread::id main_thread_;
};

}  // namespace umbra
