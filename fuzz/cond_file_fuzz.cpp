// Any bytes as a ".cond": the reader must refuse or read without a crash or
// a leak, and a record it reads must write back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_input_file.h"
#include "project/model/cond_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".cond");
  qv::CondData cond;
  if (qv::read_cond_file(path, cond) == 1) {
    if (cond.step_count < 0 || cond.step_count > qv::kMaxStepCount) std::abort();
    if (qv::write_cond_file(path, cond) != 1) std::abort();
    std::ifstream in(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    // The reader stops after the last curve: the bytes it read come back.
    if (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0) std::abort();
  }
  qv::free_cond_data(cond);
  return 0;
}
