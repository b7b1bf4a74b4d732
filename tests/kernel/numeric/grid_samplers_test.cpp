/*
 * Tests samplers that interpolate linearly on rectilinear axes: 3-D volumes of bytes or of 16-bit
 * voxels read as signed or unsigned, and 2-D grids of int32 values. Voxels run x fastest. A point
 * beyond an axis is clamped to its nearest end, an axis with one coordinate makes the sample
 * constant along it, and a zero or negative size yields 0. A hand-built 2 × 2 × 2 volume checks
 * corners, midpoints and clamping exactly. Random grids are compared with scipy's interpolator
 * through a Python oracle that reads a whitespace-separated text layout.
 */
#include "kernel/numeric/grid_samplers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/python_oracle.h"

namespace qv {
namespace {

// A 2 x 2 x 2 volume on unit axes, voxel (x, y, z) = 10 + 10x + 40y + 80z,
// so that each corner can be told from the sample.
class SmallVolume : public ::testing::Test {
 protected:
  // Both fixture axes are {0, 1}, so within range a coordinate equals its interpolation weight.
  const float axis[2] = {0, 1};
  const VolumeSizeData size{2, 2, 2};
  // The index is x + 2y + 4z. For example, bytes[5] is voxel (1, 0, 1) = 10 + 10 + 80 = 100.
  const uint8_t bytes[8] = {10, 20, 50, 60, 90, 100, 130, 140};

  // out starts at 77, so a sample that isn't written to out shows up as a mismatch with the
  // returned value.
  int sample(Point3fData p) const {
    uint8_t out = 77;
    const int value = sample_volume_u8(p, size, bytes, axis, axis, axis, &out);
    EXPECT_EQ(value, out);
    return value;
  }
};

TEST_F(SmallVolume, NodesMidpointsAndClamping) {
  struct Case {
    Point3fData point;
    int expected;
  };
  // The centre sample is the mean of all eight voxels, 600 / 8 = 75. The NaN x reads as the first
  // x, which gives voxel (0, 0, 1) = 90.
  const Case cases[] = {
      {{0, 0, 0}, 10},       {{1, 1, 1}, 140},         {{1, 0, 1}, 100},
      {{0.5f, 0, 0}, 15},    // midway between 10 and 20
      {{5, 0, 0}, 20},       // beyond the last x: the last voxel
      {{-5, 1, 0}, 50},      // before the first x: the first
      {{9, 9, 9}, 140},      {{-1, -1, -1}, 10},
      {{0.5f, 0.5f, 0.5f}, 75},
      {{NAN, 0, 1}, 90},     // a coordinate that compares with nothing
      {{0.499f, 0, 0}, 14},  // 14.99 truncates to 14
  };
  for (const Case& c : cases)
    EXPECT_EQ(sample(c.point), c.expected) << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(GridSamplers, ByteSamplesStayWithinAByte) {
  const float axis[2] = {0, 1};
  const VolumeSizeData size{2, 2, 2};
  const uint8_t full[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  uint8_t out = 0;
  // The weights sum to one, so a volume full of 255 samples to 255 both at nodes and between them.
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) EXPECT_EQ(sample_volume_u8({t, t, t}, size, full, axis, axis, axis, &out), 255);
  // Axes that are not ascending give fractions outside 0..1; the sample
  // still ends inside 0..255.
  const float wild[2] = {-INFINITY, 0};
  const int value = sample_volume_u8({-1, 0.5f, 0.5f}, size, full, wild, axis, axis, &out);
  EXPECT_GE(value, 0);
  EXPECT_LE(value, 255);
}

TEST(GridSamplers, SixteenBitVoxelsBySign) {
  const float axis[2] = {0, 1};
  const VolumeSizeData size{2, 1, 1};
  const float one[1] = {0};
  const int16_t voxels[2] = {-1, 1};  // the bits 0xFFFF, then 1
  double out = 0;
  // With is_signed set to 0 the bits of -1 read as 65535; with 1 they read as -1.
  sample_volume_i16({0, 0, 0}, size, voxels, 0, axis, one, one, &out);
  EXPECT_EQ(out, 65535.0);
  sample_volume_i16({0, 0, 0}, size, voxels, 1, axis, one, one, &out);
  EXPECT_EQ(out, -1.0);
  // Halfway between -1 and 1 the signed sample is 0.
  sample_volume_i16({0.5f, 0, 0}, size, voxels, 1, axis, one, one, &out);
  EXPECT_EQ(out, 0.0);
  sample_volume_i16({0.25f, 0, 0}, size, voxels, 0, axis, one, one, &out);
  // The weights are 0.75 on 65535 and 0.25 on 1. Exact equality requires the float sum of the two
  // weighted terms, widened to double.
  EXPECT_EQ(out, static_cast<double>(static_cast<float>(0.75 * 65535) + static_cast<float>(0.25)));
}

TEST(GridSamplers, ShortAxes) {
  // One coordinate: constant along that axis, wherever the point lies.
  const float xs[3] = {0, 1, 3};
  const float single[1] = {4};
  const int16_t row[3] = {100, 200, 400};
  double out = -1;
  for (float y : {-10.0f, 4.0f, 10.0f}) {
    // x = 2 lies halfway between the nodes 1 and 3, so the sample is (200 + 400) / 2 = 300.
    sample_volume_i16({2, y, y}, {3, 1, 1}, row, 1, xs, single, single, &out);
    EXPECT_EQ(out, 300.0) << y;
  }
  // No coordinate on an axis: no voxel to read, and the sample is 0.
  const uint8_t bytes[1] = {200};
  uint8_t byte = 9;
  // Zero and negative sizes both count as empty, and the byte output is overwritten with 0 rather
  // than left at 9.
  for (const VolumeSizeData& empty : {VolumeSizeData{0, 1, 1}, VolumeSizeData{1, 1, 0}, VolumeSizeData{1, -2, 1}}) {
    EXPECT_EQ(sample_volume_u8({0, 0, 0}, empty, bytes, xs, xs, xs, &byte), 0);
    EXPECT_EQ(byte, 0);
    sample_volume_i16({0, 0, 0}, empty, row, 1, xs, xs, xs, &out);
    EXPECT_EQ(out, 0.0);
  }
  const int32_t values[3] = {5, 6, 7};
  const float point[2] = {0.5f, 0};
  // A zero count on either axis of the 2-D grid also gives 0.
  for (const auto& sizes : {std::vector<int32_t>{0, 3}, std::vector<int32_t>{3, 0}}) {
    sample_grid_2d(point, sizes.data(), values, xs, xs, &out);
    EXPECT_EQ(out, 0.0);
  }
  const int32_t column[2] = {1, 2};  // one x, two y
  const float middle[2] = {-3, 0.5f};
  sample_grid_2d(middle, column, values, single, xs, &out);
  // The single x coordinate serves every x. Along y, 0.5 lies halfway between xs[0] and xs[1], so
  // the sample is (5 + 6) / 2.
  EXPECT_EQ(out, 5.5);
}

// A random rectilinear grid and its voxels, sampled at random points in and
// around it, against scipy's RegularGridInterpolator (linear, with the
// queries clipped to the grid as the samplers clamp them).
struct RandomGrid {
  // Each dimension has one ascending axis, with steps between 0.25 and 3.25 wide.
  std::vector<std::vector<float>> axes;
  std::vector<double> values;  // x fastest
  std::vector<std::vector<float>> queries;
};

// Values are whole numbers in low..high inclusive: with u below 1, floor(low + (high - low + 1)·u)
// reaches high at most. Each grid gets 60 queries. Each coordinate is drawn over the axis span
// widened by 20% on both sides, so some queries fall outside and get clamped.
RandomGrid make_grid(std::mt19937& random, const std::vector<int>& counts, double low, double high) {
  std::uniform_real_distribution<double> unit(0, 1);
  RandomGrid grid;
  std::size_t total = 1;
  for (int n : counts) {
    std::vector<float> axis;
    float at = static_cast<float>(10 * unit(random) - 5);
    for (int k = 0; k < n; ++k) {
      axis.push_back(at);
      at += static_cast<float>(0.25 + 3 * unit(random));
    }
    grid.axes.push_back(axis);
    total *= n;
  }
  for (std::size_t k = 0; k < total; ++k) grid.values.push_back(std::floor(low + (high - low + 1) * unit(random)));
  for (int q = 0; q < 60; ++q) {
    std::vector<float> point;
    for (const auto& axis : grid.axes) {
      const double span = axis.back() - axis.front();
      point.push_back(static_cast<float>(axis.front() - 0.2 * span + 1.4 * span * unit(random)));
    }
    // Some queries right on grid nodes.
    if (q % 7 == 0)
      for (std::size_t d = 0; d < point.size(); ++d) point[d] = grid.axes[d][q % grid.axes[d].size()];
    grid.queries.push_back(point);
  }
  return grid;
}

// The layout that kGridOracle reads back is: the dimension count, the node count of each axis, all
// axes, all values, the query count, then every query's coordinates.
std::string describe(const RandomGrid& grid) {
  std::string text = std::to_string(grid.axes.size()) + ' ';
  for (const auto& axis : grid.axes) text += std::to_string(axis.size()) + ' ';
  for (const auto& axis : grid.axes) test::append_numbers(text, axis);
  test::append_numbers(text, grid.values);
  text += std::to_string(grid.queries.size()) + ' ';
  for (const auto& q : grid.queries) test::append_numbers(text, q);
  return text;
}

// The oracle reads grid after grid until the words run out, so the four descriptions can simply be
// concatenated. It writes one interpolated value per query, in input order.
constexpr const char* kGridOracle = R"(
import sys, numpy
from scipy.interpolate import RegularGridInterpolator
words = open(sys.argv[1]).read().split()
out, at = [], 0
while at < len(words):
    dims = int(words[at]); at += 1
    counts = [int(w) for w in words[at:at + dims]]; at += dims
    axes = []
    for n in counts:
        axes.append(numpy.array(words[at:at + n], dtype=float)); at += n
    total = int(numpy.prod(counts))
    values = numpy.array(words[at:at + total], dtype=float); at += total
    values = values.reshape(counts[::-1]).transpose()  # x runs fastest
    q = int(words[at]); at += 1
    points = numpy.array(words[at:at + q * dims], dtype=float).reshape(q, dims); at += q * dims
    for d in range(dims):
        points[:, d] = numpy.clip(points[:, d], axes[d][0], axes[d][-1])
    out += [repr(float(v)) for v in RegularGridInterpolator(axes, values)(points)]
open(sys.argv[2], 'w').write(' '.join(out))
)";

TEST(GridSamplers, AgreeWithScipyRegularGridInterpolator) {
  // The fixed seed makes the grids and queries the same on every run.
  std::mt19937 random(107);
  const RandomGrid bytes = make_grid(random, {5, 4, 3}, 0, 255);
  const RandomGrid signed16 = make_grid(random, {3, 6, 4}, -32768, 32767);
  const RandomGrid unsigned16 = make_grid(random, {4, 3, 5}, 0, 65535);
  const RandomGrid ints = make_grid(random, {6, 5}, -1000000, 1000000);
  const std::vector<double> expected =
      test::run_python_oracle(kGridOracle, describe(bytes) + describe(signed16) + describe(unsigned16) + describe(ints));
  // Each grid has 60 queries, so 240 values come back, in the order the grids were described.
  ASSERT_EQ(expected.size(), 4 * bytes.queries.size());

  const auto size_of = [](const RandomGrid& g) {
    return VolumeSizeData{static_cast<int32_t>(g.axes[0].size()), static_cast<int32_t>(g.axes[1].size()),
                          static_cast<int32_t>(g.axes[2].size())};
  };
  // at walks through expected in that same order: bytes, signed16, unsigned16, then ints.
  std::size_t at = 0;
  {
    std::vector<uint8_t> voxels(bytes.values.begin(), bytes.values.end());
    for (const auto& q : bytes.queries) {
      uint8_t out;
      const int value = sample_volume_u8({q[0], q[1], q[2]}, size_of(bytes), voxels.data(), bytes.axes[0].data(),
                                         bytes.axes[1].data(), bytes.axes[2].data(), &out);
      // Truncation: a float sum a hair below a whole number may drop by one.
      const double oracle = expected[at++];
      // For an oracle value of 14.9999 the bounds are floor(15.0009) = 15 and floor(14.9989) = 14,
      // so 14 or 15 passes. For 14.5 both bounds are 14.
      EXPECT_LE(value, std::floor(oracle + 1e-3)) << oracle;
      EXPECT_GE(value, std::floor(oracle - 1e-3)) << oracle;
    }
  }
  for (const RandomGrid* grid : {&signed16, &unsigned16}) {
    const int is_signed = grid == &signed16;
    std::vector<int16_t> voxels;
    // Unsigned values above 32767 are stored as their 16-bit pattern, and reading with is_signed
    // set to 0 recovers the original value.
    for (double v : grid->values) voxels.push_back(static_cast<int16_t>(static_cast<int32_t>(v)));
    for (const auto& q : grid->queries) {
      double out;
      sample_volume_i16({q[0], q[1], q[2]}, size_of(*grid), voxels.data(), is_signed, grid->axes[0].data(),
                        grid->axes[1].data(), grid->axes[2].data(), &out);
      EXPECT_NEAR(out, expected[at++], 0.05) << is_signed;  // float sums of values up to 65535
    }
  }
  {
    std::vector<int32_t> values(ints.values.begin(), ints.values.end());
    // ints has two axes, of 6 and 5 nodes.
    const int32_t sizes[2] = {static_cast<int32_t>(ints.axes[0].size()), static_cast<int32_t>(ints.axes[1].size())};
    for (const auto& q : ints.queries) {
      double out;
      sample_grid_2d(q.data(), sizes, values.data(), ints.axes[0].data(), ints.axes[1].data(), &out);
      EXPECT_NEAR(out, expected[at++], 0.5);  // float sums of values up to 1e6
    }
  }
}

}  // namespace
}  // namespace qv
