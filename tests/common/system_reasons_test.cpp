// The system's reasons in both languages: every error number of the table
// reads in Japanese until the English twins are registered, and then as the
// system itself words it; other numbers keep the system's text.
#include "common/language/system_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "common/language/localize.h"

namespace qv {
namespace {

bool has_ascii_letter(std::string_view text) {
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

TEST(SystemReasons, EveryNumberReadsInJapaneseAndThenInTheSystemsEnglish) {
  Localize japanese;
  Localize english;
  add_system_reason_messages(english);
  std::set<int> numbers;
  std::set<std::string> texts;
  for (const SystemReason& reason : system_reasons()) {
    SCOPED_TRACE(std::strerror(reason.error_number));
    EXPECT_TRUE(numbers.insert(reason.error_number).second);
    EXPECT_TRUE(texts.insert(std::string(reason.text.japanese)).second);
    const std::string shown = system_reason(reason.error_number, japanese);
    EXPECT_EQ(shown, reason.text.japanese);
    EXPECT_FALSE(shown.empty());
    EXPECT_FALSE(has_ascii_letter(shown));
    // The C library's own words are the English twin.
    EXPECT_EQ(system_reason(reason.error_number, english), std::strerror(reason.error_number));
  }
  // What file and socket work meets most.
  for (int number : {ENOSPC, EFBIG, EPERM, EACCES, EROFS, ENOENT, EEXIST, EISDIR, ENOTDIR, EIO, EDQUOT,
                     ENAMETOOLONG, ELOOP, EXDEV, EMFILE, ENFILE, ENOMEM, EBUSY, ECONNREFUSED, ETIMEDOUT,
                     ECONNRESET, EPIPE})
    EXPECT_TRUE(numbers.count(number)) << std::strerror(number);
}

TEST(SystemReasons, OtherNumbersKeepTheSystemsTextAndNoNumberGivesNone) {
  Localize japanese;
  Localize english;
  add_system_reason_messages(english);
  for (const Localize* localize : {&japanese, &english}) {
    EXPECT_EQ(system_reason(EDOM, *localize), std::strerror(EDOM));
    EXPECT_EQ(system_reason(0, *localize), "");
  }
  EXPECT_EQ(system_reason(ENOSPC, japanese), "ディスクの空き容量が不足しています");
  EXPECT_EQ(system_reason(ENOSPC, english), "No space left on device");
}

}  // namespace
}  // namespace qv
