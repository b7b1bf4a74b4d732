// The reasons of the image decoders and of the TIFF reader as the user
// reads them, so that a test states a reason as its text: in English, or in
// Japanese (the key itself).
#pragma once

#include <string>

#include "common/language/localize.h"
#include "common/language/reason.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/tiff/tiff_reasons.h"
#include "support/english_reasons.h"

namespace qv::test {

inline std::string english(const Reason& reason) {
  return english_reason<image_reason_messages, tiff_reason_messages>(reason);
}

inline std::string japanese(const Reason& reason) { return translate_reason(Localize{}, reason); }

}  // namespace qv::test
