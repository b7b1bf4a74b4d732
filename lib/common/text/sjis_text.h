// Shift-JIS aware text operations: byte classes, copies with backslash
// handling and the search for a character that is not half of a double-byte
// character. Functions taking a PathStyle read the text as CP932 in Windows
// style and as UTF-8 in POSIX style.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/files/path_style.h"

namespace qv {

// Byte classes of Shift-JIS: a lead byte is 0x81-0x9F or 0xE0-0xFC, a trail
// byte 0x40-0xFC except 0x7F.
constexpr bool is_sjis_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool is_sjis_trail_byte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Class of byte i of a Shift-JIS text: 1 lead byte, 2 trail byte, 0 a
// single-byte character (also when i lies outside the text). A byte after a
// lead byte that is no trail byte is single and is not tested as a lead.
int is_sjis_double_byte(std::string_view text, int i);

// One mark a byte of a Shift-JIS text: '0' single-byte character, '1' lead
// byte, '2' trail byte. After a lead byte, bytes that are no trail byte are
// marked '0' and the next byte is again tested as a trail. The marks are as
// long as the text.
std::string classify_sjis_bytes(std::string_view text);

// Copies the source into the destination / appends it to the destination;
// both return the destination.
std::string& copy_string(std::string_view source, std::string& destination);
std::string& append_string(std::string_view source, std::string& destination);

// A copy in which every "\" that is a single-byte character is written twice
// (bytes of multibyte characters are copied as they are).
std::string double_backslashes(std::string_view source, PathStyle style = PathStyle::Posix);

// A copy in which every byte 0x5C is written twice, whatever character it is part of.
std::string double_backslashes_plain(std::string_view source);

// A copy in which every "\" that is a single-byte character becomes "/".
std::string backslashes_to_slashes(std::string_view source, PathStyle style = PathStyle::Posix);

// Position of the last occurrence of byte c that is a single-byte character,
// or npos. In Windows style the first byte is compared without regard to its
// class, as the Windows routine did.
std::size_t find_last_char(std::string_view text, char c, PathStyle style = PathStyle::Posix);

// True when byte i of the text is a single-byte character.
bool is_single_byte_char_at(std::string_view text, std::size_t i, PathStyle style);

}  // namespace qv
