// Closing and opening of the mask bit of a byte volume with the six face
// neighbours.
//
// Bit 0 of a voxel byte is the mask; bit 7 (0x80) is the working mark. A
// pass marks first and converts the marks only after every voxel has been
// examined, so every test sees bit 0 as it was before the pass. Only voxels
// of the interior (1 <= x <= nx-2, 1 <= y <= ny-2, 1 <= z <= nz-2) are
// marked.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/core/records.h"

namespace qv {

// Closing in memory: interior voxels with bit 0 clear next to a voxel with
// bit 0 set are marked, then every marked voxel of the volume becomes 1;
// interior voxels with bit 0 set next to one with bit 0 clear are marked,
// then every marked voxel becomes 0. A byte that had bit 7 set before the
// call counts as marked. Nothing for a side below 1.
void close_mask_volume(const VolumeSizeData& size, uint8_t* volume);

// Opening of a work file (work_file.h) in place: the erosion pass (marks to
// 0), then the dilation pass (marks to 1), each reading every slice once and
// writing each interior slice once, three slices in memory. Marks are
// converted in the interior slices only.
// Result: 1; -1 a side below 1, a file that cannot be opened, no memory,
// or a slice read or write that failed.
int open_mask_work_file(const std::string& work_path, const VolumeSizeData& size);

}  // namespace qv
