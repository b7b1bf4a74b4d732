#include "platform/last_error.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace qv {
namespace {

// A thread's text lives on the heap, reached through a key of the thread's
// own whose destructor frees it when the thread ends. A thread_local string
// would have the C library register its destructor on the thread's first
// use, an allocation whose failure ends the process; what can fail here is
// the text's own small allocation, and that is told as memory running out.
void free_text(void* text) { delete static_cast<std::string*>(text); }

struct TextKey {
  TextKey() : made(pthread_key_create(&key, free_text) == 0) {}
  pthread_key_t key;
  bool made;
};

const TextKey& text_key() {
  static const TextKey key;
  return key;
}

// Trivially destructible: a thread's first use of them registers nothing.
thread_local int t_error_number = 0;
thread_local bool t_text_lost = false;  // the last text could not be kept for want of memory

std::string* kept_text() {
  const TextKey& k = text_key();
  return k.made ? static_cast<std::string*>(pthread_getspecific(k.key)) : nullptr;
}

// The calling thread's text, made on its first use; null when there is no
// memory (or no key) for it.
std::string* thread_text() {
  if (std::string* text = kept_text()) return text;
  const TextKey& k = text_key();
  if (!k.made) return nullptr;
  std::string* text = nullptr;
  try {
    text = new std::string;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (pthread_setspecific(k.key, text) != 0) {
    delete text;
    return nullptr;
  }
  return text;
}

const std::string& no_memory_text() {
  static const std::string text = "out of memory";
  return text;
}

const std::string& no_text() {
  static const std::string text;
  return text;
}

}  // namespace

void set_last_error(std::string reason) { set_last_error(std::move(reason), 0); }

void set_last_error(std::string reason, int error_number) {
  std::string* text = thread_text();
  t_text_lost = text == nullptr;
  t_error_number = text ? error_number : ENOMEM;
  if (text) *text = std::move(reason);
}

void set_last_error_from_errno(const std::string& reason) {
  const int saved = errno;
  set_last_error(reason + ": " + std::strerror(saved), saved);
}

const std::string& last_error() {
  if (t_text_lost) return no_memory_text();
  const std::string* text = kept_text();
  return text ? *text : no_text();
}

int last_error_number() { return t_error_number; }

}  // namespace qv
