// Reader of the FIDAP neutral file that the ICEM CFD route exports: the
// nodes and every 4-node tetra group (geometry code 5), each group split into
// face-connected regions, the regions numbered by size (0 the largest).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// Reads `path`. Outputs: node count and coordinates (node n of the file at
// index n-1), tetra count and tetra list (4 0-based node numbers each, in
// the order fourth, third, first, second node of the file's element line),
// region count and the region of each tetra. The file is untrusted: 1 read;
// 0 the file cannot be opened or read (not a regular file, a read error);
// -1 a missing header, counts or section line,
// counts out of range or beyond what the file can hold, a line that does
// not parse, a node number outside 1..node count, more tetras than the
// counts line announces, a section cut short, no tetra group, or no memory.
// Outputs are preset empty and stay empty on -1.
int read_fidap_file(const std::string& path, int32_t& node_count, int32_t& tetra_count,
                    int32_t& region_count, std::vector<Point3fData>& coordinates,
                    std::vector<int32_t>& tetras, std::vector<int32_t>& regions);

}  // namespace qv
