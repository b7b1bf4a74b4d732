// Face-matching passes over a packed tetra list (4 node numbers per tetra,
// tetra t at 4t..4t+3).
//
// Face f of a tetra is its nodes at positions kTetraFaces[f]: face 0 (0, 1,
// 2), face 1 (0, 2, 3), face 2 (0, 3, 1), face 3 (1, 3, 2), always produced
// in this order and orientation. Face f of tetra t has the number 4t + f and
// the key "sum of its three node numbers"; faces are matched by sorting the
// keys with the keyed sort (keyed_sort.h, whose tie order decides the output
// order) and comparing faces of equal key by their sorted node triples.
//
// Outputs are preset (counts 0, arrays empty) and stay empty on -1.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

inline constexpr int kTetraFaces[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};

// Splits the tetras into face-connected components. Component 0 holds tetra
// 0; each further one starts at the lowest tetra not yet reached. Outputs:
// the component count, the tetras regrouped by component (within one in
// input order; a plain copy for a single component) and the component of
// each output tetra. 1 (also for tetra_count <= 0, with empty outputs); -1
// when memory fails or the count is too large for the face keys.
int split_tetra_components(int tetra_count, const int32_t* tetras, int32_t& component_count,
                           std::vector<int32_t>& regrouped, std::vector<int32_t>& components);

// Labels nodes by the components of tetras connected through shared nodes:
// components numbered from 1 in the order of their lowest tetra; nodes of no
// tetra keep 0. `labels` gets node_count entries. 1 (empty outputs when
// node_count < 0 or tetra_count <= 0); -1 when a node number lies outside
// 0..node_count-1 or memory fails.
int label_node_components(int node_count, int tetra_count, const int32_t* tetras,
                          int32_t& component_count, std::vector<int32_t>& labels);

// The faces between tetras of different groups and the outer faces, in key
// order: each as its face-table triangle (3 node numbers) with the pair (own
// group, other group), the other group -1 on the outer surface. A face
// shared by two tetras of one group is left out; an interface comes out
// once from each side, in each side's orientation. groups[tetra_count].
// 1, or -1 when memory fails.
int extract_group_boundaries(int tetra_count, const int32_t* tetras, const int32_t* groups,
                             int32_t& triangle_count, std::vector<int32_t>& triangles,
                             std::vector<int32_t>& pairs);

// Sets marks[n] = 1 for the nodes of every face that no other face shares,
// 0 for the rest (marks[node_count], the caller's array). 1; -1 when either
// count is <= 0, a node number lies outside the marks, or memory fails.
int mark_surface_nodes(int node_count, int tetra_count, const int32_t* tetras, uint8_t* marks);

// The faces of the selected tetras (mask nonzero; a null mask selects all)
// that no other selected tetra shares, in tetra and face order: the owner
// tetra (its number in the full list) and the face-table triangle of each.
// 1 (count 0 when every face is shared, or no tetras); -1 when memory fails
// or a non-empty list has no tetra selected.
int extract_free_faces(int node_count, int tetra_count, const int32_t* tetras, const uint8_t* mask,
                       int32_t& face_count, std::vector<int32_t>& owners,
                       std::vector<int32_t>& triangles);

// The faces (face-table order, tetra order) whose three nodes all appear in
// the map, each as a record of 6 ints: the three node numbers, then their
// mapped values. map holds map_count pairs (node, value); a later pair for
// the same node wins, pairs naming a node outside 0..node_count-1 are
// ignored. 1 (empty when any count <= 0 or no face qualifies); -1 when a
// tetra names a node outside the nodes or memory fails.
int collect_mapped_faces(int node_count, int tetra_count, int map_count, const int32_t* tetras,
                         const int32_t* map, int32_t& face_count, std::vector<int32_t>& records);

}  // namespace qv
