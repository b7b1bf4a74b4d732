/*
 * Tests the tetra face passes: face-connected components, node-connected labels, group boundary
 * faces, free faces, surface node marks and mapped faces. It also tests the edge and node hash
 * tables, adjacency marking, node compaction and the release helpers. Small meshes are worked by
 * hand. Larger ones are compared with plain reference passes: a forward scan over faces sorted by
 * node sum, and a breadth-first walk over a face map, run under one, three and eight work threads.
 * A face is addressed as 4 × tetra + slot, with its corners taken from kTetraFaces, and its key is
 * the sum of its three node numbers.
 */
#include "kernel/mesh/tetra_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "kernel/core/keyed_sort.h"
#include "kernel/mesh/mesh_model.h"
#include "kernel/mesh/mesh_tables.h"
#include "support/tetra_cube.h"
#include "support/work_threads.h"

namespace qv {
namespace {

// Tetras 0 and 1 share face (1, 2, 3); tetra 2 touches tetra 1 only at the
// edge (3, 4)... and tetra 3 is far away.
const std::vector<int32_t> kMesh = {0, 1, 2, 3,  1, 2, 3, 4,  3, 4, 5, 6,  7, 8, 9, 10};

TEST(TetraFaces, FaceComponentsAndNodeComponentsDiffer) {
  int32_t count = 0;
  std::vector<int32_t> regrouped, components;
  ASSERT_EQ(split_tetra_components(4, kMesh.data(), count, regrouped, components), 1);
  // Tetras 0 and 1 join through face {1,2,3}. Tetra 2 shares only nodes 3 and 4 with tetra 1, so
  // it forms component 1, and tetra 3 forms component 2. The input is already in component order,
  // so regrouping leaves it unchanged.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(components, (std::vector<int32_t>{0, 0, 1, 2}));
  EXPECT_EQ(regrouped, kMesh);

  std::vector<int32_t> labels;
  ASSERT_EQ(label_node_components(12, 4, kMesh.data(), count, labels), 1);
  EXPECT_EQ(count, 2);
  // By shared nodes, tetra 2 joins tetras 0 and 1, so there are two labels, numbered from 1. Nodes
  // 0-6 get 1, nodes 7-10 get 2, and node 11, which lies on no tetra, gets 0.
  EXPECT_EQ(labels, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 0}));
}

TEST(TetraFaces, IsolatedFirstTetraIsComponentZeroAlone) {
  // Tetra 0 alone; tetras 1 and 3 share a face; tetra 2 alone.
  const std::vector<int32_t> mesh = {20, 21, 22, 23,  0, 1, 2, 3,  10, 11, 12, 13,  3, 2, 1, 4};
  int32_t count = 0;
  std::vector<int32_t> regrouped, components;
  ASSERT_EQ(split_tetra_components(4, mesh.data(), count, regrouped, components), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(components, (std::vector<int32_t>{0, 1, 1, 2}));
  // Components are numbered in order of their first tetra. Regrouping moves tetra 3 up beside
  // tetra 1 and keeps input order within each component.
  EXPECT_EQ(regrouped, (std::vector<int32_t>{20, 21, 22, 23, 0, 1, 2, 3, 3, 2, 1, 4, 10, 11, 12, 13}));
  // Zero tetras with a null list succeed and give no component.
  EXPECT_EQ(split_tetra_components(0, nullptr, count, regrouped, components), 1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(regrouped.empty());
}

TEST(TetraFaces, FaceOfThreeTetrasJoinsOnlyTheFirstPair) {
  // Face (1, 2, 3) belongs to all three tetras. The walk from tetra 0 pairs
  // it with the first other face of that node set in key order (tetra 1's);
  // tetra 2's face stays unpaired, so tetra 2 is a component of its own.
  const std::vector<int32_t> mesh = {0, 1, 2, 3,  1, 2, 3, 4,  1, 2, 3, 5};
  int32_t count = 0;
  std::vector<int32_t> regrouped, components;
  ASSERT_EQ(split_tetra_components(3, mesh.data(), count, regrouped, components), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(components, (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(regrouped, mesh);

  // As a free face, though, the shared face is matched by all three: none
  // of its three copies is free.
  int32_t faces = 0;
  std::vector<int32_t> owners, triangles;
  ASSERT_EQ(extract_free_faces(6, 3, mesh.data(), nullptr, faces, owners, triangles), 1);
  // Three tetras give 12 faces; dropping the three copies of {1,2,3} leaves 9, three for each
  // owner.
  EXPECT_EQ(faces, 9);
  EXPECT_EQ(owners, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
  for (int32_t f = 0; f < faces; ++f) {
    std::vector<int32_t> set(triangles.begin() + 3 * f, triangles.begin() + 3 * f + 3);
    std::sort(set.begin(), set.end());
    EXPECT_NE(set, (std::vector<int32_t>{1, 2, 3})) << f;
  }
}

TEST(TetraFaces, SingleTetraBoundariesInKeyOrder) {
  const std::vector<int32_t> tetra = {0, 1, 2, 5};  // face keys 3, 7, 5, 8
  const std::vector<int32_t> group = {4};
  int32_t count = 0;
  std::vector<int32_t> triangles, pairs;
  ASSERT_EQ(extract_group_boundaries(1, tetra.data(), group.data(), count, triangles, pairs), 1);
  EXPECT_EQ(count, 4);
  // The boundary list follows node sum: {0,1,2} has 3, {0,5,1} has 6, {0,2,5} has 7 and {1,5,2}
  // has 8, each face keeping the tetra's winding.
  EXPECT_EQ(triangles, (std::vector<int32_t>{0, 1, 2, 0, 5, 1, 0, 2, 5, 1, 5, 2}));
  // Each pair is (own group, other group): 4 is the tetra's group, and -1 means no second face
  // shares the node set.
  EXPECT_EQ(pairs, (std::vector<int32_t>{4, -1, 4, -1, 4, -1, 4, -1}));

  std::vector<int32_t> owners;
  ASSERT_EQ(extract_free_faces(6, 1, tetra.data(), nullptr, count, owners, triangles), 1);
  // Free faces come out in a different order from the boundary list, (0,1,2), (0,2,5), (0,5,1),
  // (1,5,2), and all belong to tetra 0.
  EXPECT_EQ(triangles, (std::vector<int32_t>{0, 1, 2, 0, 2, 5, 0, 5, 1, 1, 5, 2}));
  EXPECT_EQ(owners, (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(TetraFaces, InterfaceComesOutFromBothSides) {
  const std::vector<int32_t> mesh = {0, 1, 2, 3, 2, 1, 0, 4};  // share face {0, 1, 2}
  int32_t count = 0;
  std::vector<int32_t> triangles, pairs;
  const std::vector<int32_t> two = {1, 2};
  ASSERT_EQ(extract_group_boundaries(2, mesh.data(), two.data(), count, triangles, pairs), 1);
  // With different groups the shared face is kept twice, once from each tetra with that tetra's
  // winding, so all eight faces come out.
  EXPECT_EQ(count, 8);
  int interface_faces = 0;
  for (int t = 0; t < count; ++t) {
    if (pairs[2 * t + 1] == -1) continue;
    ++interface_faces;
    // With groups 1 and 2, the group across an interface face is 3 minus the face's own group.
    EXPECT_EQ(pairs[2 * t + 1], 3 - pairs[2 * t]);
  }
  EXPECT_EQ(interface_faces, 2);
  const std::vector<int32_t> same = {1, 1};
  ASSERT_EQ(extract_group_boundaries(2, mesh.data(), same.data(), count, triangles, pairs), 1);
  // With one group on both sides the shared pair is dropped, which leaves the six outer faces.
  EXPECT_EQ(count, 6);

  std::vector<uint8_t> marks(6, 9);
  ASSERT_EQ(mark_surface_nodes(6, 2, mesh.data(), marks.data()), 1);
  // Marks start at 9 to show that each one is written: nodes 0-4 lie on the surface, and node 5,
  // on no tetra, gets 0.
  EXPECT_EQ(marks, (std::vector<uint8_t>{1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(mark_surface_nodes(6, 0, mesh.data(), marks.data()), -1);
  EXPECT_EQ(mark_surface_nodes(4, 2, mesh.data(), marks.data()), -1);  // node 4 outside

  std::vector<int32_t> owners;
  const std::vector<uint8_t> only_second = {0, 1};
  ASSERT_EQ(extract_free_faces(6, 2, mesh.data(), only_second.data(), count, owners, triangles), 1);
  EXPECT_EQ(count, 4);
  // The mask selects tetra 1 only. With tetra 0 left out, face {0,1,2} has no partner, so all four
  // faces of tetra 1 are free.
  EXPECT_EQ(owners, (std::vector<int32_t>{1, 1, 1, 1}));
  ASSERT_EQ(extract_free_faces(6, 2, mesh.data(), nullptr, count, owners, triangles), 1);
  // Without a mask both tetras count, and the shared face drops out of the eight.
  EXPECT_EQ(count, 6);
  const std::vector<uint8_t> none = {0, 0};
  // A mask that selects no tetra makes the call fail.
  EXPECT_EQ(extract_free_faces(6, 2, mesh.data(), none.data(), count, owners, triangles), -1);
}

// extract_group_boundaries done the plain way: every face in key order
// scans all later faces of its key for the first unpaired one with its node
// set.
void scan_boundaries(const std::vector<int32_t>& mesh, const std::vector<int32_t>& groups,
                     std::vector<int32_t>& triangles, std::vector<int32_t>& pairs) {
  // n counts faces, four per tetra, so face f is slot f % 4 of tetra f / 4.
  const int n = static_cast<int>(mesh.size());
  std::vector<int32_t> keys(n), faces(n);
  auto node = [&](int32_t face, int k) { return mesh[4 * (face / 4) + kTetraFaces[face % 4][k]]; };
  auto set = [&](int32_t face) {
    std::vector<int32_t> s = {node(face, 0), node(face, 1), node(face, 2)};
    std::sort(s.begin(), s.end());
    return s;
  };
  for (int32_t f = 0; f < n; ++f) {
    faces[f] = f;
    keys[f] = node(f, 0) + node(f, 1) + node(f, 2);
  }
  // Keys and face ids are sorted together, so faces with equal node sets share a run of equal
  // keys, and the scan below looks only inside that run.
  ASSERT_EQ(sort_int_keys(keys.data(), faces.data(), n), 1);
  std::vector<int> mark(n, 0);
  std::vector<int32_t> other(n, -1);
  for (int a = 0; a < n; ++a) {
    // Only later faces in the same key run are tried. The first one that has no mark and the same
    // sorted node set is taken, and the search stops.
    for (int b = a + 1; b < n && keys[b] == keys[a]; ++b) {
      if (mark[b] != 0 || set(faces[b]) != set(faces[a])) continue;
      const int32_t ga = groups[faces[a] / 4], gb = groups[faces[b] / 4];
      // Mark 2 means both tetras share a group, so the face is internal; mark 1 means an interface
      // that is kept from both sides.
      mark[a] = mark[b] = ga == gb ? 2 : 1;
      // other holds the group across the face; unpaired faces keep -1.
      other[a] = gb;
      other[b] = ga;
      break;
    }
  }
  for (int p = 0; p < n; ++p) {
    // Internal faces are skipped, and every other face is written in sorted-key order with (own
    // group, other group).
    if (mark[p] == 2) continue;
    for (int k = 0; k < 3; ++k) triangles.push_back(node(faces[p], k));
    pairs.insert(pairs.end(), {groups[faces[p] / 4], other[p]});
  }
}

TEST(TetraFaces, LongRunsOfOneKeyPairAsAPlainScan) {
  // 400 tetras over 12 nodes: some 40 faces share each key sum, and many
  // node sets belong to three faces or more.
  std::mt19937 random(7);
  std::vector<int32_t> mesh, groups;
  // Twelve nodes allow node sums only from 3 to 30, so the 1600 faces crowd into few keys.
  for (int t = 0; t < 400; ++t) {
    std::vector<int32_t> nodes(12);
    std::iota(nodes.begin(), nodes.end(), 0);
    std::shuffle(nodes.begin(), nodes.end(), random);
    // The first four nodes of a shuffle are distinct, so no tetra repeats a node.
    mesh.insert(mesh.end(), nodes.begin(), nodes.begin() + 4);
    groups.push_back(static_cast<int32_t>(random() % 3));
  }
  std::vector<int32_t> expected_triangles, expected_pairs;
  scan_boundaries(mesh, groups, expected_triangles, expected_pairs);
  int32_t count = 0;
  std::vector<int32_t> triangles, pairs;
  ASSERT_EQ(extract_group_boundaries(400, mesh.data(), groups.data(), count, triangles, pairs), 1);
  EXPECT_EQ(triangles, expected_triangles);
  EXPECT_EQ(pairs, expected_pairs);
}

// A mesh long enough for the face passes to split their work between
// threads: a cube of n^3 cells in three groups (x slabs), its first tetras
// repeated (node sets of three and four faces), and a soup of random tetras
// over a few nodes (long runs of one key, node sets of many faces).
void threaded_fixture(std::vector<int32_t>& mesh, std::vector<int32_t>& groups) {
  const int n = 20;
  test::for_each_cube_tetra(n, 0, n, [&](long a, long b, long c, long d) {
    mesh.insert(mesh.end(), {int32_t(a), int32_t(b), int32_t(c), int32_t(d)});
    // Groups cycle over each run of 6n = 120 tetras: indices 0-39 get 0, 40-79 get 1 and 80-119
    // get 2. For example, index 45 gives 3 × 45 / 120 = 1.
    groups.push_back(static_cast<int32_t>(3 * (groups.size() % (6 * n)) / (6 * n)));
  });
  for (int t = 0; t < 300; ++t) {
    // The first 300 tetras are repeated with group t % 4, so some copies take group 3, a group the
    // cube does not use.
    mesh.insert(mesh.end(), mesh.begin() + 4 * t, mesh.begin() + 4 * t + 4);
    groups.push_back(t % 4);
  }
  std::mt19937 random(31);
  for (int t = 0; t < 600; ++t) {
    std::vector<int32_t> nodes(14);
    // The soup draws from only 14 node numbers, so many tetras share node sets and keys.
    std::iota(nodes.begin(), nodes.end(), 4000);
    std::shuffle(nodes.begin(), nodes.end(), random);
    mesh.insert(mesh.end(), nodes.begin(), nodes.begin() + 4);
    groups.push_back(static_cast<int32_t>(random() % 3));
  }
}

TEST(TetraFaces, BoundariesOnThreadsAsAPlainScan) {
  std::vector<int32_t> mesh, groups;
  threaded_fixture(mesh, groups);
  const int tetra_count = static_cast<int>(groups.size());
  std::vector<int32_t> expected_triangles, expected_pairs;
  {
    // The reference result is made under one work thread; each threaded run below must reproduce
    // it exactly, including order.
    test::WorkThreads one(1);
    scan_boundaries(mesh, groups, expected_triangles, expected_pairs);
  }
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    test::WorkThreads use(threads);
    int32_t count = 0;
    std::vector<int32_t> triangles, pairs;
    ASSERT_EQ(extract_group_boundaries(tetra_count, mesh.data(), groups.data(), count, triangles, pairs), 1);
    EXPECT_EQ(count, static_cast<int32_t>(expected_pairs.size() / 2));
    EXPECT_EQ(triangles, expected_triangles);
    EXPECT_EQ(pairs, expected_pairs);
  }
}

// Face-connected components found the plain way: tetras sharing a sorted
// node triple are neighbours; a breadth-first walk from the lowest tetra
// not yet reached numbers each component.
std::vector<int32_t> plain_components(const std::vector<int32_t>& mesh) {
  const int n = static_cast<int>(mesh.size() / 4);
  std::map<std::array<int32_t, 3>, std::vector<int32_t>> faces;
  for (int t = 0; t < n; ++t)
    for (const auto& f : kTetraFaces) {
      std::array<int32_t, 3> set = {mesh[4 * t + f[0]], mesh[4 * t + f[1]], mesh[4 * t + f[2]]};
      std::sort(set.begin(), set.end());
      faces[set].push_back(t);
    }
  std::vector<std::vector<int32_t>> neighbours(n);
  for (const auto& [set, owners] : faces)
    if (owners.size() == 2) {
      neighbours[owners[0]].push_back(owners[1]);
      neighbours[owners[1]].push_back(owners[0]);
    }
  std::vector<int32_t> component(n, -1);
  int32_t count = 0;
  // Walking starts from each tetra in input order, so components are numbered by their lowest
  // tetra.
  for (int start = 0; start < n; ++start) {
    if (component[start] >= 0) continue;
    std::vector<int32_t> queue = {start};
    component[start] = count;
    for (std::size_t k = 0; k < queue.size(); ++k)
      for (int32_t u : neighbours[queue[k]])
        if (component[u] < 0) {
          component[u] = count;
          queue.push_back(u);
        }
    ++count;
  }
  return component;
}

TEST(TetraFaces, ComponentsOnThreadsAsAPlainWalk) {
  // A cube with a third of its tetras left out: many components, every
  // node set of one or two faces.
  std::mt19937 random(12);
  std::vector<int32_t> mesh;
  test::for_each_cube_tetra(22, 0, 22, [&](long a, long b, long c, long d) {
    // About two in three tetras are kept, so the gaps split the cube into many components.
    if (random() % 3 != 0) mesh.insert(mesh.end(), {int32_t(a), int32_t(b), int32_t(c), int32_t(d)});
  });
  const int tetra_count = static_cast<int>(mesh.size() / 4);
  const std::vector<int32_t> plain = plain_components(mesh);
  const int32_t plain_count = *std::max_element(plain.begin(), plain.end()) + 1;
  ASSERT_GT(plain_count, 100);
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    test::WorkThreads use(threads);
    int32_t count = 0;
    std::vector<int32_t> regrouped, components;
    ASSERT_EQ(split_tetra_components(tetra_count, mesh.data(), count, regrouped, components), 1);
    ASSERT_EQ(count, plain_count);
    // Regrouped by component, in input order within each.
    std::vector<int32_t> want_tetras, want_components;
    // The expected order puts component 0's tetras first, with each component's tetras in input
    // order.
    for (int32_t c = 0; c < count; ++c)
      for (int t = 0; t < tetra_count; ++t)
        if (plain[t] == c) {
          want_tetras.insert(want_tetras.end(), mesh.begin() + 4 * t, mesh.begin() + 4 * t + 4);
          want_components.push_back(c);
        }
    EXPECT_EQ(regrouped, want_tetras);
    EXPECT_EQ(components, want_components);
  }
}

TEST(TetraFaces, MappedFaces) {
  const std::vector<int32_t> tetra = {0, 1, 2, 3};
  const std::vector<int32_t> map = {0, 10, 1, 11, 2, 12, 0, 13, 99, 5};
  int32_t count = 0;
  std::vector<int32_t> records;
  // Map entries are (node, value) pairs. Only face {0,1,2} has every node mapped, since node 3
  // appears in no entry. Its record is the three nodes followed by their values, and node 0,
  // mapped to 10 and then 13, carries 13.
  ASSERT_EQ(collect_mapped_faces(4, 1, 5, tetra.data(), map.data(), count, records), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(records, (std::vector<int32_t>{0, 1, 2, 13, 11, 12}));
  // With no map entries, no face qualifies.
  ASSERT_EQ(collect_mapped_faces(4, 1, 0, tetra.data(), map.data(), count, records), 1);
  EXPECT_EQ(count, 0);
}

TEST(MeshTables, EdgeModesAndListOrder) {
  EdgeTableData table;
  const int32_t a[2] = {5, 3}, b[2] = {3, 5}, c[2] = {103, 1}, d[2] = {-7, 2};
  EXPECT_EQ(add_edge_point(a, kEdgeSmallFirst, 9, {1, 2, 3}, table), 9);
  // kEdgeSmallFirst orders the two nodes, so (3,5) finds the entry made for (5,3) and returns its
  // value 9.
  EXPECT_EQ(add_edge(b, kEdgeSmallFirst, table), 9);  // the same entry
  EXPECT_EQ(find_edge(b, kEdgeSmallFirst, table), 9);
  // A new edge added without a value returns 0.
  EXPECT_EQ(add_edge(c, kEdgeSmallFirst, table), 0);  // (1, 103) in bucket 1
  EXPECT_EQ(add_edge(d, 2, table), 0);                // negative key, bucket 93
  int32_t count = 0;
  std::vector<int32_t> pairs;
  ASSERT_EQ(list_edges(table, count, pairs), 1);
  EXPECT_EQ(count, 3);
  // Listing runs by ascending bucket: 1, then 3, then 93.
  EXPECT_EQ(pairs, (std::vector<int32_t>{1, 103, 3, 5, -7, 2}));
  free_edge_table(table);
  // Once the table is freed, the edge is no longer found.
  EXPECT_EQ(find_edge(a, kEdgeSmallFirst, table), -1);

  EdgeTableData caller_order;
  EXPECT_EQ(add_edge_point(a, 2, 1, {}, caller_order), 1);
  // Mode 2 keeps caller order, so (5,3) and (3,5) are separate entries with values 1 and 2.
  EXPECT_EQ(add_edge_point(b, 2, 2, {}, caller_order), 2);  // two entries
  const int32_t e[2] = {103, 0};
  add_edge(e, 2, caller_order);
  ASSERT_EQ(list_edges(caller_order, count, pairs), 1);
  EXPECT_EQ(pairs, (std::vector<int32_t>{103, 0, 3, 5, 5, 3}));  // bucket 3 newest first, then bucket 5
}

TEST(MeshTables, NodeMultimapAndAdjacency) {
  NodeTableData table;
  add_node_entry(1001, 1, 2, table);
  add_node_entry(1, 3, 4, table);
  add_node_entry(1001, 5, 6, table);
  add_node_entry(-999, 7, 8, table);
  int32_t count = 0;
  std::vector<int32_t> values, seconds;
  ASSERT_EQ(find_node_entries(table, 1001, count, values, seconds), 1);
  // Entries for one key come back newest first: value 5 with second 6, then value 1 with second 2.
  EXPECT_EQ(values, (std::vector<int32_t>{5, 1}));
  EXPECT_EQ(seconds, (std::vector<int32_t>{6, 2}));
  ASSERT_EQ(find_node_entries(table, -999, count, values, seconds), 1);
  EXPECT_EQ(count, 1);
  free_node_table(table);
  // A freed table still answers successfully, with no entries.
  ASSERT_EQ(find_node_entries(table, 1, count, values, seconds), 1);
  EXPECT_EQ(count, 0);

  std::vector<AdjacencyData> items;
  ASSERT_EQ(create_adjacency(5, items), 1);
  const int32_t links[][2] = {{0, 3}, {3, 2}, {3, 0}, {1, 4}};
  for (const auto& link : links) EXPECT_EQ(add_adjacency(link, items), 1);
  const int32_t bad[2] = {0, 5};
  EXPECT_EQ(add_adjacency(bad, items), -1);
  // Three links touch item 3, yet it holds only two neighbours.
  EXPECT_EQ(items[3].neighbours.size(), 2u);
  mark_connected(5, items);
  // Items 0 and 2, linked through item 3, end with mark 2; the separate pair 1-4 keeps 0.
  EXPECT_EQ(items[0].mark, 2);
  EXPECT_EQ(items[2].mark, 2);
  EXPECT_EQ(items[1].mark, 0);
  EXPECT_EQ(items[4].mark, 0);
  free_adjacency(5, items);
  EXPECT_TRUE(items.empty());
}

TEST(MeshModel, CompactionAndRelease) {
  MeshModelData source;
  source.node_count = 6;
  source.nodes = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
  source.tetra_count = 1;
  source.tetras = {5, 1, 3, 4};
  source.triangle_count = 1;
  source.triangles = {1, 3, 5};
  source.tetra_materials = {1};
  MeshModelData out;
  ASSERT_EQ(compact_mesh_nodes(source, out), 1);
  // Only nodes 1, 3, 4 and 5 are used. They are renumbered 0-3 in ascending order, so old node 5
  // becomes node 3 with x = 5.
  EXPECT_EQ(out.node_count, 4);
  EXPECT_EQ(out.nodes[3].x, 5.0f);
  EXPECT_EQ(out.tetras, (std::vector<int32_t>{3, 0, 1, 2}));
  EXPECT_EQ(out.triangles, (std::vector<int32_t>{0, 1, 3}));
  // Materials are not carried into the compacted model.
  EXPECT_TRUE(out.tetra_materials.empty());
  source.tetras[2] = 6;
  // Node 6 lies outside the six nodes, so the call fails and clears its output.
  EXPECT_EQ(compact_mesh_nodes(source, out), -1);
  EXPECT_TRUE(out.nodes.empty());
  source.tetra_count = source.triangle_count = 0;
  // No tetra and no triangle gives 0, which is distinct from both success and failure.
  EXPECT_EQ(compact_mesh_nodes(source, out), 0);

  free_mesh_model(source);
  EXPECT_EQ(source.node_count, 0);
  EXPECT_TRUE(source.nodes.empty());

  GroupedMeshData grouped;
  // A default grouped mesh passes the check.
  EXPECT_EQ(check_grouped_mesh(grouped), 1);
  grouped.group_count = kMaxMeshGroups + 1;
  EXPECT_EQ(check_grouped_mesh(grouped), -1);
  grouped.group_count = 1;
  grouped.tetra_count = 2;
  grouped.tetras = {0, 1, 2, 3};
  // Declaring two tetras with only four entries fails the check.
  EXPECT_EQ(check_grouped_mesh(grouped), -1);
  grouped.groups[7].first = {1, 2};
  free_grouped_mesh(grouped);
  // Freeing clears every group's lists and resets the counts.
  EXPECT_TRUE(grouped.groups[7].first.empty());
  EXPECT_EQ(grouped.tetra_count, 0);
  GroupCountData counts;
  counts.node_pairs[3] = {1, 2};
  counts.node_pair_total = 1;
  free_group_counts(counts);
  EXPECT_TRUE(counts.node_pairs[3].empty());
  EXPECT_EQ(counts.node_pair_total, 0);
}

}  // namespace
}  // namespace qv
