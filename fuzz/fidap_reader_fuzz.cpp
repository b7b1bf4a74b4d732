// Any bytes as a FIDAP neutral file: the reader must refuse or read without
// a crash, a hang or a leak; what it reads must be a valid tetra mesh, and
// its region boundaries must extract without reading outside the arrays.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "kernel/formats/fidap_reader.h"
#include "kernel/mesh/region_boundaries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".fdneut");
  int32_t nodes = 0, tetras = 0, regions = 0;
  std::vector<qv::Point3fData> coordinates;
  std::vector<int32_t> tetra_list, region_of;
  if (qv::read_fidap_file(path, nodes, tetras, regions, coordinates, tetra_list, region_of) != 1)
    return 0;
  if (coordinates.size() != static_cast<size_t>(nodes) || tetra_list.size() != 4 * static_cast<size_t>(tetras) ||
      region_of.size() != static_cast<size_t>(tetras) || tetras < 1 || regions < 1)
    std::abort();
  for (int32_t n : tetra_list)
    if (n < 0 || n >= nodes) std::abort();
  for (int32_t r : region_of)
    if (r < 0 || r >= regions) std::abort();

  int32_t triangle_count = 0, pair_count = 0;
  std::vector<int32_t> renumbered, triangles, pairs, distinct;
  qv::extract_region_boundaries(nodes, tetras, tetra_list.data(), region_of.data(), coordinates.data(),
                                triangle_count, pair_count, renumbered, triangles, pairs, distinct);
  return 0;
}
