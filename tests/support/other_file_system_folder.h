// A folder on a file system of its own (a tmpfs at /dev/shm), for a test
// of files that cannot be linked across, only copied; removed with
// everything in it afterwards.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qv::test {

class OtherFileSystemFolder {
 public:
  OtherFileSystemFolder() {
    char pattern[] = "/dev/shm/qvtest.XXXXXX";
    if (::mkdtemp(pattern)) path_ = pattern;
  }
  ~OtherFileSystemFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
  OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;

  // True when the folder exists on another device than `other`.
  bool is_apart_from(const std::string& other) const {
    struct stat a, b;
    return !path_.empty() && ::stat(path_.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev != b.st_dev;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace qv::test
