// A fixed-size single-producer/single-consumer queue of plain values, the
// only way the main thread and the audio callback hand things to each other.
// Storage is allocated once by the constructor; push and pop never allocate,
// lock or block. Exactly one thread may push and exactly one (another) may
// pop; which threads those are is the owner's contract.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace umbra {

template <class T>
class SpscRing {
 public:
  // Holds up to `capacity` values.
  explicit SpscRing(size_t capacity) : slots_(capacity + 1) {}
  SpscRing(const SpscRing&) = delete;
  SpscRing& operator=(const SpscRing&) = delete;

  // Producer only. False (and nothing stored) when full.
  bool push(const T& value) {
    size_t tail = tail_.load(std::memory_order_relaxed);
    size_t next = advance(tail);
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = value;
    tail_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer only. False when empty.
  bool pop(T& out) {
    size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    out = slots_[head];
    head_.store(advance(head), std::memory_order_release);
    return true;
  }

  // Consumer only: the oldest value without taking it, or nullptr.
  const T* peek() const {
    size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return nullptr;
    return &slots_[head];
  }

  bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
  size_t capacity() const { return slots_.size() - 1; }

 private:
  size_t advance(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }

  std::vector<T> slots_;
  // Apart so the two threads do not fight over one cache line.
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace umbra
