// Names of what the programs leave beside a project for the user: the
// project's name, a mark and the time ("cube_kept_20240131_090500"),
// numbered from the second one made in a second on
// ("cube_kept_20240131_090500_2"). Such a name is taken only where nothing
// has it yet, so it never stands for another program's file.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace qv {

// Bytes of the project's name that a stamped name takes at most, leaving
// room for the mark, the time, a number, an extension and the hidden marks
// of a file being written within a name's 255 bytes.
inline constexpr std::size_t kStampedNameStemBytes = 200;

// The project's name `sys_name` without its extension and leading dots (a
// stamped name is never hidden), cut at a character boundary to at most
// kStampedNameStemBytes, then `mark`.
std::string stamped_name_prefix(const std::string& sys_name, std::string_view mark);

// `prefix` and `time` as "yyyymmdd_hhmmss".
std::string stamped_name(const std::string& prefix, const std::tm& time);

// `name` with "_<attempt>" from the second attempt on.
std::string numbered_name(const std::string& name, int attempt);

}  // namespace qv
