#include "support/failing_allocations.h"

#include <dlfcn.h>
#include <iconv.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_failing{false};
std::atomic<int64_t> g_countdown{0};  // allocations up to the one that fails; 0 none
std::atomic<bool> g_failed{false};
std::atomic<bool> g_no_converters{false};
thread_local bool t_spared = false;  // the thread that made the allocations fail

void* allocate(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

// Counts an allocation of the countdown: true when it is the one to fail.
bool counted_allocation_fails() noexcept {
  if (g_countdown.load(std::memory_order_acquire) > 0 && g_countdown.fetch_sub(1) == 1) {
    g_failed.store(true);
    return true;
  }
  return false;
}

void* allocate_or_throw(std::size_t size) {
  if (g_failing.load(std::memory_order_acquire) && !t_spared) {
    g_failed.store(true);
    throw std::bad_alloc();
  }
  if (counted_allocation_fails()) throw std::bad_alloc();
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}

// The C library's function `name`, passed over by this binary's own.
template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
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

MissingConverters::MissingConverters() { g_no_converters.store(true); }

MissingConverters::~MissingConverters() { g_no_converters.store(false); }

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

// The C library's checked allocations, in the count of the nth; the text
// converters also missing altogether while a MissingConverters lives.
extern "C" std::FILE* fdopen(int fd, const char* mode) {
  static const auto fdopen_next = real<std::FILE* (*)(int, const char*)>("fdopen");
  if (counted_allocation_fails()) {
    errno = ENOMEM;
    return nullptr;
  }
  return fdopen_next(fd, mode);
}

extern "C" iconv_t iconv_open(const char* to_code, const char* from_code) {
  static const auto iconv_open_next = real<iconv_t (*)(const char*, const char*)>("iconv_open");
  if (g_no_converters.load()) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  if (counted_allocation_fails()) {
    errno = ENOMEM;
    return reinterpret_cast<iconv_t>(-1);
  }
  return iconv_open_next(to_code, from_code);
}

// The C library's registration of a thread_local object's destructor, which
// a thread makes on its first use of the object, counts in the nth as well:
// it allocates, and when that fails the C library ends the process, there
// being no caller to tell. So does this stand-in.
extern "C" int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* dso_handle) {
  using Register = int (*)(void (*)(void*), void*, void*);
  static const auto register_next = real<Register>("__cxa_thread_atexit_impl");
  if (counted_allocation_fails()) {
    static const char kFatal[] = "failed to register a thread-local destructor: out of memory\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kFatal, sizeof kFatal - 1);
    std::abort();
  }
  return register_next(destructor, object, dso_handle);
}
