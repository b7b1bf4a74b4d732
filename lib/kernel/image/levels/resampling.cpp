#include "kernel/image/levels/resampling.h"

#include <algorithm>
#include <limits>

#include "kernel/image/plane.h"

namespace qv {
namespace {

// P + (Q - P) t, for the pixels between two corners of an up-sampling cell.
float between(float p, float q, double t) { return static_cast<float>(p + (static_cast<double>(q) - p) * t); }

// Kind 4: the inputs at (3x, 3y); every edge between two neighbouring
// inputs gets its two pixels, also along an image one pixel wide or high,
// which has edges but no cells; then the four inner pixels of each cell of
// corners A B / C D (input pixels (x, y) .. (x + 1, y + 1)).
void upsample_thirds(const ImageSizeData& size, const float* in, int64_t out_width, float* out) {
  auto at = [&](int64_t x, int64_t y) -> float& { return out[x + y * out_width]; };
  auto input = [&](int64_t x, int64_t y) { return in[pixel_index(size.width, x, y)]; };
  constexpr double kEdgeWeights[2] = {0.33333, 0.66666};
  for (int64_t y = 0; y < size.height; ++y) {
    for (int64_t x = 0; x < size.width; ++x) {
      const float p = input(x, y);
      at(3 * x, 3 * y) = p;
      for (int k = 1; k <= 2; ++k) {
        if (x + 1 < size.width) at(3 * x + k, 3 * y) = between(p, input(x + 1, y), kEdgeWeights[k - 1]);
        if (y + 1 < size.height) at(3 * x, 3 * y + k) = between(p, input(x, y + 1), kEdgeWeights[k - 1]);
      }
    }
  }
  for (int64_t y = 0; y + 1 < size.height; ++y) {
    for (int64_t x = 0; x + 1 < size.width; ++x) {
      const float a = input(x, y), b = input(x + 1, y), c = input(x, y + 1), d = input(x + 1, y + 1);
      const int64_t u = 3 * x, v = 3 * y;
      at(u + 1, v + 1) = static_cast<float>(0.44444 * a + 0.22222 * b + 0.22222 * c + 0.11111 * d);
      at(u + 2, v + 1) = static_cast<float>(0.22222 * a + 0.44444 * b + 0.11111 * c + 0.22222 * d);
      at(u + 1, v + 2) = static_cast<float>(0.22222 * a + 0.11111 * b + 0.44444 * c + 0.22222 * d);
      at(u + 2, v + 2) = static_cast<float>(0.11111 * a + 0.22222 * b + 0.22222 * c + 0.44444 * d);
    }
  }
}

// Kinds 1..3: inputs at (step_x x, step_y y) of the output, then the means.
void upsample_halves(const ImageSizeData& size, const float* in, int step_x, int step_y,
                     const ImageSizeData& out_size, float* out) {
  const int64_t w = out_size.width;
  auto at = [&](int64_t x, int64_t y) -> float& { return out[x + y * w]; };
  for (int64_t y = 0; y < size.height; ++y)
    for (int64_t x = 0; x < size.width; ++x) at(step_x * x, step_y * y) = in[pixel_index(size.width, x, y)];
  // Rows holding inputs: odd columns between their left and right.
  if (step_x == 2) {
    for (int64_t y = 0; y < out_size.height; y += step_y)
      for (int64_t x = 1; x < w; x += 2) at(x, y) = (at(x - 1, y) + at(x + 1, y)) * 0.5f;
  }
  if (step_y == 1) return;
  // Rows between: even columns from above and below, then odd columns from
  // all four sides.
  for (int64_t y = 1; y < out_size.height; y += 2) {
    for (int64_t x = 0; x < w; x += step_x) at(x, y) = (at(x, y - 1) + at(x, y + 1)) * 0.5f;
    if (step_x == 1) continue;
    for (int64_t x = 1; x < w; x += 2)
      at(x, y) = (at(x, y - 1) + at(x, y + 1) + at(x - 1, y) + at(x + 1, y)) * 0.25f;
  }
}

// Output side `factor` (n - 1) + 1, or -1 when it does not fit an int32.
int64_t upsampled_side(int32_t n, int factor) {
  const int64_t side = factor * (static_cast<int64_t>(n) - 1) + 1;
  return side <= std::numeric_limits<int32_t>::max() ? side : -1;
}

}  // namespace

int upsample_image(const ImageSizeData& size, const float* image, int32_t kind, ImageSizeData* out_size,
                   float* out) {
  *out_size = {0, 0};
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  if (kind < 0 || kind > 4) return 0;
  if (kind == 0) {
    std::copy(image, image + pixels, out);
    *out_size = size;
    return 1;
  }
  if (size.width < 1 || size.height < 1) return -1;
  const int factor = kind == 4 ? 3 : 2;
  const int step_x = kind == 2 ? 1 : factor, step_y = kind == 1 ? 1 : factor;
  const int64_t width = upsampled_side(size.width, step_x), height = upsampled_side(size.height, step_y);
  if (width < 0 || height < 0) return -1;
  const ImageSizeData result{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (kind == 4)
    upsample_thirds(size, image, width, out);
  else
    upsample_halves(size, image, step_x, step_y, result, out);
  *out_size = result;
  return 1;
}

int downsample_image(const ImageSizeData& size, const float* image, int32_t kind, ImageSizeData* out_size,
                     float* out) {
  *out_size = {0, 0};
  const int64_t pixels = plane_pixels(size);
  if (pixels < 0) return -1;
  if (kind == 0) {
    std::copy(image, image + pixels, out);
    *out_size = size;
    return 1;
  }
  if (kind != 1) return 0;
  const ImageSizeData result{static_cast<int32_t>((static_cast<int64_t>(size.width) + 1) / 2),
                             static_cast<int32_t>((static_cast<int64_t>(size.height) + 1) / 2)};
  for (int64_t y = 0; y < result.height; ++y)
    for (int64_t x = 0; x < result.width; ++x) *out++ = image[pixel_index(size.width, 2 * x, 2 * y)];
  *out_size = result;
  return 1;
}

}  // namespace qv
