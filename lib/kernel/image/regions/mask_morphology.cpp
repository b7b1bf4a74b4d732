/*
 * Erodes and dilates byte masks in place by thresholding a temporary int32 distance map whose
 * method compute_distance_map_for_radius picks. Erosion measures set pixels and dilation clear
 * ones; the mask changes only after the map succeeds.
 */
#include "kernel/image/regions/mask_morphology.h"

#include <new>
#include <vector>

#include "kernel/image/plane.h"
#include "kernel/image/regions/distance_maps.h"

namespace qv {

int erode_mask(int32_t radius, const ImageSizeData& size, uint8_t* plane) {
  const int64_t pixels = distance_plane_pixels(size, 0);
  if (radius < 0 || pixels < 0) return -1;
  try {
    // A failed allocation throws bad_alloc, caught below before the plane is touched.
    std::vector<int32_t> distance(pixels);
    int32_t method = 0;
    if (compute_distance_map_for_radius(size, plane, 0, 0, radius, distance.data(), &method) != 1) return -1;
    // Unmeasured pixels read 0, so the lower bound keeps them out.
    for (int64_t i = 0; i < pixels; ++i)
      if (distance[i] >= 1 && distance[i] <= radius) plane[i] = 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

int dilate_mask(int32_t radius, const uint8_t* value, const ImageSizeData& size, uint8_t* plane) {
  const int64_t pixels = distance_plane_pixels(size, 1);
  if (radius < 0 || !value || pixels < 0) return -1;
  try {
    std::vector<int32_t> distance(pixels);
    int32_t method = 0;
    if (compute_distance_map_for_radius(size, plane, 1, 0, radius, distance.data(), &method) != 1) return -1;
    int64_t x0 = 0, x1 = size.width - 1, y0 = 0, y1 = size.height - 1;
    // The city-block map reads 0 along its border. Example: radius 2 and width 20 limit columns to
    // 3..16.
    if (method == 1) {
      x0 = static_cast<int64_t>(radius) + 1;
      x1 = size.width - static_cast<int64_t>(radius) - 2;
      y0 = static_cast<int64_t>(radius) + 1;
      y1 = size.height - static_cast<int64_t>(radius) - 2;
    }
    for (int64_t y = y0; y <= y1; ++y) {
      for (int64_t x = x0; x <= x1; ++x) {
        const int64_t i = pixel_index(size.width, x, y);
        if (distance[i] > 0 && distance[i] <= radius) plane[i] = *value;
      }
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

}  // namespace qv
