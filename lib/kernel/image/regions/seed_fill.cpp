/*
 * Builds the seed fills on fill_spans, passing a predicate over pixel indices and a painter for
 * one row span. fill_equal_region serves the three flood fills. label_background_region labels
 * unlabelled clear pixels and notes border contact. fill_holes labels each clear region in raster
 * order, then fills those recorded as enclosed. Each painter leaves its pixels unfillable, as
 * fill_spans requires: a new value, or a nonzero label.
 */
#include "kernel/image/regions/seed_fill.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "kernel/image/plane.h"
#include "kernel/image/regions/span_fill.h"

namespace qv {
namespace {

// Whether a plane of `size` can be filled from (x, y) with an int32 count.
bool fillable_plane(const ImageSizeData& size, int32_t x, int32_t y) {
  const int64_t pixels = plane_pixels(size);
  // Caps pixels at int32 max so a fill count always fits.
  return pixels >= 0 && pixels <= std::numeric_limits<int32_t>::max() && inside_plane(size, x, y);
}

// Replaces the seed's 4-connected region of equal pixels by `value`; the
// number of pixels set goes to *count.
template <class Pixel>
int fill_equal_region(const ImageSizeData& size, int32_t x, int32_t y, Pixel value, Pixel* plane,
                      int32_t* count) {
  const Pixel old_value = plane[pixel_index(size.width, x, y)];
  // Painting the same value would leave pixels fillable, and fill_spans would revisit them without
  // end; the count stays at its preset 0.
  if (old_value == value) return 1;
  int64_t filled = 0;
  const bool done = fill_spans(
      size, x, y, [&](int64_t i) { return plane[i] == old_value; },
      [&](int32_t row, int32_t left, int32_t right) {
        Pixel* span = plane + pixel_index(size.width, left, row);
        std::fill(span, span + (right - left + 1), value);
        filled += right - left + 1;
      });
  // Written also when memory stopped the fill, giving the pixels already painted.
  if (count) *count = static_cast<int32_t>(filled);
  return done ? 1 : -1;
}

}  // namespace

int flood_fill_count(const ImageSizeData& size, int32_t x, int32_t y, const uint8_t* value, uint8_t* plane,
                     int32_t* count) {
  // Preset before the checks, so a refused call still reads 0.
  if (count) *count = 0;
  if (!value || !count || !fillable_plane(size, x, y)) return -1;
  return fill_equal_region(size, x, y, *value, plane, count);
}

int flood_fill_int(const ImageSizeData& size, int32_t x, int32_t y, int32_t value, int32_t* plane,
                   int32_t* count) {
  if (count) *count = 0;
  if (!count || !fillable_plane(size, x, y)) return -1;
  return fill_equal_region(size, x, y, value, plane, count);
}

int flood_fill(const ImageSizeData& size, int32_t x, int32_t y, const uint8_t* value, uint8_t* plane) {
  if (!value || !fillable_plane(size, x, y)) return -1;
  return fill_equal_region(size, x, y, *value, plane, nullptr);
}

int label_background_region(int32_t x, int32_t y, int32_t label, const ImageSizeData& size,
                            const uint8_t* plane, int32_t* labels, int32_t* enclosed) {
  // Preset 1, so a seed that is set or already labelled reports enclosed.
  if (enclosed) *enclosed = 1;
  if (label == 0 || !enclosed || plane_pixels(size) < 0 || !inside_plane(size, x, y)) return -1;
  const bool done = fill_spans(
      size, x, y, [&](int64_t i) { return plane[i] == 0 && labels[i] == 0; },
      [&](int32_t row, int32_t left, int32_t right) {
        int32_t* span = labels + pixel_index(size.width, left, row);
        std::fill(span, span + (right - left + 1), label);
        // One span touching an edge marks the region as not enclosed; no later span sets it back.
        if (row == 0 || row == size.height - 1 || left == 0 || right == size.width - 1) *enclosed = 0;
      });
  return done ? 1 : -1;
}

int fill_holes(const ImageSizeData& size, const uint8_t* value, uint8_t* plane) {
  const int64_t pixels = plane_pixels(size);
  if (!value || pixels < 0 || pixels > std::numeric_limits<int32_t>::max()) return -1;
  try {
    std::vector<int32_t> labels(pixels, 0);
    // Indexed by label; entry 0 stays 0, so set pixels are never rewritten.
    std::vector<uint8_t> enclosed_by_label(1, 0);  // label 0: set pixels
    for (int32_t y = 0; y < size.height; ++y) {
      for (int32_t x = 0; x < size.width; ++x) {
        const int64_t i = pixel_index(size.width, x, y);
        // Set and labelled pixels are skipped, so each clear region is labelled once, from its
        // first pixel in raster order; labels run 1, 2, … and match push_back order.
        if (plane[i] != 0 || labels[i] != 0) continue;
        int32_t enclosed = 0;
        const int32_t label = static_cast<int32_t>(enclosed_by_label.size());
        // The plane is written only in the final loop, so this -1 leaves it unchanged.
        if (label_background_region(x, y, label, size, plane, labels.data(), &enclosed) != 1) return -1;
        enclosed_by_label.push_back(static_cast<uint8_t>(enclosed));
      }
    }
    for (int64_t i = 0; i < pixels; ++i)
      if (enclosed_by_label[labels[i]]) plane[i] = *value;
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

}  // namespace qv
