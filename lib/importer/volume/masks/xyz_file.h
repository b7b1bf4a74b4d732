// Reading and writing a voxel mask with its coordinates as an "XYZ5.2" file
// (layout in xyz_header.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "importer/volume/masks/mask_bits.h"
#include "importer/volume/masks/xyz_header.h"
#include "kernel/core/records.h"

namespace qv {

// Reads a mask file: volume size, mask size, header value, the x[nx], y[ny],
// z[nz] coordinates and the packed bits. Every output is zeroed or nulled
// first; the arrays are new[] arrays that the caller frees with delete[].
// The header must agree with itself and with the file's length before
// anything is allocated (xyz_header.h), and every read must be complete.
// Result: 1 read; -1 the file cannot be opened, a wrong magic, a header
// that disagrees, a short file or no memory (outputs null).
int read_xyz_file(const std::string& path, VolumeSizeData& size, MaskSizeData& mask_size, int32_t& header_value,
                  double*& x, double*& y, double*& z, uint8_t*& bits);

// Writes a mask file (atomic replace: the old file stays as it was unless
// every byte reached the disk). The mask size is derived from `size`.
// Result: 1 written; -1 a side below 1, a missing array, or a failed write.
int write_xyz_file(const std::string& path, const VolumeSizeData& size, int32_t header_value, const double* x,
                   const double* y, const double* z, const uint8_t* bits);

// Writes a mask file as write_xyz_file does, its bits made a slice at a
// time: slice(k, packed) fills the mask_slice_bytes(header.mask) bytes of
// slice k (unused bits 0), or returns false to give up. The header's sizes
// are checked by the caller.
// Result: 1 written; -1 a slice given up or a failed write (the old file
// as it was).
int write_xyz_file_by_slices(const std::string& path, const XyzHeader& header, const double* x, const double* y,
                             const double* z, const std::function<bool(int32_t, uint8_t*)>& slice);

}  // namespace qv
