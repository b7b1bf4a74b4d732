// The slice filters against scipy.ndimage on random planes: the median,
// box means and Gaussian smoothing (against a Gaussian built by numpy) keep
// the input on their border; the Sobel-type gradient and the Laplacian
// clear it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/image/filters/gradient_filters.h"
#include "kernel/image/filters/laplacian_filters.h"
#include "kernel/image/filters/smoothing_filters.h"
#include "kernel/image/test_planes.h"
#include "support/python_oracle.h"

namespace qv {
namespace {

using testing::FloatNear;
using testing::Pointwise;

using Filter = int (*)(const ImageSizeData&, const float*, float*);

// A tolerance of 0 demands exact equality. The median only picks one of the input values, so it
// can match scipy exactly.
struct FilterCase {
  const char* name;
  Filter run;
  float tolerance;
};

// The lambdas fix the type argument. Mean types 0 and 1 are compared with 3- and 5-wide box means,
// Gaussian types 1 to 3 with reaches 1 to 3, and Laplacian type 1 with ndimage.laplace.
const FilterCase kFilters[] = {
    {"median", &apply_median_filter, 0},
    {"mean3", [](const ImageSizeData& s, const float* in, float* out) { return apply_mean_filter(s, 0, in, out); },
     1e-6f},
    {"mean5", [](const ImageSizeData& s, const float* in, float* out) { return apply_mean_filter(s, 1, in, out); },
     1e-6f},
    {"gauss1",
     [](const ImageSizeData& s, const float* in, float* out) { return apply_gaussian_filter(s, 1, in, out); },
     1e-5f},
    {"gauss2",
     [](const ImageSizeData& s, const float* in, float* out) { return apply_gaussian_filter(s, 2, in, out); },
     1e-5f},
    {"gauss3",
     [](const ImageSizeData& s, const float* in, float* out) { return apply_gaussian_filter(s, 3, in, out); },
     1e-5f},
    {"sobel", &apply_sobel_filter, 1e-5f},
    {"laplace",
     [](const ImageSizeData& s, const float* in, float* out) { return apply_laplacian_filter(s, 1, in, out); },
     1e-5f},
};

// The expected planes, border rules included. The Gaussian weights are
// exp(-d^2 / (2 sigma^2)) normalised, sigma^2 = 0.5, 2 and 7.84.
const char kScript[] = R"(
def framed(a, filtered, reach, border_value=None):
  out = a.copy() if border_value is None else np.full_like(a, border_value)
  h, w = a.shape
  if h > 2 * reach and w > 2 * reach:
    out[reach:h - reach, reach:w - reach] = filtered[reach:h - reach, reach:w - reach]
  return out.astype(np.float32)

def gaussian(reach, variance):
  d = np.arange(-reach, reach + 1)
  k = np.exp(-(d[None, :] ** 2 + d[:, None] ** 2) / (2 * variance))
  return k / k.sum()

for p, shape in enumerate(shapes):
  a = np.fromfile(f'plane{p}', np.float32).reshape(shape)
  a64 = a.astype(np.float64)
  expected = {
    'median': framed(a, ndimage.median_filter(a, size=3), 1),
    'mean3': framed(a, ndimage.uniform_filter(a64, 3), 1),
    'mean5': framed(a, ndimage.uniform_filter(a64, 5), 2),
    'gauss1': framed(a, ndimage.correlate(a64, gaussian(1, 0.5)), 1),
    'gauss2': framed(a, ndimage.correlate(a64, gaussian(2, 2.0)), 2),
    'gauss3': framed(a, ndimage.correlate(a64, gaussian(3, 7.84)), 3),
    'sobel': framed(a, np.maximum(abs(ndimage.sobel(a64, axis=1)), abs(ndimage.sobel(a64, axis=0))), 1, 0),
    'laplace': framed(a, ndimage.laplace(a64), 1, 0),
  }
  for name, plane in expected.items():
    plane.tofile(f'{name}{p}')
)";

TEST(SliceFilters, MatchScipyOnRandomPlanes) {
  // Every filter's window is wider than the 2 x 7 and 1 x 1 planes, and the 3 x 3 plane is too
  // small for mean5, gauss2 and gauss3. There, framed() expects the input kept whole, or all zeros
  // for Sobel and the Laplacian.
  const ImageSizeData sizes[] = {{31, 23}, {8, 13}, {5, 5}, {3, 3}, {2, 7}, {1, 1}};
  test::PythonOracle oracle;
  std::vector<std::vector<float>> planes;
  std::string shapes = "shapes = [";
  for (size_t p = 0; p < std::size(sizes); ++p) {
    planes.push_back(test::random_floats(sizes[p], 40 + p, 0, 1));
    oracle.put("plane" + std::to_string(p), planes.back());
    // Shapes are written height first, matching the row-major reshape the script does.
    shapes += "(" + std::to_string(sizes[p].height) + "," + std::to_string(sizes[p].width) + "),";
  }
  // The shapes list is placed in front of the script, which reads it by name.
  ASSERT_TRUE(oracle.run(shapes + "]\n" + kScript));
  for (size_t p = 0; p < std::size(sizes); ++p) {
    for (const FilterCase& filter : kFilters) {
      SCOPED_TRACE(testing::Message() << filter.name << " on " << sizes[p].width << "x" << sizes[p].height);
      // Presetting to -7 makes any pixel the filter leaves unwritten fail the comparison.
      std::vector<float> out(planes[p].size(), -7);
      ASSERT_EQ(filter.run(sizes[p], planes[p].data(), out.data()), 1);
      // The script saved each result under the filter name followed by the plane index.
      const std::vector<float> expected = oracle.get<float>(filter.name + std::to_string(p));
      // The median is compared exactly; every other filter is compared within its own tolerance of
      // 1e-6 or 1e-5.
      if (filter.tolerance == 0)
        EXPECT_EQ(out, expected);
      else
        EXPECT_THAT(out, Pointwise(FloatNear(filter.tolerance), expected));
    }
  }
}

}  // namespace
}  // namespace qv
