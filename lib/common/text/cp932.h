// Conversions between UTF-8, the code of every string in memory, and CP932,
// the code of the texts the suite's other programs read from project files.
// Results are cut at a character boundary, never inside a character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/path_style.h"

namespace qv {

inline constexpr std::size_t kNoByteLimit = static_cast<std::size_t>(-1);

// Both lenient conversions below give none when the conversion cannot be
// made at all: its converter cannot be opened, for want of memory or of the
// code on this system. The reason is then in last_error, its error number
// ENOMEM when memory ran out. A text of ASCII alone (an empty one too),
// the same bytes in both codes, converts without one.

// UTF-8 text as CP932 bytes for a project file, at most max_bytes long (cut
// before the first character that would not fit). Characters CP932 lacks and
// malformed bytes become "?".
[[nodiscard]] std::optional<std::string> utf8_to_cp932(std::string_view text,
                                                       std::size_t max_bytes = kNoByteLimit);

// The longest leading characters of UTF-8 `text` whose CP932 form (as
// utf8_to_cp932 gives it, "?" for a character CP932 lacks) takes at most
// max_bytes, still as UTF-8: what a project file keeps of a user's text. A
// character that cannot be converted now counts its UTF-8 bytes, which are
// never fewer than its CP932 form takes, so what is kept always fits.
std::string utf8_prefix_within_cp932(std::string_view text, std::size_t max_bytes);

// CP932 bytes read from a project file as UTF-8 for display, at most
// max_bytes long (cut likewise). Bytes that are no CP932 character become
// U+FFFD.
[[nodiscard]] std::optional<std::string> cp932_to_utf8(std::string_view bytes,
                                                       std::size_t max_bytes = kNoByteLimit);

// The characters of a text in the code of a style (CP932 in Windows style,
// UTF-8 in POSIX style); nullopt when the text holds a byte sequence that is
// no character of that code.
std::optional<std::u32string> multibyte_to_wide(std::string_view text, PathStyle style);

// Characters back into the code of a style; nullopt when one of them has no
// form in that code.
std::optional<std::string> wide_to_multibyte(std::u32string_view text, PathStyle style);

}  // namespace qv
