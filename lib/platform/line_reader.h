// Reads a text file line by line, whatever the length of a line. Lines come
// without their end: "\n" and "\r\n" both end a line, and a last line without
// an end is still a line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

class LineReader {
 public:
  // Opens `path` for reading; is_open() tells whether that worked.
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool is_open() const { return stream_ != nullptr; }

  // The next line into `line`. False at the end of the file or on a read
  // error (failed() then tells which).
  bool next(std::string& line);
  // The same without a copy: `line` views the reader's buffer and stays
  // valid until the next call.
  bool next(std::string_view& line);
  bool failed() const { return failed_; }

 private:
  std::FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  bool failed_ = false;
};

}  // namespace qv
