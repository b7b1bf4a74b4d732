// STL export of a triangle surface, in the binary and the ASCII form. Both
// carry the name "QUORVEL exporting" and give every facet the unit normal of
// its triangle (vertex 1, 2, 3), or (0, 0, 1) for a degenerate triangle.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kernel/core/records.h"

namespace qv {

// A surface to export: `triangle_count` triangles of three 0-based indices
// into `points`. Nothing in it is owned by the writer.
struct StlData {
  std::string path;
  int32_t triangle_count = 0;
  std::span<const Point3fData> points;
  std::span<const int32_t> triangles;  // at least 3 x triangle_count indices
};

// Writes a binary STL file: 80-byte header, uint32 count, 50 bytes a facet.
// 1 written; 0 the file cannot be created; -1 a path shorter than 2
// characters, a negative count, too few indices, an index outside `points`,
// or a failed write (no file is left then).
int write_binary_stl_file(const StlData& data);

// Writes the same surface as an ASCII STL file ("solid" ... "endsolid",
// numbers in "%.8e"). Results as write_binary_stl_file.
int write_ascii_stl_file(const std::string& path, int32_t triangle_count,
                         std::span<const Point3fData> points, std::span<const int32_t> triangles);

}  // namespace qv
