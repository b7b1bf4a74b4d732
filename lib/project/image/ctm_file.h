// The CT volume file (".ctm", magic "CTM6.2"): a stack of 16-bit slices of
// one size, their spacing and positions, a box of interest, the value range
// and three maximum-intensity projections. Each slice and projection is one
// block of the slice delta code (slice_deltas.h); a table in the header gives
// the size and place of every block, so one slice is read without the others.
//
// File layout (little-endian, no padding; nz slices; header 120 + 16 nz):
//   char[8] magic; int32 nx, ny, nz; float64 pitch_x, pitch_y;
//   float64[nz] z_positions; int32 box[6]; int32 is_signed; int32 min_value,
//   max_value; int32[nz] slice_sizes; int32[nz] slice_offsets;
//   int32 preview_dims[6]; int32 preview_sizes[3]; int32 preview_offsets[3];
//   then the coded slice blocks 0 .. nz-1 back to back and the coded
//   projection blocks 0, 1, 2. Offsets count from the end of the header.
#pragma once

#include <cstdint>
#include <string>

#include "project/magics.h"

namespace qv {

// Header bytes before z_positions, and the header size of nz slices.
inline constexpr int64_t kCtmFixedHeaderBytes = 36;
inline constexpr int64_t ctm_header_bytes(int64_t nz) { return 120 + 16 * nz; }

// The arrays are allocated by the readers and freed by free_ctm_data; the
// writer only reads the record.
struct CtmData {
  char magic[8];  // "CTM6.2" and two NUL bytes
  int32_t nx, ny, nz;  // pixels per row, rows per slice, slices
  double pitch_x, pitch_y;
  double* z_positions;  // [nz]
  int32_t box[6];       // x0, x1, y0, y1, z0, z1: inclusive voxel ranges
  int32_t is_signed;    // 1 signed 16-bit voxels, 0 unsigned
  int32_t min_value, max_value;  // read by is_signed
  int32_t* slice_sizes;    // [nz] bytes of each slice's coded block
  int32_t* slice_offsets;  // [nz] place of each block after the header
  int32_t preview_dims[3][2];  // (ny, nz), (nx, nz), (nx, ny)
  int32_t preview_sizes[3];
  int32_t preview_offsets[3];
  int16_t* volume;       // [nx ny nz], voxel (x, y, z) at x + nx (y + ny z)
  int16_t* previews[3];  // projections along x, y and z, row-major
};

// Writes the record as a ".ctm" (atomic replace, under the spelling an
// existing file has). The tables and preview_dims are computed, not taken
// from the record: the projections are (ny, nz), (nx, nz), (nx, ny).
// Result: 1 written; 0 the file cannot be created; -1 a write failed, a
// negative dimension, an array missing, or a volume whose blocks do not fit
// the int32 tables (the old file is then left as it was).
int write_ctm_file(const std::string& path, const CtmData& data);

// Reads the header (magic through preview_offsets), allocating z_positions,
// slice_sizes and slice_offsets; volume and previews stay null.
// `data_offset` receives the header's byte size.
// Result: 1 read; 0 the file cannot be opened; -1 other magic, a negative
// dimension, a slice count the file cannot hold, a short read or no memory
// (every pointer then null).
int read_ctm_header(const std::string& path, CtmData& data, int64_t& data_offset);

// Reads the whole file: the header, the volume and the three projections,
// taking the blocks back to back after the header.
// Result: 1 read; 0 the file cannot be opened; -1 as read_ctm_header, or a
// block whose size does not fit its pixels (1 to 3 bytes each), a block that
// ends early, projection sizes other than the volume's, a short read or no
// memory (the record is then released).
int read_ctm_file(const std::string& path, CtmData& data);

// Reads one slice of a window: mode 0 the stored box, mode 1 the whole
// volume. `index` counts from the window's first slice and is clamped into
// the window. `image` receives the window's width x height pixels, row-major
// (the caller frees it with delete[]); the header arrays stay in `data`.
// Result: 1 read; 0 the header cannot be read; -1 another mode, a box
// outside the volume, a damaged block, a short read or no memory (the record
// is released and `image` null).
int read_ctm_slice(const std::string& path, int mode, int index, CtmData& data, int16_t*& image);

// As read_ctm_slice, each value v mapped to the low byte of
// trunc((v - min_value) scale), scale = 255 / (max_value - min_value) as a
// float, or 1 when that range is not positive.
int read_ctm_slice_8bit(const std::string& path, int mode, int index, CtmData& data, uint8_t*& image);

// Reads the three projections mapped to 8 bits as above, each
// preview_dims[i] in size (the caller frees them with delete[]).
// Result: 1 read; 0 the header cannot be read; -1 a damaged block, a short
// read or no memory (the record is released and every image null).
int read_ctm_previews(const std::string& path, CtmData& data, uint8_t* images[3]);

// Rewrites the header of an existing ".ctm", tables included, from the
// record, keeping the coded blocks after it (atomic replace).
// Result: 1 written; 0 the file cannot be opened or created; -1 the file's
// header cannot be read, its slice count differs from the record's (the
// blocks would no longer match the tables), a table missing or a failed
// read or write (the old file is then left as it was).
int rewrite_ctm_header(const std::string& path, const CtmData& data);

// Frees z_positions, slice_sizes, slice_offsets, volume and the three
// previews and nulls them. Safe on a released record.
void free_ctm_data(CtmData& data);

}  // namespace qv
