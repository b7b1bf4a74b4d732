// Any bytes as a solver input through read_exe_file: results 1 or -1 only,
// nothing left in a refused record, and an accepted one sized as its counts
// say.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "project/solver/exe_file_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".binp");
  qv::ExeData d;
  const int result = qv::read_exe_file(path, d);
  check(result == 1 || result == -1);
  if (result == 1) {
    check(d.coords.size() == 3 * static_cast<size_t>(d.node_count));
    check(d.tetra_nodes.size() == 4 * static_cast<size_t>(d.tetra_count));
    check(d.group_lists.size() == 2 * d.group_numbers.size());
    for (const qv::ExeLoadRecord& load : d.loads)
      check(load.point_nodes.size() == static_cast<size_t>(load.point_count) &&
            load.curve_times.size() == load.curve_values.size());
  } else {
    check(d.coords.empty() && d.loads.empty() && d.surfaces.empty());
  }
  qv::free_exe_data(d);
  return 0;
}
