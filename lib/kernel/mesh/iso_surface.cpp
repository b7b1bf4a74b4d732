#include "kernel/mesh/iso_surface.h"

#include <algorithm>
#include <bit>
#include <new>

#include "kernel/mesh/mesh_tables.h"

namespace qv {
namespace {

// The cut edges of each case as pairs of tetra positions (from, to).
// One node above: the edges from it to the face opposite, in face-table
// order. Three above: the edges from the node below, turned the other way.
constexpr int kOneAbove[4][3][2] = {{{0, 1}, {0, 3}, {0, 2}},
                                    {{1, 0}, {1, 2}, {1, 3}},
                                    {{2, 0}, {2, 3}, {2, 1}},
                                    {{3, 0}, {3, 1}, {3, 2}}};
constexpr int kOneBelow[4][3][2] = {{{0, 1}, {0, 2}, {0, 3}},
                                    {{1, 0}, {1, 3}, {1, 2}},
                                    {{2, 0}, {2, 1}, {2, 3}},
                                    {{3, 0}, {3, 2}, {3, 1}}};
// Two above, by the bit set of the pair above (bit k = node k).
struct QuadCase {
  int above;
  int edges[4][2];
};
constexpr QuadCase kTwoAbove[6] = {{0b0011, {{0, 2}, {1, 2}, {1, 3}, {0, 3}}},
                                   {0b0101, {{0, 3}, {2, 3}, {2, 1}, {0, 1}}},
                                   {0b1001, {{0, 1}, {3, 1}, {3, 2}, {0, 2}}},
                                   {0b0110, {{1, 0}, {2, 0}, {2, 3}, {1, 3}}},
                                   {0b1010, {{3, 0}, {1, 0}, {1, 2}, {3, 2}}},
                                   {0b1100, {{2, 0}, {3, 0}, {3, 1}, {2, 1}}}};

class Cutter {
 public:
  Cutter(const MeshModelData& model, const float* values, float level)
      : model_(model), values_(values), level_(level) {}

  // The vertex number of the cut on the edge from position `from` to `to` of
  // tetra t; a new vertex for an edge not cut before. -1 when memory fails.
  int32_t vertex(int64_t t, const int edge[2]) {
    const int32_t i = model_.tetras[4 * t + edge[0]];
    const int32_t j = model_.tetras[4 * t + edge[1]];
    const Point3fData& p = model_.nodes[i];
    const Point3fData& q = model_.nodes[j];
    const float fraction = (level_ - values_[i]) / (values_[j] - values_[i]);
    const Point3fData point{p.x + (q.x - p.x) * fraction, p.y + (q.y - p.y) * fraction,
                            p.z + (q.z - p.z) * fraction};
    const int32_t pair[2] = {i, j};
    const int32_t number = add_edge_point(pair, kEdgeSmallFirst, next_, point, edges_);
    if (number == next_) ++next_;
    return number;
  }

  // The vertices in number order.
  std::vector<Point3fData> vertices() const {
    std::vector<Point3fData> out(static_cast<std::size_t>(next_));
    for (const auto& bucket : edges_.buckets)
      for (const EdgeEntry& e : bucket) out[e.value] = e.point;
    return out;
  }

 private:
  const MeshModelData& model_;
  const float* values_;
  float level_;
  EdgeTableData edges_;
  int32_t next_ = 0;
};

// Appends the vertices of the cut edges of tetra t to `out`; false when
// memory fails.
template <std::size_t N>
bool add_piece(Cutter& cutter, int64_t t, const int (&edges)[N][2], std::vector<int32_t>& out,
               std::vector<int32_t>& owners) {
  for (const auto& edge : edges) {
    const int32_t v = cutter.vertex(t, edge);
    if (v < 0) return false;
    out.push_back(v);
  }
  owners.push_back(static_cast<int32_t>(t));
  return true;
}

}  // namespace

int extract_iso_surface(const MeshModelData& model, const uint8_t* mask, const float* values,
                        const float* level, IsoSurfaceData& out) {
  out = IsoSurfaceData();
  if (!detail::tetras_within_model(model)) return -1;
  const int64_t tetra_count = model.tetra_count;
  try {
    IsoSurfaceData surface;
    Cutter cutter(model, values, *level);
    for (int64_t t = 0; t < tetra_count; ++t) {
      if (mask && !mask[t]) continue;
      unsigned above = 0;
      for (int k = 0; k < 4; ++k)
        if (values[model.tetras[4 * t + k]] >= *level) above |= 1u << k;
      bool ok = true;
      switch (std::popcount(above)) {
        case 1:
          ok = add_piece(cutter, t, kOneAbove[std::countr_zero(above)], surface.triangles,
                         surface.triangle_tetras);
          break;
        case 3:
          ok = add_piece(cutter, t, kOneBelow[std::countr_zero(~above & 0xFu)], surface.triangles,
                         surface.triangle_tetras);
          break;
        case 2:
          for (const QuadCase& c : kTwoAbove)
            if (c.above == static_cast<int>(above))
              ok = add_piece(cutter, t, c.edges, surface.quads, surface.quad_tetras);
          break;
        default:
          break;
      }
      if (!ok) return -1;
    }
    surface.vertices = cutter.vertices();
    surface.vertex_count = static_cast<int32_t>(surface.vertices.size());
    surface.triangle_count = static_cast<int32_t>(surface.triangle_tetras.size());
    surface.quad_count = static_cast<int32_t>(surface.quad_tetras.size());
    out = std::move(surface);
    return 1;
  } catch (const std::bad_alloc&) {
    out = IsoSurfaceData();
    return -1;
  }
}

}  // namespace qv
