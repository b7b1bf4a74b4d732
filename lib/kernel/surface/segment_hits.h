// Which triangles of a masked surface a segment crosses, and which of 13
// sample points of each lies nearest the crossing.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// The sample points of a triangle V0, V1, V2, by index: 0-2 the vertices;
// 3-5 the edge midpoints Mj of Vj and Vj+1 (cyclic); 6 the centroid G;
// 7-9 (Vj + Mj + G) / 3; 10-12 (Mj + Vj+1 + G) / 3.
inline constexpr int kTriangleSamples = 13;

// For the triangles of triangles[3 * triangle_count] whose three nodes are
// all selected (node_mask nonzero), in order: those whose plane the segment
// (segment[0] to segment[1]) strictly crosses at a point inside (angle-sum
// test). Each hit gives its triangle index and the index of the sample
// point nearest the crossing (the lower index on a tie); hit_count of each.
// 1 (possibly with no hits); 0 when no triangle is selected; -1 when memory
// fails or the segment has no direction. Degenerate triangles are passed
// over.
int find_segment_hits(int triangle_count, const Point3fData* nodes, const int32_t* triangles,
                      const uint8_t* node_mask, const Point3fData segment[2], int32_t& hit_count,
                      std::vector<int32_t>& hit_triangles, std::vector<int32_t>& hit_samples);

}  // namespace qv
