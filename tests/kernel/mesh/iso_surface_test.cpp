#include "kernel/mesh/iso_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "support/tetra_cube.h"

namespace qv {
namespace {

using V = std::array<double, 3>;

V vec(const Point3fData& p) { return {p.x, p.y, p.z}; }
V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(const V& u, const V& w) {
  return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}
// The kernel's triangle normal direction: (p1 - p0) x (p2 - p1).
V normal(const V& p0, const V& p1, const V& p2) { return cross(sub(p1, p0), sub(p2, p1)); }

MeshModelData one_tetra(const std::vector<Point3fData>& corners) {
  MeshModelData m;
  m.node_count = 4;
  m.tetra_count = 1;
  m.nodes = corners;
  m.tetras = {0, 1, 2, 3};
  return m;
}

// The triangles of a surface's pieces (quads as two triangles: (0, 1, 2)
// and (0, 2, 3)) as vertex numbers.
std::vector<std::array<int32_t, 3>> piece_triangles(const IsoSurfaceData& s) {
  std::vector<std::array<int32_t, 3>> out;
  for (int32_t t = 0; t < s.triangle_count; ++t)
    out.push_back({s.triangles[3 * t], s.triangles[3 * t + 1], s.triangles[3 * t + 2]});
  for (int32_t q = 0; q < s.quad_count; ++q) {
    const int32_t* v = &s.quads[4 * q];
    out.push_back({v[0], v[1], v[2]});
    out.push_back({v[0], v[2], v[3]});
  }
  return out;
}

TEST(IsoSurface, EveryCaseFacesTheHigherValues) {
  // Each of the 14 cut cases on random tetras of both orientations, with
  // random values on either side of the level: every piece separates the
  // nodes above from those below, and its normal points to the nodes above
  // when the tetra has positive volume (node 3 on the normal side of face
  // 0), to those below otherwise.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> coordinate(-1, 1), amount(0.1f, 2);
  const float level = 0.5f;
  int cases_seen = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<Point3fData> corners(4);
    for (auto& c : corners) c = {coordinate(random), coordinate(random), coordinate(random)};
    const double volume = dot(normal(vec(corners[0]), vec(corners[1]), vec(corners[2])),
                              sub(vec(corners[3]), vec(corners[0])));
    if (std::fabs(volume) < 1e-2) continue;
    const MeshModelData m = one_tetra(corners);
    for (unsigned above = 1; above < 15; ++above) {
      float values[4];
      for (int k = 0; k < 4; ++k) values[k] = (above >> k & 1) ? level + amount(random) : level - amount(random);
      IsoSurfaceData s;
      ASSERT_EQ(extract_iso_surface(m, nullptr, values, &level, s), 1);
      const int count = __builtin_popcount(above);
      ASSERT_EQ(s.triangle_count, count == 2 ? 0 : 1);
      ASSERT_EQ(s.quad_count, count == 2 ? 1 : 0);
      ASSERT_EQ(s.vertex_count, count == 2 ? 4 : 3);
      for (const auto& t : piece_triangles(s)) {
        const V p0 = vec(s.vertices[t[0]]);
        const V n = normal(p0, vec(s.vertices[t[1]]), vec(s.vertices[t[2]]));
        for (int k = 0; k < 4; ++k) {
          const double side = dot(n, sub(vec(corners[k]), p0));
          const bool toward = (above >> k & 1) == (volume > 0 ? 1u : 0u);
          EXPECT_GT(toward ? side : -side, 0) << "round " << round << " case " << above << " node " << k;
        }
      }
      ++cases_seen;
    }
  }
  EXPECT_GT(cases_seen, 14 * 20);
}

TEST(IsoSurface, NeighboursShareTheirCutEdges) {
  // Tetras 0 and 1 share the face {1, 2, 3}; only node 0 and node 4 lie
  // above, so each cuts one triangle, on the edges from its own node above:
  // tetra 0 on 0-1, 0-3, 0-2 (face-table order). A value exactly at the
  // level counts as above: node 4 has it.
  MeshModelData m;
  m.node_count = 5;
  m.tetra_count = 2;
  m.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  m.tetras = {0, 1, 2, 3, 4, 1, 3, 2};
  const float values[5] = {2, 0, 0, 0, 1};
  const float level = 1;
  IsoSurfaceData s;
  ASSERT_EQ(extract_iso_surface(m, nullptr, values, &level, s), 1);
  ASSERT_EQ(s.triangle_count, 2);
  EXPECT_EQ(s.quad_count, 0);
  EXPECT_EQ(s.triangle_tetras, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(s.triangles, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(s.vertex_count, 6);
  EXPECT_FLOAT_EQ(s.vertices[0].x, 0.5f);  // halfway along 0-1
  EXPECT_FLOAT_EQ(s.vertices[1].z, 0.5f);  // along 0-3
  EXPECT_FLOAT_EQ(s.vertices[2].y, 0.5f);  // along 0-2
  // Node 4 sits at the level: its vertices coincide with it.
  EXPECT_FLOAT_EQ(s.vertices[3].x, 1.0f);
  EXPECT_FLOAT_EQ(s.vertices[3].z, 1.0f);

  // With node 4 below, tetra 1 has nothing above; with the level at 0 all
  // nodes are above and nothing is cut.
  const float values_low[5] = {2, 0, 0, 0, 0.5f};
  ASSERT_EQ(extract_iso_surface(m, nullptr, values_low, &level, s), 1);
  EXPECT_EQ(s.triangle_count, 1);
  const float zero = 0;
  ASSERT_EQ(extract_iso_surface(m, nullptr, values_low, &zero, s), 1);
  EXPECT_EQ(s.vertex_count, 0);
  EXPECT_TRUE(s.vertices.empty());

  // Two tetras cut on shared edges: the mask leaves tetra 0 out.
  const float values_shared[5] = {0, 2, 0, 0, 0};
  const uint8_t mask[2] = {0, 1};
  ASSERT_EQ(extract_iso_surface(m, mask, values_shared, &level, s), 1);
  EXPECT_EQ(s.triangle_tetras, std::vector<int32_t>{1});
  ASSERT_EQ(extract_iso_surface(m, nullptr, values_shared, &level, s), 1);
  EXPECT_EQ(s.triangle_count, 2);
  EXPECT_EQ(s.vertex_count, 4);  // edges 1-2 and 1-3 are cut by both

  m.tetras[7] = 5;
  EXPECT_EQ(extract_iso_surface(m, nullptr, values, &level, s), -1);
  EXPECT_EQ(s.triangle_count, 0);
}

TEST(IsoSurface, SphereInACubeIsClosedOrientedAndNearlyRound) {
  // The distance from the cube's centre, cut at r: a closed surface whose
  // pieces join edge to edge in opposite directions, with the sphere's
  // area and enclosed volume to within the grid's resolution, facing out.
  const int n = 12;
  MeshModelData m;
  m.nodes = test::tetra_cube_nodes(n);
  m.tetras = test::tetra_cube_tetras(n);
  m.node_count = static_cast<int32_t>(m.nodes.size());
  m.tetra_count = static_cast<int32_t>(m.tetras.size() / 4);
  const double r = 0.35;
  std::vector<float> values;
  for (const Point3fData& p : m.nodes)
    values.push_back(static_cast<float>(std::sqrt((p.x - 0.5) * (p.x - 0.5) + (p.y - 0.5) * (p.y - 0.5) +
                                                  (p.z - 0.5) * (p.z - 0.5))));
  const float level = static_cast<float>(r);
  IsoSurfaceData s;
  ASSERT_EQ(extract_iso_surface(m, nullptr, values.data(), &level, s), 1);
  ASSERT_GT(s.triangle_count + s.quad_count, 100);

  // Closure: every directed edge of a piece meets its reverse exactly once.
  std::map<std::pair<int32_t, int32_t>, int> edges;
  auto add_loop = [&](const int32_t* v, int k) {
    for (int i = 0; i < k; ++i) ++edges[{v[i], v[(i + 1) % k]}];
  };
  for (int32_t t = 0; t < s.triangle_count; ++t) add_loop(&s.triangles[3 * t], 3);
  for (int32_t q = 0; q < s.quad_count; ++q) add_loop(&s.quads[4 * q], 4);
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1);
    const auto reverse = edges.find({edge.second, edge.first});
    ASSERT_NE(reverse, edges.end());
    EXPECT_EQ(reverse->second, 1);
  }

  double area = 0, volume = 0;
  for (const auto& t : piece_triangles(s)) {
    const V a = vec(s.vertices[t[0]]), b = vec(s.vertices[t[1]]), c = vec(s.vertices[t[2]]);
    const V nrm = normal(a, b, c);
    area += 0.5 * std::sqrt(dot(nrm, nrm));
    const V centre{0.5, 0.5, 0.5};
    volume += dot(sub(a, centre), cross(sub(b, centre), sub(c, centre))) / 6;
  }
  const double pi = 3.14159265358979;
  EXPECT_NEAR(area, 4 * pi * r * r, 0.03 * 4 * pi * r * r);
  // Facing the higher values (outward) makes the enclosed volume positive.
  EXPECT_NEAR(volume, 4.0 / 3 * pi * r * r * r, 0.04 * 4.0 / 3 * pi * r * r * r);
  for (const Point3fData& v : s.vertices) {
    const double d = std::sqrt((v.x - 0.5) * (v.x - 0.5) + (v.y - 0.5) * (v.y - 0.5) + (v.z - 0.5) * (v.z - 0.5));
    EXPECT_NEAR(d, r, 0.01);
  }
}

}  // namespace
}  // namespace qv
