// The header of a voxel-mask file ("XYZ5.2"), shared by the reader, the
// merge and the writers.
//
// File layout (little-endian, no padding):
//   char[8] magic "XYZ5.2" and two NUL bytes (readers compare 6 characters);
//   int32 nx, ny, nz; int32 row_bytes, rows, slices; int32 header value;
//   float64 x[nx], y[ny], z[nz]; then the packed bits
//   (row_bytes rows slices bytes, mask_bits.h).
// A 10 x 2 x 1 mask is 36 + 8 (10 + 2 + 1) + 2 2 1 = 144 bytes.
#pragma once

#include <cstdint>

#include "importer/volume/masks/mask_bits.h"
#include "kernel/core/records.h"
#include "platform/files/binary_io.h"

namespace qv {

inline constexpr const char* kXyzMagic = "XYZ5.2";
inline constexpr int kXyzMagicCompared = 6;
inline constexpr int64_t kXyzHeaderBytes = 36;

struct XyzHeader {
  VolumeSizeData size{};
  MaskSizeData mask{};
  int32_t value = 0;  // carried unchanged
};

// True when two headers agree in every size and in the value.
bool same_xyz_header(const XyzHeader& a, const XyzHeader& b);

// Number of coordinates after the header: nx + ny + nz.
inline int64_t xyz_coordinate_count(const XyzHeader& header) {
  return int64_t{header.size.nx} + header.size.ny + header.size.nz;
}

// Reads the header and checks it before anything is sized from it: the
// magic, positive sides, the mask layout that the volume asks for
// (mask_fits_volume), and a file long enough (in 64 bits) for the
// coordinates and the bits. False, with the reader failed, otherwise; the
// reader then stands after the header.
bool read_xyz_header(BinaryReader& file, XyzHeader& header);

// Writes the magic and the header fields.
void write_xyz_header(BinaryWriter& file, const XyzHeader& header);

}  // namespace qv
