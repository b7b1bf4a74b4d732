// Any bytes as a ".forc": the reader must refuse or read without a crash or
// a leak, and a record it reads must write back as a file it reads again.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "project/model/forc_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".forc");
  qv::ForcData forc;
  if (qv::read_forc_file(path, forc) == 1) {
    for (int i = 0; i < qv::kLoadCaseCount; ++i)
      if ((forc.point_count[i] > 0) != (forc.point_values[i] != nullptr) || forc.point_values_b[i]) std::abort();
    if (qv::write_forc_file(path, forc) != 1) std::abort();
    qv::free_forc_data(forc);
    if (qv::read_forc_file(path, forc) != 1) std::abort();
  }
  qv::free_forc_data(forc);
  return 0;
}
