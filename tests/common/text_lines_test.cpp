/*
 * Tests read_text_line through read_all, which collects each result and line until End. A line
 * feed ends a line, and one carriage return just before it is dropped. A last line without a feed
 * is still read, and empty input yields nothing. A line longer than max_bytes comes back as
 * Overlong with only its first max_bytes bytes.
 */
#include "common/text_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

std::vector<std::pair<LineRead, std::string>> read_all(const std::string& text, std::size_t max_bytes) {
  std::istringstream in(text);
  std::vector<std::pair<LineRead, std::string>> lines;
  std::string line;
  for (LineRead r; (r = read_text_line(in, line, max_bytes)) != LineRead::End;) lines.emplace_back(r, line);
  return lines;
}

TEST(TextLines, SplitsAtLineFeedsAndDropsOneCarriageReturn) {
  using L = LineRead;
  EXPECT_EQ(read_all("a\r\n\nb\r\r\nc", 10),
            (std::vector<std::pair<L, std::string>>{{L::Line, "a"}, {L::Line, ""}, {L::Line, "b\r"}, {L::Line, "c"}}));
  EXPECT_TRUE(read_all("", 10).empty());
}

TEST(TextLines, LongLinesAreCutAndTheirRestDropped) {
  using L = LineRead;
  // With a limit of 4, "abcd\r\n" is a plain Line because its carriage return is dropped before
  // the length counts, while "abcde" and "abcdef" are both cut to "abcd".
  EXPECT_EQ(read_all("abcd\r\nabcde\nabcdef\r\nx", 4),
            (std::vector<std::pair<L, std::string>>{
                {L::Line, "abcd"}, {L::Overlong, "abcd"}, {L::Overlong, "abcd"}, {L::Line, "x"}}));
}

}  // namespace
}  // namespace qv
