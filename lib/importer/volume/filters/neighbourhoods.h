// The 3 x 3 x 3 neighbourhoods the volume filters count and sum over, as
// offsets in z, y, x order: the 6 face neighbours, the 18 face and edge
// neighbours (the 8 around the voxel in its slice and the crosses above and
// below), and all 26. None holds the voxel itself.
#pragma once

#include <cstddef>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// Voxel steps of the neighbourhood with `count` members (6, 18 or 26) in a
// volume of `size`; empty for another count.
std::vector<std::ptrdiff_t> neighbour_steps(const VolumeSizeData& size, int count);

}  // namespace qv
