#include "kernel/mesh/region_boundaries.h"

#include <new>
#include <numeric>

#include "kernel/core/keyed_sort.h"
#include "kernel/mesh/mesh_tables.h"
#include "kernel/mesh/tetra_faces.h"
#include "platform/memory/large_arrays.h"
#include "platform/threads/work_threads.h"

namespace qv {
namespace {

// The distinct (own, other) pairs of the triangles in the edge table's list
// order (every stored value is 0, so -1 only means no memory), or false when
// memory fails.
bool distinct_region_pairs(const std::vector<int32_t>& triangle_pairs, int32_t& count,
                           std::vector<int32_t>& pairs) {
  EdgeTableData table;
  constexpr int kCallerOrder = 2;
  for (std::size_t k = 0; k < triangle_pairs.size(); k += 2)
    if (add_edge(&triangle_pairs[k], kCallerOrder, table) < 0) return false;
  return list_edges(table, count, pairs) == 1;
}

// Node numbers per chunk when the tetras are renumbered side by side.
constexpr int64_t kRenumberChunk = 1 << 15;

}  // namespace

int extract_region_boundaries(int node_count, int tetra_count, const int32_t* tetras,
                              const int32_t* regions, Point3fData* coordinates,
                              int32_t& triangle_count, int32_t& pair_count,
                              std::vector<int32_t>& renumbered_tetras,
                              std::vector<int32_t>& triangles, std::vector<int32_t>& triangle_pairs,
                              std::vector<int32_t>& distinct_pairs) {
  triangle_count = pair_count = 0;
  renumbered_tetras.clear();
  triangles.clear();
  triangle_pairs.clear();
  distinct_pairs.clear();
  if (node_count <= 0 || tetra_count <= 0) return -1;
  for (int64_t k = 0; k < 4 * static_cast<int64_t>(tetra_count); ++k)
    if (tetras[k] < 0 || tetras[k] >= node_count) return -1;
  auto fail = [&] {
    triangle_count = pair_count = 0;
    std::vector<int32_t>().swap(renumbered_tetras);
    std::vector<int32_t>().swap(triangles);
    std::vector<int32_t>().swap(triangle_pairs);
    std::vector<int32_t>().swap(distinct_pairs);
    return -1;
  };
  try {
    int32_t count = 0;
    std::vector<int32_t> faces, pairs;
    if (extract_group_boundaries(tetra_count, tetras, regions, count, faces, pairs) != 1 ||
        count == 0)
      return fail();
    int32_t distinct_count = 0;
    std::vector<int32_t> distinct;
    if (!distinct_region_pairs(pairs, distinct_count, distinct)) return fail();

    // New node numbers: positions after the z, y, x sort (the coordinates
    // move only when the sort succeeds, and nothing can fail after it).
    std::vector<int32_t> old_number(node_count);
    std::iota(old_number.begin(), old_number.end(), 0);
    std::vector<int32_t> new_number(node_count);
    std::vector<int32_t> out_tetras;
    resize_large(out_tetras, 4 * static_cast<std::size_t>(tetra_count));
    const int axis_order[3] = {2, 1, 0};
    if (sort_float_triples(coordinates, old_number.data(), node_count, axis_order) != 1)
      return fail();
    for (int32_t k = 0; k < node_count; ++k) new_number[old_number[k]] = k;
    run_in_chunks(4 * static_cast<int64_t>(tetra_count), kRenumberChunk, [&](int, int64_t begin, int64_t end) {
      for (int64_t k = begin; k < end; ++k) out_tetras[k] = new_number[tetras[k]];
    });
    for (int32_t& n : faces) n = new_number[n];

    triangle_count = count;
    pair_count = distinct_count;
    renumbered_tetras = std::move(out_tetras);
    triangles = std::move(faces);
    triangle_pairs = std::move(pairs);
    distinct_pairs = std::move(distinct);
    return 1;
  } catch (const std::bad_alloc&) {
    return fail();
  }
}

}  // namespace qv
