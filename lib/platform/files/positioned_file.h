// A file read and written in place at byte offsets: the raw work files that
// a long computation keeps open and visits slice by slice. Every transfer is
// complete or fails; a short read (the file ends early) is a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

class PositionedFile {
 public:
  enum class Access {
    read,    // an existing file, read only
    update,  // an existing file, read and written in place (never truncated)
    create,  // a new or emptied file, written
  };

  PositionedFile() = default;
  PositionedFile(const std::string& path, Access access);
  ~PositionedFile();
  PositionedFile(PositionedFile&& other) noexcept;
  PositionedFile& operator=(PositionedFile&& other) noexcept;

  // False when the file could not be opened (the reason is the last error).
  bool is_open() const { return fd_ >= 0; }

  // Reads or writes `bytes` bytes at `offset`; false unless all of them
  // moved (and always false on a file that is not open).
  bool read_at(int64_t offset, void* data, std::size_t bytes);
  bool write_at(int64_t offset, const void* data, std::size_t bytes);

  // Closes the file; false when the close reported a failure (a write that
  // the system could not complete).
  bool close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace qv
