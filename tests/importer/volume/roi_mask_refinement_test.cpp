/*
 * Checks the slice refinement that puts factor − 1 mask slices between each pair of input slices,
 * and the signed distance plane that refinement is checked against. The first test collects the
 * library's results for three shape pairs at factors 2 and 3. It writes the same cases as text for
 * one Python run of the scipy oracle and compares the answers in the order the oracle writes them.
 * The other tests check by hand equal slices, output sizes, coordinates and the margin, and the
 * failure paths of the distance plane, which return -1 and zero the plane.
 */
#include "importer/volume/regions/roi_mask_refinement.h"

#include <gtest/gtest.h>

#include <vector>

#include "importer/volume/roi_record.h"
#include "importer/volume/test_mask.h"
#include "support/python_oracle.h"

namespace qv {
namespace {

using test::Record;
using test::TestMask;

// The signed city-block distance of each case's first slice (scipy's
// taxicab chamfer transform of the object minus that of the background,
// each with the image's border ring taken as the other kind, as the
// kernel's two-pass transform takes it) and the slices between the two,
// set where a + (d - a) j / factor >= 0.5 in float32. Cases: "nx ny
// factor", then the two slices, 0 or 1 per pixel.
const char* const kOracle = R"(
import sys
import numpy as np
from scipy import ndimage

def city_block(measured):
    measured = measured.copy()
    measured[0, :] = measured[-1, :] = measured[:, 0] = measured[:, -1] = False
    return ndimage.distance_transform_cdt(measured, metric='taxicab')

tokens = open(sys.argv[1]).read().split()
pos, answers = 0, []
while pos < len(tokens):
    nx, ny, factor = (int(s) for s in tokens[pos:pos + 3])
    pos += 3
    planes = []
    for _ in range(2):
        m = np.array(tokens[pos:pos + nx * ny], dtype=np.int64).reshape(ny, nx)
        pos += nx * ny
        planes.append((city_block(m == 1) - city_block(m == 0)).astype(np.float32))
    a, d = planes
    answers.extend(str(int(v)) for v in a.ravel())
    for j in range(1, factor):
        blend = a + (d - a) * np.float32(j) / np.float32(factor)
        answers.extend(str(int(v)) for v in (blend >= np.float32(0.5)).ravel())
open(sys.argv[2], 'w').write(' '.join(answers))
)";

// Sets a disc of radius r about (cx, cy) in slice z.
void disc(TestMask& m, int z, double cx, double cy, double r) {
  for (int y = 0; y < m.size.ny; ++y)
    for (int x = 0; x < m.size.nx; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m.set(x, y, z);
}

// Sets every pixel of slice z in the rectangle with corners (x0, y0) and (x1, y1), both corners
// included.
void box(TestMask& m, int z, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) m.set(x, y, z);
}

// Pairs of shapes clear of the slice's border ring (where a set pixel would
// make the kernel take its layer transform).
std::vector<TestMask> shape_pairs() {
  std::vector<TestMask> pairs;
  // Each pair's two slices are the neighbours the kernel blends: a disc that grows from radius 2.5
  // to 7.2, a box that moves and changes shape, and a box that splits into two discs.
  TestMask growing({30, 28, 2});
  disc(growing, 0, 15, 14, 2.5);
  disc(growing, 1, 15, 14, 7.2);
  pairs.push_back(growing);
  TestMask moving({33, 30, 2});
  box(moving, 0, 9, 10, 15, 17);
  box(moving, 1, 13, 12, 21, 16);
  pairs.push_back(moving);
  TestMask splitting({36, 26, 2});
  box(splitting, 0, 10, 9, 25, 16);
  disc(splitting, 1, 11, 12, 3.5);
  disc(splitting, 1, 24, 13, 3.5);
  pairs.push_back(splitting);
  return pairs;
}

TEST(RefineRoiMask, BetweenSlicesAreTheBlendedSignedDistancesOfTheirNeighbours) {
  std::string input;
  struct Got {
    std::vector<float> distance;
    std::vector<std::vector<bool>> between;
  };
  std::vector<Got> got;
  for (const TestMask& m : shape_pairs())
    for (int factor : {2, 3}) {
      // Each case goes to the oracle as nx, ny and factor, then both slices as 0/1 bytes, slice 0
      // first and rows in y order, which matches the (ny, nx) reshape the script reads.
      test::append_numbers(input, {m.size.nx, m.size.ny, factor});
      const std::vector<uint8_t> bytes = m.bytes();
      test::append_numbers(input, std::vector<int>(bytes.begin(), bytes.end()));
      Record in(m), out;
      // Two input slices at factor f give f + 1 output slices: the inputs at 0 and f, with f − 1
      // blended slices between them.
      ASSERT_EQ((factor == 2 ? refine_roi_mask_2x : refine_roi_mask_3x)(in.data, 0, out.data), 1);
      ASSERT_EQ(out.data.nz, factor + 1);
      Got g;
      g.distance.resize(static_cast<std::size_t>(m.size.nx) * m.size.ny);
      // Only the first slice's distance plane is compared directly; the second slice reaches the
      // oracle comparison only through the between slices.
      EXPECT_EQ(compute_signed_distance_slice(in.data, 0, g.distance.data()), 1);
      for (int j = 1; j < factor; ++j) {
        std::vector<bool> slice;
        for (int y = 0; y < m.size.ny; ++y)
          for (int x = 0; x < m.size.nx; ++x) slice.push_back(out.bit(x, y, j));
        g.between.push_back(slice);
      }
      for (int y = 0; y < m.size.ny; ++y)
        for (int x = 0; x < m.size.nx; ++x) {
          // The refined end slices must be the two input slices bit for bit.
          ASSERT_EQ(out.bit(x, y, 0), m.at(x, y, 0));
          ASSERT_EQ(out.bit(x, y, factor), m.at(x, y, 1));
        }
      got.push_back(g);
    }
  // One Python start answers all six cases, three pairs at two factors.
  const std::vector<double> expected = test::run_python_oracle(kOracle, input);
  std::size_t at = 0;
  // at walks the oracle's answers in the order it wrote them: for each case, nx·ny distances, then
  // each between slice in j order.
  for (std::size_t k = 0; k < got.size(); ++k) {
    for (std::size_t p = 0; p < got[k].distance.size(); ++p, ++at) {
      ASSERT_LT(at, expected.size());
      // Exact equality holds because city-block distances are whole numbers, which float stores
      // exactly.
      ASSERT_EQ(got[k].distance[p], expected[at]) << "case " << k << " pixel " << p;
    }
    for (std::size_t j = 0; j < got[k].between.size(); ++j)
      for (std::size_t p = 0; p < got[k].between[j].size(); ++p, ++at) {
        ASSERT_LT(at, expected.size());
        ASSERT_EQ(got[k].between[j][p], expected[at] != 0) << "case " << k << " slice " << j + 1 << " pixel " << p;
      }
  }
  // Every answer must be used, so a mismatch in case count or size fails here.
  EXPECT_EQ(at, expected.size());
}

// Two equal slices give their shape between them, at every refinement and
// with or without the margin.
TEST(RefineRoiMask, EqualSlicesKeepTheirShapeBetween) {
  TestMask m({14, 12, 2});
  for (int z : {0, 1}) {
    disc(m, z, 6, 5, 3);
    m.set(11, 9, z);
  }
  Record in(m);
  for (int factor : {2, 3})
    for (int pad : {0, 1}) {
      SCOPED_TRACE(testing::Message() << factor << "x pad " << pad);
      Record out;
      ASSERT_EQ((factor == 2 ? refine_roi_mask_2x : refine_roi_mask_3x)(in.data, pad, out.data), 1);
      // With the margin, the input sits 8 columns in from the left, 4 rows down and 4 slices up;
      // the next test's sizes show the same offsets.
      const int shift_x = pad ? 8 : 0, shift_y = pad ? 4 : 0, shift_z = pad ? 4 : 0;
      for (int k = 0; k <= factor; ++k)
        for (int y = 0; y < 12; ++y)
          for (int x = 0; x < 14; ++x)
            ASSERT_EQ(out.bit(x + shift_x, y + shift_y, k + shift_z), m.at(x, y, 0)) << x << " " << y << " " << k;
    }
}

TEST(RefineRoiMask, SizesAndCoordinatesWithAndWithoutTheMargin) {
  const TestMask m = TestMask({10, 4, 3}).randomise(12);  // z -3, -1.5, 0
  Record in(m, 64);
  struct Case {
    int factor, pad;
    VolumeSizeData size;
    std::vector<double> z;
  };
  // Three slices at factor f give 2f + 1 slices, and the margin adds 16 columns, 8 rows and 8
  // slices; for example, 3x gives 7 + 8 = 15 slices. The margin slices step by 0.75 at both
  // factors, while 3x steps by 0.5 inside.
  const Case cases[] = {
      {2, 0, {10, 4, 5}, {-3, -2.25, -1.5, -0.75, 0}},
      {3, 0, {10, 4, 7}, {-3, -2.5, -2, -1.5, -1, -0.5, 0}},
      {2, 1, {26, 12, 13}, {-6, -5.25, -4.5, -3.75, -3, -2.25, -1.5, -0.75, 0, 0.75, 1.5, 2.25, 3}},
      {3, 1, {26, 12, 15}, {-6, -5.25, -4.5, -3.75, -3, -2.5, -2, -1.5, -1, -0.5, 0, 0.75, 1.5, 2.25, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << "x pad " << c.pad);
    Record out;
    ASSERT_EQ((c.factor == 2 ? refine_roi_mask_2x : refine_roi_mask_3x)(in.data, c.pad, out.data), 1);
    ASSERT_EQ(out.data.nx, c.size.nx);
    ASSERT_EQ(out.data.ny, c.size.ny);
    ASSERT_EQ(out.data.nz, c.size.nz);
    EXPECT_EQ(out.data.row_bytes, (c.size.nx + 7) / 8);
    EXPECT_EQ(out.data.mask_rows, c.size.ny);
    EXPECT_EQ(out.data.mask_slices, c.size.nz);
    EXPECT_EQ(out.data.label, 64);
    for (int k = 0; k < c.size.nz; ++k) EXPECT_NEAR(out.data.z_coords[k], c.z[k], 1e-12) << k;
    const int shift = c.pad ? 8 : 0;
    // The margin columns continue the input x spacing of 0.5 outward, so 8 of them reach −1.25 − 4
    // = −5.25.
    EXPECT_DOUBLE_EQ(out.data.x_coords[0], c.pad ? -1.25 - 8 * 0.5 : -1.25);
    EXPECT_EQ(out.data.x_coords[shift + 9], m.x[9]);
    // The last row is 100 + 3 × 0.75 without the margin, and 4 rows further out with it.
    EXPECT_DOUBLE_EQ(out.data.y_coords[c.size.ny - 1], c.pad ? 100 + 7 * 0.75 : 100 + 3 * 0.75);
    for (int s = 0; s < 3; ++s)  // the input slices
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
          ASSERT_EQ(out.bit(x + shift, y + (c.pad ? 4 : 0), c.factor * s + (c.pad ? 4 : 0)), m.at(x, y, s));
  }
  // A single slice: nothing between, the margin's spacing 0.
  Record one(TestMask({5, 3, 1}).randomise(4)), out;
  // One slice at 3x with the margin gives 1 + 8 = 9 slices.
  ASSERT_EQ(refine_roi_mask_3x(one.data, 1, out.data), 1);
  ASSERT_EQ(out.data.nz, 9);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(out.data.z_coords[k], -3.0);
}

TEST(SignedDistanceSlice, RefusesSlicesOutsideAndBrokenMasksWithAZeroPlane) {
  TestMask m({6, 5, 2});
  box(m, 1, 2, 2, 3, 3);
  Record in(m);
  std::vector<float> plane(30, 7.0f);
  // Slice 2 is past the last of the 2 slices, and the failure still zeroes all 30 floats of the 6
  // × 5 plane.
  EXPECT_EQ(compute_signed_distance_slice(in.data, 2, plane.data()), -1);
  EXPECT_EQ(plane, std::vector<float>(30, 0.0f));
  EXPECT_EQ(compute_signed_distance_slice(in.data, -1, plane.data()), -1);
  EXPECT_EQ(compute_signed_distance_slice(in.data, 1, nullptr), -1);
  ASSERT_EQ(compute_signed_distance_slice(in.data, 1, plane.data()), 1);
  // Pixel (2, 2) is a corner of the box and comes out positive; pixel (1, 2), just outside it,
  // comes out negative.
  EXPECT_GT(plane[2 + 6 * 2], 0.0f);
  EXPECT_LT(plane[1 + 6 * 2], 0.0f);

  // A record whose parts disagree still says how large the plane is.
  struct Breakage {
    const char* name;
    void (*apply)(RoiMaskData&);
  } breakages[] = {
      {"row bytes that do not fit the width", [](RoiMaskData& d) { d.row_bytes = 2; }},
      {"no bit array", [](RoiMaskData& d) { d.bits = nullptr; }},
      {"fewer mask slices than slices", [](RoiMaskData& d) { d.mask_slices = 1; }},
  };
  // A width of 6 needs 1 row byte, so 2 disagrees with it; a single mask slice also disagrees with
  // nz 2.
  for (const Breakage& b : breakages) {
    SCOPED_TRACE(b.name);
    RoiMaskData broken = in.data;
    b.apply(broken);
    plane.assign(30, 7.0f);
    EXPECT_EQ(compute_signed_distance_slice(broken, 1, plane.data()), -1);
    EXPECT_EQ(plane, std::vector<float>(30, 0.0f));
  }
}

}  // namespace
}  // namespace qv
