/*
 * Reads lines with POSIX getline into one heap buffer that grows to fit the longest line so far,
 * is reused by every call, and is freed only by the destructor.
 */
#include "platform/line_reader.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/last_error.h"

namespace qv {

LineReader::LineReader(const std::string& path) : stream_(std::fopen(path.c_str(), "rb")) {
  if (!stream_) set_last_error_from_errno("cannot open " + path);
}

LineReader::~LineReader() {
  if (stream_) std::fclose(stream_);
  ::free(buffer_);
}

bool LineReader::next(std::string& line) {
  std::string_view view;
  const bool read = next(view);
  line.assign(view);
  return read;
}

bool LineReader::next(std::string_view& line) {
  line = {};
  if (!stream_ || failed_) return false;
  ssize_t length = ::getline(&buffer_, &capacity_, stream_);
  // Plain end of file leaves failed_ false, so only true failures block later reads.
  if (length < 0) {
    // Not at the end: a read error or no memory for the line.
    failed_ = std::ferror(stream_) != 0 || !std::feof(stream_);
    return false;
  }
  if (length > 0 && buffer_[length - 1] == '\n') --length;
  // Checking '\r' after '\n' turns "a\r\n" into "a", and a last line "a\r" with no newline into
  // "a" as well.
  if (length > 0 && buffer_[length - 1] == '\r') --length;
  line = std::string_view(buffer_, static_cast<std::size_t>(length));
  return true;
}

}  // namespace qv
