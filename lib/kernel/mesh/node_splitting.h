// Splitting the nodes of a grouped mesh where elements of different
// materials meet, so that each material gets a node of its own: the three
// split passes of the model builder, and the replacement they are made of.
//
// An element's material is the material table's entry for its property
// number (a tetra's property, a triangle's first property); a property
// outside the table gives the element no material at all: it matches no
// listed material and is never kept.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"
#include "kernel/mesh/mesh_model.h"

namespace qv {

// In every tetra holding `node` whose material is one of the listed
// materials[material_count] that are >= 0, and in every triangle holding it
// whose material is one of the listed materials, each occurrence of `node`
// becomes `new_node`. 1; -1 when the mesh's arrays are shorter than its
// counts (nothing changed).
int replace_node_by_material(int32_t node, int32_t new_node, int material_count,
                             const int32_t* materials, GroupedMeshData& mesh);

namespace detail {

// What the split passes make of a grouped mesh: its nodes (the new ones
// appended, each a copy of the node it splits), element lists and
// two-sided group lists, changed on copies so that the mesh itself stays
// as it was until the caller commits them.
struct SplitMesh {
  std::vector<Point3fData> nodes;
  std::vector<int32_t> tetras;
  std::vector<int32_t> triangles;
  std::vector<int32_t> side_lists[kMaxMeshGroups][2];  // two-sided groups only
  // The material of each tetra and triangle (element_materials).
  std::vector<int64_t> tetra_material;
  std::vector<int64_t> triangle_material;
  // Per input node: the node its first- or second-pass split made, else
  // the node itself.
  std::vector<int32_t> split_node;
  // The (new node, node) pairs of the two-sided pass, in creation order.
  std::vector<int32_t> side_pairs;
};

// Runs the three split passes over a copy of `mesh`, which must be whole
// (arrays as long as their counts, node numbers in range):
//  1. node groups: a listed node on triangles (materials 0-99) of both the
//     first listing group's material M and another material is split; the
//     elements of the listing groups' materials take the new node;
//  2. one-sided face groups: the same over their node lists;
//  3. two-sided face groups: a node on both sides of a group g is split
//     once per side-one material M (in node order, then group order): the
//     elements of material M and the group sides of material M take it.
// Each pass walks only the nodes that stood at its start. false when the
// node count would pass the int range; throws std::bad_alloc.
bool split_grouped_mesh(const GroupedMeshData& mesh, SplitMesh& out);

// The material of each tetra and triangle of a whole mesh; elements whose
// property lies outside the table get kNoMaterial.
inline constexpr int64_t kNoMaterial = INT64_MIN;
void element_materials(const GroupedMeshData& mesh, std::vector<int64_t>& tetras,
                       std::vector<int64_t>& triangles);

}  // namespace detail
}  // namespace qv
