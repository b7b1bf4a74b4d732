// Counts the folder listings the process makes, so that a test can show
// how often a step looks at a whole folder without timing it, and makes
// them fail, as for a folder that can be entered but not read. The test
// binary that includes this must also compile
// tests/support/folder_listings.cpp, which stands in for the C library's
// opendir() and passes every call through unless told otherwise.
#pragma once

namespace qv::test {

class FolderListings {
 public:
  // Counts from now on, while this one lives.
  FolderListings();
  // As FolderListings(), and every folder opened for listing fails with
  // the error number `error` (EACCES, ENOMEM).
  explicit FolderListings(int error);
  ~FolderListings();
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;

  // The folders opened for listing since this one was made.
  int count() const;
};

}  // namespace qv::test
