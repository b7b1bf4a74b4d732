#include "platform/files/line_reader.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {

LineReader::LineReader(const std::string& path) : stream_(open_regular_file(path)) {}

LineReader::~LineReader() {
  if (stream_) std::fclose(stream_);
  ::free(buffer_);
}

bool LineReader::stop() {
  // getline and getc end alike at the end of the file, on a read error and
  // (getline) without memory for the line: only the first is no failure.
  if (std::ferror(stream_) != 0 || !std::feof(stream_)) {
    failed_ = true;
    set_last_error("cannot read a text file to its end");
  }
  return false;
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
  if (length < 0) return stop();
  if (length > 0 && buffer_[length - 1] == '\n') --length;
  if (length > 0 && buffer_[length - 1] == '\r') --length;
  line = std::string_view(buffer_, static_cast<std::size_t>(length));
  return true;
}

LineRead LineReader::next(std::string& line, std::size_t max_bytes) {
  line.clear();
  if (!stream_ || failed_) return LineRead::End;
  bool any = false;
  bool dropped = false;
  // One byte more than the bound is kept so that a carriage return just
  // after max_bytes can still be told from content.
  for (int c = ::getc_unlocked(stream_); c != EOF; c = ::getc_unlocked(stream_)) {
    any = true;
    if (c == '\n') break;
    if (line.size() <= max_bytes)
      line.push_back(static_cast<char>(c));
    else
      dropped = true;
  }
  if (std::ferror(stream_) != 0) {
    line.clear();
    stop();
    return LineRead::End;
  }
  if (!any) return LineRead::End;
  if (!dropped && !line.empty() && line.back() == '\r') line.pop_back();
  if (dropped || line.size() > max_bytes) {
    line.resize(max_bytes);
    return LineRead::Overlong;
  }
  return LineRead::Line;
}

}  // namespace qv
