// The outward direction and area weights of a pair of nodes on the free
// surface of a tetra model, as the model builder hands them out for the
// nodes of one-sided face groups.
#pragma once

#include <cstdint>

#include "kernel/mesh/mesh_model.h"

namespace qv {

// For the pair (a, b) = pair[0..1] of model nodes: direction[3] is the unit
// sum of the unit normals of the free faces at a of the tetras around a
// (the faces no other tetra around a shares); weights[0] adds, over those
// faces, the face area times the angle at a over the sum of the face's
// three angles, and weights[1] the same at b over the tetras around b.
// Presets (0, 0, 1) and (0, 0), which stay when a or b lies on no tetra or
// the normals cancel; degenerate faces add nothing. 1; -1 when a tetra names
// a node outside the model or memory fails.
int compute_node_pair_normal(const MeshModelData& model, const int32_t pair[2], float direction[3],
                             float weights[2]);

namespace detail {

// compute_node_pair_normal with the ascending tetra numbers around a
// (around_a[count_a]) and around b given, for a model already checked.
int node_pair_normal(const MeshModelData& model, int32_t a, const int32_t* around_a, int64_t count_a,
                     int32_t b, const int32_t* around_b, int64_t count_b, float direction[3],
                     float weights[2]);

}  // namespace detail
}  // namespace qv
