// Any bytes as a ".sys" file: read_sys_file must answer 1 or -1, and 1 only
// for a whole header whose magic begins with "SYS".
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input_file.h"
#include "project/sys_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::SysData record{};
  int result = qv::read_sys_file(qv::fuzz::write_input_file(data, size, ".sys"), record);
  if (result != 1 && result != -1) std::abort();
  if (result == 1 && (size < 88 || std::memcmp(data, "SYS", 3) != 0)) std::abort();
  return 0;
}
