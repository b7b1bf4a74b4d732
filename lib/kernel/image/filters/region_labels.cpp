/*
 * Gives each connected region of equal nonzero bytes its own label in an int32 copy of the plane,
 * and then orders the regions by size. The bytes are copied into label_plane, and each pixel still
 * below kFirstLabel starts a flood fill that writes the next label and returns the region's pixel
 * count. labels and pixel_counts grow together, one entry per fill. Any failure clears all three
 * vectors.
 */
#include "kernel/image/filters/region_labels.h"

#include <limits>
#include <new>

#include "kernel/core/keyed_sort.h"
#include "kernel/image/plane.h"
#include "kernel/image/regions/seed_fill.h"

namespace qv {
namespace {

// Labels start above every byte value, so a labelled pixel never looks like
// an unlabelled one.
constexpr int32_t kFirstLabel = 300;

}  // namespace

int label_regions(const ImageSizeData& size, const uint8_t* plane, int32_t* region_count,
                  std::vector<int32_t>& labels, std::vector<int32_t>& pixel_counts,
                  std::vector<int32_t>& label_plane) {
  *region_count = 0;
  labels.clear();
  pixel_counts.clear();
  label_plane.clear();
  const int64_t pixels = plane_pixels(size);
  // Because there are at most `pixels` regions, this bound keeps kFirstLabel + labels.size()
  // within int32.
  if (pixels < 0 || pixels > std::numeric_limits<int32_t>::max() - kFirstLabel) return -1;
  auto fail = [&] {
    labels.clear();
    pixel_counts.clear();
    label_plane.clear();
    return -1;
  };
  try {
    // Copying to int32 lets the labels, all 300 or more, be written in place over byte values.
    label_plane.assign(plane, plane + pixels);
    for (int32_t y = 0; y < size.height; ++y) {
      for (int32_t x = 0; x < size.width; ++x) {
        const int32_t v = label_plane[pixel_index(size.width, x, y)];
        // Zero is background, and a value of 300 or more is a pixel that an earlier fill already
        // labelled.
        if (v == 0 || v >= kFirstLabel) continue;
        const int32_t label = kFirstLabel + static_cast<int32_t>(labels.size());
        int32_t count = 0;
        if (flood_fill_int(size, x, y, label, label_plane.data(), &count) != 1) return fail();
        labels.push_back(label);
        pixel_counts.push_back(count);
      }
    }
  } catch (const std::bad_alloc&) {
    return fail();
  }
  // With no regions, label_plane is cleared too, so a result of 0 leaves every output empty.
  if (labels.empty()) {
    label_plane.clear();
    return 0;
  }
  // pixel_counts are the keys; labels move with them, so the pairs stay matched.
  if (sort_int_keys(pixel_counts.data(), labels.data(), static_cast<int>(labels.size())) != 1) return fail();
  *region_count = static_cast<int32_t>(labels.size());
  return 1;
}

}  // namespace qv
