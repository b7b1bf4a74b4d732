// Which elements of a packed element list hold each node: built once, so
// that per-node work over a mesh looks at a node's own elements instead of
// scanning the whole list each time.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::detail {

class NodeIncidence {
 public:
  // Indexes elements[width * count] (node numbers below node_count, which
  // the caller has checked) for the nodes n with wanted[n] nonzero, or for
  // all nodes when wanted is null. Throws std::bad_alloc when memory fails.
  NodeIncidence(int64_t node_count, const int32_t* elements, int64_t count, int width,
                const uint8_t* wanted = nullptr);

  // The elements holding node n, ascending, each once (none for a node not
  // wanted).
  const int32_t* begin(int32_t n) const { return elements_.data() + start_[n]; }
  const int32_t* end(int32_t n) const { return elements_.data() + start_[n + 1]; }

 private:
  std::vector<int64_t> start_;
  std::vector<int32_t> elements_;
};

}  // namespace qv::detail
