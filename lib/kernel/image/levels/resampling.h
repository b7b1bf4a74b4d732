// Up- and down-sampling of float images by fixed factors.
//
// Results: 1 done; 0 a kind outside the function's list (nothing written);
// -1 a negative side, an image too small for the kind (up-sampling kinds
// 1..4 need both sides >= 1) or an output side beyond int32; outputs
// untouched. *out_size is preset {0, 0}.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Up-samples image[w h] into out by `kind`:
//   0 a copy, w x h;
//   1 (2w - 1) x h: inputs at even columns, odd columns the mean of left
//     and right;
//   2 w x (2h - 1): the same down the rows;
//   3 (2w - 1) x (2h - 1): inputs at (2x, 2y); on even rows odd columns the
//     mean of left and right; on odd rows even columns the mean of above and
//     below, then odd columns the mean of above, below, left and right;
//   4 (3w - 2) x (3h - 2): inputs at (3x, 3y); in each cell A B / C D the
//     two pixels between corners P and Q of an edge are P + (Q - P) 0.33333
//     and P + (Q - P) 0.66666, the inner four 0.44444, 0.22222, 0.22222 and
//     0.11111 of the nearest, the two side and the opposite corner; an
//     image one pixel wide or high is interpolated along its edges alone.
int upsample_image(const ImageSizeData& size, const float* image, int32_t kind, ImageSizeData* out_size,
                   float* out);

// Down-samples image[w h] by `kind`: 0 a copy; 1 every second pixel of every
// second row from (0, 0), ((w + 1) / 2) x ((h + 1) / 2), the inverse size
// of up-sampling kind 3.
int downsample_image(const ImageSizeData& size, const float* image, int32_t kind, ImageSizeData* out_size,
                     float* out);

}  // namespace qv
