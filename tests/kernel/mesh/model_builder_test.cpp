#include "kernel/mesh/model_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/mesh/node_splitting.h"

namespace qv {
namespace {

// Grouped meshes written out in full: each group's counts follow from its
// lists and kind.
struct Group {
  int32_t kind;
  int32_t values[2];
  std::vector<int32_t> first, second;
};

GroupedMeshData grouped_mesh(std::vector<Point3fData> nodes, std::vector<int32_t> tetras,
                             std::vector<int32_t> tetra_properties, std::vector<int32_t> triangles,
                             std::vector<int32_t> triangle_properties, std::vector<int32_t> material_table,
                             std::vector<int32_t> side_rules, const std::vector<Group>& groups) {
  GroupedMeshData m;
  m.node_count = static_cast<int32_t>(nodes.size());
  m.tetra_count = static_cast<int32_t>(tetras.size() / 4);
  m.triangle_count = static_cast<int32_t>(triangles.size() / 3);
  m.side_rule_count = static_cast<int32_t>(side_rules.size() / 3);
  m.group_count = static_cast<int32_t>(groups.size());
  m.nodes = std::move(nodes);
  m.tetras = std::move(tetras);
  m.tetra_properties = std::move(tetra_properties);
  m.triangles = std::move(triangles);
  m.triangle_properties = std::move(triangle_properties);
  m.material_table = std::move(material_table);
  m.side_rules = std::move(side_rules);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    MeshGroupSlot& slot = m.groups[g];
    slot.kind = groups[g].kind;
    slot.values[0] = groups[g].values[0];
    slot.values[1] = groups[g].values[1];
    slot.first = groups[g].first;
    slot.second = groups[g].second;
    const int first_width = slot.kind == kTwoSidedFaceGroup ? 3 : slot.kind == kNodePairGroup ? 2 : 1;
    slot.counts[0] = static_cast<int32_t>(slot.first.size()) / first_width;
    slot.counts[1] = static_cast<int32_t>(slot.second.size()) / 3;
  }
  return m;
}

// Tetra A = (0, 1, 2, 3) of property 0 (material 1) on top of tetra B =
// (0, 2, 1, 4) of property 1 (material 2): they share the face {0, 1, 2}.
// Their six outer faces are triangles of their tetra's property, all kept
// by the side rules (p, 5, 1).
GroupedMeshData two_materials(const std::vector<Group>& groups) {
  return grouped_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}}, {0, 1, 2, 3, 0, 2, 1, 4}, {0, 1},
                      {0, 2, 3, 0, 3, 1, 1, 3, 2, 0, 1, 4, 0, 4, 2, 2, 4, 1}, {0, 5, 0, 5, 0, 5, 1, 5, 1, 5, 1, 5},
                      {1, 2}, {0, 5, 1, 1, 5, 1}, groups);
}

struct Built {
  int result = 0;
  MeshModelData model;
  GroupCountData counts;
};

Built build(GroupedMeshData& mesh) {
  Built b;
  b.result = build_mesh_model(mesh, b.model, b.counts);
  return b;
}

TEST(ModelBuilder, NodeGroupSplitsWhereItsMaterialMeetsAnother) {
  // Node 0 lies on triangles of materials 1 and 2: split, and the
  // material-1 elements take the new node 5. Node 3 lies only on
  // material-1 triangles: not split.
  GroupedMeshData mesh = two_materials({{kNodeGroup, {1, 0}, {0, 3}, {}}});
  const Built b = build(mesh);
  ASSERT_EQ(b.result, 1);
  EXPECT_EQ(mesh.node_count, 6);
  ASSERT_EQ(mesh.nodes.size(), 6u);
  EXPECT_EQ(mesh.nodes[5].x, 0.0f);
  EXPECT_EQ(mesh.tetras, (std::vector<int32_t>{5, 1, 2, 3, 0, 2, 1, 4}));
  EXPECT_EQ(mesh.triangles, (std::vector<int32_t>{5, 2, 3, 5, 3, 1, 1, 3, 2, 0, 1, 4, 0, 4, 2, 2, 4, 1}));

  EXPECT_EQ(b.model.node_count, 6);
  EXPECT_EQ(b.model.tetra_count, 2);
  EXPECT_EQ(b.model.late_tetra_count, 0);
  EXPECT_EQ(b.model.triangle_count, 6);
  EXPECT_EQ(b.model.tetras, mesh.tetras);
  EXPECT_EQ(b.model.tetra_materials, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(b.model.triangle_materials, (std::vector<int32_t>{2, 2, 2, 4, 4, 4}));
  EXPECT_EQ(b.counts.tetra_counts_0_9[1], 1);
  EXPECT_EQ(b.counts.tetra_counts_0_9[2], 1);
  EXPECT_EQ(b.counts.triangle_counts_0_9[1], 3);
  EXPECT_EQ(b.counts.triangle_counts_0_9[2], 3);
  EXPECT_EQ(b.counts.duplicated_pair_count, 0);
  EXPECT_EQ(b.counts.one_sided_group_count, 0);
}

TEST(ModelBuilder, TwoSidedGroupSeparatesItsSides) {
  // Every node of the shared face lies on both sides: each stays with the
  // material-2 tetra and a new node serves the material-1 one.
  GroupedMeshData mesh = two_materials({{kTwoSidedFaceGroup, {1, 2}, {0, 1, 2}, {0, 2, 1}}});
  const Built b = build(mesh);
  ASSERT_EQ(b.result, 1);
  EXPECT_EQ(mesh.node_count, 8);
  EXPECT_EQ(mesh.tetras, (std::vector<int32_t>{5, 6, 7, 3, 0, 2, 1, 4}));
  EXPECT_EQ(mesh.triangles, (std::vector<int32_t>{5, 7, 3, 5, 3, 6, 6, 3, 7, 0, 1, 4, 0, 4, 2, 2, 4, 1}));
  EXPECT_EQ(mesh.groups[0].first, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(mesh.groups[0].second, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(b.model.tetras, mesh.tetras);
  EXPECT_EQ(b.counts.two_sided_group_count, 1);
  EXPECT_EQ(b.counts.two_sided_total, 2);
  EXPECT_EQ(b.counts.two_sided_counts[0][0], 1);
  EXPECT_EQ(b.counts.two_sided_side_one[0], (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(b.counts.two_sided_side_two[0], (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(b.counts.duplicated_pair_count, 3);
  EXPECT_EQ(b.counts.duplicated_pairs, (std::vector<int32_t>{5, 0, 6, 1, 7, 2}));
}

TEST(ModelBuilder, ThreeMaterialsAroundOneEdgeGetThreeNodes) {
  // Tetras A (material 1), B (2) and C (3) around the edge 0-4, each pair
  // sharing a face, with a two-sided group on each interface. Worked by
  // hand: node 0 is split for material 1 (new node 5) at the 1|2 group and
  // for material 2 (6) at the 2|3 group; at the 3|1 group its material-1
  // side already holds node 5, so material 3 keeps node 0. Likewise node 4
  // (10 for material 1, 11 for 2); the ring nodes 1, 2 and 3 each lie on
  // one interface (7, 8, 9).
  GroupedMeshData mesh = grouped_mesh(
      {{0, 0, 0}, {1, 0, 0}, {-0.5f, 0.8f, 0}, {-0.5f, -0.8f, 0}, {0, 0, 1}},
      {0, 1, 2, 4, 0, 2, 3, 4, 0, 3, 1, 4}, {0, 1, 2}, {}, {}, {1, 2, 3}, {},
      {{kTwoSidedFaceGroup, {1, 2}, {0, 2, 4}, {0, 4, 2}},
       {kTwoSidedFaceGroup, {2, 3}, {0, 3, 4}, {0, 4, 3}},
       {kTwoSidedFaceGroup, {3, 1}, {0, 1, 4}, {0, 4, 1}}});
  const Built b = build(mesh);
  ASSERT_EQ(b.result, 1);
  EXPECT_EQ(mesh.node_count, 12);
  EXPECT_EQ(mesh.tetras, (std::vector<int32_t>{5, 1, 8, 10, 6, 2, 9, 11, 0, 3, 7, 4}));
  EXPECT_EQ(mesh.groups[0].first, (std::vector<int32_t>{5, 8, 10}));
  EXPECT_EQ(mesh.groups[0].second, (std::vector<int32_t>{6, 11, 2}));
  EXPECT_EQ(mesh.groups[1].first, (std::vector<int32_t>{6, 9, 11}));
  EXPECT_EQ(mesh.groups[1].second, (std::vector<int32_t>{0, 4, 3}));
  EXPECT_EQ(mesh.groups[2].first, (std::vector<int32_t>{0, 7, 4}));
  EXPECT_EQ(mesh.groups[2].second, (std::vector<int32_t>{5, 10, 1}));
  EXPECT_EQ(b.counts.duplicated_pairs, (std::vector<int32_t>{5, 0, 6, 0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 4}));
  EXPECT_EQ(b.counts.duplicated_pair_count, 7);
  EXPECT_EQ(b.model.node_count, 12);
  EXPECT_EQ(b.counts.two_sided_total, 6);
  EXPECT_EQ(b.counts.two_sided_group_count, 3);
  // Every new node stands where the node it splits does.
  for (std::size_t k = 0; k < b.counts.duplicated_pairs.size(); k += 2) {
    EXPECT_EQ(mesh.nodes[b.counts.duplicated_pairs[k]].x, mesh.nodes[b.counts.duplicated_pairs[k + 1]].x);
    EXPECT_EQ(mesh.nodes[b.counts.duplicated_pairs[k]].y, mesh.nodes[b.counts.duplicated_pairs[k + 1]].y);
  }
}

TEST(ModelBuilder, TwoSidedPassDoesNotSplitTheNodesItMakes) {
  // A group whose sides are both material 1: each face node is split once,
  // and the new nodes, which then lie on both sides, are left alone.
  GroupedMeshData mesh = two_materials({{kTwoSidedFaceGroup, {1, 1}, {0, 1, 2}, {0, 2, 1}}});
  const Built b = build(mesh);
  ASSERT_EQ(b.result, 1);
  EXPECT_EQ(mesh.node_count, 8);
  EXPECT_EQ(mesh.groups[0].first, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(mesh.groups[0].second, (std::vector<int32_t>{5, 7, 6}));
  EXPECT_EQ(b.counts.duplicated_pair_count, 3);
}

TEST(ModelBuilder, OneSidedGroupRecordsPairsNormalsAndFaces) {
  // The one-sided group of material 1 lists nodes 0 and 3 and the face
  // (0, 2, 3): node 0 is split (new node 5 for tetra A), node 3 is not.
  GroupedMeshData mesh = two_materials({{kOneSidedFaceGroup, {1, 0}, {0, 3}, {0, 2, 3}}});
  const Built b = build(mesh);
  ASSERT_EQ(b.result, 1);
  EXPECT_EQ(mesh.tetras, (std::vector<int32_t>{5, 1, 2, 3, 0, 2, 1, 4}));
  const GroupCountData& c = b.counts;
  EXPECT_EQ(c.one_sided_group_count, 1);
  EXPECT_EQ(c.one_sided_first_total, 2);
  EXPECT_EQ(c.one_sided_second_total, 1);
  EXPECT_EQ(c.one_sided_first_counts[0], 2);
  EXPECT_EQ(c.one_sided_second_counts[0], 1);
  EXPECT_EQ(c.one_sided_node_pairs[0], (std::vector<int32_t>{5, 0, 3, 3}));
  EXPECT_EQ(c.one_sided_faces[0], (std::vector<int32_t>{5, 2, 3, 0, 2, 3}));
  // Pair (5, 0): around node 5 tetra A alone, whose three faces at the
  // corner have normals +x, +y, +z (0.25 of area each); around node 0
  // tetra B alone, three right-angled faces at 0 again.
  ASSERT_EQ(c.one_sided_directions[0].size(), 6u);
  const float third = 1 / std::sqrt(3.0f);
  EXPECT_FLOAT_EQ(c.one_sided_directions[0][0], third);
  EXPECT_FLOAT_EQ(c.one_sided_directions[0][2], third);
  EXPECT_FLOAT_EQ(c.one_sided_weights[0][0], 0.75f);
  EXPECT_FLOAT_EQ(c.one_sided_weights[0][1], 0.75f);
  // Pair (3, 3): the faces of A at its apex: +x, +y and the slanted face
  // -(1, 1, 1)/√3.
  const double s = 1 / std::sqrt(3.0);
  const double length = std::sqrt(2 * (1 - s) * (1 - s) + s * s);
  EXPECT_NEAR(c.one_sided_directions[0][3], (1 - s) / length, 1e-6);
  EXPECT_NEAR(c.one_sided_directions[0][5], -s / length, 1e-6);
  EXPECT_NEAR(c.one_sided_weights[0][2], 0.25 + std::sqrt(3.0) / 2 / 3, 1e-6);
}

TEST(ModelBuilder, KeepsMaterialsAndSideRulesAndCompactsNodes) {
  // T0 material 25 (stored last), T1 material 150 (left out), T2 material 3,
  // T3 property 7 (outside the table: left out). Triangle (1, 2, 3) has
  // the pair (2, 9), whose last rule says 0; (0, 1, 2) the pair (0, 9)
  // with rule 1; (4, 5, 6) the pair (2, 8), named by no rule.
  GroupedMeshData mesh = grouped_mesh(
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {5, 0, 1}, {1, 1, 1}, {2, 2, 2}},
      {0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 8, 0, 1, 2, 9}, {0, 1, 2, 7}, {1, 2, 3, 0, 1, 2, 4, 5, 6},
      {2, 9, 0, 9, 2, 8}, {25, 150, 3}, {2, 9, 1, 0, 9, 1, 2, 9, 0},
      {{kNodePairGroup, {0, 0}, {8, 1, 5, 0}, {}}, {kNodeGroup, {3, 0}, {9}, {}}});
  const Built b = build(mesh);
  ASSERT_EQ(b.result, 1);
  EXPECT_EQ(mesh.node_count, 10);
  const MeshModelData& m = b.model;
  EXPECT_EQ(m.node_count, 5);  // nodes 0, 1, 2, 3, 8
  EXPECT_EQ(m.nodes[4].x, 1.0f);
  EXPECT_EQ(m.tetra_count, 2);
  EXPECT_EQ(m.late_tetra_count, 1);
  EXPECT_EQ(m.tetras, (std::vector<int32_t>{1, 2, 3, 4, 0, 1, 2, 3}));
  EXPECT_EQ(m.tetra_materials, (std::vector<int32_t>{1 << 3, 1 << 25}));
  EXPECT_EQ(m.triangle_count, 1);
  EXPECT_EQ(m.triangles, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(m.triangle_materials, (std::vector<int32_t>{1 << 25}));
  EXPECT_EQ(b.counts.tetra_counts_0_9[3], 1);
  EXPECT_EQ(b.counts.tetra_counts_20_29[5], 1);
  EXPECT_EQ(b.counts.triangle_counts_0_9[3], 0);  // (1, 2, 3) is not kept
  // Node 5 is used by no kept element: it has the number 0.
  EXPECT_EQ(b.counts.node_pairs[0], (std::vector<int32_t>{4, 1, 0, 0}));
  EXPECT_EQ(b.counts.node_pair_counts[0], 2);
  EXPECT_EQ(b.counts.node_pair_total, 2);
  EXPECT_EQ(b.counts.node_pair_group_count, 1);
}

void expect_same_mesh(const GroupedMeshData& a, const GroupedMeshData& b) {
  EXPECT_EQ(a.node_count, b.node_count);
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  EXPECT_EQ(a.tetras, b.tetras);
  EXPECT_EQ(a.triangles, b.triangles);
  for (int g = 0; g < kMaxMeshGroups; ++g) {
    EXPECT_EQ(a.groups[g].first, b.groups[g].first);
    EXPECT_EQ(a.groups[g].second, b.groups[g].second);
  }
}

TEST(ModelBuilder, RefusedMeshesStayAsTheyWere) {
  const GroupedMeshData base = two_materials({{kTwoSidedFaceGroup, {1, 2}, {0, 1, 2}, {0, 2, 1}}});
  struct Case {
    const char* what;
    void (*spoil)(GroupedMeshData&);
  };
  const Case cases[] = {
      // The splits would be made, but no tetra is kept.
      {"no kept tetra", [](GroupedMeshData& m) { m.material_table = {150, 160}; m.groups[0].values[0] = 150; }},
      {"51 groups", [](GroupedMeshData& m) { m.group_count = kMaxMeshGroups + 1; }},
      {"negative group count", [](GroupedMeshData& m) { m.group_count = -1; }},
      {"tetra node outside", [](GroupedMeshData& m) { m.tetras[7] = 5; }},
      {"triangle node outside", [](GroupedMeshData& m) { m.triangles[0] = -1; }},
      {"group node outside", [](GroupedMeshData& m) { m.groups[0].second[1] = 5; }},
      {"group list short", [](GroupedMeshData& m) { m.groups[0].counts[1] = 2; }},
      {"negative group count pair", [](GroupedMeshData& m) { m.groups[0].counts[0] = -1; }},
      {"properties short", [](GroupedMeshData& m) { m.tetra_properties.pop_back(); }},
  };
  for (const Case& c : cases) {
    GroupedMeshData mesh = base;
    c.spoil(mesh);
    const GroupedMeshData before = mesh;
    Built b;
    b.model.node_count = 3;
    b.counts.node_pair_total = 4;
    b.result = build_mesh_model(mesh, b.model, b.counts);
    EXPECT_EQ(b.result, -1) << c.what;
    EXPECT_EQ(b.model.node_count, 0) << c.what;
    EXPECT_TRUE(b.model.nodes.empty()) << c.what;
    EXPECT_EQ(b.counts.node_pair_total, 0) << c.what;
    expect_same_mesh(mesh, before);
  }

  // No node or no tetra: an empty model.
  GroupedMeshData empty;
  const Built none = build(empty);
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.model.tetra_count, 0);
}

TEST(ReplaceNodeByMaterial, TetrasTakeOnlyNonNegativeListedMaterials) {
  // Material -1 is listed: the triangle of material -1 takes the new node,
  // the tetra of material -1 does not.
  GroupedMeshData mesh = grouped_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}},
                                      {0, 1, 2, 3, 0, 2, 1, 4}, {0, 1}, {0, 2, 3, 0, 1, 4}, {0, 0, 1, 0},
                                      {-1, 2}, {}, {});
  const int32_t listed[2] = {-1, 2};
  ASSERT_EQ(replace_node_by_material(0, 9, 2, listed, mesh), 1);
  EXPECT_EQ(mesh.tetras, (std::vector<int32_t>{0, 1, 2, 3, 9, 2, 1, 4}));
  EXPECT_EQ(mesh.triangles, (std::vector<int32_t>{9, 2, 3, 9, 1, 4}));
  mesh.tetra_properties.clear();
  EXPECT_EQ(replace_node_by_material(9, 0, 2, listed, mesh), -1);
  EXPECT_EQ(mesh.triangles, (std::vector<int32_t>{9, 2, 3, 9, 1, 4}));
}

}  // namespace
}  // namespace qv
