// Seed fills of byte and int planes, the labelling of one background region
// and the filling of enclosed holes. All work on 4-connected regions
// (left, right, up, down) and change the plane in place.
//
// Results: 1 done (also when nothing changed); -1 when the seed lies outside
// the plane, a side is negative, a value pointer is null, a plane too large
// for the int32 count or labels, or memory runs out. Bad arguments leave
// every plane untouched; a fill stopped by memory leaves the plane partly
// filled. Counts are preset to 0.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Sets the region of pixels holding the seed pixel's value, 4-connected to
// the seed (x, y), to *value in plane[width height]; *count gets the number
// of pixels set (0 when the seed already holds *value).
int flood_fill_count(const ImageSizeData& size, int32_t x, int32_t y, const uint8_t* value, uint8_t* plane,
                     int32_t* count);

// The same on an int32 plane.
int flood_fill_int(const ImageSizeData& size, int32_t x, int32_t y, int32_t value, int32_t* plane,
                   int32_t* count);

// flood_fill_count without the count.
int flood_fill(const ImageSizeData& size, int32_t x, int32_t y, const uint8_t* value, uint8_t* plane);

// Writes `label` into labels[width height] over the region of pixels that
// are clear in plane (0) and still unlabelled (0), 4-connected to the seed
// (x, y); nothing when the seed is not such a pixel. *enclosed is 1 unless
// a labelled pixel lies in the first or last row or column (then 0).
// Label 0 is refused (-1): it would never mark a pixel as done.
int label_background_region(int32_t x, int32_t y, int32_t label, const ImageSizeData& size,
                            const uint8_t* plane, int32_t* labels, int32_t* enclosed);

// Sets every clear pixel of plane[width height] whose clear region does not
// touch the plane's border to *value; regions touching the border stay
// clear.
int fill_holes(const ImageSizeData& size, const uint8_t* value, uint8_t* plane);

}  // namespace qv
