/*
 * Compares, reads and writes the fixed 36-byte header of a voxel-mask file. The reader checks
 * every field before a caller sizes buffers from it, and the writer emits the same fields in the
 * same order.
 */
#include "importer/volume/masks/xyz_header.h"

namespace qv {

bool same_xyz_header(const XyzHeader& a, const XyzHeader& b) {
  return a.size.nx == b.size.nx && a.size.ny == b.size.ny && a.size.nz == b.size.nz &&
         a.mask.row_bytes == b.mask.row_bytes && a.mask.rows == b.mask.rows && a.mask.slices == b.mask.slices &&
         a.value == b.value;
}

bool read_xyz_header(BinaryReader& file, XyzHeader& header) {
  if (!file.magic(kXyzMagic, kXyzMagicCompared)) return false;
  // Braced initialisation evaluates its elements left to right, so nx, ny and nz are taken in file
  // order.
  header.size = {file.i32(), file.i32(), file.i32()};
  header.mask = {file.i32(), file.i32(), file.i32()};
  header.value = file.i32();
  if (!file.ok() || !mask_fits_volume(header.size, header.mask)) {
    file.fail();
    return false;
  }
  // Each float64 coordinate takes eight bytes. For 10 x 2 x 1, the 13 coordinates give 104 bytes,
  // and the bits add 4 more.
  const int64_t coordinate_bytes = xyz_coordinate_count(header) * 8;
  const int64_t bit_bytes = static_cast<int64_t>(mask_bytes(header.mask));
  // Both are far below 2^63 on their own; their sum must not wrap either.
  if (bit_bytes > INT64_MAX - coordinate_bytes) {
    file.fail();
    return false;
  }
  return file.fits(coordinate_bytes + bit_bytes, 1);
}

void write_xyz_header(BinaryWriter& file, const XyzHeader& header) {
  file.magic(kXyzMagic);
  file.i32(header.size.nx);
  file.i32(header.size.ny);
  file.i32(header.size.nz);
  file.i32(header.mask.row_bytes);
  file.i32(header.mask.rows);
  file.i32(header.mask.slices);
  file.i32(header.value);
}

}  // namespace qv
