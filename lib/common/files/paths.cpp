/*
 * Splits and builds path strings in either PathStyle; in Windows style, separator positions are
 * found so that a Shift-JIS trail byte 0x5C never counts as a separator. extension_start and
 * last_separator decide where name parts begin. The builders first check through folder_prefix
 * that the folder exists, then pass the result to deliver, which refuses anything longer than
 * kMaxPathBytes. Most functions return 0 for an empty input and 1 when done.
 */
#include "common/files/paths.h"

#include <algorithm>
#include <cstdio>

#include "common/text/sjis_text.h"
#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

constexpr auto npos = std::string_view::npos;

// Last position of the native separator that is a character of its own.
std::size_t last_separator(std::string_view path, PathStyle style) {
  // In POSIX style a plain rfind is enough, because no byte of a UTF-8 multibyte character is
  // ASCII.
  return style == PathStyle::Windows ? find_last_char(path, '\\', style) : path.rfind('/');
}

// Where the extension begins, or npos: the last "." when it lies after every
// separator. In Windows style a "/" separates too, so a "." in a folder name
// of "c:/scan.old/p01" is no extension. "." is never a Shift-JIS trail byte.
std::size_t extension_start(std::string_view path, PathStyle style) {
  const std::size_t dot = path.rfind('.');
  if (dot == npos) return npos;
  std::size_t sep = last_separator(path, style);
  if (style == PathStyle::Windows) {
    const std::size_t slash = path.rfind('/');
    if (slash != npos && (sep == npos || slash > sep)) sep = slash;
  }
  // "c:\scan\p01.sys" has its dot at 11, after the separator at 7, so 11 is returned; in
  // "c:/scan.old/p01" the slash at 11 follows the dot at 7, giving npos.
  return (sep == npos || sep < dot) ? dot : npos;
}

bool too_long(std::size_t bytes, std::string_view what) {
  if (bytes <= kMaxPathBytes) return false;
  // Only the first 64 bytes of the path go into the message.
  set_last_error("path longer than " + std::to_string(kMaxPathBytes) + " bytes: " +
                 std::string(what.substr(0, 64)) + "...");
  return true;
}

bool ends_with_separator(std::string_view path, PathStyle style) {
  return !path.empty() && path.back() == separator_of(style) &&
         is_single_byte_char_at(path, path.size() - 1, style);
}

// The folder followed by one separator, for the builders. 1, or -1 when the
// folder does not exist (tested without changing the current folder).
int folder_prefix(std::string_view folder, PathStyle style, std::string& prefix) {
  const std::string folder_text(folder);
  if (!is_folder(folder_text)) {
    set_last_error("no such folder: " + folder_text);
    return -1;
  }
  prefix = folder_text;
  // A separator is added only when one is missing, so "d:\work" and "d:\work\" both give
  // "d:\work\".
  if (!ends_with_separator(prefix, style)) prefix += separator_of(style);
  return 1;
}

// Stores a built path unless it is too long.
int deliver(std::string built, std::string& out) {
  if (too_long(built.size(), built)) return -1;
  out = std::move(built);
  return 1;
}

}  // namespace

int replace_extension(std::string_view path, std::string_view extension, std::string& out, PathStyle style) {
  if (path.empty()) return 0;
  if (too_long(path.size(), path)) return -1;
  // When there is no extension, npos keeps the whole path, so with ".set" both "p01" and "p01.sys"
  // become "p01.set".
  std::string built(path.substr(0, extension_start(path, style)));
  built += extension;
  return deliver(std::move(built), out);
}

int make_temp_project_path(std::string_view folder, std::string& out, PathStyle style) {
  if (folder.empty()) return 0;
  std::string built;
  if (folder_prefix(folder, style, built) != 1) return -1;
  return deliver(built + "qv_tmp" + ".sys", out);
}

int make_numbered_temp_path(std::string_view folder, int n, std::string& out, PathStyle style) {
  // The name has room for exactly three digits: 7 gives "no007.tmp".
  if (folder.empty() || n < 0 || n >= 1000) return 0;
  std::string built;
  if (folder_prefix(folder, style, built) != 1) return -1;
  char name[16];
  std::snprintf(name, sizeof name, "no%03d.tmp", n);
  return deliver(built + name, out);
}

int make_folder_file_path(std::string_view folder, std::string_view name, std::string_view suffix,
                          std::string& out, PathStyle style) {
  if (folder.empty()) return 0;
  std::string built;
  if (folder_prefix(folder, style, built) != 1) return -1;
  built += name;
  built += suffix;
  return deliver(std::move(built), out);
}

int copy_nonempty_path(std::string_view path, std::string& out) {
  if (path.empty()) return 0;
  out.assign(path);
  return 1;
}

int get_base_name(std::string_view path, std::string& out, PathStyle style) {
  if (path.empty()) return 0;
  std::string_view stem = path.substr(0, extension_start(path, style));
  std::size_t sep = last_separator(stem, style);
  // In Windows style a "/" counts only when no backslash separator is found: "c:/scan/p01.sys"
  // gives "p01".
  if (sep == npos && style == PathStyle::Windows) sep = stem.rfind('/');
  out.assign(sep == npos ? stem : stem.substr(sep + 1));
  return 1;
}

int get_file_name(std::string_view path, std::string& out, PathStyle style) {
  if (path.empty()) return 0;
  const std::size_t sep = last_separator(path, style);
  out.assign(sep == npos ? path : path.substr(sep + 1));
  return 1;
}

int get_extension(std::string_view path, std::string& out, PathStyle style) {
  if (path.empty()) return 0;
  const std::size_t dot = extension_start(path, style);
  // This -1 sets no reason in last_error: there is no dot, or the dot lies inside a folder name.
  if (dot == npos) return -1;
  out.assign(path.substr(dot));
  return 1;
}

int get_folder_path(std::string_view path, std::string& out, PathStyle style) {
  if (path.empty()) return 0;
  // With no separator, npos keeps the whole path; otherwise the result has no trailing separator,
  // so "a/b/c" gives "a/b".
  out.assign(path.substr(0, last_separator(path, style)));
  return 1;
}

int get_slash_folder_path(std::string_view path, std::string& out) {
  if (path.empty()) return 0;
  // Splits only at "/", whatever the style.
  out.assign(path.substr(0, path.rfind('/')));
  return 1;
}

std::string normalize_folder_path(std::string_view path, PathStyle style) {
  std::string out(path);
  if (style == PathStyle::Windows) {
    // The trimming below cuts this default "c:\" down to "c:".
    if (out.empty()) out = "c:\\";
    std::replace(out.begin(), out.end(), '/', '\\');
  }
  auto removable = [&](std::size_t i) {
    const char c = out[i];
    if (c == ' ' || c == '\n') return true;
    if (style == PathStyle::Posix) return c == '\r' || c == '/';
    return c == '\\' && is_single_byte_char_at(out, i, style);
  };
  while (out.size() > 1 && removable(out.size() - 1)) out.pop_back();
  return out;
}

std::string make_slash_path(std::string_view path, PathStyle style) {
  if (style == PathStyle::Posix) return std::string(path);
  return backslashes_to_slashes(path, style);
}

}  // namespace qv
