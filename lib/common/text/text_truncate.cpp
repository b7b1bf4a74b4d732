/*
 * Cuts CP932 or UTF-8 text by decoding it to characters, summing each one's byte length or display
 * width, and encoding back the characters that fit.
 */
#include "common/text/text_truncate.h"

#include "common/text/cp932.h"

namespace qv {

int char_display_width(char32_t c) { return c >= 128 ? 2 : 1; }

int char_byte_length(char32_t c, PathStyle style) {
  const auto bytes = wide_to_multibyte(std::u32string_view(&c, 1), style);
  return bytes ? static_cast<int>(bytes->size()) : -1;
}

int truncate_text(std::string_view text, int limit, std::string& out, char mode, PathStyle style) {
  if (mode != 'b' && mode != 'w') return -1;
  if (text.empty()) {
    out.clear();
    return 0;
  }
  const auto wide = multibyte_to_wide(text, style);
  if (!wide) return -1;
  int sum = 0;
  std::size_t kept = wide->size();
  // Example, UTF-8 "aé" (3 bytes) in mode 'b': limit 2 stops at é (1+2>2), keeps "a" and returns
  // 1; limit 3 stops only at the first position past the characters, so kept stays 2, the whole
  // text is kept and 3 is returned.
  for (std::size_t pos = 0; pos <= text.size(); ++pos) {
    const char32_t c = pos < wide->size() ? (*wide)[pos] : U'\0';
    const int size = mode == 'b' ? char_byte_length(c, style) : char_display_width(c);
    if (size < 0) return -1;
    if (sum + size > limit) {
      if (pos < kept) kept = pos;
      break;
    }
    sum += size;
  }
  const auto back = wide_to_multibyte(std::u32string_view(*wide).substr(0, kept), style);
  if (!back) return -1;
  out = *back;
  return sum;
}

int truncate_text_width(std::string_view text, int limit, std::string& out, PathStyle style) {
  return truncate_text(text, limit, out, 'w', style);
}

int truncate_text_bytes(std::string_view text, int limit, std::string& out, PathStyle style) {
  return truncate_text(text, limit, out, 'b', style);
}

}  // namespace qv
