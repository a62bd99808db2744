// Counts every heap allocation of the benchmark program, so a steady-frame
// case can report how many it made. It replaces the global operator new and
// delete, which the language does not let be inline: include it from exactly
// one source file of a benchmark executable. Safe from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace umbra::bench {

inline std::atomic<size_t> allocations{0};

inline size_t allocation_count() { return allocations.load(std::memory_order_relaxed); }

}  // namespace umbra::bench

// The replacement pair below is consistent (malloc/free); g++ cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  umbra::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
