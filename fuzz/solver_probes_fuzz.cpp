// Any bytes as a restart file and as a converted solver input: each probe
// gives 1 with the version its head names, or -1 with version 0.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input_file.h"
#include "project/solver/solver_workfolder.h"

namespace {

// The version the text at `head` (of `size` bytes left) names, or 0.
int32_t named_version(const uint8_t* head, size_t size, std::size_t compared, const char* v1, const char* v2) {
  if (size < compared) return 0;
  if (std::memcmp(head, v1, compared) == 0) return 1;
  if (std::memcmp(head, v2, compared) == 0) return 2;
  return 0;
}

void expect(int32_t result, int32_t version, int32_t named) {
  if (result != (named != 0 ? 1 : -1) || version != named) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".RST2");
  int32_t version = -1;
  int32_t result = qv::probe_restart_version(path, version);
  expect(result, version,
         size < 12 ? 0 : named_version(data + 4, size - 4, 6, qv::kRestartMagicV1, qv::kRestartMagicV2));

  version = -1;
  result = qv::probe_title_version(path, version);
  expect(result, version, named_version(data, size, 12, qv::kTitleV1, qv::kTitleV2));
  return 0;
}
