// A surface's triangles bucketed into a 9 x 9 x 9 grid of cells, so that a
// probe near a point meets only the triangles of the cells around it.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

inline constexpr int kGridCellsPerAxis = 9;
inline constexpr int kGridCells = kGridCellsPerAxis * kGridCellsPerAxis * kGridCellsPerAxis;

// Points per bucketed triangle: its three vertices, then its centroid.
inline constexpr int kGridTrianglePoints = 4;

// planes[axis] (0 x, 1 y, 2 z) are the ten ascending planes that bound the
// nine cells of that axis. Cell (x, y, z) has index z·81 + y·9 + x; its
// list holds, ascending, the triangles whose bounding sphere reaches it.
// The grid owns its arrays; assigning a fresh grid releases them.
struct TriangleGridData {
  float planes[3][kGridCellsPerAxis + 1] = {};
  int32_t triangle_count = 0;
  std::vector<Point3fData> triangles;  // kGridTrianglePoints per triangle
  std::vector<float> radii;  // largest centroid-to-vertex distance of each
  int32_t cell_counts[kGridCells] = {};
  std::vector<int32_t> cell_lists[kGridCells];
};

// Buckets triangles[3 * triangle_count] (ids into nodes) into `grid`. The
// planes span the box of all vertices and centroids in nine equal cells,
// widened by 0.1 at both ends; each triangle is listed in every cell that
// the box of its bounding sphere (centroid ± radius) touches.
// 1 built; 0 when there are no triangles; -1 when memory fails. On 0 and -1
// the grid is empty, its planes 0..9 on every axis.
int build_triangle_grid(int triangle_count, const Point3fData* nodes, const int32_t* triangles,
                        TriangleGridData& grid);

namespace detail {

// The cell (0..8) of coordinate v between the ten ascending planes: the
// first k with planes[k] <= v <= planes[k + 1]; else 8 when v lies at or
// beyond planes[0], 0 otherwise.
int grid_cell(const float planes[kGridCellsPerAxis + 1], float v);

// The largest distance (compute_distance) from `centroid` to a vertex of
// triangle[3]: the radius of the triangle's bounding sphere.
float bounding_radius(const Point3fData* triangle, const Point3fData& centroid);

// Whether a grid is whole: arrays as long as its counts say and every
// listed triangle below its triangle count.
bool grid_is_consistent(const TriangleGridData& grid);

}  // namespace detail
}  // namespace qv
