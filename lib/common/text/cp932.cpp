#include "common/text/cp932.h"

#include <algorithm>
#include <cerrno>

#include "common/text/sjis_text.h"
#include "platform/code_converter.h"
#include "platform/last_error.h"

namespace qv {
namespace {

const char* code_of(PathStyle style) { return style == PathStyle::Windows ? "CP932" : "UTF-8"; }

// Bytes to step over at a sequence iconv refused: a whole well-formed UTF-8
// character (one CP932 lacks), else the single bad byte.
std::size_t utf8_bad_length(std::string_view input) {
  const unsigned char lead = static_cast<unsigned char>(input[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (length > input.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(input[i]) & 0xC0) != 0x80) return 1;
  return length;
}

// A lead and trail pair that maps to nothing is one bad character.
std::size_t cp932_bad_length(std::string_view input) {
  return input.size() >= 2 && is_sjis_lead_byte(static_cast<unsigned char>(input[0])) &&
                 is_sjis_trail_byte(static_cast<unsigned char>(input[1]))
             ? 2
             : 1;
}

// Converts as much as fits into max_bytes, putting `replacement` in place of
// each sequence that cannot be converted; none when no converter can be had.
std::optional<std::string> convert_lenient(const char* to, const char* from, std::string_view input,
                                           std::size_t max_bytes, std::string_view replacement,
                                           std::size_t (*bad_length)(std::string_view)) {
  // ASCII is the same bytes in both codes: it needs no converter, which a
  // system may lack.
  if (std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(input.substr(0, max_bytes));
  std::string out;
  CodeConverter converter(to, from);
  if (!converter.is_open()) {
    errno = converter.open_error();
    set_last_error_from_errno(std::string("no conversion from ") + from + " to " + to);
    return std::nullopt;
  }
  while (!input.empty()) {
    // Neither direction grows a text by more than three times.
    const std::size_t room = std::min(max_bytes - out.size(), 3 * input.size() + 4);
    const auto stop = converter.convert(input, out, room);
    if (stop == CodeConverter::Stop::Done || stop == CodeConverter::Stop::Full) break;
    if (out.size() + replacement.size() > max_bytes) break;
    out += replacement;
    if (stop == CodeConverter::Stop::Incomplete) break;  // the rest is one cut character
    input.remove_prefix(bad_length(input));
  }
  return out;
}

}  // namespace

std::optional<std::string> utf8_to_cp932(std::string_view text, std::size_t max_bytes) {
  return convert_lenient("CP932", "UTF-8", text, max_bytes, "?", utf8_bad_length);
}

std::string utf8_prefix_within_cp932(std::string_view text, std::size_t max_bytes) {
  std::size_t kept = 0, cp932_bytes = 0;
  while (kept < text.size()) {
    const std::size_t length = utf8_bad_length(text.substr(kept));
    const std::optional<std::string> character = utf8_to_cp932(text.substr(kept, length));
    cp932_bytes += character ? character->size() : length;
    if (cp932_bytes > max_bytes) break;
    kept += length;
  }
  return std::string(text.substr(0, kept));
}

std::optional<std::string> cp932_to_utf8(std::string_view bytes, std::size_t max_bytes) {
  return convert_lenient("UTF-8", "CP932", bytes, max_bytes, "\xEF\xBF\xBD", cp932_bad_length);
}

std::optional<std::u32string> multibyte_to_wide(std::string_view text, PathStyle style) {
  CodeConverter converter("UTF-32LE", code_of(style));
  std::string raw;
  if (converter.convert(text, raw, 4 * text.size()) != CodeConverter::Stop::Done) return std::nullopt;
  std::u32string wide(raw.size() / 4, U'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(raw.data() + 4 * i);
    wide[i] = static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  return wide;
}

std::optional<std::string> wide_to_multibyte(std::u32string_view text, PathStyle style) {
  std::string raw;
  raw.reserve(4 * text.size());
  for (char32_t c : text)
    for (int shift = 0; shift < 32; shift += 8) raw += static_cast<char>((c >> shift) & 0xFF);
  CodeConverter converter(code_of(style), "UTF-32LE");
  std::string_view input = raw;
  std::string out;
  if (converter.convert(input, out, raw.size()) != CodeConverter::Stop::Done) return std::nullopt;
  return out;
}

}  // namespace qv
