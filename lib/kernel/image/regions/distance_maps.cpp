#include "kernel/image/regions/distance_maps.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "kernel/image/plane.h"

namespace qv {
namespace {

constexpr float kDiagonalStep = 1.4142f;

// Which pixels a measure takes: the set ones (0) or the clear ones (1).
struct Measured {
  const uint8_t* plane;
  bool clear;
  bool operator()(int64_t i) const { return (plane[i] == 0) == clear; }
};

// Zeroes the last row and the last column, which the backward passes of the
// two-pass transforms never write.
template <class T>
void clear_far_border(const ImageSizeData& size, T* values) {
  if (size.width == 0 || size.height == 0) return;
  const int64_t w = size.width;
  std::fill(values + (size.height - 1) * w, values + size.height * w, T{});
  for (int64_t y = 0; y < size.height; ++y) values[y * w + w - 1] = T{};
}

}  // namespace

int64_t distance_plane_pixels(const ImageSizeData& size, int32_t measure) {
  if (measure != 0 && measure != 1) return -1;
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0 || static_cast<int64_t>(size.width) + size.height >= std::numeric_limits<int32_t>::max())
    return -1;
  return pixels;
}

namespace {

// The two raster passes of the city-block and chamfer transforms on
// d[width height], all 0 on entry. Forward over rows 1.. and columns 1..: a
// measured pixel takes the least of left + 1, above + 1 and, when
// `diagonal` is not 0, upper-left + diagonal. Backward over rows height-2..0
// and columns width-2..0, every pixel: the least of itself, right + 1,
// below + 1 and lower-right + diagonal. The first row and column are never
// measured and the last row and column never written: they read 0.
template <class T>
void two_pass_distance(const ImageSizeData& size, const Measured& measured, T diagonal, T* d) {
  const int64_t w = size.width;
  const T one = 1;
  for (int64_t y = 1; y < size.height; ++y) {
    for (int64_t x = 1, i = y * w + 1; x < w; ++x, ++i) {
      if (!measured(i)) continue;
      T best = std::min(d[i - w], d[i - 1]) + one;
      if (diagonal != 0) best = std::min(best, d[i - w - 1] + diagonal);
      d[i] = best;
    }
  }
  clear_far_border(size, d);
  for (int64_t y = size.height - 2; y >= 0; --y) {
    for (int64_t x = w - 2, i = y * w + x; x >= 0; --x, --i) {
      T best = std::min({d[i], d[i + 1] + one, d[i + w] + one});
      if (diagonal != 0) best = std::min(best, d[i + w + 1] + diagonal);
      d[i] = best;
    }
  }
}

}  // namespace

int compute_city_block_distance(const ImageSizeData& size, const uint8_t* plane, int32_t measure,
                                int32_t* distance) {
  const int64_t pixels = distance_plane_pixels(size, measure);
  if (pixels < 0) return -1;
  std::fill(distance, distance + pixels, 0);
  two_pass_distance<int32_t>(size, Measured{plane, measure == 1}, 0, distance);
  return 1;
}

int compute_chamfer_distance(const ImageSizeData& size, const uint8_t* plane, int32_t measure,
                             int32_t* distance) {
  const int64_t pixels = distance_plane_pixels(size, measure);
  if (pixels < 0) return -1;
  try {
    std::vector<float> steps(pixels, 0.0f);
    two_pass_distance(size, Measured{plane, measure == 1}, kDiagonalStep, steps.data());
    // Every value is a finite sum of at most width + height steps.
    for (int64_t i = 0; i < pixels; ++i) distance[i] = static_cast<int32_t>(steps[i]);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

// The layer numbers are the breadth-first distances, through measured
// pixels, to the nearest unmeasured pixel of the image. A shortest 4-path
// to the nearest unmeasured pixel can always run as a staircase inside the
// box of its two ends, whose inner pixels are all measured (any of them
// unmeasured would be nearer), so the layer number is the plain city-block
// distance to the nearest unmeasured pixel inside the image. Two raster
// passes give it exactly, in O(width height) without a queue.
int compute_layer_distance(const ImageSizeData& size, const uint8_t* plane, int32_t measure,
                           int32_t* distance) {
  const int64_t pixels = distance_plane_pixels(size, measure);
  if (pixels < 0) return -1;
  const Measured measured{plane, measure == 1};
  const int64_t w = size.width, h = size.height;
  std::fill(distance, distance + pixels, 0);
  int64_t first_unmeasured = 0;
  while (first_unmeasured < pixels && measured(first_unmeasured)) ++first_unmeasured;
  if (first_unmeasured == pixels) return 1;  // nothing to measure from: all 0

  const int32_t unreached = static_cast<int32_t>(w + h);  // beyond every distance
  for (int64_t y = 0, i = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x, ++i) {
      if (!measured(i)) continue;
      int32_t d = unreached;
      if (x > 0) d = std::min(d, distance[i - 1] + 1);
      if (y > 0) d = std::min(d, distance[i - w] + 1);
      distance[i] = d;
    }
  }
  for (int64_t y = h - 1, i = pixels - 1; y >= 0; --y) {
    for (int64_t x = w - 1; x >= 0; --x, --i) {
      if (!measured(i)) continue;
      int32_t d = distance[i];
      if (x < w - 1) d = std::min(d, distance[i + 1] + 1);
      if (y < h - 1) d = std::min(d, distance[i + w] + 1);
      distance[i] = d;
    }
  }
  return 1;
}

namespace {

// Runs the transform of `method` (1 city-block, else layer).
int run_method(int32_t method, const ImageSizeData& size, const uint8_t* plane, int32_t measure,
               int32_t* distance, int32_t* method_used) {
  const int result = method == 1 ? compute_city_block_distance(size, plane, measure, distance)
                                 : compute_layer_distance(size, plane, measure, distance);
  if (result == 1) *method_used = method == 1 ? 1 : 2;
  return result;
}

// Whether any pixel of the outermost ring is measured.
bool border_measured(const ImageSizeData& size, const uint8_t* plane, int32_t measure) {
  const Measured measured{plane, measure == 1};
  const int64_t w = size.width, h = size.height;
  if (w == 0 || h == 0) return false;
  for (int64_t x = 0; x < w; ++x)
    if (measured(x) || measured((h - 1) * w + x)) return true;
  for (int64_t y = 0; y < h; ++y)
    if (measured(y * w) || measured(y * w + w - 1)) return true;
  return false;
}

// Whether the box of the set pixels keeps the margin of `radius` from every
// edge (an empty box does).
bool set_pixels_clear_of_edges(const ImageSizeData& size, const uint8_t* plane, int32_t radius) {
  int64_t first_x = size.width, last_x = -1, first_y = size.height, last_y = -1;
  for (int64_t y = 0, i = 0; y < size.height; ++y) {
    for (int64_t x = 0; x < size.width; ++x, ++i) {
      if (plane[i] == 0) continue;
      first_x = std::min(first_x, x);
      last_x = std::max(last_x, x);
      first_y = std::min(first_y, y);
      last_y = y;
    }
  }
  if (last_x < 0) return true;
  const int64_t margin = 2 * static_cast<int64_t>(radius);
  return margin + 3 < first_x && margin + 3 < first_y && last_x < size.width - margin - 4 &&
         last_y < size.height - margin - 4;
}

}  // namespace

int compute_distance_map(const ImageSizeData& size, const uint8_t* plane, int32_t measure, int32_t method,
                         int32_t* distance, int32_t* method_used) {
  if (method_used) *method_used = 0;
  if (!method_used || distance_plane_pixels(size, measure) < 0) return -1;
  if (method == 0) method = border_measured(size, plane, measure) ? 2 : 1;
  return run_method(method, size, plane, measure, distance, method_used);
}

int compute_distance_map_for_radius(const ImageSizeData& size, const uint8_t* plane, int32_t measure,
                                    int32_t method, int32_t radius, int32_t* distance, int32_t* method_used) {
  if (method_used) *method_used = 0;
  if (!method_used || radius < 0 || distance_plane_pixels(size, measure) < 0) return -1;
  if (method == 0) method = set_pixels_clear_of_edges(size, plane, radius) ? 1 : 2;
  return run_method(method, size, plane, measure, distance, method_used);
}

}  // namespace qv
