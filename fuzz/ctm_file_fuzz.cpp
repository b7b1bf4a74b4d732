// Any bytes as a ".ctm": every reader must refuse or read without a crash or
// a leak, and a volume read whole must write back as a file that reads again
// to the same voxels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input_file.h"
#include "project/image/ctm_file.h"

namespace {

void read_windows(const std::string& path) {
  qv::CtmData ctm;
  for (int mode : {0, 1, 2}) {
    int16_t* image = nullptr;
    qv::read_ctm_slice(path, mode, mode - 1, ctm, image);
    delete[] image;
    qv::free_ctm_data(ctm);
  }
  uint8_t* image8 = nullptr;
  qv::read_ctm_slice_8bit(path, 0, 1 << 20, ctm, image8);
  delete[] image8;
  qv::free_ctm_data(ctm);
  uint8_t* previews[3] = {};
  qv::read_ctm_previews(path, ctm, previews);
  for (auto* p : previews) delete[] p;
  qv::free_ctm_data(ctm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".ctm");
  read_windows(path);
  qv::CtmData ctm, back;
  if (qv::read_ctm_file(path, ctm) == 1) {
    if (qv::write_ctm_file(path, ctm) != 1 || qv::read_ctm_file(path, back) != 1) std::abort();
    const auto voxels = static_cast<std::size_t>(int64_t{ctm.nx} * ctm.ny * ctm.nz);
    if (voxels > 0 && std::memcmp(ctm.volume, back.volume, voxels * sizeof(int16_t)) != 0) std::abort();
    qv::free_ctm_data(back);
  }
  qv::free_ctm_data(ctm);
  return 0;
}
