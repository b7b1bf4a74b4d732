// A value that each thread has of its own, made on the thread's first use
// and destroyed when the thread ends. A thread_local object with a
// destructor does the same, but the C library registers such an object on
// a thread's first use of it with an allocation whose failure ends the
// process; here the only allocation is the value's own, and its failure is
// the caller's to handle.
#pragma once

#include <pthread.h>

#include <new>

namespace qv {

template <typename T>
class ThreadSlot {
 public:
  ThreadSlot() : made_(pthread_key_create(&key_, destroy) == 0) {}
  // No destructor: a slot lives as long as the program (a static), and
  // threads that still run keep their values to the end.

  // The calling thread's value; null before its first get().
  T* find() const noexcept { return made_ ? static_cast<T*>(pthread_getspecific(key_)) : nullptr; }

  // The calling thread's value, default-made on its first use; null when
  // there is no memory (or no key) for it.
  T* get() noexcept {
    if (T* value = find()) return value;
    if (!made_) return nullptr;
    T* value = nullptr;
    try {
      value = new T();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    if (pthread_setspecific(key_, value) != 0) {
      delete value;
      return nullptr;
    }
    return value;
  }

 private:
  static void destroy(void* value) { delete static_cast<T*>(value); }

  pthread_key_t key_{};
  bool made_;
};

}  // namespace qv
