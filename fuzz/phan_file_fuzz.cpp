// Any bytes as a ".phan": the reader and the probe must refuse or read
// without a crash or a leak, and a record the reader reads must write back
// as the bytes it read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input_file.h"
#include "project/image/phan_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".phan");
  int flag = -1;
  qv::probe_phan_file(path, flag);
  if (flag != 0 && flag != 1) std::abort();
  qv::PhanData phan;
  if (qv::read_phan_file(path, phan) == 1) {
    if (flag != 1 && phan.phan_dims[0] && phan.phan_dims[1] && phan.phan_dims[2]) std::abort();
    if ((qv::phan_entry_count(phan) > 0) != (phan.entry_last != nullptr)) std::abort();
    if (qv::write_phan_file(path, phan) != 1) std::abort();
    // The reader stops after value_c: the bytes it read come back.
    if (!qv::fuzz::file_is_prefix_of_input(path, data, size)) std::abort();
  }
  qv::free_phan_data(phan);
  return 0;
}
