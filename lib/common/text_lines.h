// Line-by-line reading of the suite's small text files (avsenv, pref.ini),
// which other programs may have written with CR LF line ends.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace qv {

enum class LineRead {
  End,       // no line left
  Line,      // `line` holds the whole line
  Overlong,  // the line had more than max_bytes: `line` holds its first
             // max_bytes and the rest was read and dropped
};

// Reads the next line: the bytes up to a line feed or the end of the file,
// without the line feed and without one carriage return before it. At most
// `max_bytes` are kept, so a huge line cannot exhaust memory, and the rest of
// a longer line is never taken for a line of its own.
LineRead read_text_line(std::istream& in, std::string& line, std::size_t max_bytes);

}  // namespace qv
