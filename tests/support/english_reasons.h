// Reasons (common/language/reason.h) as the user reads them in English, so
// that a test states a reason as its text.
#pragma once

#include <span>
#include <string>

#include "common/language/localize.h"
#include "common/language/message_pair.h"
#include "common/language/reason.h"

namespace qv::test {

// `reason` in English, with the twins of every table that `Tables` (functions
// giving a message table) give.
template <std::span<const MessagePair> (*... Tables)()>
std::string english_reason(const Reason& reason) {
  static const Localize localize = [] {
    Localize english;
    (english.AddMessages(Tables()), ...);
    return english;
  }();
  return translate_reason(localize, reason);
}

}  // namespace qv::test
