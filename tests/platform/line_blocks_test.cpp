/*
 * Checks LineBlockReader against LineReader, which serves as the reference for how a file splits
 * into lines. Random texts are read with several block sizes, mixing single lines from next with
 * runs of lines from next_lines. A long file is read through a large block, and a missing file is
 * checked too. parse_lines_side_by_side is then run over an in-memory block on 1, 3 and 8 work
 * threads.
 */
#include "platform/files/line_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/line_reader.h"
#include "support/temp_folder.h"
#include "support/work_threads.h"

namespace qv {
namespace {

using test::TempFolder;

// Builds the expected lines of a file with the LineReader.
std::vector<std::string> line_reader_lines(const std::string& path) {
  LineReader in(path);
  std::vector<std::string> lines;
  std::string line;
  while (in.next(line)) lines.push_back(line);
  return lines;
}

// Random text of few letters: line ends, carriage returns and NULs in
// every place, long lines now and then, with or without a last line end.
std::string random_text(std::mt19937& rng) {
  // Listing '\n' twice makes line ends the most likely letter. '\r' and '\0' then land inside
  // lines as well as before line ends.
  static const char kLetters[] = {'a', '1', ' ', '\r', '\n', '\n', '\0'};
  std::string text;
  // Texts run up to 2999 letters. About one letter in 200 is preceded by a run of up to 699 'x',
  // which gives the long lines.
  const int length = static_cast<int>(rng() % 3000);
  for (int k = 0; k < length; ++k) {
    if (rng() % 200 == 0) text.append(rng() % 700, 'x');
    text.push_back(kLetters[rng() % std::size(kLetters)]);
  }
  return text;
}

TEST(LineBlocks, LinesAreThoseOfTheLineReaderWhateverTheBlockSize) {
  std::mt19937 rng(5);
  TempFolder dir;
  for (int round = 0; round < 200; ++round) {
    const std::string path = dir.write("t.txt", random_text(rng));
    const std::vector<std::string> want = line_reader_lines(path);
    // A block of 1 byte is shorter than almost every line, and 4096 is longer than most texts.
    for (std::size_t block_bytes : {1, 7, 64, 4096}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " block " << block_bytes);
      LineBlockReader in(path, block_bytes);
      ASSERT_TRUE(in.is_open());
      std::vector<std::string> got;
      for (;;) {
        // Single lines and runs of lines, mixed.
        if (rng() % 2 == 0) {
          std::string_view line;
          if (!in.next(line)) break;
          got.emplace_back(line);
        } else {
          std::string_view block;
          const int64_t count = 1 + rng() % 20;
          // next_lines returns how many lines it took, from 1 to count, or 0 at the end. Those
          // lines lie back to back in block, and take_line splits them off one by one.
          const int64_t lines = in.next_lines(count, block);
          if (lines == 0) break;
          ASSERT_LE(lines, count);
          for (int64_t k = 0; k < lines; ++k) {
            ASSERT_FALSE(block.empty());
            got.emplace_back(take_line(block));
          }
          // The block must hold exactly the reported lines, with nothing left over.
          ASSERT_TRUE(block.empty());
        }
      }
      EXPECT_FALSE(in.failed());
      ASSERT_EQ(got, want);
    }
  }
}

TEST(LineBlocks, BlocksGrowToTheirSizeOverALongFile) {
  std::mt19937 rng(6);
  std::string text;
  while (text.size() < 700000) text += random_text(rng);
  TempFolder dir;
  const std::string path = dir.write("t.txt", text);
  // The block is 2^18 = 262144 bytes, so a text of over 700000 bytes needs several blocks.
  LineBlockReader in(path, std::size_t{1} << 18);
  std::vector<std::string> got;
  std::string_view block;
  // A million lines per call is more than any block holds, so each call is limited by the block
  // rather than by the count.
  for (int64_t lines; (lines = in.next_lines(1000000, block)) > 0;)
    for (int64_t k = 0; k < lines; ++k) got.emplace_back(take_line(block));
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(got, line_reader_lines(path));
}

TEST(LineBlocks, MissingFileIsNotOpenAndHasNoLines) {
  // A missing file is not open: next gives false and next_lines gives 0.
  LineBlockReader in("/nonexistent/file.txt");
  EXPECT_FALSE(in.is_open());
  std::string_view line;
  EXPECT_FALSE(in.next(line));
  EXPECT_EQ(in.next_lines(5, line), 0);
}

// Lines parsed side by side meet each line once, with its own index, on any
// number of threads; one refused line makes the whole block refused.
TEST(LineBlocks, LinesParsedSideBySideKeepTheirIndices) {
  std::string block;
  std::vector<std::string> lines;
  for (int k = 0; k < 120000; ++k) {
    lines.push_back(std::to_string(k) + (k % 7 == 0 ? " x\r" : " yy"));
    block += lines.back() + "\n";
  }
  // Appending "last" with no line end gives 120001 lines in all.
  block += "last";  // a last line without an end
  lines.push_back("last");
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    test::WorkThreads use(threads);
    std::vector<std::string> seen(lines.size());
    ASSERT_TRUE(parse_lines_side_by_side(block, [&](int64_t k, std::string_view line) {
      // Refusing any index out of range or already seen turns a duplicate or stray index into a
      // failed parse.
      if (k < 0 || k >= static_cast<int64_t>(seen.size()) || !seen[k].empty()) return false;
      seen[k] = std::string(line) + "|";
      return true;
    }));
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string want = lines[k];
      if (!want.empty() && want.back() == '\r') want.pop_back();
      ASSERT_EQ(seen[k], want + "|") << k;
    }
    // Refusing only index 99999 makes the whole call return false.
    EXPECT_FALSE(parse_lines_side_by_side(block, [](int64_t k, std::string_view) { return k != 99999; }));
  }
}

}  // namespace
}  // namespace qv
