// Paths that name no readable regular file, for the readers that must treat
// each one as a file that cannot be opened: a folder, a FIFO that no program
// writes to, and a regular file whose reading fails (/proc/self/mem, whose
// first page is never mapped, so that every read there fails with EIO).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace qv::test {

struct UnreadablePath {
  std::string kind;
  std::string path;
};

class UnreadablePaths {
 public:
  UnreadablePaths() {
    std::filesystem::create_directory(dir_.file("folder"));
    ::mkfifo(dir_.file("fifo").c_str(), 0600);
    paths_ = {{"folder", dir_.file("folder")}, {"fifo", dir_.file("fifo")}, {"read error", "/proc/self/mem"}};
  }

  const std::vector<UnreadablePath>& all() const { return paths_; }

 private:
  TempFolder dir_;
  std::vector<UnreadablePath> paths_;
};

// Runs `read` (a reader of `path`) and returns what it gives. A reader that
// has not returned within a few seconds fails the test; it is then released
// by giving the FIFO a writer that closes at once, so no test hangs.
template <typename Read>
auto read_without_waiting(const std::string& path, Read read) -> decltype(read()) {
  auto result = std::async(std::launch::async, read);
  if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "reading " << path << " waits";
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return result.get();
}

}  // namespace qv::test
