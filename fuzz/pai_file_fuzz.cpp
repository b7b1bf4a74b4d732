// Any bytes as a ".pai": the reader must refuse or read without a crash or a
// leak, and a record it reads must write back as the bytes it read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input_file.h"
#include "project/image/pai_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".pai");
  qv::PaiData pai;
  if (qv::read_pai_file(path, pai) == 1) {
    if (pai.slice_count < 0 || (pai.slice_count > 0) != (pai.slice_spacings != nullptr)) std::abort();
    (void)qv::pai_text(pai.patient_name);
    if (qv::write_pai_file(path, pai) != 1) std::abort();
    // The reader stops after info_int11: the bytes it read come back.
    if (!qv::fuzz::file_is_prefix_of_input(path, data, size)) std::abort();
  }
  qv::free_pai_data(pai);
  return 0;
}
