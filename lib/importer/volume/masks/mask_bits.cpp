#include "importer/volume/masks/mask_bits.h"

#include <bit>
#include <cstring>

#include "platform/files/binary_io.h"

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

namespace {

// Voxel i of a group of eight is byte i of a word loaded from memory.
static_assert(std::endian::native == std::endian::little, "big-endian hosts need byte swapping here");

constexpr uint64_t kEachByte = 0x0101010101010101ULL;

// Bit 0x80 >> i of a packed byte as byte i of a word in memory order, 1
// where set: 256 words for the eight voxels of each packed byte.
struct ByteSpread {
  uint64_t words[256];
  constexpr ByteSpread() : words() {
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i)) words[b] |= uint64_t{1} << (8 * i);
  }
};
constexpr ByteSpread kSpread;

}  // namespace

// Whole packed bytes eight voxels at a time: a table word times the set
// value (a byte, so no carry crosses a voxel), stored in memory order.
void unpack_mask_row(const uint8_t* bits, int32_t nx, uint8_t set, uint8_t* bytes) {
  const int32_t whole = nx / 8;
  for (int32_t b = 0; b < whole; ++b) {
    const uint64_t word = kSpread.words[bits[b]] * set;
    std::memcpy(bytes + 8 * static_cast<std::size_t>(b), &word, 8);
  }
  for (int32_t x = 8 * whole; x < nx; ++x) bytes[x] = (bits[x >> 3] & (0x80 >> (x & 7))) ? set : 0;
}

// Eight voxels at a time: each selected byte's top bit is raised without
// carries ((v & 0x7f) + 0x7f sets it for any low bit), and the eight top
// bits are gathered by one multiply into the top byte, voxel 0 highest.
void pack_mask_row(const uint8_t* bytes, int32_t nx, uint8_t select, uint8_t* bits) {
  const int32_t whole = nx / 8;
  const uint64_t selected = kEachByte * select;
  for (int32_t b = 0; b < whole; ++b) {
    uint64_t word;
    std::memcpy(&word, bytes + 8 * static_cast<std::size_t>(b), 8);
    word &= selected;
    const uint64_t low7 = kEachByte * 0x7F;
    const uint64_t nonzero = (((word & low7) + low7) | word) & (kEachByte * 0x80);
    bits[b] = static_cast<uint8_t>(((nonzero >> 7) * 0x8040201008040201ULL) >> 56);
  }
  if (8 * whole < nx) {
    uint8_t packed = 0;
    for (int32_t x = 8 * whole; x < nx; ++x)
      if (bytes[x] & select) packed |= static_cast<uint8_t>(0x80 >> (x & 7));
    bits[whole] = packed;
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
