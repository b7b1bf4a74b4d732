// Any bytes as the language file "avsenv": an open file always reads (1),
// and the language agrees with the name read: Japanese only for "japanese",
// English only for "C".
#include <cstdint>
#include <cstdlib>

#include "common/language/localize.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".avsenv");
  qv::Localize localize;
  if (localize.ReadLanguageFile(path) != 1) std::abort();
  const std::string& name = localize.language_name();
  const int32_t expected = name == "japanese" ? qv::Localize::kJapanese
                           : name == "C"      ? qv::Localize::kEnglish
                                              : qv::Localize::kUnknown;
  if (localize.GetLanguage() != expected) std::abort();
  return 0;
}
