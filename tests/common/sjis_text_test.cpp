#include "common/text/sjis_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr auto kWin = PathStyle::Windows;
constexpr auto kPosix = PathStyle::Posix;

// "表" in CP932 ends in 0x5C, the byte of "\"; "ソ" too.
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";

TEST(SjisText, ByteClassesFollowTheScanThatRestartsAfterABrokenPair) {
  const std::string text = "a" + kHyo + "\x95" "A" "\x95" "\x20" "b";
  //                        0   1 2       3       4    5        6      7
  EXPECT_EQ(is_sjis_double_byte(text, 0), 0);
  EXPECT_EQ(is_sjis_double_byte(text, 1), 1);
  EXPECT_EQ(is_sjis_double_byte(text, 2), 2);
  EXPECT_EQ(is_sjis_double_byte(text, 3), 1);
  EXPECT_EQ(is_sjis_double_byte(text, 4), 2) << "'A' (0x41) is a trail byte";
  EXPECT_EQ(is_sjis_double_byte(text, 5), 1);
  EXPECT_EQ(is_sjis_double_byte(text, 6), 0) << "a blank cannot end a double-byte character";
  EXPECT_EQ(is_sjis_double_byte(text, 7), 0);
  EXPECT_EQ(is_sjis_double_byte(text, -1), 0);
  EXPECT_EQ(is_sjis_double_byte(text, 8), 0);
}

TEST(SjisText, ClassifyKeepsWaitingForATrailAfterANonTrailByte) {
  // Lead, blank (no trail: marked single), then 0x5C is taken as the trail.
  EXPECT_EQ(classify_sjis_bytes("\x95 \\x"), "1020");
  // Rule A differs here: it restarts, so the 0x5C is single.
  EXPECT_EQ(is_sjis_double_byte("\x95 \\x", 2), 0);
  EXPECT_EQ(classify_sjis_bytes("a" + kHyo + "\\"), "0120");
  EXPECT_EQ(classify_sjis_bytes(""), "");
}

TEST(SjisText, BackslashCopiesLeaveTrailBytesAlone) {
  const std::string text = "c:\\" + kHyo + "\\x";
  EXPECT_EQ(double_backslashes(text, kWin), "c:\\\\" + kHyo + "\\\\x");
  EXPECT_EQ(double_backslashes_plain(text), "c:\\\\\x95\\\\\\\\x");
  EXPECT_EQ(backslashes_to_slashes(text, kWin), "c:/" + kHyo + "/x");
  // UTF-8: every "\" is a character of its own, even after bytes that would
  // be Shift-JIS lead bytes ("表" is E8 A1 A8).
  const std::string utf8 = "\xE8\xA1\xA8\\x";
  EXPECT_EQ(backslashes_to_slashes(utf8, kPosix), "\xE8\xA1\xA8/x");
  EXPECT_EQ(double_backslashes(utf8, kPosix), "\xE8\xA1\xA8\\\\x");
}

TEST(SjisText, FindLastCharSkipsTrailBytes) {
  struct Case {
    std::string text;
    char c;
    PathStyle style;
    std::size_t expected;
  };
  const Case cases[] = {
      {"c:\\data\\" + kHyo, '\\', kWin, 7},
      {"c:\\" + kSo + kHyo, '\\', kWin, 2},
      {kHyo + "x", '\\', kWin, npos},
      {"\\abc", '\\', kWin, 0},
      {"abc", '\\', kWin, npos},
      {"", '\\', kWin, npos},
      // The first byte is compared whatever its class, as in Windows.
      {"\x95" "abc", '\x95', kWin, 0},
      {"/h/\xE8\xA1\xA8/a", '/', kPosix, 6},
      {"\xE8\xA1\xA8", '\xA8', kPosix, npos},
      {"a.b.c", '.', kPosix, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_last_char(c.text, c.c, c.style), c.expected) << c.text;
}

TEST(SjisText, SingleByteCharAt) {
  const std::string text = "d:\\" + kHyo;
  EXPECT_TRUE(is_single_byte_char_at(text, 2, kWin));
  EXPECT_FALSE(is_single_byte_char_at(text, 4, kWin));
  EXPECT_FALSE(is_single_byte_char_at(text, 9, kWin));
  EXPECT_TRUE(is_single_byte_char_at("a/\xC3\xA9", 1, kPosix));
  EXPECT_FALSE(is_single_byte_char_at("a/\xC3\xA9", 3, kPosix));
}

TEST(SjisText, CopyAndAppendReturnTheDestination) {
  std::string d = "old";
  EXPECT_EQ(&copy_string("new", d), &d);
  EXPECT_EQ(d, "new");
  EXPECT_EQ(append_string("er", d), "newer");
}

}  // namespace
}  // namespace qv
