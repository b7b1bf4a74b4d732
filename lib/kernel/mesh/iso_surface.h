// The iso-surface of a nodal scalar through a tetra mesh (marching
// tetrahedra): a triangle where one node of a tetra lies on the other side
// of the level from the rest, a quadrilateral where two do.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"
#include "kernel/mesh/mesh_model.h"

namespace qv {

// The surface: vertices on cut mesh edges (one per edge, shared by the
// tetras around it), triangles and quadrilaterals of vertex numbers, each
// with the number of the tetra that made it.
struct IsoSurfaceData {
  int32_t vertex_count = 0;
  int32_t triangle_count = 0;
  int32_t quad_count = 0;
  std::vector<Point3fData> vertices;
  std::vector<int32_t> triangles;  // 3 vertex numbers each
  std::vector<int32_t> triangle_tetras;
  std::vector<int32_t> quads;  // 4 vertex numbers each
  std::vector<int32_t> quad_tetras;
};

// Cuts the tetras of `model` (those with a nonzero mask byte, or all when
// mask is null) at *level of values[model.node_count]. A node with value
// >= level counts as above. The vertex on the edge (i, j) of a tetra is
// P(i) + (P(j) - P(i)) (level - v(i)) / (v(j) - v(i)), made by the first
// tetra that cuts the edge. Every piece faces (by the right-hand rule over
// its vertex order) toward the higher values in a tetra whose node 3 lies
// on the normal side of its face 0 (0, 1, 2), toward the lower ones in a
// tetra of the other orientation.
// Pieces keep the order of the tetras that made them; vertices are numbered
// in the order their edges were first cut. 1 (empty when nothing is cut);
// -1 when a tetra names a node outside the model or memory fails (output
// empty).
int extract_iso_surface(const MeshModelData& model, const uint8_t* mask, const float* values,
                        const float* level, IsoSurfaceData& out);

}  // namespace qv
