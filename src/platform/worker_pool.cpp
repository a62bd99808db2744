/*
 * Runs queued tasks either on worker threads or, in a main-thread pool, in slices inside
 * run_main_thread_calls. Both kinds share the two priority queues under mutex_, and a task ends
 * through State::finish, which releases its waiters. Results travel the other way through
 * main_calls_, which has its own mutex, so posting a result never contends with taking a task. No
 * lock is held while a task or a posted call runs, so either may submit or post more.
 */
#include "platform/worker_pool.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>

#include "platform/log.h"

namespace umbra {
namespace {

// One slice of a task; a slice that throws ends its task.
bool run_slice(const std::function<bool()>& slice) {
  try {
    // An empty function counts as done at once.
    return !slice || slice();
  } catch (const std::exception& e) {
    log_line("Workers: a task failed (%s)", e.what());
  } catch (...) {
    log_line("Workers: a task failed");
  }
  // Reports a failed task as done, so the loops calling it stop and waiters wake. Letting the
  // exception out of a worker thread would end the program.
  return true;
}

}  // namespace

// The acquire pairs with the release in finish: whoever sees `done` set also sees what the task
// wrote.
bool TaskHandle::is_finished() const { return !state_ || state_->done.load(std::memory_order_acquire); }

void TaskHandle::wait() const {
  if (!state_ || state_->done.load(std::memory_order_acquire)) return;
  if (state_->on_main_thread) {
    // Nobody else will run it: finish it here. The queue drops it later.
    state_->run_to_end();
    return;
  }
  std::unique_lock lock(state_->mutex);
  state_->cv.wait(lock, [&] { return state_->done.load(std::memory_order_acquire); });
}

void TaskHandle::State::run_to_end() {
  started = true;
  while (!run_slice(slice)) {
  }
  finish();
}

void TaskHandle::State::finish() {
  // Drop the task's captures before waking waiters, so a waiter may free
  // what the task borrowed.
  slice = nullptr;
  {
    // Set under the mutex so a waiter can't check `done`, find it false and then miss the wake-up
    // before it sleeps.
    std::lock_guard lock(mutex);
    done.store(true, std::memory_order_release);
  }
  cv.notify_all();
}

WorkerPool::WorkerPool(const WorkerPoolDesc& desc)
    : main_thread_only_(desc.main_thread_only), slice_budget_ms_(desc.slice_budget_ms),
      main_thread_(std::this_thread::get_id()) {
  if (main_thread_only_) return;
  int count = desc.threads;
  // hardware_concurrency may answer 0 when it can't tell, which becomes 1; 8 becomes 4.
  if (count <= 0) count = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
  // Also caps an explicit request: 64 becomes 16.
  count = std::clamp(count, 1, 16);
  threads_.reserve(size_t(count));
  // Started in the constructor's body, when all members are built, since a worker uses the mutex
  // and queues right away.
  for (int i = 0; i < count; ++i) threads_.emplace_back([this] { worker_loop(); });
}

WorkerPool::~WorkerPool() {
  if (main_thread_only_) {
    // Queued tasks still run, and so do the tasks they queue.
    for (;;) {
      Task task;
      {
        std::lock_guard lock(mutex_);
        std::deque<Task>* queue = !high_.empty() ? &high_ : !normal_.empty() ? &normal_ : nullptr;
        if (!queue) break;
        task = std::move(queue->front());
        queue->pop_front();
      }
      // A task finished by a wait may still be queued; it is dropped without running again.
      if (!task->done.load(std::memory_order_acquire)) task->run_to_end();
    }
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Changed under the mutex, so a worker about to sleep can't miss it.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

TaskHandle WorkerPool::submit(std::function<void()> task, TaskPriority priority) {
  // Wraps the task as a single slice that is done after one call.
  return submit_sliced(
      [task = std::move(task)] {
        if (task) task();
        return true;
      },
      priority);
}

TaskHandle WorkerPool::submit_sliced(std::function<bool()> slice, TaskPriority priority) {
  TaskHandle handle;
  handle.state_ = std::make_shared<TaskHandle::State>();
  handle.state_->slice = std::move(slice);
  handle.state_->on_main_thread = main_thread_only_;
  {
    std::lock_guard lock(mutex_);
    (priority == TaskPriority::High ? high_ : normal_).push_back(handle.state_);
  }
  if (!main_thread_only_) wake_.notify_one();
  return handle;
}

size_t WorkerPool::queued_tasks() const {
  std::lock_guard lock(mutex_);
  // Workers take a task off its queue before running it, so the sizes are the answer. A
  // main-thread pool keeps a begun task queued until it is done, so there the entries must be
  // counted one by one.
  if (!main_thread_only_) return high_.size() + normal_.size();
  auto waiting = [](const Task& t) { return !t->started && !t->done.load(std::memory_order_acquire); };
  return size_t(std::count_if(high_.begin(), high_.end(), waiting) +
                std::count_if(normal_.begin(), normal_.end(), waiting));
}

void WorkerPool::worker_loop() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      // Stopping still drains: a worker leaves only when nothing is queued.
      wake_.wait(lock, [&] { return stopping_ || !high_.empty() || !normal_.empty(); });
      std::deque<Task>* queue = !high_.empty() ? &high_ : !normal_.empty() ? &normal_ : nullptr;
      if (!queue) return;
      task = std::move(queue->front());
      queue->pop_front();
    }
    task->run_to_end();
  }
}

void WorkerPool::run_slices() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  bool first = true;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(mutex_);
      for (std::deque<Task>* queue : {&high_, &normal_}) {
        // Tasks finished by a wait leave here.
        while (!queue->empty() && queue->front()->done.load(std::memory_order_acquire)) queue->pop_front();
        // Copied, not popped: an unfinished task keeps its place and goes on in the next call. The
        // choice is made anew for each slice, so a high-priority task queued meanwhile goes ahead
        // of a half-done normal one.
        if (!task && !queue->empty()) task = queue->front();
      }
    }
    if (!task) return;
    // Checked between slices, so the last one may overrun. With a budget of 4 ms and slices of 3
    // ms, the second starts at 3 ms and the third, due at 6 ms, waits for the next call.
    if (!first && std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= slice_budget_ms_) return;
    first = false;
    task->started = true;
    if (run_slice(task->slice)) {
      task->finish();
      std::lock_guard lock(mutex_);
      // Which queue the task came from isn't kept, so both fronts are compared with it.
      for (std::deque<Task>* queue : {&high_, &normal_})
        if (!queue->empty() && queue->front() == task) queue->pop_front();
    }
  }
}

void WorkerPool::post_to_main(std::function<void()> fn) {
  std::lock_guard lock(main_mutex_);
  main_calls_.push_back(MainCall{false, {}, std::move(fn)});
}

void WorkerPool::post_to_main(std::weak_ptr<void> owner, std::function<void()> fn) {
  std::lock_guard lock(main_mutex_);
  main_calls_.push_back(MainCall{true, std::move(owner), std::move(fn)});
}

size_t WorkerPool::run_main_thread_calls() {
  assert(std::this_thread::get_id() == main_thread_ && "run_main_thread_calls off the main thread");
  // Slices go before the swap below, so results they post are delivered in this same call.
  if (main_thread_only_) run_slices();
  {
    std::lock_guard lock(main_mutex_);
    if (main_calls_.empty()) return 0;
    // The calls run from the swapped-out list without the lock; anything they post lands in
    // main_calls_ for the next run.
    std::swap(main_calls_, main_running_);
  }
  size_t ran = 0;
  for (auto& call : main_running_) {
    if (call.tracked && call.owner.expired()) continue;
    if (call.fn) {
      call.fn();
      ++ran;
    }
  }
  // Frees the captures but keeps the vector's room for the next swap.
  main_running_.clear();
  return ran;
}

}  // namespace umbra
