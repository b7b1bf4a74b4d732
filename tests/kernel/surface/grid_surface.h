// A flat triangulated grid for the surface tests: w x h square cells of
// side `step` in the plane z = origin.z, node (i, j) at origin + (i, j) *
// step numbered j (w + 1) + i. Each kept cell gives two triangles,
// (i, j) (i+1, j) (i+1, j+1) and (i, j) (i+1, j+1) (i, j+1), both with
// normal +z, so the surface is consistently oriented.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/core/records.h"

namespace qv::test {

struct GridSurface {
  std::vector<Point3fData> nodes;
  std::vector<int32_t> triangles;
  int triangle_count() const { return static_cast<int>(triangles.size() / 3); }
  int node_count() const { return static_cast<int>(nodes.size()); }
};

inline GridSurface make_grid_surface(int w, int h, float step = 1, Point3fData origin = {0, 0, 0},
                                     const std::function<bool(int, int)>& keep_cell = {}) {
  GridSurface s;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) s.nodes.push_back({origin.x + i * step, origin.y + j * step, origin.z});
  auto id = [&](int i, int j) { return j * (w + 1) + i; };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (keep_cell && !keep_cell(i, j)) continue;
      s.triangles.insert(s.triangles.end(), {id(i, j), id(i + 1, j), id(i + 1, j + 1)});
      s.triangles.insert(s.triangles.end(), {id(i, j), id(i + 1, j + 1), id(i, j + 1)});
    }
  return s;
}

}  // namespace qv::test
