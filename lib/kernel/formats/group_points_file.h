// The group-points file: a short text list of marker points (at most 300).
//   "#QVgroup-points_v60", the count ("%d"), one "%f %f %f" line per point, "END".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// Most points a group-points file carries; longer lists are cut to this.
inline constexpr int32_t kMaxGroupPoints = 300;

// Reads the points of a group-points file (any version suffix after
// "#QVgroup-points"; lines may end in CR LF). `count` and `points` are
// cleared first. 1 read; 0 the file cannot be opened or read (not a regular
// file, a read error); -1 a path of at most
// one character, a bad header or count (not above 0), a missing or short
// point line, or no memory (the outputs stay empty).
int read_group_points_file(const std::string& path, int32_t& count,
                           std::vector<Point3fData>& points);

// Writes the first min(count, 300) of `points`. 1 written, or nothing to
// write (count 0 or less: no file); 0 the file cannot be created; -1 a path
// shorter than 2 characters, fewer points than the count, or a failed write
// (no file is left then).
int write_group_points_file(const std::string& path, int32_t count,
                            std::span<const Point3fData> points);

}  // namespace qv
