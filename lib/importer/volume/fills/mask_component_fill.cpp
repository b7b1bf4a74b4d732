#include "importer/volume/fills/mask_component_fill.h"

#include <algorithm>
#include <new>
#include <vector>

#include "importer/volume/fills/packed_opening.h"
#include "importer/volume/fills/packed_slice_fill.h"
#include "importer/volume/fills/slice_sweeps.h"
#include "importer/volume/masks/packed_planes.h"
#include "importer/volume/masks/work_file.h"
#include "importer/volume/masks/xyz_file.h"
#include "platform/files/files.h"
#include "platform/files/held_files.h"

namespace qv {
namespace {

// The work file: the filled plane of each slice k as record k, then, when
// the mask is opened first, the opened mask's plane of slice k as record
// nz + k. A filled plane never written is clear and is not read; the mask
// as given is read from the caller's bits.
class FillWork {
 public:
  FillWork(const std::string& path, const uint8_t* bits, const VolumeSizeData& size, const MaskSizeData& mask,
           bool opened)
      : file_(path, opened ? 2 * int64_t{size.nz} : size.nz, packed_plane_of(size).byte_count(),
              PositionedFile::Access::update),
        bits_(bits),
        opened_(opened),
        size_(size),
        mask_(mask),
        plane_(packed_plane_of(size)),
        stored_(static_cast<std::size_t>(size.nz), 0) {}

  // Writes the opened mask when asked for. False on a failed write.
  bool prepare() {
    if (!file_.is_open()) return false;
    if (!opened_) return true;
    return for_each_opened_plane(bits_, size_, mask_, [&](int32_t z, const uint64_t* plane) {
      return file_.write_slices(size_.nz + int64_t{z}, size_.nz + int64_t{z}, bytes(plane));
    });
  }

  const PackedPlaneSize& plane() const { return plane_; }

  bool read_filled(int32_t k, uint64_t* plane) {
    if (stored_[static_cast<std::size_t>(k)]) return file_.read_slices(k, k, bytes(plane));
    std::fill(plane, plane + plane_.word_count(), 0);
    return true;
  }
  bool write_filled(int32_t k, const uint64_t* plane) {
    stored_[static_cast<std::size_t>(k)] = 1;
    return file_.write_slices(k, k, bytes(plane));
  }
  bool read_mask(int32_t k, uint64_t* plane) {
    if (opened_) return file_.read_slices(size_.nz + int64_t{k}, size_.nz + int64_t{k}, bytes(plane));
    load_mask_plane(bits_ + mask_slice_bytes(mask_) * static_cast<std::size_t>(k), mask_.row_bytes, plane_, plane);
    return true;
  }

 private:
  static uint8_t* bytes(uint64_t* plane) { return reinterpret_cast<uint8_t*>(plane); }
  static const uint8_t* bytes(const uint64_t* plane) { return reinterpret_cast<const uint8_t*>(plane); }

  WorkFile file_;
  const uint8_t* bits_;
  bool opened_;  // the mask is the opened one in the file
  VolumeSizeData size_;
  MaskSizeData mask_;
  PackedPlaneSize plane_;
  std::vector<uint8_t> stored_;  // by slice: its filled plane is in the file
};

// Three slices of the work in memory, for the sweeps: a slice asked for is
// read unless held, into the slot used longest ago, whose filled plane is
// written back first when it changed. Since each slice is read once per
// visit and written once per change, a sweep moves through the file in
// order.
class SliceWindow {
 public:
  explicit SliceWindow(FillWork& work) : work_(work), words_(work.plane().word_count()) {
    buffer_.resize(6 * words_);
    for (int s = 0; s < 3; ++s) slices_[s] = {data(2 * s), data(2 * s + 1)};
  }

  PackedSlice* slice(int32_t k) {
    int slot = find(k);
    if (slot < 0) {
      slot = 0;
      for (int s = 1; s < 3; ++s)
        if (used_[s] < used_[slot]) slot = s;
      if (!write_back(slot)) return nullptr;
      held_[slot] = -1;
      if (!work_.read_filled(k, slices_[slot].filled) || !work_.read_mask(k, data(2 * slot))) return nullptr;
      held_[slot] = k;
    }
    used_[slot] = ++clock_;
    return &slices_[slot];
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
  uint64_t* data(int plane) { return buffer_.data() + words_ * static_cast<std::size_t>(plane); }
  bool write_back(int slot) {
    if (!dirty_[slot]) return true;
    dirty_[slot] = false;
    return work_.write_filled(held_[slot], slices_[slot].filled);
  }

  FillWork& work_;
  std::size_t words_;
  std::vector<uint64_t> buffer_;  // per slot: the mask's plane, the filled plane
  PackedSlice slices_[3];
  int32_t held_[3] = {-1, -1, -1};
  bool dirty_[3] = {false, false, false};
  uint64_t used_[3] = {0, 0, 0};
  uint64_t clock_ = 0;
};

// Fills the work from the seed and writes the mask file from its filled
// planes.
bool fill_and_write(FillWork& work, const VolumeSizeData& size, const MaskSizeData& mask, int32_t header_value,
                    const double* x, const double* y, const double* z, int32_t seed_x, int32_t seed_y, int32_t seed_z,
                    const std::string& mask_path) {
  {
    SliceWindow window(work);
    PackedSliceFill fill(work.plane());
    SliceSweeps<SliceWindow, PackedSliceFill> sweeps(window, size, fill);
    if (sweeps.run(seed_x, seed_y, seed_z) != 1 || !window.flush()) return false;
  }
  std::vector<uint64_t> filled(work.plane().word_count());
  return write_xyz_file_by_slices(mask_path, {size, mask, header_value}, x, y, z, [&](int32_t k, uint8_t* packed) {
           if (!work.read_filled(k, filled.data())) return false;
           store_mask_plane(filled.data(), work.plane(), mask.row_bytes, packed);
           return true;
         }) == 1;
}

}  // namespace

int fill_mask_component_file(const uint8_t* bits, const VolumeSizeData& size, const MaskSizeData& mask_size,
                             int32_t header_value, const double* x, const double* y, const double* z, int open_first,
                             int32_t seed_x, int32_t seed_y, int32_t seed_z, const std::string& mask_path) {
  if (!mask_fits_volume(size, mask_size) || !bits || !x || !y || !z) return -1;
  if (seed_x < 0 || seed_x >= size.nx || seed_y < 0 || seed_y >= size.ny || seed_z < 0 || seed_z >= size.nz) return 0;
  if ((bits[mask_voxel_byte(mask_size, seed_x, seed_y, seed_z)] & mask_voxel_bit(seed_x)) == 0) return 0;

  // What a killed fill of this mask left goes first; this fill holds its
  // own work file while it is in use.
  remove_abandoned_files(mask_path);
  const HeldFile work_file(split_path(mask_path).first, reserved_prefix(mask_path));
  if (!work_file.is_open()) return -1;
  const std::string& work_path = work_file.path();
  bool done = false;
  try {
    FillWork work(work_path, bits, size, mask_size, open_first != 0);
    done = work.prepare() &&
           fill_and_write(work, size, mask_size, header_value, x, y, z, seed_x, seed_y, seed_z, mask_path);
  } catch (const std::bad_alloc&) {
    done = false;
  }
  remove_file(work_path);
  return done ? 1 : -1;
}

}  // namespace qv
