// Surface nodes moved along their averaged normals.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// Moves every node of triangles[3 * triangle_count] by *distance along the
// unit mean of its triangles' unit normals (summed in double; a degenerate
// triangle adds no normal but counts in the mean; (0, 0, 1) when the mean
// is too short to be made unit). Nodes of no triangle keep their place.
// moved gets node_count points. 1; -1 when node_count <= 0, a triangle
// names a node outside 0..node_count-1 or memory fails (moved empty).
int offset_surface_nodes(int node_count, int triangle_count, const Point3fData* points,
                         const int32_t* triangles, const float* distance,
                         std::vector<Point3fData>& moved);

}  // namespace qv
