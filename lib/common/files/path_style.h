// The two path and text conventions the utilities understand. Windows style
// keeps the Windows rules byte for byte: "\" separates folders and texts are
// Shift-JIS (CP932), so a trail byte 0x5C is never taken for a separator.
// POSIX style is what the programs use at run time: "/" and UTF-8, where no
// byte of a multibyte character is ever ASCII.
#pragma once

namespace qv {

enum class PathStyle { Windows, Posix };

// The folder separator of a style.
constexpr char separator_of(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

}  // namespace qv
