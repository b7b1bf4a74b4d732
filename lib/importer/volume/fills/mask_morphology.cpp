#include "importer/volume/fills/mask_morphology.h"

#include <new>
#include <vector>

#include "importer/volume/filters/volume_interior.h"
#include "importer/volume/masks/work_file.h"

namespace qv {
namespace {

constexpr uint8_t kMark = 0x80;

// Which interior voxels a pass marks: `grow` those with bit 0 clear next to
// a set voxel (dilation), otherwise those with bit 0 set next to a clear one
// (erosion).
struct Pass {
  bool grow;
  uint8_t marks_become;
};
constexpr Pass kErosion{false, 0};
constexpr Pass kDilation{true, 1};

// Marks the interior voxels of `middle`, whose neighbouring slices are
// `below` and `above`.
void mark_slice(const VolumeSizeData& size, const uint8_t* below, uint8_t* middle, const uint8_t* above,
                const Pass& pass) {
  const std::size_t nx = static_cast<std::size_t>(size.nx);
  const uint8_t wanted = pass.grow ? 0 : 1;  // the bit 0 of a voxel to mark
  for (int32_t y = 1; y <= size.ny - 2; ++y)
    for (int32_t x = 1; x <= size.nx - 2; ++x) {
      const std::size_t p = static_cast<std::size_t>(x) + nx * static_cast<std::size_t>(y);
      if ((middle[p] & 1) != wanted) continue;
      const uint8_t neighbours[6] = {middle[p - 1], middle[p + 1], middle[p - nx], middle[p + nx], below[p], above[p]};
      int set = 0;
      for (uint8_t n : neighbours) set += n & 1;
      // Growing needs one set neighbour; shrinking one clear neighbour.
      if (pass.grow ? set > 0 : set < 6) middle[p] |= kMark;
    }
}

void convert_marks(uint8_t* bytes, std::size_t n, uint8_t value) {
  for (std::size_t i = 0; i < n; ++i)
    if (bytes[i] & kMark) bytes[i] = value;
}

// One pass over a work file, streaming: slice z is marked once z + 1 is in
// memory, and z - 1, which no test needs any more, is converted and written.
bool run_pass(WorkFile& work, const VolumeSizeData& size, const Pass& pass, std::vector<uint8_t>& ring) {
  if (size.nz < 3) return true;
  const std::size_t plane = work.slice_bytes();
  auto slot = [&](int32_t z) { return ring.data() + plane * static_cast<std::size_t>(z % 3); };
  if (!work.read_slices(0, 0, slot(0)) || !work.read_slices(1, 1, slot(1))) return false;
  for (int32_t z = 1; z <= size.nz - 2; ++z) {
    if (!work.read_slices(z + 1, z + 1, slot(z + 1))) return false;
    mark_slice(size, slot(z - 1), slot(z), slot(z + 1), pass);
    if (z - 1 >= 1) {
      convert_marks(slot(z - 1), plane, pass.marks_become);
      if (!work.write_slices(z - 1, z - 1, slot(z - 1))) return false;
    }
  }
  convert_marks(slot(size.nz - 2), plane, pass.marks_become);
  return work.write_slices(size.nz - 2, size.nz - 2, slot(size.nz - 2));
}

}  // namespace

void close_mask_volume(const VolumeSizeData& size, uint8_t* volume) {
  const std::size_t n = voxel_count(size);
  if (n == 0) return;
  const std::size_t plane = static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny);
  for (const Pass& pass : {kDilation, kErosion}) {
    for (int32_t z = 1; z <= size.nz - 2; ++z) {
      uint8_t* middle = volume + plane * static_cast<std::size_t>(z);
      mark_slice(size, middle - plane, middle, middle + plane, pass);
    }
    convert_marks(volume, n, pass.marks_become);
  }
}

int open_mask_work_file(const std::string& work_path, const VolumeSizeData& size) {
  WorkFile work(work_path, size, PositionedFile::Access::update);
  if (!work.is_open()) return -1;
  std::vector<uint8_t> ring;
  try {
    ring.resize(3 * work.slice_bytes());
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (const Pass& pass : {kErosion, kDilation})
    if (!run_pass(work, size, pass, ring)) return -1;
  return work.close() ? 1 : -1;
}

}  // namespace qv
