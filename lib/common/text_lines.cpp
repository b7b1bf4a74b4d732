#include "common/text_lines.h"

namespace qv {

LineRead read_text_line(std::istream& in, std::string& line, std::size_t max_bytes) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) return LineRead::End;
  using traits = std::char_traits<char>;
  bool any = false;
  bool dropped = false;
  // One byte more than the bound is kept so that a carriage return just
  // after max_bytes can still be told from content.
  for (traits::int_type c = buffer->sbumpc(); !traits::eq_int_type(c, traits::eof()); c = buffer->sbumpc()) {
    any = true;
    if (traits::to_char_type(c) == '\n') break;
    if (line.size() <= max_bytes)
      line.push_back(traits::to_char_type(c));
    else
      dropped = true;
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
