#include "support/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_failing{false};
std::atomic<int64_t> g_countdown{0};  // allocations up to the one that fails; 0 none
std::atomic<bool> g_failed{false};
thread_local bool t_spared = false;  // the thread that made the allocations fail

void* allocate(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

void* allocate_or_throw(std::size_t size) {
  if ((g_failing.load(std::memory_order_acquire) && !t_spared) ||
      (g_countdown.load(std::memory_order_acquire) > 0 && g_countdown.fetch_sub(1) == 1)) {
    g_failed.store(true);
    throw std::bad_alloc();
  }
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

namespace qv::test {

FailingAllocations::FailingAllocations() {
  t_spared = true;
  g_failed.store(false);
  g_failing.store(true, std::memory_order_release);
}

FailingAllocations::FailingAllocations(int64_t nth) {
  g_failed.store(false);
  g_countdown.store(nth, std::memory_order_release);
}

FailingAllocations::~FailingAllocations() {
  g_failing.store(false);
  g_countdown.store(0);
  t_spared = false;
}

bool FailingAllocations::failed() const { return g_failed.load(); }

}  // namespace qv::test

// Every form that pairs with the plain ones below, so that no memory from
// malloc reaches another allocator's delete.
void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
