// Any bytes as a ".Bdsp": the probe, the step counter and the step reader
// must refuse or read without a crash, a hang or a leak, agree on the file's
// version, and read only steps the counter counted.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "project/results/bdsp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".Bdsp");
  int32_t version = -1;
  const int probed = qv::probe_bdsp_version(path, version);
  int32_t count = -1;
  const int counted = qv::count_bdsp_steps(path, count);
  if (probed != 1 && counted == 1) std::abort();
  if (count < 0) std::abort();

  // Step 0, the last counted step and the first uncounted one.
  for (int32_t k : {0, count - 1, count}) {
    qv::BdspStep step;
    const int result = qv::read_bdsp_step(path, k, step);
    if (result == 1) {
      if (k < 0 || k >= count || step.version != version - 1 || step.count[0] < 1) std::abort();
      if ((step.present[0] != 0) != (step.node_values != nullptr)) std::abort();
    } else if (step.node_values || step.kind2_ids || step.kind5_values) {
      std::abort();
    }
    qv::free_bdsp_step(step);
  }
  return 0;
}
