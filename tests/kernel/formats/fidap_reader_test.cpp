/*
 * Tests read_fidap_file on small hand-written FIDAP neutral texts and on generated cubes, and
 * tests extract_region_boundaries on the meshes it returns or on meshes built in place. Texts are
 * assembled from fidap_header, node_lines and fidap_group_line, written to a temporary folder and
 * read through test::read_fidap, whose FidapResult carries the return code and every output. The
 * reader splits tetra groups into face-connected regions, numbers regions largest first, and
 * refuses malformed text with -1 and empty outputs. A path that cannot be opened gives 0.
 * Extraction also reorders the node coordinates it is given.
 */
#include "kernel/formats/fidap_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/geometry/measures.h"
#include "kernel/mesh/region_boundaries.h"
#include "support/fidap_cube.h"
#include "support/temp_folder.h"
#include "support/unreadable_paths.h"
#include "support/work_threads.h"

namespace qv {
namespace {

using test::FidapResult;
using test::TempFolder;
using test::fidap_group_line;
using test::fidap_header;

// The folder is removed when this returns, after the read has finished.
FidapResult read_text(const std::string& text) {
  TempFolder dir;
  return test::read_fidap(dir.write("mesh.fdneut", text));
}

std::string node_lines(int count) {
  std::string text = "NODAL COORDINATES\n";
  // Node n sits at x = n, y = 0.5, z = -1, written in plain, exponent and integer forms so that
  // each number style is read.
  for (int n = 1; n <= count; ++n) text += std::to_string(n) + " " + std::to_string(n) + ".0 0.5e0 -1\n";
  return text;
}

// Two tetras that share only the edge (2, 3) (1-based), in one group.
std::string edge_touching() {
  // The counts line gives 6 nodes, 2 elements and 1 group. The group line announces 2 elements of
  // 4 nodes with geometry code 5, the combination read as tetras.
  return fidap_header(6, 2, 1) + node_lines(6) + "ELEMENT GROUPS\n" + fidap_group_line(1, 2, 4, 5) +
         "\nENTITY NAME: fluid\n1 1 2 3 4\n2 2 3 5 6\n";
}

// A strip of `count` tetras, each sharing a face with the next, from node `first`.
std::string strip(int count, int first, int& element) {
  std::string text;
  for (int k = 0; k < count; ++k, ++element) {
    // Tetra k uses nodes first+k to first+k+3, so each shares three nodes, one face, with the
    // next. element keeps counting across calls.
    int a = first + k;
    text += std::to_string(element) + " " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
            std::to_string(a + 2) + " " + std::to_string(a + 3) + "\n";
  }
  return text;
}

TEST(FidapReader, TetrasTouchingAtAnEdgeAreTwoRegions) {
  FidapResult r = read_text(edge_touching());
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.nodes, 6);
  EXPECT_EQ(r.tetras, 2);
  // Sharing only an edge does not join tetras, so each tetra is its own region.
  EXPECT_EQ(r.regions, 2);
  // Stored as (p4, p3, p1, p2), 0-based.
  EXPECT_EQ(r.tetra_list, (std::vector<int32_t>{3, 2, 0, 1, 5, 4, 1, 2}));
  // Both regions hold one tetra, and equal sizes keep the order in which the regions were found.
  EXPECT_EQ(r.region_of, (std::vector<int32_t>{0, 1}));
  // Node 5 (index 4) reads back with x = 5 from "5.0" and z = -1 from "-1".
  EXPECT_EQ(r.coordinates[4].x, 5.0f);
  EXPECT_EQ(r.coordinates[4].z, -1.0f);

  std::string crlf;
  // The same file with CR LF line ends gives the same tetras.
  for (char c : edge_touching()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  FidapResult again = read_text(crlf);
  ASSERT_EQ(again.result, 1);
  EXPECT_EQ(again.tetra_list, r.tetra_list);
}

TEST(FidapReader, SkipsOtherGroupsAndNumbersRegionsBySize) {
  int element = 1;
  // Group 1 has 3-node elements with geometry code 4, so it is skipped; its two lines still use
  // element numbers 1 and 2.
  std::string triangles = fidap_group_line(1, 2, 3, 4) + "\nENTITY NAME: wall\n1 1 2 3\n2 2 3 4\n";
  // Element numbering resumes at 3 after the two skipped elements.
  element = 3;
  std::string small = fidap_group_line(2, 10, 4, 5) + "\nENTITY NAME: a\n" + strip(10, 1, element);
  std::string large = fidap_group_line(3, 30, 4, 5) + "\nENTITY NAME: b\n" + strip(30, 20, element);
  // The 42 announced elements are 2 triangles plus 10 and 30 tetras. The 60 nodes cover the large
  // strip's last node, 20 + 29 + 3 = 52.
  FidapResult r = read_text(fidap_header(60, 42, 3) + node_lines(60) + "ELEMENT GROUPS\n" + triangles +
                            small + large);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.tetras, 40);
  EXPECT_EQ(r.regions, 2);
  // Regions are renumbered by descending size: the 30-tetra strip, found second, becomes 0, and
  // the 10-tetra strip becomes 1.
  EXPECT_EQ(r.region_of[0], 1);   // the 10-tetra group
  EXPECT_EQ(r.region_of[10], 0);  // the 30-tetra group is the largest
  // Entry 40 is the first stored node of tetra 10, the large strip's first tetra, with nodes 20 to
  // 23. Stored p4 first and 0-based, that node is 23 - 1 = 22.
  EXPECT_EQ(r.tetra_list[40], 19 + 3);
}

TEST(FidapReader, RefusesHostileFiles) {
  const std::string good = edge_touching();
  // Replaces the first occurrence of from, so each case damages one spot of the good file.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // In the counts line "6 2 1 3 3", the first four numbers are nodes, elements, groups and
  // dimension, and most cases edit one of them. Column 25 of the group line holds its element
  // count. Geometry code 4 instead of 5 leaves no tetra group at all.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no header", replaced("** FIDAP", "** FIDAQ")},
      {"counts line short", replaced("6 2 1 3 3", "6 2 1")},
      {"two dimensions", replaced("6 2 1 3 3", "6 2 1 2 3")},
      {"no nodes", replaced("6 2 1 3 3", "0 2 1 3 3")},
      {"huge node count", replaced("6 2 1 3 3", "2000000000 2 1 3 3")},
      {"node number zero", replaced("\n1 1.0", "\n0 1.0")},
      {"node number past the count", replaced("\n6 6.0", "\n7 6.0")},
      {"node line unparsable", replaced("\n3 3.0 0.5e0", "\n3 3.0 x")},
      {"element node past the count", replaced("2 2 3 5 6", "2 2 3 5 7")},
      {"element node zero", replaced("2 2 3 5 6", "2 2 0 5 6")},
      {"element line short", replaced("2 2 3 5 6", "2 2 3 5")},
      {"more tetras than announced", replaced("6 2 1 3 3", "6 1 1 3 3")},
      {"group line too short", replaced(fidap_group_line(1, 2, 4, 5), "GROUP: 1 ELEMENTS: 2")},
      {"group count unparsable", replaced(fidap_group_line(1, 2, 4, 5), fidap_group_line(1, 2, 4, 5).replace(25, 1, "x"))},
      {"no tetra group", replaced(fidap_group_line(1, 2, 4, 5), fidap_group_line(1, 2, 4, 4))},
      {"missing group", replaced("6 2 1 3 3", "6 2 2 3 3")},
      {"no element section", replaced("ELEMENT GROUPS", "ELEMENT GRUPS")},
  };
  for (const auto& [what, text] : cases) {
    FidapResult r = read_text(text);
    EXPECT_EQ(r.result, -1) << what;
    EXPECT_TRUE(r.coordinates.empty() && r.tetra_list.empty() && r.region_of.empty()) << what;
    // A refused file also leaves all three counts at zero.
    EXPECT_EQ(r.nodes + r.tetras + r.regions, 0) << what;
  }
  // Every whole-line prefix of a good file is cut short somewhere.
  for (std::size_t end = good.find('\n'); end + 1 < good.size(); end = good.find('\n', end + 1))
    EXPECT_EQ(read_text(good.substr(0, end + 1)).result, -1) << end;
  FidapResult missing;
  // A path that cannot be opened gives 0, not the -1 of bad content.
  EXPECT_EQ(read_fidap_file("/nonexistent/m.fdneut", missing.nodes, missing.tetras, missing.regions,
                            missing.coordinates, missing.tetra_list, missing.region_of),
            0);
  test::UnreadablePaths unreadable;
  for (const test::UnreadablePath& p : unreadable.all()) {
    FidapResult r;
    EXPECT_EQ(test::read_without_waiting(p.path, [&] {
                return read_fidap_file(p.path, r.nodes, r.tetras, r.regions, r.coordinates, r.tetra_list, r.region_of);
              }),
              0)
        << p.kind;
    EXPECT_TRUE(r.coordinates.empty() && r.tetra_list.empty() && r.region_of.empty()) << p.kind;
  }
  // A line far longer than any buffer is read whole (here: refused as a node line).
  EXPECT_EQ(read_text(replaced("\n1 1.0", "\n1 " + std::string(100000, '1') + ".0")).result, -1);
}

// Holds the outputs of extract_region_boundaries: triangle count, distinct pair count, renumbered
// tetras, triangles as node triples, one (own region, other region) pair per triangle with -1 for
// outside, and the distinct pairs.
struct Boundaries {
  int result = 0;
  int32_t triangles = 0, pair_count = 0;
  std::vector<int32_t> tetras, triangle_list, pairs, distinct;
};

Boundaries extract(FidapResult& r) {
  Boundaries b;
  // r is passed without const because extraction reorders its coordinates in place.
  b.result = extract_region_boundaries(r.nodes, r.tetras, r.tetra_list.data(), r.region_of.data(),
                                       r.coordinates.data(), b.triangles, b.pair_count, b.tetras,
                                       b.triangle_list, b.pairs, b.distinct);
  return b;
}

TEST(RegionBoundaries, SingleTetraAndSharedFace) {
  FidapResult one;
  one.nodes = 4;
  one.tetras = 1;
  one.coordinates = {{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  one.tetra_list = {0, 1, 2, 3};
  one.region_of = {0};
  Boundaries b = extract(one);
  ASSERT_EQ(b.result, 1);
  EXPECT_EQ(b.triangles, 4);
  // A lone tetra has four boundary triangles, each between region 0 and the outside (-1).
  EXPECT_EQ(b.pairs, (std::vector<int32_t>{0, -1, 0, -1, 0, -1, 0, -1}));
  EXPECT_EQ(b.distinct, (std::vector<int32_t>{0, -1}));
  // z, y, x order: (1,0,0) (0,1,0) (0,0,1) (0,0,3).
  EXPECT_EQ(b.tetras, (std::vector<int32_t>{3, 0, 1, 2}));
  // The node at z = 3, first in the input, has moved to index 3.
  EXPECT_EQ(one.coordinates[3].z, 3.0f);

  FidapResult two;
  two.nodes = 5;
  two.tetras = 2;
  two.coordinates = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
  // The second tetra lists the shared face (0, 1, 2) reversed, so the two tetras meet on it from
  // opposite sides. Three outer faces each, plus the shared face seen from both regions, make 8
  // triangles and 4 distinct pairs.
  two.tetra_list = {0, 1, 2, 3, 2, 1, 0, 4};
  two.region_of = {0, 1};
  b = extract(two);
  ASSERT_EQ(b.result, 1);
  EXPECT_EQ(b.triangles, 8);
  EXPECT_EQ(b.pair_count, 4);
  // Grouped by own region, each group newest first.
  EXPECT_EQ(b.distinct[0], 0);
  EXPECT_EQ(b.distinct[2], 0);
  EXPECT_EQ(b.distinct[4], 1);
  EXPECT_EQ(b.distinct[6], 1);
  std::map<std::pair<int, int>, int> seen;
  // Counting each distinct pair shows that every one appears once.
  for (int k = 0; k < 4; ++k) ++seen[{b.distinct[2 * k], b.distinct[2 * k + 1]}];
  EXPECT_EQ(seen, (std::map<std::pair<int, int>, int>{{{0, -1}, 1}, {{0, 1}, 1}, {{1, -1}, 1}, {{1, 0}, 1}}));

  FidapResult inner = two;
  inner.region_of = {0, 0};
  inner.tetra_list = {0, 1, 2, 3, 0, 1, 2, 3};  // the same tetra twice: no boundary at all
  EXPECT_EQ(extract(inner).result, -1);
  // Node index 5 with only 5 nodes is out of range, so extraction refuses.
  two.tetra_list[7] = 5;
  EXPECT_EQ(extract(two).result, -1);
}

// The generated cube: read it back, extract its surface and check its shape.
void check_cube(int n, bool two_regions) {
  TempFolder dir;
  std::string path = dir.file("cube.fdneut");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  // Writes n cells per side, each cut into 6 tetras, as the tetra count below expects.
  test::write_fidap_cube(out, n, two_regions);
  std::fclose(out);
  FidapResult r;
  ASSERT_EQ(read_fidap_file(path, r.nodes, r.tetras, r.regions, r.coordinates, r.tetra_list, r.region_of), 1);
  EXPECT_EQ(r.tetras, 6 * n * n * n);
  EXPECT_EQ(r.regions, two_regions ? 2 : 1);
  Boundaries b = extract(r);
  ASSERT_EQ(b.result, 1);
  // Two regions meet on an n by n square cut into 2n² triangles, listed once from each side. The
  // outer surface is 6 faces × n² squares × 2 = 12n².
  const int interface = two_regions ? 2 * 2 * n * n : 0;
  EXPECT_EQ(b.triangles, 12 * n * n + interface);

  double area = 0;
  std::map<std::pair<int, int>, int> directed;
  for (int t = 0; t < b.triangles; ++t) {
    // Only outside triangles are summed; their total of 6 is the surface of a cube with unit side.
    if (b.pairs[2 * t + 1] != -1) continue;
    const int32_t* tri = &b.triangle_list[3 * t];
    Point3fData corners[3] = {r.coordinates[tri[0]], r.coordinates[tri[1]], r.coordinates[tri[2]]};
    double a = 0;
    compute_triangle_area_fd(corners, &a);
    area += a;
    for (int k = 0; k < 3; ++k) ++directed[{tri[k], tri[(k + 1) % 3]}];
  }
  EXPECT_NEAR(area, 6.0, 1e-4);
  for (const auto& [edge, uses] : directed) {
    // Each directed edge used once, with its reverse also used once, means the outside surface is
    // closed and consistently oriented.
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u);
  }
  // After extraction the nodes stand in ascending z, then y, then x.
  for (int k = 1; k < r.nodes; ++k) {
    const Point3fData& p = r.coordinates[k - 1];
    const Point3fData& q = r.coordinates[k];
    ASSERT_TRUE(p.z < q.z || (p.z == q.z && (p.y < q.y || (p.y == q.y && p.x < q.x)))) << k;
  }
}

TEST(RegionBoundaries, GeneratedCubeOneRegion) { check_cube(4, false); }
TEST(RegionBoundaries, GeneratedCubeTwoRegions) { check_cube(4, true); }

// A cube long enough for the face passes and the renumbering to split their
// work between threads gives what it gives on one thread, node order too.
TEST(RegionBoundaries, ThreadsLeaveEveryOutputAsOnOne) {
  FidapResult mesh;
  test::for_each_cube_tetra(20, 0, 20, [&](long a, long b, long c, long d) {
    // Corners are stored in the order d, b, a, c, and a % 3 spreads the tetras over three regions.
    mesh.tetra_list.insert(mesh.tetra_list.end(), {int32_t(d), int32_t(b), int32_t(a), int32_t(c)});
    mesh.region_of.push_back(static_cast<int32_t>(a % 3));
  });
  mesh.tetras = static_cast<int32_t>(mesh.region_of.size());
  mesh.coordinates = test::tetra_cube_nodes(20);
  mesh.nodes = static_cast<int32_t>(mesh.coordinates.size());
  auto extract_on = [&](int threads) {
    test::WorkThreads use(threads);
    // Each run copies the mesh because extraction reorders the coordinates it is given.
    FidapResult copy = mesh;
    Boundaries b = extract(copy);
    return std::pair{b, copy.coordinates};
  };
  const auto [one, one_nodes] = extract_on(1);
  ASSERT_EQ(one.result, 1);
  for (int threads : {3, 8}) {
    const auto [b, nodes] = extract_on(threads);
    ASSERT_EQ(b.result, 1);
    EXPECT_EQ(b.triangles, one.triangles);
    EXPECT_EQ(b.tetras, one.tetras);
    EXPECT_EQ(b.triangle_list, one.triangle_list);
    EXPECT_EQ(b.pairs, one.pairs);
    EXPECT_EQ(b.distinct, one.distinct);
    ASSERT_EQ(nodes.size(), one_nodes.size());
    // Coordinates are compared component by component.
    for (std::size_t k = 0; k < nodes.size(); ++k)
      ASSERT_TRUE(nodes[k].x == one_nodes[k].x && nodes[k].y == one_nodes[k].y && nodes[k].z == one_nodes[k].z) << k;
  }
}

}  // namespace
}  // namespace qv
