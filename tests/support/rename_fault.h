// Makes the final rename of an atomic replace fail, so a test can watch a
// writer fail after it wrote every byte. The test binary that includes this
// must also compile tests/project/rename_fault.cpp, which stands in for the
// C library's rename() and passes every other call through.
#pragma once

#include <string>

namespace qv::test {

// While one lives, renames onto a path ending in `suffix` fail with EIO.
class RenameFault {
 public:
  explicit RenameFault(std::string suffix);
  ~RenameFault();
  RenameFault(const RenameFault&) = delete;
  RenameFault& operator=(const RenameFault&) = delete;
};

}  // namespace qv::test
