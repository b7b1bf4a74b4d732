// The unit cube cut into n^3 cells of 6 tetrahedra each: every cell split
// along its main diagonal, all tetras of one orientation (as the face
// table sees them: node 3 lies on the normal side of face 0). Node (x, y,
// z) has number x + (n+1)(y + (n+1) z). Shared by the tests, the FIDAP
// cube and the benchmarks.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "kernel/core/records.h"

namespace qv::test {

inline std::vector<Point3fData> tetra_cube_nodes(int n) {
  std::vector<Point3fData> nodes;
  nodes.reserve(static_cast<std::size_t>(n + 1) * (n + 1) * (n + 1));
  for (int z = 0; z <= n; ++z)
    for (int y = 0; y <= n; ++y)
      for (int x = 0; x <= n; ++x)
        nodes.push_back({static_cast<float>(double(x) / n), static_cast<float>(double(y) / n),
                         static_cast<float>(double(z) / n)});
  return nodes;
}

// Calls tetra(v0, v1, v2, v3) (node numbers) for the 6 tetras of every cell
// with x0 <= x < x1, cells in z, y, x order.
template <typename Tetra>
void for_each_cube_tetra(int n, long x0, long x1, Tetra tetra) {
  const long side = n + 1;
  auto id = [&](long x, long y, long z) { return x + side * (y + side * z); };
  // The six paths from corner (0,0,0) to (1,1,1), one axis step at a time.
  static const int kPaths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (long z = 0; z < n; ++z)
    for (long y = 0; y < n; ++y)
      for (long x = x0; x < x1; ++x)
        for (int p = 0; p < 6; ++p) {
          long c[3] = {x, y, z};
          long v[4];
          v[0] = id(c[0], c[1], c[2]);
          for (int s = 0; s < 3; ++s) {
            ++c[kPaths[p][s]];
            v[s + 1] = id(c[0], c[1], c[2]);
          }
          // Odd permutations turn the tetra over: swap two nodes back.
          if (p == 1 || p == 2 || p == 5) std::swap(v[2], v[3]);
          tetra(v[0], v[1], v[2], v[3]);
        }
}

inline std::vector<int32_t> tetra_cube_tetras(int n) {
  std::vector<int32_t> tetras;
  tetras.reserve(24 * static_cast<std::size_t>(n) * n * n);
  for_each_cube_tetra(n, 0, n, [&](long a, long b, long c, long d) {
    tetras.insert(tetras.end(), {static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                                 static_cast<int32_t>(d)});
  });
  return tetras;
}

}  // namespace qv::test
