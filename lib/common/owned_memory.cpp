/*
 * Keeps a copy of a text with a size that counts one terminating byte; clearing releases the
 * buffer.
 */
#include "common/owned_memory.h"

namespace qv {

const std::string& set_owned_text(OwnedTextData& owned, std::string_view text) {
  clear_owned_text(owned);
  owned.text.assign(text);
  // "abc" gives 4; an empty text gives 1, unlike the 0 of a cleared one.
  owned.size = static_cast<int32_t>(text.size() + 1);
  return owned.text;
}

void clear_owned_text(OwnedTextData& owned) {
  owned.size = 0;
  std::string().swap(owned.text);
}

}  // namespace qv
