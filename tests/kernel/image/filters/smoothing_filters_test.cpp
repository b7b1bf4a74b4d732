#include "kernel/image/filters/smoothing_filters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/image/filters/bilateral_filter.h"
#include "kernel/image/test_planes.h"
#include "support/python_oracle.h"

namespace qv {
namespace {

using testing::Each;
using testing::FloatNear;

TEST(MedianFilter, RemovesASingleOutlier) {
  std::vector<float> plane(25, 3.0f);
  plane[12] = 1000;
  plane[6] = -50;
  std::vector<float> out(25);
  ASSERT_EQ(apply_median_filter({5, 5}, plane.data(), out.data()), 1);
  for (int i : {6, 7, 8, 11, 12, 13, 16, 17, 18}) EXPECT_EQ(out[i], 3.0f) << i;
  EXPECT_EQ(out[0], 3.0f);
}

// Five passes of selection over the window read row by row never move a
// NaN: one standing first is skipped, one standing fifth is the result.
TEST(MedianFilter, NaNsStayWhereSelectionLeavesThem) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    float window[9];
    float expected;  // NaN: the output is NaN
  } cases[] = {
      {"first", {nan, 8, 7, 6, 5, 4, 3, 2, 1}, 4},
      {"centre", {1, 2, 3, 4, nan, 5, 6, 7, 8}, nan},
      {"centre, values around it unordered", {8, 2, 6, 4, nan, 5, 3, 7, 1}, nan},
      {"last", {8, 7, 6, 5, 4, 3, 2, 1, nan}, 5},
      {"two", {nan, 1, 2, 3, nan, 4, 5, 6, 7}, nan},
  };
  for (const auto& c : cases) {
    float out[9];
    ASSERT_EQ(apply_median_filter({3, 3}, c.window, out), 1);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(out[4])) << c.name;
    else
      EXPECT_EQ(out[4], c.expected) << c.name;
  }
}

// Every smoothing filter of every type keeps a flat plane flat (its weights
// sum to 1), the border included; a type outside the list leaves the copy.
TEST(SmoothingFilters, FlatPlaneStaysFlatAndUnknownTypesCopy) {
  struct Case {
    const char* name;
    int (*run)(const ImageSizeData&, int32_t, const float*, float*);
    std::vector<int> types, unknown;
  } cases[] = {
      {"mean", &apply_mean_filter, {0, 1}, {-1, 2}},
      {"gaussian", &apply_gaussian_filter, {1, 2, 3}, {0, 4}},
      {"bilateral", &apply_bilateral_filter, {1, 2, 3, 4}, {0, 5}},
  };
  const ImageSizeData size{11, 10};
  const std::vector<float> flat(110, 1.0f);
  std::vector<float> ramp(110);
  for (int i = 0; i < 110; ++i) ramp[i] = static_cast<float>(i);
  for (const auto& c : cases) {
    for (int type : c.types) {
      SCOPED_TRACE(testing::Message() << c.name << " type " << type);
      std::vector<float> out(110, -7);
      ASSERT_EQ(c.run(size, type, flat.data(), out.data()), 1);
      EXPECT_THAT(out, Each(FloatNear(1.0f, 1e-5f)));
    }
    for (int type : c.unknown) {
      SCOPED_TRACE(testing::Message() << c.name << " type " << type);
      std::vector<float> out(110, -7);
      EXPECT_EQ(c.run(size, type, ramp.data(), out.data()), 0);
      EXPECT_EQ(out, ramp);
    }
    std::vector<float> out(4, -7);
    EXPECT_EQ(c.run({-2, 2}, c.types[0], ramp.data(), out.data()), -1);
    EXPECT_EQ(out, std::vector<float>(4, -7));
  }
  std::vector<float> out(4, -7);
  EXPECT_EQ(apply_median_filter({2, -2}, ramp.data(), out.data()), -1);
  EXPECT_EQ(out, std::vector<float>(4, -7));
}

// A box mean is the window's sum times 1/9 or 0.04, rounded to float once:
// numpy sums the windows exactly in double (the random floats are multiples
// of 2^-24). A float constant 0.04f or a float product is off by one unit in
// the last place on a good part of the pixels.
TEST(MeanFilter, RoundsTheSumTimesTheConstantOnce) {
  const ImageSizeData size{29, 17};
  const std::vector<float> plane = test::random_floats(size, 23, 0, 1);
  test::PythonOracle oracle;
  oracle.put("plane", plane);
  ASSERT_TRUE(oracle.run("a = np.fromfile('plane', np.float32).reshape(17, 29).astype(np.float64)\n"
                         "for reach, scale, name in ((1, 1 / 9, 'mean3'), (2, 0.04, 'mean5')):\n"
                         "  out = a.copy()\n"
                         "  n = 2 * reach + 1\n"
                         "  sums = sum(a[dy:17 - n + 1 + dy, dx:29 - n + 1 + dx] for dy in range(n) for dx in range(n))\n"
                         "  out[reach:17 - reach, reach:29 - reach] = sums * scale\n"
                         "  out.astype(np.float32).tofile(name)\n"));
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    std::vector<float> out(plane.size());
    ASSERT_EQ(apply_mean_filter(size, type, plane.data(), out.data()), 1);
    EXPECT_EQ(out, oracle.get<float>(type == 0 ? "mean3" : "mean5"));
  }
}

TEST(BilateralFilter, AveragesCloseNeighboursOnly) {
  // A step of 100 between columns 2 and 3; the range sigma of type 1 is 5,
  // so the other side weighs about e^-200 and the edge stays sharp.
  const ImageSizeData size{6, 5};
  std::vector<float> plane(30);
  for (int i = 0; i < 30; ++i) plane[i] = i % 6 < 3 ? 10.0f : 110.0f;
  std::vector<float> out(30);
  ASSERT_EQ(apply_bilateral_filter(size, 1, plane.data(), out.data()), 1);
  for (int y = 1; y < 4; ++y) {
    EXPECT_NEAR(out[2 + 6 * y], 10.0f, 1e-4);
    EXPECT_NEAR(out[3 + 6 * y], 110.0f, 1e-4);
  }
}

TEST(BilateralFilter, TheCentreWeighsNothingAndLonePixelsKeepTheirValue) {
  // Centre 1 among eight 0s: the centre's own value has weight 0.
  std::vector<float> plane(9, 0.0f);
  plane[4] = 1;
  std::vector<float> out(9);
  ASSERT_EQ(apply_bilateral_filter({3, 3}, 1, plane.data(), out.data()), 1);
  EXPECT_EQ(out[4], 0.0f);

  // Neighbours so far off in value that every weight underflows: the sum of
  // the weights is 0 and the pixel keeps its value.
  plane.assign(9, 1e6f);
  plane[4] = 0;
  ASSERT_EQ(apply_bilateral_filter({3, 3}, 1, plane.data(), out.data()), 1);
  EXPECT_EQ(out[4], 0.0f);
  EXPECT_EQ(out[0], 1e6f);
}

}  // namespace
}  // namespace qv
