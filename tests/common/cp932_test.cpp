#include "common/text/cp932.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/code_converter.h"
#include "platform/last_error.h"
#include "support/failing_allocations.h"

namespace qv {
namespace {

// UTF-8 and CP932 forms of the same characters.
struct Pair {
  std::string utf8, cp932;
};
const Pair kPairs[] = {
    {"abc", "abc"},
    {"\xE8\xA1\xA8", "\x95\x5C"},           // 表: trail byte 0x5C
    {"\xE3\x82\xBD", "\x83\x5C"},           // ソ
    {"\xEF\xBD\xB1", "\xB1"},               // half-width ｱ
    {"\xE2\x91\xA0", "\x87\x40"},           // ①, a CP932 extension
    {"\xEF\xBD\x9E", "\x81\x60"},           // full-width tilde as CP932 maps it
    {"\xE6\x82\xA3\xE8\x80\x85 A", "\x8A\xB3\x8E\xD2 A"},  // 患者 A
};

TEST(Cp932, RoundTrip) {
  for (const auto& p : kPairs) {
    EXPECT_EQ(utf8_to_cp932(p.utf8), p.cp932) << p.utf8;
    EXPECT_EQ(cp932_to_utf8(p.cp932), p.utf8) << p.utf8;
  }
}

TEST(Cp932, CutsAtACharacterBoundary) {
  const std::string name = "a\xE8\xA1\xA8" "b";  // a表b
  EXPECT_EQ(utf8_to_cp932(name, 2), "a") << "表 needs two bytes";
  EXPECT_EQ(utf8_to_cp932(name, 3), "a\x95\x5C");
  EXPECT_EQ(utf8_to_cp932(name, 0), "");
  EXPECT_EQ(cp932_to_utf8("a\x95\x5C", 3), "a");
  EXPECT_EQ(cp932_to_utf8("a\x95\x5C", 4), "a\xE8\xA1\xA8");
}

TEST(Cp932, BadInputIsReplacedNotLost) {
  EXPECT_EQ(utf8_to_cp932("a\xF0\x9F\x98\x80" "b"), "a?b") << "an emoji has no CP932 form";
  EXPECT_EQ(utf8_to_cp932("a\xFF" "b"), "a?b") << "malformed UTF-8";
  EXPECT_EQ(utf8_to_cp932("a\xE8\xA1"), "a?") << "cut inside a character";
  EXPECT_EQ(utf8_to_cp932("a\xF0\x9F\x98\x80", 1), "a") << "no room for the replacement";
  EXPECT_EQ(cp932_to_utf8("a\x95"), "a\xEF\xBF\xBD") << "a lead byte without its trail";
}

TEST(Cp932, PrefixWithinACp932ByteCount) {
  const std::string a = "\xE3\x81\x82";  // あ: three bytes in UTF-8, two in CP932
  std::string forty, thirty_one;
  for (int i = 0; i < 40; ++i) forty += a;
  for (int i = 0; i < 31; ++i) thirty_one += a;
  EXPECT_EQ(utf8_prefix_within_cp932(std::string(70, 'n'), 63), std::string(63, 'n'));
  EXPECT_EQ(utf8_prefix_within_cp932("n" + forty, 63), "n" + thirty_one);
  EXPECT_EQ(utf8_prefix_within_cp932("nn" + forty, 63), "nn" + thirty_one.substr(0, 30 * 3));
  // A character CP932 lacks is stored as "?": one byte.
  EXPECT_EQ(utf8_prefix_within_cp932("\xF0\x9F\x98\x80" "ab", 2), "\xF0\x9F\x98\x80" "a");
  EXPECT_EQ(utf8_prefix_within_cp932("short", 63), "short");
  EXPECT_EQ(utf8_prefix_within_cp932(a, 1), "");
}

// ASCII is the same bytes in UTF-8 and in CP932, as the system's converter
// (the oracle) gives them: a text of ASCII alone converts, and is cut,
// without a converter, which a system may lack; any other text needs one.
TEST(Cp932, AsciiNeedsNoConverter) {
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  for (const auto& [to, from] : {std::pair{"CP932", "UTF-8"}, {"UTF-8", "CP932"}}) {
    CodeConverter oracle(to, from);
    ASSERT_TRUE(oracle.is_open()) << from << " to " << to;
    std::string_view input = ascii;
    std::string converted;
    ASSERT_EQ(oracle.convert(input, converted, ascii.size()), CodeConverter::Stop::Done);
    EXPECT_EQ(converted, ascii) << from << " to " << to;
  }
  const test::MissingConverters missing;
  EXPECT_EQ(utf8_to_cp932(ascii), ascii);
  EXPECT_EQ(cp932_to_utf8(ascii), ascii);
  EXPECT_EQ(utf8_to_cp932("abc", 2), "ab");
  EXPECT_EQ(utf8_to_cp932("a\xE8\xA1\xA8"), std::nullopt) << "表";
  EXPECT_EQ(last_error_number(), EINVAL);
  EXPECT_EQ(cp932_to_utf8("a\x95\x5C"), std::nullopt);
  EXPECT_EQ(last_error_number(), EINVAL);
}

// A converter that cannot be had (its memory ran out) fails the
// conversion: no text is given as empty. An empty text needs none. A
// prefix kept for a field counts what cannot be converted now by its UTF-8
// bytes, so it still fits.
TEST(Cp932, AConversionWithoutItsConverterFails) {
  const std::string a = "\xE3\x81\x82";  // あ: three bytes in UTF-8, two in CP932
  const struct {
    const char* what;
    std::function<std::optional<std::string>()> convert;
  } conversions[] = {
      {"to CP932", [&] { return utf8_to_cp932(a); }},
      {"from CP932", [] { return cp932_to_utf8("\x95\x5C"); }},
  };
  for (const auto& c : conversions) {
    SCOPED_TRACE(c.what);
    test::FailingAllocations failing(1);
    EXPECT_EQ(c.convert(), std::nullopt);
    EXPECT_EQ(last_error_number(), ENOMEM);
    EXPECT_TRUE(failing.failed());
  }
  {
    test::FailingAllocations failing(1);
    EXPECT_EQ(utf8_to_cp932(""), "");
    EXPECT_EQ(cp932_to_utf8(""), "");
    EXPECT_FALSE(failing.failed());
  }
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += a;
  const std::string thirty = forty.substr(0, 30 * 3);
  std::string kept;
  {
    test::FailingAllocations failing(1);  // the first character's converter
    kept = utf8_prefix_within_cp932(forty, 62);
  }
  EXPECT_EQ(kept, thirty) << "3 + 29 x 2 bytes";
}

TEST(Cp932, StrictWideConversions) {
  auto wide = multibyte_to_wide("a\x95\x5C", PathStyle::Windows);
  ASSERT_TRUE(wide);
  EXPECT_EQ(*wide, U"a\u8868");
  EXPECT_EQ(wide_to_multibyte(*wide, PathStyle::Windows), "a\x95\x5C");
  EXPECT_EQ(wide_to_multibyte(*wide, PathStyle::Posix), "a\xE8\xA1\xA8");
  EXPECT_FALSE(multibyte_to_wide("a\x95", PathStyle::Windows));
  EXPECT_FALSE(multibyte_to_wide("a\xFF", PathStyle::Posix));
  EXPECT_FALSE(wide_to_multibyte(U"\U0001F600", PathStyle::Windows));
  EXPECT_EQ(multibyte_to_wide("", PathStyle::Posix), std::u32string());
}

}  // namespace
}  // namespace qv
