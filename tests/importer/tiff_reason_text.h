// The TIFF reader's reasons as the user reads them in English, so that a
// test states a reason as its text.
#pragma once

#include <string>

#include "common/language/localize.h"
#include "common/language/reason.h"
#include "importer/tiff/tiff_reasons.h"

namespace qv::test {

inline std::string tiff_reason_english(const Reason& reason) {
  static const Localize localize = [] {
    Localize english;
    english.AddMessages(tiff_reason_messages());
    return english;
  }();
  return translate_reason(localize, reason);
}

}  // namespace qv::test
