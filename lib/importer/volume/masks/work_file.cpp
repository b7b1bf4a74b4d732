/*
 * Keeps a mask as a raw byte volume on disk and moves it to and from the packed bit form. Before
 * opening, WorkFile checks that slices times slice bytes fits int64, so every offset and length it
 * computes fits, and its reads and writes check the slice range first. The free functions open a
 * WorkFile for each call, pass one slice buffer through unpack_mask_row or pack_mask_row, and
 * report 1 or -1.
 */
#include "importer/volume/masks/work_file.h"

#include <new>
#include <vector>

#include "importer/volume/masks/xyz_file.h"

namespace qv {
namespace {

// True when a mask could describe the volume: sides of at least 1 and a
// voxel count within 64 bits.
bool addressable(const VolumeSizeData& size) { return mask_fits_volume(size, mask_size_of(size)); }

// A buffer of one slice of `work`; false when the memory is not there.
bool make_slice_buffer(const WorkFile& work, std::vector<uint8_t>& slice) {
  // A failed allocation becomes false instead of an exception, so callers can return -1.
  try {
    slice.resize(work.slice_bytes());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

// A size that no mask can describe becomes 0 slices, which the other constructor rejects without
// opening the file.
WorkFile::WorkFile(const std::string& path, const VolumeSizeData& size, PositionedFile::Access access)
    : WorkFile(path, addressable(size) ? size.nz : 0,
               addressable(size) ? static_cast<std::size_t>(size.nx) * static_cast<std::size_t>(size.ny) : 0, access) {}

WorkFile::WorkFile(const std::string& path, int64_t slices, std::size_t slice_bytes, PositionedFile::Access access) {
  // This bound keeps first * slice_bytes and the block length within int64 for every slice in
  // range; on rejection the members stay 0 and no file is opened.
  if (slices < 1 || slice_bytes < 1 || slice_bytes > static_cast<std::size_t>(INT64_MAX) / slices) return;
  slices_ = slices;
  slice_bytes_ = slice_bytes;
  file_ = PositionedFile(path, access);
}

bool WorkFile::in_range(int64_t first, int64_t last) const {
  return is_open() && 0 <= first && first <= last && last <= slices_ - 1;
}

bool WorkFile::read_slices(int64_t first, int64_t last, uint8_t* buffer) {
  return in_range(first, last) && buffer &&
         file_.read_at(first * static_cast<int64_t>(slice_bytes_), buffer,
                       static_cast<std::size_t>(last - first + 1) * slice_bytes_);
}

bool WorkFile::write_slices(int64_t first, int64_t last, const uint8_t* buffer) {
  return in_range(first, last) && buffer &&
         file_.write_at(first * static_cast<int64_t>(slice_bytes_), buffer,
                        static_cast<std::size_t>(last - first + 1) * slice_bytes_);
}

int unpack_mask_to_work_file(const VolumeSizeData& size, const MaskSizeData& mask_size, const uint8_t* bits,
                             const uint8_t* set_value, const std::string& work_path) {
  // These checks run before the work file is created, so bad arguments leave any existing file
  // alone.
  if (!mask_fits_volume(size, mask_size) || !bits || !set_value) return -1;
  WorkFile work(work_path, size, PositionedFile::Access::create);
  std::vector<uint8_t> slice;
  // If the create failed, slice_bytes is still set, so the buffer is made and the first
  // write_slices fails on in_range.
  if (!make_slice_buffer(work, slice)) return -1;
  const std::size_t row_bytes = static_cast<std::size_t>(mask_size.row_bytes);
  for (int32_t z = 0; z < size.nz; ++z) {
    // Source slice z starts at z times the packed slice size, and each of its rows unpacks into nx
    // bytes of the slice buffer.
    const uint8_t* rows = bits + static_cast<std::size_t>(z) * mask_slice_bytes(mask_size);
    for (int32_t y = 0; y < size.ny; ++y)
      unpack_mask_row(rows + static_cast<std::size_t>(y) * row_bytes, size.nx, *set_value,
                      slice.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.nx));
    if (!work.write_slices(z, z, slice.data())) return -1;
  }
  // A failed close counts as a failed write.
  return work.close() ? 1 : -1;
}

int write_xyz_from_work_file(const std::string& work_path, const VolumeSizeData& size, const MaskSizeData& mask_size,
                             int32_t header_value, const double* x, const double* y, const double* z,
                             const uint8_t* select_value, const std::string& output_path) {
  if (!mask_fits_volume(size, mask_size) || !x || !y || !z || !select_value) return -1;
  WorkFile work(work_path, size, PositionedFile::Access::read);
  if (!work.is_open()) return -1;
  std::vector<uint8_t> slice;
  if (!make_slice_buffer(work, slice)) return -1;
  const std::size_t row_bytes = static_cast<std::size_t>(mask_size.row_bytes);
  return write_xyz_file_by_slices(
      output_path, {size, mask_size, header_value}, x, y, z, [&](int32_t k, uint8_t* packed) {
        if (!work.read_slices(k, k, slice.data())) return false;
        for (int32_t row = 0; row < size.ny; ++row)
          pack_mask_row(slice.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(size.nx), size.nx,
                        *select_value, packed + static_cast<std::size_t>(row) * row_bytes);
        return true;
      });
}

int read_work_slices(const std::string& work_path, const VolumeSizeData& size, int32_t first, int32_t last,
                     uint8_t* buffer) {
  // The range is checked before the file is opened, so a bad range never touches it.
  if (!addressable(size) || first < 0 || first > last || last > size.nz - 1) return -1;
  WorkFile work(work_path, size, PositionedFile::Access::read);
  return work.read_slices(first, last, buffer) ? 1 : -1;
}

int write_work_slices(const std::string& work_path, const VolumeSizeData& size, int32_t first, int32_t last,
                      const uint8_t* buffer) {
  if (!addressable(size) || first < 0 || first > last || last > size.nz - 1) return -1;
  WorkFile work(work_path, size, PositionedFile::Access::update);
  // Update access writes in place; a failed close also gives -1.
  return work.write_slices(first, last, buffer) && work.close() ? 1 : -1;
}

}  // namespace qv
