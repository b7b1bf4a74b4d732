// Path builders and splitters. Each takes the separator style (path_style.h):
// Windows style keeps the Windows rules byte for byte, POSIX style is what
// the programs use. Results: 1 done, 0 nothing to do (empty input; the output
// is then left as it was), -1 failure. Paths longer than kMaxPathBytes are
// refused by the builders, never cut.
#pragma once

#include <string>
#include <string_view>

#include "common/files/path_style.h"

namespace qv {

// The path with its extension replaced by `extension` (given with its dot,
// such as ".set"), or appended when the file name has none. A "." counts only
// after the last separator (in Windows style both "\" and "/" count, and a
// Shift-JIS trail byte 0x5C does not). Component paths of a project are made
// this way from its ".sys" path.
// 1 done; 0 empty path (out untouched); -1 path or result longer than 511 bytes.
int replace_extension(std::string_view path, std::string_view extension, std::string& out,
                      PathStyle style = PathStyle::Posix);

// "<folder>/qv_tmp.sys". 0 empty folder; -1 no such folder or result too long; 1.
int make_temp_project_path(std::string_view folder, std::string& out, PathStyle style = PathStyle::Posix);

// "<folder>/noNNN.tmp" with n written in three digits. 0 empty folder or n
// outside 0-999; -1 no such folder or result too long; 1.
int make_numbered_temp_path(std::string_view folder, int n, std::string& out,
                            PathStyle style = PathStyle::Posix);

// "<folder>/<name><suffix>". 0 empty folder; -1 no such folder or result too long; 1.
int make_folder_file_path(std::string_view folder, std::string_view name, std::string_view suffix,
                          std::string& out, PathStyle style = PathStyle::Posix);

// Copies a path that is not empty. 0 empty; 1.
int copy_nonempty_path(std::string_view path, std::string& out);

// The file name without folder and extension (extension as in
// replace_extension; in Windows style the folder ends at the last "\", else
// at the last "/"). 0 empty path; 1.
int get_base_name(std::string_view path, std::string& out, PathStyle style = PathStyle::Posix);

// The part after the last separator, or the whole path. 0 empty path; 1.
int get_file_name(std::string_view path, std::string& out, PathStyle style = PathStyle::Posix);

// The extension with its dot (as in replace_extension). 0 empty path; -1 the
// file name has no extension (out untouched); 1.
int get_extension(std::string_view path, std::string& out, PathStyle style = PathStyle::Posix);

// The path cut at its last separator (the separator removed), or the whole
// path. 0 empty path; 1.
int get_folder_path(std::string_view path, std::string& out, PathStyle style = PathStyle::Posix);

// The path cut at its last "/", or the whole path, in either style. 0 empty path; 1.
int get_slash_folder_path(std::string_view path, std::string& out);

// A folder path without trailing separators, blanks and line ends, never
// losing its first character. Windows style: an empty path becomes "c:\",
// every "/" becomes "\", then trailing "\" (not a trail byte 0x5C), blanks
// and LF go, so "" gives "c:" and "d:\data\" gives "d:\data". POSIX style:
// trailing "/", blanks, CR and LF go and an empty path stays empty.
std::string normalize_folder_path(std::string_view path, PathStyle style = PathStyle::Posix);

// The path with "/" separators: in Windows style every single-byte "\"
// becomes "/"; a POSIX path already has them and comes back as it is.
std::string make_slash_path(std::string_view path, PathStyle style = PathStyle::Posix);

}  // namespace qv
