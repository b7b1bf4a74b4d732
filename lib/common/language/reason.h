// Why a step failed, in a form either language can show: the Japanese text
// that keys its translation in a message table, and the numbers that its
// placeholders %1 and %2 stand for, filled in once the text is translated.
// A reason holds no memory of its own, so that running out of memory can be
// given as one too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class Localize;

struct Reason {
  std::string_view key;  // a Japanese text of a message table; empty for none
  std::array<int64_t, 2> numbers{};

  bool empty() const { return key.empty(); }
  bool operator==(const Reason&) const = default;
};

// The reason in the language of `localize`: its key translated, with each
// "%1" and "%2" replaced by the first and the second number.
std::string translate_reason(const Localize& localize, const Reason& reason);

}  // namespace qv
