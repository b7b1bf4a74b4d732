#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace qv {
namespace {

std::vector<std::string> all_lines(const std::string& path) {
  LineReader in(path);
  std::vector<std::string> lines;
  std::string line;
  while (in.next(line)) lines.push_back(line);
  EXPECT_FALSE(in.failed());
  return lines;
}

TEST(LineReader, SplitsLfAndCrLfLinesOfAnyLength) {
  test::TempFolder dir;
  std::string long_line(100000, 'x');
  std::string path = dir.write("t.txt", "a\r\nb\n\r\n" + long_line + "\nlast");
  EXPECT_EQ(all_lines(path), (std::vector<std::string>{"a", "b", "", long_line, "last"}));
  EXPECT_TRUE(all_lines(dir.write("e.txt", "")).empty());
}

TEST(LineReader, MissingFileIsNotOpen) {
  LineReader in("/nonexistent/file.txt");
  std::string line = "stale";
  EXPECT_FALSE(in.is_open());
  EXPECT_FALSE(in.next(line));
  EXPECT_TRUE(line.empty());
}

}  // namespace
}  // namespace qv
