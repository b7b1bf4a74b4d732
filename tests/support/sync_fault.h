// Watches and fails the syncs that hand files to the disk, so a test can
// check that a writer syncs what it must before it renames anything, and
// watch it meet a disk that cannot sync. The test binary that includes this
// must also compile tests/support/sync_fault.cpp, which stands in for the C
// library's fsync() and passes every call through unless told otherwise.
#pragma once

#include <string>
#include <vector>

namespace qv::test {

class SyncFault {
 public:
  // While one lives, every synced file's path is recorded.
  SyncFault();
  // As SyncFault(), and the `nth` sync of `path` from now (1: the next one)
  // fails with EIO.
  SyncFault(std::string path, int nth);
  // As SyncFault(), and the `nth` sync of any file from now fails with
  // EIO, for a file whose name the test cannot know.
  explicit SyncFault(int nth);
  ~SyncFault();
  SyncFault(const SyncFault&) = delete;
  SyncFault& operator=(const SyncFault&) = delete;

  // The paths synced since this one was made, in order.
  const std::vector<std::string>& synced() const;
};

}  // namespace qv::test
