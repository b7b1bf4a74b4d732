// Distance maps of byte masks (0 clear, any other value set) into int32
// planes of the same size. With measure 0 the set pixels are measured (their
// distance to the clear ones), with measure 1 the clear pixels (their
// distance to the set ones); pixels not measured read 0.
//
// Method 1, the city-block transform, treats everything outside the image
// as the other kind: the first row and column are never measured and the
// last row and column are never written, so the border reads 0. Method 2,
// the layer transform, counts only neighbours inside the image. The
// choosers take method 1 where it gives the same result cheaply.
//
// Results: 1 done; -1 a negative side, a plane whose width + height does
// not fit an int32 distance, a measure other than 0 or 1, a negative radius,
// or memory (the distance plane is then unspecified).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Number of pixels of a plane of `size` that the transforms take with
// `measure`, or -1 when they refuse it (see above).
int64_t distance_plane_pixels(const ImageSizeData& size, int32_t measure);

// City-block distance by two passes: forward over rows 1.. and columns 1..,
// a measured pixel gets min(above, left) + 1; backward over rows
// height-2..0 and columns width-2..0, min(itself, right + 1, below + 1).
int compute_city_block_distance(const ImageSizeData& size, const uint8_t* plane, int32_t measure,
                                int32_t* distance);

// Chamfer distance in float by the same two passes with three-neighbour
// masks (left, above, upper-left 1.4142; right, below, lower-right 1.4142),
// truncated toward zero (1.4142 reads 1). Border as in the city-block form.
int compute_chamfer_distance(const ImageSizeData& size, const uint8_t* plane, int32_t measure,
                             int32_t* distance);

// Layer distance: layer 1 is every measured pixel with a 4-neighbour inside
// the image that is not measured, layer k every further measured pixel next
// to layer k - 1. Measured pixels never reached (a plane that is measured
// everywhere) read 0.
int compute_layer_distance(const ImageSizeData& size, const uint8_t* plane, int32_t measure,
                           int32_t* distance);

// Distance by `method` (1 city-block, 0 automatic, any other value layer);
// automatic takes the city-block transform when no measured pixel lies on
// the image border. *method_used (preset 0) gets 1 or 2.
int compute_distance_map(const ImageSizeData& size, const uint8_t* plane, int32_t measure, int32_t method,
                         int32_t* distance, int32_t* method_used);

// The same, except that automatic takes the city-block transform when the
// box of the set pixels (whatever the measure) keeps clear of every edge by
// a margin for `radius`: 2r + 3 < first column and first row, last column
// < width - 2r - 4, last row < height - 2r - 4. A plane without set pixels
// counts as clear of the edges.
int compute_distance_map_for_radius(const ImageSizeData& size, const uint8_t* plane, int32_t measure,
                                    int32_t method, int32_t radius, int32_t* distance, int32_t* method_used);

}  // namespace qv
