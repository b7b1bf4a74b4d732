#include "importer/volume/masks/mask_bits.h"

#include "platform/binary_io.h"

namespace qv {

namespace {

// (nx + 7) / 8 without overflow at the top of the int32 range.
int32_t row_bytes_of(int32_t nx) { return static_cast<int32_t>((int64_t{nx} + 7) / 8); }

}  // namespace

MaskSizeData mask_size_of(const VolumeSizeData& size) { return {row_bytes_of(size.nx), size.ny, size.nz}; }

bool mask_fits_volume(const VolumeSizeData& size, const MaskSizeData& mask) {
  if (size.nx < 1 || size.ny < 1 || size.nz < 1) return false;
  if (mask.row_bytes != row_bytes_of(size.nx) || mask.rows != size.ny || mask.slices != size.nz) return false;
  // The voxel count bounds the byte count of the mask and of its work file.
  return checked_byte_count(checked_byte_count(size.nx, size.ny), size.nz) >= 0;
}

void unpack_mask_row(const uint8_t* bits, int32_t nx, uint8_t set, uint8_t* bytes) {
  for (int32_t x = 0; x < nx; ++x) bytes[x] = (bits[x >> 3] & (0x80 >> (x & 7))) ? set : 0;
}

void pack_mask_row(const uint8_t* bytes, int32_t nx, uint8_t select, uint8_t* bits) {
  for (int32_t start = 0; start < nx; start += 8) {
    uint8_t packed = 0;
    const int32_t end = start + 8 < nx ? start + 8 : nx;
    for (int32_t x = start; x < end; ++x)
      if (bytes[x] & select) packed |= static_cast<uint8_t>(0x80 >> (x - start));
    bits[start >> 3] = packed;
  }
}

namespace {

// Rows covered by an extent: 1, ny or ny nz; 0 for an unknown extent or an
// empty volume.
std::size_t rows_of_extent(int extent, const VolumeSizeData& size) {
  if (size.nx < 1 || size.ny < 1 || size.nz < 1) return 0;
  switch (extent) {
    case 1: return 1;
    case 2: return static_cast<std::size_t>(size.ny);
    case 3: return static_cast<std::size_t>(size.ny) * static_cast<std::size_t>(size.nz);
    default: return 0;
  }
}

}  // namespace

void unpack_mask_bits(const uint8_t* bits, int extent, const VolumeSizeData& size, uint8_t* bytes) {
  const std::size_t rows = rows_of_extent(extent, size);
  const std::size_t row_bytes = static_cast<std::size_t>(mask_size_of(size).row_bytes);
  for (std::size_t r = 0; r < rows; ++r)
    unpack_mask_row(bits + r * row_bytes, size.nx, 1, bytes + r * static_cast<std::size_t>(size.nx));
}

void pack_mask_bits(const uint8_t* bytes, int extent, const VolumeSizeData& size, const uint8_t* select,
                    uint8_t* bits) {
  const std::size_t rows = select ? rows_of_extent(extent, size) : 0;
  const std::size_t row_bytes = static_cast<std::size_t>(mask_size_of(size).row_bytes);
  for (std::size_t r = 0; r < rows; ++r)
    pack_mask_row(bytes + r * static_cast<std::size_t>(size.nx), size.nx, *select, bits + r * row_bytes);
}

}  // namespace qv
