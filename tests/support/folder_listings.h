// Counts the folder listings the process makes, so that a test can show
// how often a step looks at a whole folder without timing it. The test
// binary that includes this must also compile
// tests/support/folder_listings.cpp, which stands in for the C library's
// opendir() and passes every call through.
#pragma once

namespace qv::test {

class FolderListings {
 public:
  // Counts from now on, while this one lives.
  FolderListings();
  ~FolderListings();
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;

  // The folders opened for listing since this one was made.
  int count() const;
};

}  // namespace qv::test
