/*
 * Byte-class based text helpers for CP932 and UTF-8 paths. Each function that must tell a lone
 * byte from part of a multibyte character first marks every byte through char_marks or
 * classify_sjis_bytes, then acts only on bytes marked '0', so a 0x5C that is the trail byte of a
 * CP932 character is never taken for a backslash.
 */
#include "common/text/sjis_text.h"

namespace qv {
namespace {

// Marks of a text by the character rules of its style: '0' for a single-byte
// character. UTF-8 needs no state: bytes below 0x80 are always characters of
// their own.
std::string char_marks(std::string_view text, PathStyle style) {
  if (style == PathStyle::Windows) return classify_sjis_bytes(text);
  std::string marks(text.size(), '0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // Lead bytes of multibyte UTF-8 characters are marked '1', continuation bytes '2'; callers
    // only test for '0'.
    if (b >= 0xC0) marks[i] = '1';
    else if (b >= 0x80) marks[i] = '2';
  }
  return marks;
}

// Copies the source, handing every single-byte "\" to `on_backslash`.
template <typename OnBackslash>
std::string copy_with_backslashes(std::string_view source, PathStyle style, OnBackslash on_backslash) {
  const std::string marks = char_marks(source, style);
  std::string out;
  out.reserve(source.size() + 8);
  for (std::size_t i = 0; i < source.size(); ++i) {
    // In CP932 a trail byte may be 0x5C; its mark is then '2', so it is copied unchanged.
    if (source[i] == '\\' && marks[i] == '0') on_backslash(out);
    else out += source[i];
  }
  return out;
}

}  // namespace

int is_sjis_double_byte(std::string_view text, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= text.size()) return 0;
  // The class of a byte depends on every byte before it, so the scan always starts at the
  // beginning of the text.
  int state = 0;
  for (int k = 0; k <= i; ++k) {
    unsigned char b = static_cast<unsigned char>(text[static_cast<std::size_t>(k)]);
    if (state == 1) state = is_sjis_trail_byte(b) ? 2 : 0;
    else state = is_sjis_lead_byte(b) ? 1 : 0;
  }
  return state;
}

std::string classify_sjis_bytes(std::string_view text) {
  std::string marks(text.size(), '0');
  bool after_lead = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (after_lead) {
      // A byte that cannot end the character leaves the lead waiting.
      if (is_sjis_trail_byte(b)) {
        marks[i] = '2';
        after_lead = false;
      }
    } else if (is_sjis_lead_byte(b)) {
      marks[i] = '1';
      after_lead = true;
    }
  }
  return marks;
}

std::string& copy_string(std::string_view source, std::string& destination) {
  destination.assign(source);
  return destination;
}

std::string& append_string(std::string_view source, std::string& destination) {
  destination.append(source);
  return destination;
}

std::string double_backslashes(std::string_view source, PathStyle style) {
  return copy_with_backslashes(source, style, [](std::string& out) { out += "\\\\"; });
}

std::string double_backslashes_plain(std::string_view source) {
  std::string out;
  out.reserve(source.size() + 8);
  for (char c : source) {
    out += c;
    if (c == '\\') out += c;
  }
  return out;
}

std::string backslashes_to_slashes(std::string_view source, PathStyle style) {
  return copy_with_backslashes(source, style, [](std::string& out) { out += '/'; });
}

std::size_t find_last_char(std::string_view text, char c, PathStyle style) {
  if (text.empty()) return std::string_view::npos;
  const std::string marks = char_marks(text, style);
  // Index 0 is tested after the loop so the unsigned counter never steps below zero.
  for (std::size_t i = text.size() - 1; i >= 1; --i)
    if (text[i] == c && marks[i] == '0') return i;
  if (text[0] == c && (style == PathStyle::Windows || marks[0] == '0')) return 0;
  return std::string_view::npos;
}

bool is_single_byte_char_at(std::string_view text, std::size_t i, PathStyle style) {
  if (i >= text.size()) return false;
  // In UTF-8 every byte from 0x80 on belongs to a multibyte character.
  if (style == PathStyle::Posix) return static_cast<unsigned char>(text[i]) < 0x80;
  // Marks depend only on earlier bytes, so classifying the prefix through byte i is enough.
  return classify_sjis_bytes(text.substr(0, i + 1))[i] == '0';
}

}  // namespace qv
