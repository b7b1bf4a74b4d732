/*
 * Tests per-character widths and byte sizes, and truncate_text, which copies the longest prefix
 * whose count of bytes ('b') or display columns ('w') stays within a limit. It returns the count
 * used, or -1 for a broken multibyte sequence or an unknown mode. It also tests the owned-memory
 * helpers and the processor count.
 */
#include "common/text/text_truncate.h"

#include <gtest/gtest.h>

#include "common/owned_memory.h"
#include "common/programs/processors.h"

namespace qv {
namespace {

constexpr auto kWin = PathStyle::Windows;
constexpr auto kPosix = PathStyle::Posix;
const std::string kHyoSjis = "\x95\x5C";      // 表
const std::string kHyoUtf8 = "\xE8\xA1\xA8";  // 表

TEST(CharSizes, WidthAndBytesPerStyle) {
  // Display width switches from 1 to 2 columns between 0x7F and 0x80.
  EXPECT_EQ(char_display_width(U'\x7F'), 1);
  EXPECT_EQ(char_display_width(U'\x80'), 2);
  struct Case {
    char32_t c;
    int windows, posix;
  };
  // Windows style counts 2 bytes for U+8868, 1 byte for half-width U+FF71 and -1 for a character
  // outside its set; Posix style gives the UTF-8 length of each.
  const Case cases[] = {{U'a', 1, 1}, {U'\0', 1, 1}, {U'\u8868', 2, 3}, {U'\uFF71', 1, 3}, {U'\U0001F600', -1, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(char_byte_length(c.c, kWin), c.windows) << static_cast<uint32_t>(c.c);
    EXPECT_EQ(char_byte_length(c.c, kPosix), c.posix) << static_cast<uint32_t>(c.c);
  }
}

TEST(TruncateText, CutsBeforeTheCharacterThatWouldPassTheLimit) {
  struct Case {
    std::string text;
    PathStyle style;
    char mode;
    int limit;
    std::string out;
    int sum;
  };
  // The terminator counts only when it still fits. "abc" under a limit of 10 sums 4, under 3 sums
  // 3, and under 2 is cut to "ab". Under 'w' a 3-byte UTF-8 character counts 2 columns, so a limit
  // of 2 keeps it, while under 'b' the same limit keeps nothing.
  const Case cases[] = {
      // Past the characters every position counts 1: "abc" and its terminator.
      {"abc", kPosix, 'b', 10, "abc", 4},
      {"abc", kPosix, 'b', 3, "abc", 3},
      {"abc", kPosix, 'b', 2, "ab", 2},
      {kHyoSjis + "a", kWin, 'b', 10, kHyoSjis + "a", 5},
      {kHyoSjis + "a", kWin, 'b', 2, kHyoSjis, 2},
      {kHyoSjis + "a", kWin, 'b', 1, "", 0},
      {kHyoUtf8 + "a", kPosix, 'b', 3, kHyoUtf8, 3},
      {kHyoUtf8 + "a", kPosix, 'b', 2, "", 0},
      {kHyoUtf8 + "a", kPosix, 'w', 2, kHyoUtf8, 2},
      {kHyoUtf8 + "a", kPosix, 'w', 3, kHyoUtf8 + "a", 3},
      {kHyoSjis + "a", kWin, 'w', 3, kHyoSjis + "a", 3},
      {"\xB1" "b", kWin, 'w', 2, "\xB1", 2},  // half-width kana: one byte, two columns
      {"\xB1" "b", kWin, 'b', 2, "\xB1" "b", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + c.mode + " " + std::to_string(c.limit));
    // The out text starts as "stale" so each case shows that a successful call replaces it.
    std::string out = "stale";
    EXPECT_EQ(truncate_text(c.text, c.limit, out, c.mode, c.style), c.sum);
    EXPECT_EQ(out, c.out);
  }
}

TEST(TruncateText, ShorthandsEmptyAndBadInput) {
  std::string out = "stale";
  EXPECT_EQ(truncate_text_width(kHyoUtf8 + "a", 2, out), 2);
  EXPECT_EQ(out, kHyoUtf8);
  EXPECT_EQ(truncate_text_bytes(kHyoSjis + "a", 2, out, kWin), 2);
  EXPECT_EQ(out, kHyoSjis);
  // An empty text sums 0 and clears out.
  EXPECT_EQ(truncate_text("", 5, out, 'b'), 0);
  EXPECT_EQ(out, "");
  out = "stale";
  EXPECT_EQ(truncate_text("a\x95", 5, out, 'b', kWin), -1) << "a lead byte without its trail";
  EXPECT_EQ(truncate_text("a\xFF", 5, out, 'b', kPosix), -1);
  EXPECT_EQ(truncate_text("abc", 5, out, 'x'), -1);
  // All three failures return -1 and leave out exactly as it was.
  EXPECT_EQ(out, "stale");
}

TEST(OwnedMemory, ZeroedArraysAndOwnedTexts) {
  std::unique_ptr<int[]> numbers;
  // alloc_zeroed reports 1 even for a count of 0, which leaves the pointer null instead of
  // allocating.
  EXPECT_EQ(alloc_zeroed(numbers, 4), 1);
  ASSERT_TRUE(numbers);
  EXPECT_EQ(numbers[3], 0);
  EXPECT_EQ(alloc_zeroed(numbers, 0), 1);
  EXPECT_FALSE(numbers);
  EXPECT_EQ(alloc_zeroed(numbers, 2), 1);
  free_and_null(numbers);
  EXPECT_FALSE(numbers);

  OwnedTextData owned;
  // The recorded size includes the terminator: "name" gives 5 and "" gives 1, while
  // clear_owned_text drops to 0 and empties the text.
  EXPECT_EQ(set_owned_text(owned, "name"), "name");
  EXPECT_EQ(owned.size, 5);
  set_owned_text(owned, "");
  EXPECT_EQ(owned.size, 1);
  clear_owned_text(owned);
  EXPECT_EQ(owned.size, 0);
  EXPECT_TRUE(owned.text.empty());
}

TEST(Processors, CountIsPositive) { EXPECT_GE(get_processor_count(), 1); }

}  // namespace
}  // namespace qv
