#include "platform/worker_pool.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/log.h"

namespace umbra {

bool TaskHandle::is_finished() const { return !state_ || state_->done.load(std::memory_order_acquire); }

void TaskHandle::wait() const {
  if (!state_ || state_->done.load(std::memory_order_acquire)) return;
  std::unique_lock lock(state_->mutex);
  state_->cv.wait(lock, [&] { return state_->done.load(std::memory_order_acquire); });
}

WorkerPool::WorkerPool(const WorkerPoolDesc& desc) : main_thread_(std::this_thread::get_id()) {
  int count = desc.threads;
  if (count <= 0) count = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
  count = std::clamp(count, 1, 16);
  threads_.reserve(size_t(count));
  for (int i = 0; i < count; ++i) threads_.emplace_back([this] { worker_loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

TaskHandle WorkerPool::submit(std::function<void()> task, TaskPriority priority) {
  TaskHandle handle;
  handle.state_ = std::make_shared<TaskHandle::State>();
  {
    std::lock_guard lock(mutex_);
    (priority == TaskPriority::High ? high_ : normal_).push_back(Task{std::move(task), handle.state_});
  }
  wake_.notify_one();
  return handle;
}

size_t WorkerPool::queued_tasks() const {
  std::lock_guard lock(mutex_);
  return high_.size() + normal_.size();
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
    try {
      if (task.fn) task.fn();
    } catch (const std::exception& e) {
      log_line("Workers: a task failed (%s)", e.what());
    } catch (...) {
      log_line("Workers: a task failed");
    }
    // Drop the task's captures before waking waiters, so a waiter may free
    // what the task borrowed.
    task.fn = nullptr;
    {
      std::lock_guard lock(task.state->mutex);
      task.state->done.store(true, std::memory_order_release);
    }
    task.state->cv.notify_all();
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
  {
    std::lock_guard lock(main_mutex_);
    if (main_calls_.empty()) return 0;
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
  main_running_.clear();
  return ran;
}

}  // namespace umbra
