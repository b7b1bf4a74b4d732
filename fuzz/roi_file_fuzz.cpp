// Any bytes as a ".roi": every reader must refuse or read without a crash, a
// hang or a leak; the readers must agree with each other, and a volume that
// reads must write back as the same voxels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input_file.h"
#include "platform/files/binary_io.h"
#include "project/image/roi_file.h"

namespace {

// A volume this large is sound but would only measure the machine's memory.
constexpr int64_t kMaxFuzzVoxels = int64_t{1} << 24;

void check_mask(const std::string& path, uint8_t label, const qv::RoiData& volume) {
  qv::RoiMaskData mask;
  if (qv::read_roi_label_mask(path, label, mask) == 1) {
    if (mask.nx != volume.nx || mask.row_bytes != (volume.nx + 7) / 8 || !mask.bits) std::abort();
    const int bit = label == 0 ? 0 : __builtin_ctz(label);
    const bool in_use = label != 0 && volume.label_present[bit] >= 1;
    for (int64_t i = 0, n = int64_t{volume.nx} * volume.ny * volume.nz; i < n; ++i) {
      const int64_t row = i / volume.nx, x = i % volume.nx;
      const bool set = mask.bits[row * mask.row_bytes + x / 8] & (0x80 >> (x % 8));
      if (set != (in_use && (volume.label_voxels[i] & label))) std::abort();
    }
  } else if (mask.bits || mask.x_coords || mask.z_coords) {
    std::abort();
  }
  qv::free_roi_mask(mask);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".roi");
  qv::RoiData header;
  int64_t offset = 0;
  const int headed = qv::read_roi_header(path, header, offset);
  int valid = -1;
  qv::probe_roi_file(path, valid);
  if (valid == 1 && headed != 1) std::abort();
  const int64_t voxels = qv::checked_byte_count(qv::checked_byte_count(header.nx, header.ny), header.nz);
  qv::free_roi_data(header);
  if (headed != 1 || voxels < 0 || voxels > kMaxFuzzVoxels) return 0;

  qv::RoiData volume;
  const int read = qv::read_roi_file(path, volume);
  std::vector<uint8_t> image;
  qv::RoiData slice_header;
  const int sliced = qv::read_roi_slice(path, 1, 1 << 30, slice_header, image);
  if (read == 1) {
    if ((voxels > 0) != (volume.label_voxels != nullptr) || sliced != (volume.nz > 0 ? 1 : -1)) std::abort();
    // The slice asked for is clamped to the last one.
    const uint8_t* last = volume.label_voxels + (voxels - static_cast<int64_t>(image.size()));
    if (sliced == 1 && !image.empty() && std::memcmp(image.data(), last, image.size()) != 0) std::abort();
    for (uint8_t label : {0, 1, 8, 64}) check_mask(path, label, volume);
    if (qv::write_roi_file(path, volume) != 1) std::abort();
    qv::RoiData back;
    if (qv::read_roi_file(path, back) != 1) std::abort();
    for (int64_t i = 0; i < voxels; ++i)
      if (back.label_voxels[i] != (volume.label_voxels[i] & 0x7F)) std::abort();
    qv::free_roi_data(back);
  } else if (volume.label_voxels || volume.z_positions) {
    std::abort();
  }
  qv::free_roi_data(slice_header);
  qv::free_roi_data(volume);
  return 0;
}
