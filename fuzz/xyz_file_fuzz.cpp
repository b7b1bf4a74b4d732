// Any bytes as a voxel-mask file: the reader must refuse or read without a
// crash, a hang or a leak; a mask that reads must write back byte for byte
// as far as the format reaches, and merging it with itself must give its
// voxels back with the unused bits clear.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input_file.h"
#include "importer/volume/masks/xyz_file.h"
#include "importer/volume/masks/xyz_header.h"
#include "importer/volume/masks/xyz_merge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".xyz");
  qv::VolumeSizeData volume;
  qv::MaskSizeData mask;
  int32_t value;
  double *x, *y, *z;
  uint8_t* bits;
  if (qv::read_xyz_file(path, volume, mask, value, x, y, z, bits) != 1) {
    if (x || y || z || bits || volume.nx != 0 || mask.row_bytes != 0) std::abort();
    return 0;
  }
  const std::size_t bit_bytes = qv::mask_bytes(mask);
  const std::size_t file_bytes =
      static_cast<std::size_t>(qv::kXyzHeaderBytes) +
      8 * static_cast<std::size_t>(qv::xyz_coordinate_count({volume, mask, value})) + bit_bytes;
  if (!qv::mask_fits_volume(volume, mask) || file_bytes > size) std::abort();

  const std::string copy = path + ".copy";
  if (qv::write_xyz_file(copy, volume, value, x, y, z, bits) != 1) std::abort();
  // The writer pads the magic with NULs where the reader looked at 6 bytes.
  std::vector<uint8_t> expected(data, data + size);
  expected[6] = expected[7] = 0;
  if (!qv::fuzz::file_is_prefix_of_input(copy, expected.data(), size)) std::abort();

  std::vector<uint8_t> merged(bit_bytes);
  if (qv::merge_xyz_files(path, copy, path, 1, copy, merged.data()) != 1) std::abort();
  for (std::size_t i = 0; i < bit_bytes; ++i) {
    const bool last_of_row = (i + 1) % static_cast<std::size_t>(mask.row_bytes) == 0;
    const int used = volume.nx % 8;
    const uint8_t keep = last_of_row && used != 0 ? static_cast<uint8_t>(0xFF00 >> used) : 0xFF;
    if (merged[i] != (bits[i] & keep)) std::abort();
  }
  std::remove(copy.c_str());
  delete[] x;
  delete[] y;
  delete[] z;
  delete[] bits;
  return 0;
}
