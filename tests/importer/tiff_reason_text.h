// The TIFF reader's reasons as the user reads them in English.
#pragma once

#include <string>

#include "importer/tiff/tiff_reasons.h"
#include "support/english_reasons.h"

namespace qv::test {

inline std::string tiff_reason_english(const Reason& reason) {
  return english_reason<tiff_reason_messages>(reason);
}

}  // namespace qv::test
