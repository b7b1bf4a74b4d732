#include "importer/volume/fills/mask_component_fill.h"

#include <new>
#include <vector>

#include "common/files/paths.h"
#include "importer/volume/fills/mask_morphology.h"
#include "importer/volume/fills/slice_sweeps.h"
#include "importer/volume/masks/work_file.h"
#include "importer/volume/masks/xyz_file.h"
#include "platform/files.h"

namespace qv {
namespace {

constexpr uint8_t kSet = 1;
constexpr uint8_t kFilled = 128;

// Three slices of a work file in memory: a slice asked for is read unless
// held, into the slot used longest ago, which is written back first when
// it changed. Since each slice is read once per visit and written once per
// change, a sweep moves through the file in order.
class SliceWindow {
 public:
  explicit SliceWindow(WorkFile& work) : work_(work) { buffer_.resize(3 * work.slice_bytes()); }

  uint8_t* slice(int32_t k) {
    int slot = find(k);
    if (slot < 0) {
      slot = 0;
      for (int s = 1; s < 3; ++s)
        if (used_[s] < used_[slot]) slot = s;
      if (!write_back(slot)) return nullptr;
      held_[slot] = -1;
      if (!work_.read_slices(k, k, data(slot))) return nullptr;
      held_[slot] = k;
    }
    used_[slot] = ++clock_;
    return data(slot);
  }

  void changed(int32_t k) {
    const int slot = find(k);
    if (slot >= 0) dirty_[slot] = true;
  }

  // Writes back every changed slice; false when a write failed.
  bool flush() {
    for (int s = 0; s < 3; ++s)
      if (!write_back(s)) return false;
    return true;
  }

 private:
  int find(int32_t k) const {
    for (int s = 0; s < 3; ++s)
      if (held_[s] == k) return s;
    return -1;
  }
  uint8_t* data(int slot) { return buffer_.data() + work_.slice_bytes() * static_cast<std::size_t>(slot); }
  bool write_back(int slot) {
    if (!dirty_[slot]) return true;
    dirty_[slot] = false;
    return work_.write_slices(held_[slot], held_[slot], data(slot));
  }

  WorkFile& work_;
  std::vector<uint8_t> buffer_;
  int32_t held_[3] = {-1, -1, -1};
  bool dirty_[3] = {false, false, false};
  uint64_t used_[3] = {0, 0, 0};
  uint64_t clock_ = 0;
};

// A new, empty work file beside the mask, named after it; "" when none can
// be created.
std::string create_work_file(const std::string& mask_path) {
  std::string base;
  if (get_base_name(mask_path, base) != 1) return std::string();
  return create_unique_file(split_path(mask_path).first, base + ".tmp");
}

// Fills the work file from the seed with 128 and flushes it.
bool fill_work_file(const std::string& work_path, const VolumeSizeData& size, int32_t x, int32_t y, int32_t z) {
  WorkFile work(work_path, size, PositionedFile::Access::update);
  if (!work.is_open()) return false;
  try {
    SliceWindow window(work);
    SliceSweeps<SliceWindow> sweeps(window, size, {kSet, kFilled});
    return sweeps.run(x, y, z) == 1 && window.flush() && work.close();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

int fill_mask_component_file(const uint8_t* bits, const VolumeSizeData& size, const MaskSizeData& mask_size,
                             int32_t header_value, const double* x, const double* y, const double* z,
                             int open_first, int32_t seed_x, int32_t seed_y, int32_t seed_z,
                             const std::string& mask_path) {
  if (!mask_fits_volume(size, mask_size) || !bits || !x || !y || !z) return -1;
  if (seed_x < 0 || seed_x >= size.nx || seed_y < 0 || seed_y >= size.ny || seed_z < 0 || seed_z >= size.nz)
    return 0;
  if ((bits[mask_voxel_byte(mask_size, seed_x, seed_y, seed_z)] & mask_voxel_bit(seed_x)) == 0) return 0;

  const std::string work_path = create_work_file(mask_path);
  if (work_path.empty()) return -1;
  const bool done = unpack_mask_to_work_file(size, mask_size, bits, &kSet, work_path) == 1 &&
                    (open_first == 0 || open_mask_work_file(work_path, size) == 1) &&
                    fill_work_file(work_path, size, seed_x, seed_y, seed_z) &&
                    write_xyz_from_work_file(work_path, size, mask_size, header_value, x, y, z, &kFilled,
                                             mask_path) == 1;
  remove_file(work_path);
  return done ? 1 : -1;
}

}  // namespace qv
