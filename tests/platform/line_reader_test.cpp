/*
 * Tests LineReader in its two kinds of read. next(line) returns true for each line, and next(line,
 * max_bytes) returns Line, Overlong or End. After either kind, failed() tells a read error apart
 * from the plain end of a file. It also checks a missing file and paths that are not regular
 * files.
 */
#include "platform/files/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/temp_folder.h"
#include "support/unreadable_paths.h"

namespace qv {
namespace {

using test::TempFolder;

// Collects every line of a file and expects the read to end without failure.
std::vector<std::string> all_lines(const std::string& path) {
  LineReader in(path);
  std::vector<std::string> lines;
  std::string line;
  while (in.next(line)) lines.push_back(line);
  EXPECT_FALSE(in.failed());
  return lines;
}

// Reads a text with the bounded read, pairing each result kind with the line text.
std::vector<std::pair<LineRead, std::string>> bounded_lines(const std::string& text, std::size_t max_bytes) {
  TempFolder dir;
  LineReader in(dir.write("t.txt", text));
  std::vector<std::pair<LineRead, std::string>> lines;
  std::string line;
  for (LineRead r; (r = in.next(line, max_bytes)) != LineRead::End;) lines.emplace_back(r, line);
  EXPECT_FALSE(in.failed());
  return lines;
}

TEST(LineReader, SplitsLfAndCrLfLinesOfAnyLength) {
  TempFolder dir;
  std::string long_line(100000, 'x');
  // This splits into "a", "b", "", the long line and "last". Each carriage return before a line
  // feed is dropped, the last line needs no line end, and no empty line follows it.
  std::string path = dir.write("t.txt", "a\r\nb\n\r\n" + long_line + "\nlast");
  EXPECT_EQ(all_lines(path), (std::vector<std::string>{"a", "b", "", long_line, "last"}));
  EXPECT_TRUE(all_lines(dir.write("e.txt", "")).empty());
}

TEST(LineReader, BoundedLinesDropOneCarriageReturnBeforeTheLineFeed) {
  using L = LineRead;
  // From "b\r\r\n" only the one carriage return next to the line feed goes, which leaves "b\r".
  EXPECT_EQ(bounded_lines("a\r\n\nb\r\r\nc", 10),
            (std::vector<std::pair<L, std::string>>{{L::Line, "a"}, {L::Line, ""}, {L::Line, "b\r"}, {L::Line, "c"}}));
  EXPECT_TRUE(bounded_lines("", 10).empty());
}

TEST(LineReader, BoundedLinesAreCutAndTheirRestDropped) {
  using L = LineRead;
  // With max 4, "abcd" fits exactly and is a Line, because its "\r\n" does not count toward the
  // bound. "abcde" and "abcdef" come back as Overlong, cut to "abcd", and the rest up to the line
  // feed is skipped.
  EXPECT_EQ(bounded_lines("abcd\r\nabcde\nabcdef\r\nx", 4),
            (std::vector<std::pair<L, std::string>>{
                {L::Line, "abcd"}, {L::Overlong, "abcd"}, {L::Overlong, "abcd"}, {L::Line, "x"}}));
}

TEST(LineReader, MissingFileIsNotOpen) {
  LineReader in("/nonexistent/file.txt");
  // Starts with a stale value to check that a failed read empties the line.
  std::string line = "stale";
  EXPECT_FALSE(in.is_open());
  EXPECT_FALSE(in.next(line));
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(in.next(line, 10), LineRead::End);
}

// A folder or a FIFO is never opened (and opening the FIFO does not wait for
// a writer); a read error ends the lines as failed, in both kinds of read.
TEST(LineReader, OnlyReadsRegularFilesAndTellsReadErrorsFromTheEnd) {
  // Of the unreadable paths, only the "read error" kind opens. Both kinds of read then end on it
  // as failed, while every other kind is neither opened nor failed.
  test::UnreadablePaths unreadable;
  for (const test::UnreadablePath& p : unreadable.all()) {
    SCOPED_TRACE(p.kind);
    const auto [opened, failed_unbounded, failed_bounded] = test::read_without_waiting(p.path, [&] {
      std::string line;
      LineReader unbounded(p.path);
      const bool opened = unbounded.is_open();
      while (unbounded.next(line)) {
      }
      LineReader bounded(p.path);
      while (bounded.next(line, 10) != LineRead::End) {
      }
      return std::tuple(opened, unbounded.failed(), bounded.failed());
    });
    EXPECT_EQ(opened, p.kind == "read error");
    EXPECT_EQ(failed_unbounded, p.kind == "read error");
    EXPECT_EQ(failed_bounded, p.kind == "read error");
  }
}

}  // namespace
}  // namespace qv
