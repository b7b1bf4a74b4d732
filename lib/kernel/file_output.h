// Creating an exchange file all at once: the content goes to a temporary file
// that replaces the target only when every write and the close succeeded, so
// a failed write never leaves a partial file for another program to read.
#pragma once

#include <cstdio>
#include <new>
#include <string>

#include "platform/atomic_file.h"
#include "platform/last_error.h"

namespace qv {

// Writes `path` through `fill(std::FILE*)`, which returns false when a write
// failed. 1 written; 0 the file cannot be created; -1 a write, the close or
// the final rename failed, or memory ran out (no file is left then).
template <typename Fill>
int write_new_file(const std::string& path, Fill&& fill) {
  try {
    AtomicFile file(path);
    if (!file.is_open()) return 0;
    if (!fill(file.stream())) {
      set_last_error("cannot write " + path);
      return -1;
    }
    return file.commit() ? 1 : -1;
  } catch (const std::bad_alloc&) {
    set_last_error("out of memory writing " + path);
    return -1;
  }
}

}  // namespace qv
