// The records of the tetrahedral model builder: the compact model it makes,
// the grouped mesh it reads, and the group counts and lists it hands out;
// with their initialisers, release functions and the node compaction.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// A compact tetra and triangle model. Material arrays hold one bit per
// element: 1 shifted left by the material number modulo 32.
struct MeshModelData {
  int32_t node_count = 0;
  int32_t tetra_count = 0;
  int32_t late_tetra_count = 0;  // tetras of materials 20-29, stored last
  int32_t triangle_count = 0;
  std::vector<Point3fData> nodes;
  std::vector<int32_t> tetras;  // 4 node numbers each
  std::vector<int32_t> tetra_materials;
  std::vector<int32_t> triangles;  // 3 node numbers each
  std::vector<int32_t> triangle_materials;
};

// Most group slots of a grouped mesh and of the group counts.
inline constexpr int kMaxMeshGroups = 50;

// Group kinds of a MeshGroupSlot.
inline constexpr int32_t kNodeGroup = 0;
inline constexpr int32_t kOneSidedFaceGroup = 1;
inline constexpr int32_t kTwoSidedFaceGroup = 2;
inline constexpr int32_t kNodePairGroup = 4;

// One group of a grouped mesh: the materials of side one and two, its kind,
// its two counts and two lists (node numbers, triangles or node pairs by kind).
struct MeshGroupSlot {
  int32_t values[2] = {};
  int32_t kind = 0;
  int32_t counts[2] = {};
  std::vector<int32_t> first;
  std::vector<int32_t> second;
};

// The input of the model builder.
struct GroupedMeshData {
  int32_t node_count = 0;
  int32_t tetra_count = 0;
  int32_t triangle_count = 0;
  int32_t reserved_count = 0;  // carried, never read
  int32_t side_rule_count = 0;
  int32_t group_count = 0;  // at most kMaxMeshGroups
  std::vector<int32_t> material_table;  // property number -> material (0-99 kept)
  std::vector<Point3fData> nodes;
  std::vector<int32_t> tetras;              // 4 node numbers each
  std::vector<int32_t> tetra_properties;    // one per tetra
  std::vector<int32_t> triangles;           // 3 node numbers each
  std::vector<int32_t> triangle_properties; // 2 per triangle, the first the property
  std::vector<int32_t> side_rules;          // 3 per rule: two properties and a flag
  MeshGroupSlot groups[kMaxMeshGroups];
};

// The second output of the model builder: element counts by material and
// the lists of the one-sided, two-sided and node-pair groups.
struct GroupCountData {
  int32_t tetra_counts_0_9[10] = {};
  int32_t triangle_counts_0_9[10] = {};
  int32_t tetra_counts_10_19[10] = {};
  int32_t triangle_counts_10_19[10] = {};
  int32_t tetra_counts_20_29[10] = {};

  int32_t one_sided_first_total = 0;
  int32_t one_sided_second_total = 0;
  int32_t one_sided_group_count = 0;
  int32_t one_sided_first_counts[kMaxMeshGroups] = {};
  int32_t one_sided_second_counts[kMaxMeshGroups] = {};
  std::vector<int32_t> one_sided_node_pairs[kMaxMeshGroups];  // 2 per node
  std::vector<float> one_sided_directions[kMaxMeshGroups];    // 3 per node
  std::vector<float> one_sided_weights[kMaxMeshGroups];       // 2 per node
  std::vector<int32_t> one_sided_faces[kMaxMeshGroups];       // 6 per face

  int32_t two_sided_total = 0;
  int32_t two_sided_group_count = 0;
  int32_t duplicated_pair_count = 0;
  int32_t two_sided_counts[kMaxMeshGroups][2] = {};
  std::vector<int32_t> two_sided_side_one[kMaxMeshGroups];  // 3 per triangle
  std::vector<int32_t> two_sided_side_two[kMaxMeshGroups];  // 3 per triangle

  std::vector<int32_t> duplicated_pairs;  // 2 per pair

  int32_t node_pair_total = 0;
  int32_t node_pair_group_count = 0;
  int32_t node_pair_counts[kMaxMeshGroups] = {};
  std::vector<int32_t> node_pairs[kMaxMeshGroups];  // 2 per pair
};

// Clear every count and array of the record.
void init_mesh_model(MeshModelData& model);
void init_grouped_mesh(GroupedMeshData& mesh);
void init_group_counts(GroupCountData& counts);

// Release the record's arrays and clear its counts and group slots.
void free_mesh_model(MeshModelData& model);
void free_grouped_mesh(GroupedMeshData& mesh);
void free_group_counts(GroupCountData& counts);

// Whether a grouped mesh can be read safely: 1 when the group count lies in
// 0..kMaxMeshGroups and every array holds what its count says, else -1.
int check_grouped_mesh(const GroupedMeshData& mesh);

// Copies `source` into `out` keeping only the nodes its tetras and
// triangles use, renumbered 0, 1, 2 ... in ascending old order; element
// counts and connectivity (renumbered) are kept, material arrays are not.
// 1; 0 when the source has no nodes or neither tetras nor triangles; -1
// when a node number lies outside the nodes, an array is shorter than its
// count, or memory fails (the output is then empty).
int compact_mesh_nodes(const MeshModelData& source, MeshModelData& out);

namespace detail {

// Whether the model's node and tetra arrays hold what its counts say and
// every tetra names a node below its node count.
bool tetras_within_model(const MeshModelData& model);

}  // namespace detail

}  // namespace qv
