// The 4-connected region growth of a packed plane (packed_planes.h), the
// word-parallel counterpart of the kernel's scan-line seed fill: the fill of
// a plane from several seeds is the union of the components that hold a
// seed, whatever order the seeds are taken in, so all of them are grown at
// once, 64 voxels a word.
#pragma once

#include <cstdint>

#include "importer/volume/masks/packed_planes.h"

namespace qv {

// Grows `grown`, a set of seed voxels inside `region`, to the union of the
// 4-connected components of `region` that hold a seed. Both are planes of
// `plane`; `scratch` holds plane.words words. Each row's seeds spread
// along their runs of region voxels, and rows then take seeds from the row
// above and below in a downward and an upward pass, until a pair of passes
// adds nothing.
void grow_packed_region(const PackedPlaneSize& plane, const uint64_t* region, uint64_t* grown, uint64_t* scratch);

}  // namespace qv
