// The region label file (".roi", magic "ROI6.0"): one byte per voxel of the
// CT volume, bit i (0-6) set when the voxel belongs to region i, so a voxel
// may lie in several regions at once. The voxels are stored run-length coded.
//
// File layout (little-endian, no padding; the header is 172 + 8 nz bytes):
//   char[8] magic; int32 nx, ny, nz; float64 pitch_x, pitch_y;
//   float64[nz] z_positions; int32 box[6]; int32 label_table_a[7],
//   label_table_b[14], label_present[7];
//   then run pairs {uint8 value, int32 count} to the end of the file, in
//   voxel order (x fastest, then y, then z) across row and slice ends.
// A 2 x 2 x 2 volume of zero bytes is 193 bytes: the header and one pair.
//
// Every reader checks the runs before it sizes anything from the header: a
// count below 0, a run past the end of the volume, or run data that ends
// before the volume (slice) is full refuses the file with -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/magics.h"

namespace qv {

inline constexpr int kRoiLabelBits = 7;

// A label volume. Readers allocate z_positions and label_voxels;
// free_roi_data releases them.
struct RoiData {
  char magic[8] = {};  // "ROI6.0" and two NUL bytes
  int32_t nx = 0;      // voxels per row
  int32_t ny = 0;      // rows per slice
  int32_t nz = 0;      // slices
  double pitch_x = 0;  // voxel size along x and y
  double pitch_y = 0;
  double* z_positions = nullptr;  // [nz] position of each slice along z
  int32_t box[6] = {};            // x0, x1, y0, y1, z0, z1 (inclusive voxel ranges)
  int32_t label_table_a[kRoiLabelBits] = {};  // carried unchanged
  int32_t label_table_b[14] = {};             // carried unchanged
  int32_t label_present[kRoiLabelBits] = {};  // >= 1 when label bit i is in use
  uint8_t* label_voxels = nullptr;  // [nx ny nz] bit i = member of label bit i; bit 7 never stored
};

// One label of a volume as a 1-bit mask: voxel (x, y, z) is bit
// 0x80 >> (x % 8) of byte z row_bytes mask_rows + y row_bytes + x / 8; the
// unused low bits of a row's last byte are 0. free_roi_mask releases it.
struct RoiMaskData {
  char magic[8] = {};  // "ROI6.0" and two NUL bytes
  int32_t nx = 0;
  int32_t ny = 0;
  int32_t nz = 0;
  int32_t row_bytes = 0;    // (nx + 7) / 8
  int32_t mask_rows = 0;    // ny
  int32_t mask_slices = 0;  // nz
  double* x_coords = nullptr;  // [nx] (i + box x0) pitch_x
  double* y_coords = nullptr;  // [ny] (j + box y0) pitch_y
  double* z_coords = nullptr;  // [nz] the file's z_positions
  uint8_t label = 0;           // the label bit value taken: 0, 1, 2, 4, ..., 64
  uint8_t* bits = nullptr;     // [row_bytes mask_rows mask_slices]
};

// Writes `data` with its own magic as a ".roi" (atomic replace, keeping the
// spelling of an existing file): the header, then maximal runs of
// label_voxels with bit 7 of every byte cleared. A run longer than an int32
// count holds is split into pairs of the same value.
// Result: 1 written; 0 the file cannot be created; -1 a negative dimension,
// a voxel count beyond 64 bits, a missing array or a failed write (the old
// file is then left as it was).
int write_roi_file(const std::string& path, const RoiData& data);

// Reads a whole ".roi" (found without regard to case) into `data`, released
// first: the header, z_positions and the nx ny nz voxel bytes; run data after
// the last voxel is ignored.
// Result: 1 read; 0 the file cannot be opened; -1 wrong magic, a bad
// dimension, damaged runs, a short read or no memory (every pointer null).
int read_roi_file(const std::string& path, RoiData& data);

// Reads the header only: z_positions allocated, label_voxels null.
// `data_offset` gets the header's size (where the runs start).
// Result: 1 read; 0 the file cannot be opened; -1 wrong magic, a negative
// dimension, a short header or no memory (every pointer null).
int read_roi_header(const std::string& path, RoiData& data, int64_t& data_offset);

// Reads slice `index` (clamped to 0..nz-1) into `image` (nx ny bytes, x
// fastest) and the header into `data` (label_voxels null). Mode 0 keeps bit
// 0 alone of every byte and clears label_present[1..6] in `data`, so the
// record then describes label bit 0 alone; any other mode gives the bytes as
// stored.
// Result: 1 read; 0 the header cannot be read (no file, wrong magic, short);
// -1 no slices, damaged runs up to the slice's end or no memory (`data`
// released, `image` empty).
int read_roi_slice(const std::string& path, int mode, int index, RoiData& data, std::vector<uint8_t>& image);

// Sets `valid` to 1 when the whole header reads, the magic matches and
// label_present[0] is nonzero, else 0 (also when there is no file). Keeps
// nothing it read.
void probe_roi_file(const std::string& path, int& valid);

// Reads label bit value `label` (0, 1, 2, 4, ..., 64) of a ".roi" as a mask
// with voxel coordinates, `mask` released first. Label 0, or a label whose
// label_present entry is below 1, gives an all-zero mask.
// Result: 1 read; 0 the file cannot be opened; -1 another label value (the
// record untouched), wrong magic, a volume with no voxels, damaged runs, a
// short read or no memory (every pointer null).
int read_roi_label_mask(const std::string& path, uint8_t label, RoiMaskData& mask);

// Free and null the arrays of a record; safe on a released record.
void free_roi_data(RoiData& data);
void free_roi_mask(RoiMaskData& mask);

}  // namespace qv
