/*
 * Merges three mask files voxel by voxel. Each header is read and checked, and all three must
 * match. The first file's header and coordinates are then written, and the bits are streamed one
 * slice at a time through a vote. Each voted slice is written to the output stream and also copied
 * into the caller's buffer.
 */
#include "importer/volume/masks/xyz_merge.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "importer/volume/masks/xyz_header.h"
#include "platform/files/atomic_file.h"
#include "platform/files/binary_io.h"

namespace qv {
namespace {

// The vote of one byte of each input: bits set in at least `needed` of them.
uint8_t vote(uint8_t a, uint8_t b, uint8_t c, int needed) {
  // With needed 2, the bytes 0b1100, 0b1010 and 0b0001 give 0b1000, because only that bit is set
  // in two of the inputs.
  switch (needed) {
    case 1: return a | b | c;
    case 2: return (a & b) | (a & c) | (b & c);
    default: return a & b & c;
  }
}

// Copies `count` doubles from one file to the other in pieces.
void copy_coordinates(BinaryReader& from, BinaryWriter& to, int64_t count) {
  // A fixed buffer of 512 doubles bounds stack use, whatever nx + ny + nz is.
  double piece[512];
  while (count > 0 && from.ok()) {
    const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(count, 512));
    from.f64s(piece, n);
    to.f64s(piece, n);
    count -= static_cast<int64_t>(n);
  }
}

}  // namespace

int merge_xyz_files(const std::string& first, const std::string& second, const std::string& third, int mode,
                    const std::string& output, uint8_t* out_bits) {
  if (mode < 0 || mode > 2 || !out_bits) return -1;
  const int needed = mode + 1;
  BinaryReader inputs[3] = {BinaryReader(first), BinaryReader(second), BinaryReader(third)};
  XyzHeader headers[3];
  for (int i = 0; i < 3; ++i)
    if (!inputs[i].is_open() || !read_xyz_header(inputs[i], headers[i])) return -1;
  if (!same_xyz_header(headers[0], headers[1]) || !same_xyz_header(headers[0], headers[2])) return -1;
  const XyzHeader& header = headers[0];
  const int64_t coordinates = xyz_coordinate_count(header);
  // Only the first file's coordinates are copied, so the other two readers skip theirs to reach
  // their bits.
  inputs[1].skip(coordinates * 8);
  inputs[2].skip(coordinates * 8);

  const std::size_t slice_bytes = mask_slice_bytes(header.mask);
  const std::size_t row_bytes = static_cast<std::size_t>(header.mask.row_bytes);
  const int used_bits = header.size.nx % 8;
  // The last byte of each row keeps only its used high bits. For nx = 10, 2 bits are used, and
  // 0xFF00 >> 2 = 0x3FC0 truncates to 0xC0.
  const uint8_t last_byte_mask = used_bits == 0 ? 0xFF : static_cast<uint8_t>(0xFF00 >> used_bits);
  const bool merged = replace_file(output, [&](std::FILE* stream) {
    BinaryWriter file(stream);
    write_xyz_header(file, header);
    copy_coordinates(inputs[0], file, coordinates);
    std::vector<uint8_t> slices(4 * slice_bytes);
    uint8_t* const in[3] = {slices.data(), slices.data() + slice_bytes, slices.data() + 2 * slice_bytes};
    uint8_t* const out = slices.data() + 3 * slice_bytes;
    for (int32_t z = 0; z < header.mask.slices && file.ok(); ++z) {
      for (int i = 0; i < 3; ++i) inputs[i].bytes(in[i], slice_bytes);
      // A short input aborts the merge before its slice is voted or written.
      if (!inputs[0].ok() || !inputs[1].ok() || !inputs[2].ok()) return false;
      for (std::size_t k = 0; k < slice_bytes; ++k) out[k] = vote(in[0][k], in[1][k], in[2][k], needed);
      // Starts at the last byte of row 0 and steps one row at a time, so the last byte of every
      // row in the slice is trimmed.
      for (std::size_t last = row_bytes - 1; last < slice_bytes; last += row_bytes) out[last] &= last_byte_mask;
      std::memcpy(out_bits + static_cast<std::size_t>(z) * slice_bytes, out, slice_bytes);
      file.bytes(out, slice_bytes);
    }
    return file.ok() && inputs[0].ok() && inputs[1].ok() && inputs[2].ok();
  });
  return merged ? 1 : -1;
}

}  // namespace qv
