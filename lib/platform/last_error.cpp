#include "platform/last_error.h"

#include <cerrno>
#include <cstring>

#include "platform/threads/thread_slot.h"

namespace qv {
namespace {

// A thread's text is kept in a slot of its own (thread_slot.h), not in a
// thread_local string, whose registration with the C library on a work
// thread's first use ends the process when that allocation fails; what can
// fail here is the text's own small allocation, and that is told as memory
// running out.
ThreadSlot<std::string>& texts() {
  static ThreadSlot<std::string> slot;
  return slot;
}

// Trivially destructible: a thread's first use of them registers nothing.
thread_local int t_error_number = 0;
thread_local bool t_text_lost = false;  // the last text could not be kept for want of memory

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
  std::string* text = texts().get();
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
  const std::string* text = texts().find();
  return text ? *text : no_text();
}

int last_error_number() { return t_error_number; }

}  // namespace qv
