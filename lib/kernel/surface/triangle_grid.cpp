/*
 * Builds and checks the cell grid that surface matching searches. build_triangle_grid stores each
 * triangle's vertices, centroid and bounding radius. It spreads nine equal cells per axis over
 * their box, with a margin on the outer planes, and lists each triangle in every cell touched by
 * its centroid ± radius box. grid_cell maps a coordinate to a cell, and grid_is_consistent is the
 * check a reader runs before trusting the lists.
 */
#include "kernel/surface/triangle_grid.h"

#include <algorithm>
#include <climits>
#include <new>

#include "kernel/geometry/measures.h"

namespace qv {
namespace {

// The widening of the outer planes beyond the box.
constexpr float kGridMargin = 0.1f;

void reset(TriangleGridData& grid) {
  grid = TriangleGridData();
  // Planes 0..9 give grid_cell ascending planes even on an empty grid.
  for (auto& axis : grid.planes)
    for (int k = 0; k <= kGridCellsPerAxis; ++k) axis[k] = static_cast<float>(k);
}

float coordinate(const Point3fData& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

namespace detail {

int grid_cell(const float planes[kGridCellsPerAxis + 1], float v) {
  for (int k = 0; k < kGridCellsPerAxis; ++k)
    if (planes[k] <= v && v <= planes[k + 1]) return k;
  // Only values outside the span, or NaN, reach this line: those above the top give 8, and those
  // below planes[0] or NaN give 0.
  return v >= planes[0] ? kGridCellsPerAxis - 1 : 0;
}

float bounding_radius(const Point3fData* triangle, const Point3fData& centroid) {
  float radius = 0;
  for (int k = 0; k < 3; ++k) {
    float distance;
    compute_distance(centroid, triangle[k], &distance);
    radius = std::max(radius, distance);
  }
  return radius;
}

bool grid_is_consistent(const TriangleGridData& grid) {
  const auto count = static_cast<std::size_t>(std::max(grid.triangle_count, 0));
  // This ensures every cell-list entry can index both triangles and radii.
  if (grid.triangles.size() != kGridTrianglePoints * count || grid.radii.size() != count) return false;
  for (int c = 0; c < kGridCells; ++c) {
    if (grid.cell_counts[c] < 0 || grid.cell_lists[c].size() != static_cast<std::size_t>(grid.cell_counts[c]))
      return false;
    for (const int32_t t : grid.cell_lists[c])
      if (t < 0 || static_cast<std::size_t>(t) >= count) return false;
  }
  return true;
}

}  // namespace detail

int build_triangle_grid(int triangle_count, const Point3fData* nodes, const int32_t* triangles,
                        TriangleGridData& grid) {
  reset(grid);
  if (triangle_count <= 0) return 0;
  // The record count, 4 · triangle_count, must fit the int passed to compute_bounding_box.
  if (triangle_count > INT_MAX / kGridTrianglePoints) return -1;  // the box takes an int count
  try {
    const auto count = static_cast<std::size_t>(triangle_count);
    std::vector<Point3fData> records(kGridTrianglePoints * count);
    std::vector<float> radii(count);
    for (std::size_t t = 0; t < count; ++t) {
      Point3fData* r = &records[kGridTrianglePoints * t];
      for (int k = 0; k < 3; ++k) r[k] = nodes[triangles[3 * t + k]];
      compute_centroid(3, r, &r[3]);
      radii[t] = detail::bounding_radius(r, r[3]);
    }
    Point3fData box[2];
    // The box covers every record, so it includes the centroids as well as the vertices.
    compute_bounding_box(static_cast<int>(records.size()), records.data(), box);
    for (int axis = 0; axis < 3; ++axis) {
      const float low = coordinate(box[0], axis);
      // On a flat axis, such as all z equal, size is 0 and the inner planes all sit at low. Only
      // the margins then give cells 0 and 8 any width.
      const float size = (coordinate(box[1], axis) - low) / kGridCellsPerAxis;
      float* planes = grid.planes[axis];
      for (int k = 1; k < kGridCellsPerAxis; ++k) planes[k] = low + k * size;
      planes[0] = low - kGridMargin;
      // The margins keep points on the box faces strictly inside the outer planes.
      planes[kGridCellsPerAxis] = low + kGridCellsPerAxis * size + kGridMargin;
    }
    // Listing each triangle in its cells, in triangle order, leaves every
    // list ascending.
    for (int32_t t = 0; t < triangle_count; ++t) {
      int first[3], last[3];
      for (int axis = 0; axis < 3; ++axis) {
        const float centre = coordinate(records[kGridTrianglePoints * t + 3], axis);
        first[axis] = detail::grid_cell(grid.planes[axis], centre - radii[t]);
        last[axis] = detail::grid_cell(grid.planes[axis], centre + radii[t]);
      }
      for (int z = first[2]; z <= last[2]; ++z)
        for (int y = first[1]; y <= last[1]; ++y)
          for (int x = first[0]; x <= last[0]; ++x)
            grid.cell_lists[(z * kGridCellsPerAxis + y) * kGridCellsPerAxis + x].push_back(t);
    }
    // The counts mirror the list sizes, as grid_is_consistent requires.
    for (int c = 0; c < kGridCells; ++c) grid.cell_counts[c] = static_cast<int32_t>(grid.cell_lists[c].size());
    // These are moved in only after every list is built. A bad_alloc instead resets the grid to
    // its empty state.
    grid.triangles = std::move(records);
    grid.radii = std::move(radii);
    grid.triangle_count = triangle_count;
    return 1;
  } catch (const std::bad_alloc&) {
    reset(grid);
    return -1;
  }
}

}  // namespace qv
