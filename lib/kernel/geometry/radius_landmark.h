// The landmark where a surface bulges farthest from an axis, found slice by
// slice over the voxels of a volume.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Finds the landmark near *reference where the surface bulges farthest from
// the axis O + D·t. voxel_points holds one point per voxel of the volume
// (x fastest, then y, then z); candidates[candidate_count] are voxel
// indices of the surface. Per slice, the candidate within 60 of the
// reference that lies farthest from the axis gives the slice's distance;
// smoothed over three slices, the first local peak from slice 10 on that
// exceeds 20 (else slice nz - 2) seeds the search at that candidate's x and
// y (the reference's when the slice has none) and the slice's z. Of the ten
// nodes nearest the seed (within 100), the one farthest from the axis is
// written into *reference.
// 1; -1 when D has no length, the volume has fewer than two slices or a
// candidate lies outside it, or no node lies within 100 of the seed
// (*reference untouched).
int find_radius_landmark(int node_count, const Point3fData* nodes, const Point3fData* voxel_points,
                         const VolumeSizeData& size, int candidate_count, const int32_t* candidates,
                         const Point3dData& direction, const Point3dData& origin, Point3fData* reference);

}  // namespace qv
