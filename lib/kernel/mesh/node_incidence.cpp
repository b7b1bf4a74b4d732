/*
 * Builds a per-node index of the elements in compressed form. The first pass counts each node's
 * entries into start_[node + 1], a prefix sum turns those counts into offsets, and the second pass
 * fills elements_ through a running cursor per node. Elements are visited in ascending order, so
 * each node's list comes out ascending.
 */
#include "kernel/mesh/node_incidence.h"

#include <algorithm>
#include <numeric>

namespace qv::detail {
namespace {

// Calls visit(e, node) for each wanted node of each element, once per
// element even when the element repeats it.
template <typename Visit>
void for_each_entry(const int32_t* elements, int64_t count, int width, const uint8_t* wanted, Visit visit) {
  for (int64_t e = 0; e < count; ++e) {
    const int32_t* element = elements + width * e;
    for (int k = 0; k < width; ++k) {
      const int32_t node = element[k];
      // Looking back over earlier slots of the same element skips repeats, so an element naming a
      // node twice is listed once. Both passes use this same rule, which keeps the counts and the
      // fill equal.
      if ((wanted && !wanted[node]) || std::find(element, element + k, node) != element + k) continue;
      visit(e, node);
    }
  }
}

}  // namespace

NodeIncidence::NodeIncidence(int64_t node_count, const int32_t* elements, int64_t count, int width,
                             const uint8_t* wanted)
    : start_(static_cast<std::size_t>(node_count) + 1, 0) {
  for_each_entry(elements, count, width, wanted, [&](int64_t, int32_t node) { ++start_[node + 1]; });
  std::partial_sum(start_.begin(), start_.end(), start_.begin());
  elements_.resize(static_cast<std::size_t>(start_.back()));
  // Cursors start at each node's offset and advance as entries are written.
  std::vector<int64_t> next(start_.begin(), start_.end() - 1);
  for_each_entry(elements, count, width, wanted,
                 [&](int64_t e, int32_t node) { elements_[next[node]++] = static_cast<int32_t>(e); });
}

}  // namespace qv::detail
