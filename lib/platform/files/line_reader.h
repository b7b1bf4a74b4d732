// Reads a text file line by line: the suite's settings and language files,
// which other programs may have written with CR LF line ends, and the mesh
// exchange texts. Lines come without their end: "\n" and "\r\n" both end a
// line, and a last line without an end is still a line.
//
// Only a regular file is opened, and opening never waits (a FIFO is refused
// at once). A read error ends the lines like the end of the file; failed()
// then tells the two apart, so that a reader can treat the file as one that
// could not be opened. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

enum class LineRead {
  End,       // no line left, or a read error (LineReader::failed)
  Line,      // `line` holds the whole line
  Overlong,  // the line had more than max_bytes: `line` holds its first
             // max_bytes and the rest was read and dropped
};

class LineReader {
 public:
  // Opens `path` for reading (open_regular_file); is_open() tells whether
  // that worked.
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool is_open() const { return stream_ != nullptr; }

  // The next line into `line`, whatever its length. False at the end of the
  // file or on a read error.
  bool next(std::string& line);
  // The same without a copy: `line` views the reader's buffer and stays
  // valid until the next call.
  bool next(std::string_view& line);

  // The next line with at most `max_bytes` of it kept, so that a huge line
  // cannot exhaust memory; the rest of a longer line is read and dropped,
  // never taken for a line of its own. A carriage return counts as content
  // unless it ends the line.
  LineRead next(std::string& line, std::size_t max_bytes);

  // True after a read error (or a line that no memory could hold).
  bool failed() const { return failed_; }

 private:
  // Records why reading stopped; false in both cases.
  bool stop();

  std::FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  bool failed_ = false;
};

}  // namespace qv
