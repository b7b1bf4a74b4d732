// Any bytes as a ".set" file: read_set_file must answer 1 or -1 and never
// read past its record.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "project/set_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::SetData record{};
  int result = qv::read_set_file(qv::fuzz::write_input_file(data, size, ".set"), record);
  if (result != 1 && result != -1) std::abort();
  if (result == 1 && size < 1680) std::abort();
  return 0;
}
