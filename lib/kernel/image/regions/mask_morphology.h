// Erosion and dilation of a byte mask (0 clear, any other value set) by a
// city-block radius, through a distance map whose method is chosen for the
// radius (compute_distance_map_for_radius, automatic).
//
// Results: 1 done; -1 a negative radius or side, a null value, or a failed
// distance map (memory); the mask is then unchanged.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Clears every set pixel of plane[width height] whose distance to the clear
// ones is 1..radius. Radius 0 changes nothing, and so does a plane without
// clear pixels (no pixel has a distance to measure).
int erode_mask(int32_t radius, const ImageSizeData& size, uint8_t* plane);

// Sets to *value every clear pixel whose distance to the set ones is
// 1..radius. When the city-block map was used, only pixels in columns
// radius + 1 .. width - radius - 2 and rows radius + 1 .. height - radius - 2
// are considered, which keeps its image border from counting as set.
int dilate_mask(int32_t radius, const uint8_t* value, const ImageSizeData& size, uint8_t* plane);

}  // namespace qv
