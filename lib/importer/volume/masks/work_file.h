// The raw work file of a mask: the byte volume with no header, nx ny bytes a
// slice, slice k from byte k nx ny. The out-of-core fill and opening keep a
// mask there one byte per voxel, a few slices in memory at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "importer/volume/masks/mask_bits.h"
#include "kernel/core/records.h"
#include "platform/files/positioned_file.h"

namespace qv {

// The slices of an open work file.
class WorkFile {
 public:
  // Opens `path` for a volume of `size` (sides of at least 1; see is_open).
  WorkFile(const std::string& path, const VolumeSizeData& size, PositionedFile::Access access);

  // Opens `path` as `slices` records of `slice_bytes` bytes each, for work
  // files of another layout.
  WorkFile(const std::string& path, int64_t slices, std::size_t slice_bytes, PositionedFile::Access access);

  // False when a side is below 1, the file's byte count overflows, or the
  // file cannot be opened.
  bool is_open() const { return file_.is_open(); }
  std::size_t slice_bytes() const { return slice_bytes_; }

  // Reads or writes slices first..last into or from `buffer`; false unless
  // 0 <= first <= last <= slices - 1 and every byte moved.
  bool read_slices(int64_t first, int64_t last, uint8_t* buffer);
  bool write_slices(int64_t first, int64_t last, const uint8_t* buffer);


  // Closes the file; false when the close failed.
  bool close() { return file_.close(); }

 private:
  bool in_range(int64_t first, int64_t last) const;

  PositionedFile file_;
  int64_t slices_ = 0;
  std::size_t slice_bytes_ = 0;
};

// Writes a new work file from a packed mask: each voxel *set_value where its
// bit is set, else 0.
// Result: 1 written; -1 a mask size that is not the volume's, a null array
// or value, or a failed create or write.
int unpack_mask_to_work_file(const VolumeSizeData& size, const MaskSizeData& mask_size, const uint8_t* bits,
                             const uint8_t* set_value, const std::string& work_path);

// Writes a mask file (xyz_header.h; atomic replace) from a work file: the
// header, the coordinates x[nx], y[ny], z[nz], and the bits packed slice by
// slice, a voxel set where (its byte AND *select_value) is nonzero.
// Result: 1 written; -1 a mask size that is not the volume's, a null array
// or value, a work file that cannot be read whole, or a failed write (the
// output file is then as it was).
int write_xyz_from_work_file(const std::string& work_path, const VolumeSizeData& size,
                             const MaskSizeData& mask_size, int32_t header_value, const double* x, const double* y,
                             const double* z, const uint8_t* select_value, const std::string& output_path);

// Read or write slices first..last of a work file as one block of
// (last - first + 1) nx ny bytes; the file is opened for the call (for
// writing without truncation).
// Result: 1 done; -1 a range outside 0 <= first <= last <= nz - 1 (the file
// untouched), a file that cannot be opened, or a short read or write.
int read_work_slices(const std::string& work_path, const VolumeSizeData& size, int32_t first, int32_t last,
                     uint8_t* buffer);
int write_work_slices(const std::string& work_path, const VolumeSizeData& size, int32_t first, int32_t last,
                      const uint8_t* buffer);

}  // namespace qv
