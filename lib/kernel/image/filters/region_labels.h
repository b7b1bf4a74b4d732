// The labelling of the regions of a byte plane, smallest region first.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/core/records.h"

namespace qv {

// Gives every 4-connected region of equal nonzero bytes of plane[width
// height] its own label 300, 301, ... in scan order (flood_fill_int), then
// orders the regions by pixel count ascending with the kernel's keyed sort
// (sort_int_keys: its tie rule decides the order of equal counts).
// Outputs: *region_count, labels and pixel_counts (one entry per region, in
// that order) and label_plane (width height int32: each region's label, 0
// where the plane is 0).
// Results: 1 regions found; 0 none (outputs empty, count 0); -1 a negative
// side, a plane too large for int32 labels, or memory (outputs empty).
int label_regions(const ImageSizeData& size, const uint8_t* plane, int32_t* region_count,
                  std::vector<int32_t>& labels, std::vector<int32_t>& pixel_counts,
                  std::vector<int32_t>& label_plane);

}  // namespace qv
