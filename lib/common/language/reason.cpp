/*
 * Translates a reason's key and fills its %1 and %2 placeholders with its two numbers.
 */
#include "common/language/reason.h"

#include "common/language/localize.h"

namespace qv {

std::string translate_reason(const Localize& localize, const Reason& reason) {
  const std::string text = localize.Translate(reason.key);
  std::string filled;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    // Only "%1" and "%2" are replaced; "%3", any other "%" and a final "%" are copied as they
    // stand.
    if (text[at] == '%' && (next == '1' || next == '2')) {
      filled += std::to_string(reason.numbers[static_cast<std::size_t>(next - '1')]);
      ++at;
    } else {
      filled += text[at];
    }
  }
  return filled;
}

}  // namespace qv
