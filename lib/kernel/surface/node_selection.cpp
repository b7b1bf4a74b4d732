/*
 * Each selector runs inside hand_out, which clears the outputs, catches allocation failure and
 * moves the filled vector out only on success. The selectors pick candidates by plane side or
 * value, then keep only the ids that ListMembers finds in L's sorted node list. Nodes are visited
 * by ascending id, or in sort order for the extreme selection.
 */
#include "kernel/surface/node_selection.h"

#include <algorithm>
#include <climits>
#include <new>
#include <numeric>

#include "kernel/core/keyed_search.h"
#include "kernel/core/keyed_sort.h"
#include "kernel/geometry/planes.h"

namespace qv {
namespace {

// The node ids of a triangle list, sorted for bisection.
class ListMembers {
 public:
  // False when the list is too long or memory or the sort fails.
  bool build(int triangle_count, const int32_t* triangles) {
    if (triangle_count <= 0) return true;
    // The id count 3 · triangle_count must fit the int that the sort and the search take.
    if (triangle_count > INT_MAX / 3) return false;
    ids_.assign(triangles, triangles + 3 * static_cast<std::size_t>(triangle_count));
    std::vector<int32_t> positions(ids_.size());
    std::iota(positions.begin(), positions.end(), 0);
    // positions only rides along with the sort; duplicate ids from shared nodes do not disturb the
    // bisection.
    return sort_int_keys(ids_.data(), positions.data(), static_cast<int>(ids_.size())) == 1;
  }
  bool contains(int32_t node) const {
    return find_int_key(node, ids_.data(), static_cast<int>(ids_.size())) >= 0;
  }

 private:
  std::vector<int32_t> ids_;
};

// Runs `select` (which fills a vector of ids) and hands the result out, or
// -1 with empty outputs when memory fails.
template <typename Select>
int hand_out(int32_t& count, std::vector<int32_t>& ids, Select select) {
  count = 0;
  ids.clear();
  try {
    std::vector<int32_t> selected;
    // selected is local, so a failing selector leaves ids as cleared above.
    if (!select(selected)) return -1;
    ids = std::move(selected);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  count = static_cast<int32_t>(ids.size());
  return 1;
}

}  // namespace

int select_nodes_inside_planes(int node_count, int triangle_count, const Point3fData* nodes,
                               const int32_t* triangles, int plane_count,
                               const Point3fData* plane_nodes, const int32_t* plane_triangles,
                               int32_t& count, std::vector<int32_t>& ids) {
  return hand_out(count, ids, [&](std::vector<int32_t>& selected) {
    ListMembers members;
    if (!members.build(triangle_count, triangles)) return false;
    std::vector<PlaneData> planes;
    for (int64_t p = 0; p < plane_count; ++p) {
      Point3dData corners[3];
      for (int k = 0; k < 3; ++k) {
        const Point3fData& c = plane_nodes[plane_triangles[3 * p + k]];
        corners[k] = {c.x, c.y, c.z};
      }
      PlaneData plane;
      // A plane triangle that make_triangle_plane rejects is dropped. With no usable planes,
      // all_of is true and every node of L is selected.
      if (make_triangle_plane(corners, &plane) == 1) planes.push_back(plane);
    }
    for (int32_t i = 0; i < node_count; ++i) {
      const double x = nodes[i].x, y = nodes[i].y, z = nodes[i].z;
      const bool inside = std::all_of(planes.begin(), planes.end(), [&](const PlaneData& q) {
        return q.a * x + q.b * y + q.c * z + q.d >= 0;
      });
      if (inside && members.contains(i)) selected.push_back(i);
    }
    return true;
  });
}

int select_nodes_by_value(int node_count, int triangle_count, const float* values,
                          const int32_t* triangles, int mode, const float* threshold,
                          int32_t& count, std::vector<int32_t>& ids) {
  return hand_out(count, ids, [&](std::vector<int32_t>& selected) {
    // An unknown mode or no nodes is an empty selection with result 1, not an error.
    if (node_count <= 0 || mode < kValueAtMost || mode > kValueNearMaximum) return true;
    ListMembers members;
    if (!members.build(triangle_count, triangles)) return false;
    const float t = *threshold;
    // Min and max are taken over all values, not only L's. Values {1, 5, 9} with mode 2 and t = 2
    // pass only v <= 3, which is node 0.
    const float low = *std::min_element(values, values + node_count);
    const float high = *std::max_element(values, values + node_count);
    auto passes = [&](float v) {
      switch (mode) {
        case kValueAtMost: return v <= t;
        case kValueAtLeast: return v >= t;
        case kValueNearMinimum: return v <= low + t;
        // Only kValueNearMaximum reaches here, since the mode range was checked above.
        default: return v >= high - t;
      }
    };
    for (int32_t i = 0; i < node_count; ++i)
      if (passes(values[i]) && members.contains(i)) selected.push_back(i);
    return true;
  });
}

int select_extreme_nodes(int node_count, int triangle_count, const float* values,
                         const int32_t* triangles, int mode, int m, int32_t& count,
                         std::vector<int32_t>& ids) {
  return hand_out(count, ids, [&](std::vector<int32_t>& selected) {
    if (node_count <= 0 || (mode != kLowestValues && mode != kHighestValues)) return true;
    ListMembers members;
    if (!members.build(triangle_count, triangles)) return false;
    std::vector<float> sorted(values, values + node_count);
    std::vector<int32_t> order(static_cast<std::size_t>(node_count));
    std::iota(order.begin(), order.end(), 0);
    // The sort reorders the copy and carries order along, so order[k] is the node with the k-th
    // lowest value.
    if (sort_float_keys(sorted.data(), order.data(), node_count) != 1) return false;
    // A negative m walks nothing, and an m above node_count walks every node.
    const int walk = std::clamp(m, 0, node_count);
    for (int k = 0; k < walk; ++k) {
      // With values {3, 1, 2}, m = 2 and the highest mode, order is {1, 2, 0}, so nodes 0 then 2
      // are tried.
      const int32_t node = order[mode == kLowestValues ? k : node_count - 1 - k];
      if (members.contains(node)) selected.push_back(node);
    }
    return true;
  });
}

}  // namespace qv
