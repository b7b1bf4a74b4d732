#include "kernel/mesh/node_incidence.h"

#include <algorithm>
#include <numeric>

namespace qv::detail {
namespace {

// Whether position k of an element repeats an earlier node of it.
bool repeats(const int32_t* element, int k) { return std::find(element, element + k, element[k]) != element + k; }

}  // namespace

NodeIncidence::NodeIncidence(int64_t node_count, const int32_t* elements, int64_t count, int width)
    : start_(static_cast<std::size_t>(node_count) + 1, 0) {
  for (int64_t e = 0; e < count; ++e)
    for (int k = 0; k < width; ++k)
      if (!repeats(elements + width * e, k)) ++start_[elements[width * e + k] + 1];
  std::partial_sum(start_.begin(), start_.end(), start_.begin());
  elements_.resize(static_cast<std::size_t>(start_.back()));
  std::vector<int64_t> next(start_.begin(), start_.end() - 1);
  for (int64_t e = 0; e < count; ++e)
    for (int k = 0; k < width; ++k)
      if (!repeats(elements + width * e, k)) elements_[next[elements[width * e + k]]++] = static_cast<int32_t>(e);
}

}  // namespace qv::detail
