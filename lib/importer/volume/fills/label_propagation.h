// Carrying a region label from slice to slice of a byte volume under size
// and overlap limits.
//
// Bits 0-6 of a voxel byte are seven labels (bit values 1, 2, 4, ..., 64),
// examined in that order; the new label is one byte value that replaces the
// whole voxel byte. The reference is a set of voxels of the slice next to
// the one examined, r their count; a limit times r is a float threshold.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// From the seed voxel (x, y, z): b is the first label bit set in it; every
// voxel of slice z with bit b becomes *new_label and is the reference.
// Then cycles of an upward and a downward sweep run while the previous
// cycle changed a voxel byte. A sweep goes slice by slice from where the
// last one stopped; in the next slice each label bit that occurs there and
// differs from the new label is taken when, counted on the slice as the
// bits before it left it, overlap >= limits[2] r, size >= limits[0] r and
// size <= limits[1] r (size: its voxels; overlap: those on the reference),
// and its voxels become the new label at once. A slice where no bit is
// taken ends the sweep; otherwise the reference moves to the voxels of that
// slice that share a bit with the new label.
// Limits: minimum size ratio, maximum size ratio, minimum overlap ratio.
// Result: 1 (also when nothing is done: a seed outside the volume, a seed
// equal to the new label, or with no label bit other than it); -1 a null
// pointer or no memory.
int propagate_label_from_seed(const VolumeSizeData& size, int32_t x, int32_t y, int32_t z, const float limits[3],
                              const uint8_t* new_label, uint8_t* volume);

// From slice z (unchanged itself): the reference is its voxels that share a
// bit with the new label. One pass up over z + 1 .. nz - 1, then one down
// over z - 1 .. 0, each starting from slice z's reference: in each slice
// every label bit other than the new label with size > 0 and
// overlap / size >= limits[2] is accepted; when the accepted sizes sum to
// between limits[0] r and limits[1] r, every voxel with an accepted bit
// becomes the new label and the reference moves to this slice; otherwise
// the pass stops.
// Limits: minimum size ratio, maximum size ratio, minimum overlap fraction.
// Result: 1 (also when z lies outside the volume or its slice holds no
// voxel of the new label); -1 a null pointer or no memory.
int propagate_label_from_slice(const VolumeSizeData& size, int32_t z, const float limits[3],
                               const uint8_t* new_label, uint8_t* volume);

}  // namespace qv
