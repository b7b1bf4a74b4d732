// Cutting a multibyte text to a number of bytes or of display columns,
// never inside a character. The text is CP932 in Windows style and UTF-8 in
// POSIX style.
#pragma once

#include <string>
#include <string_view>

#include "common/files/path_style.h"

namespace qv {

// Display columns of a character: 2 from code 128 on, else 1.
int char_display_width(char32_t c);

// Bytes of a character in the code of the style (CP932 or UTF-8); -1 when
// the code has no form for it.
int char_byte_length(char32_t c, PathStyle style = PathStyle::Posix);

// Keeps the leading characters of `text` whose sizes add up to at most
// `limit`: mode 'b' counts bytes, mode 'w' display columns. The walk covers
// one position a byte of the text plus one, and every position past the
// characters (the terminator and the slack left by multibyte characters)
// counts 1. Returns that sum; an empty text gives "" and 0; -1 for another
// mode or a text that is no valid multibyte text (out untouched).
int truncate_text(std::string_view text, int limit, std::string& out, char mode,
                  PathStyle style = PathStyle::Posix);

// truncate_text in mode 'w' and in mode 'b'.
int truncate_text_width(std::string_view text, int limit, std::string& out, PathStyle style = PathStyle::Posix);
int truncate_text_bytes(std::string_view text, int limit, std::string& out, PathStyle style = PathStyle::Posix);

}  // namespace qv
