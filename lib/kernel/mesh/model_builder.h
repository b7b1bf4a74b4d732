// The model builder: a grouped mesh (GroupedMeshData) made into a compact
// analysis model (MeshModelData) with the records of its groups
// (GroupCountData).
#pragma once

#include "kernel/mesh/mesh_model.h"

namespace qv {

// Builds the model of `mesh`:
//  - splits nodes where node groups and one-sided face groups meet
//    elements of other materials, and along two-sided face groups
//    (split_grouped_mesh), so the materials on either side no longer share
//    those nodes;
//  - keeps the tetras of materials 0-99 and the triangles of materials
//    0-99 whose property pair has side-rule flag 1 (the last rule naming
//    that pair; no rule is flag 0), counting them by material in `counts`;
//  - numbers the nodes the kept elements use in ascending order (a node no
//    kept element uses has number 0 in the group records), with the tetras
//    of materials 20-29 after the others, each part in input order, and
//    material bits 1 << (material % 32);
//  - records, in group order: for one-sided groups the pairs (split node,
//    node) of their nodes with compute_node_pair_normal's direction and
//    weights, and the face records (split nodes, then nodes) of their
//    triangles; for two-sided groups both triangle lists; for node-pair
//    groups the pairs; then the distinct pairs (new node, node) of the
//    two-sided splits. All node numbers in the records are the model's.
// On success the mesh takes the split: its coordinates gain the new nodes
// and its elements and two-sided lists the new numbers.
// 1 (an empty model when the mesh has no node or no tetra); -1 when the
// group count lies outside 0..50, an array is shorter than its count, a
// node number lies outside the nodes, no tetra is kept or memory fails:
// then both outputs are empty and the mesh is as it was.
int build_mesh_model(GroupedMeshData& mesh, MeshModelData& model, GroupCountData& counts);

}  // namespace qv
