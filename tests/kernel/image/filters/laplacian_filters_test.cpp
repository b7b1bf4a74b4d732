/*
 * Checks the four Laplacian types on a single spike and on flat planes, the per-type marking of
 * zero crossings, and the modes of subtract_weighted. Outputs are preset to -7 so that unwritten
 * pixels show. Types 1 to 4 return 1 and unknown types return 0. A negative side, or a null
 * factor, returns -1 and writes nothing.
 */
#include "kernel/image/filters/laplacian_filters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/image/test_planes.h"

namespace qv {
namespace {

using testing::Each;

// A spike of height 1 at (4, 4) of an 11 x 11 plane of zeros; every
// Laplacian answers with its own weights around it.
TEST(LaplacianFilter, SpikeResponsesAndBorders) {
  const ImageSizeData size{11, 11};
  std::vector<float> plane(121, 0.0f);
  plane[4 + 4 * 11] = 1;
  auto at = [&](const std::vector<float>& out, int x, int y) { return out[x + 11 * y]; };
  struct Case {
    int type;
    float centre, beside, diagonal, two_away, two_diagonal;
    // border is the reach of the type's window: 1 for the 3 x 3 types 1 and 2, and 4 for types 3
    // and 4, whose 9 x 9 window the corner spike below confirms.
    int border;
  } cases[] = {
      // beside: (5, 4); diagonal: (5, 5); two away: (6, 4); two diagonal: (6, 6)
      {1, -4, 1, 0, 0, 0, 1},
      {2, -8, 1, 1, 0, 0, 1},
      {3, -4, -4, -4, 1, 0, 4},
      {4, -8, -8, -8, 1, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Presetting to -7 shows that the border pixels are written as 0, not skipped.
    std::vector<float> out(121, -7);
    ASSERT_EQ(apply_laplacian_filter(size, c.type, plane.data(), out.data()), 1);
    EXPECT_EQ(at(out, 4, 4), c.centre);
    EXPECT_EQ(at(out, 5, 4), c.beside);
    EXPECT_EQ(at(out, 5, 5), c.diagonal);
    EXPECT_EQ(at(out, 6, 4), c.two_away);
    EXPECT_EQ(at(out, 6, 6), c.two_diagonal);
    // Pixels nearer the edge than the reach read 0 whatever lies there.
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x)
        if (x < c.border || y < c.border || x >= 11 - c.border || y >= 11 - c.border) {
          EXPECT_EQ(at(out, x, y), 0.0f) << x << "," << y;
        }
  }
  // Type 4 reaches the corners of its 9 x 9 window, type 3 only its arms: a
  // spike at (0, 0) is seen from (4, 4) by type 4 alone.
  std::vector<float> corner(121, 0.0f), out(121);
  // (0, 0) sits four steps diagonally from (4, 4), exactly at a corner of its 9 x 9 window.
  corner[0] = 1;
  ASSERT_EQ(apply_laplacian_filter(size, 4, corner.data(), out.data()), 1);
  EXPECT_EQ(at(out, 4, 4), 1.0f);
  ASSERT_EQ(apply_laplacian_filter(size, 3, corner.data(), out.data()), 1);
  EXPECT_EQ(at(out, 4, 4), 0.0f);
  corner[0] = 0;
  corner[4] = 1;  // (4, 0): the top of the vertical arm
  ASSERT_EQ(apply_laplacian_filter(size, 3, corner.data(), out.data()), 1);
  EXPECT_EQ(at(out, 4, 4), 1.0f);
  // From (5, 4) the spike is one column off the vertical arm and still counts; from (6, 4), two
  // columns off, it does not.
  EXPECT_EQ(at(out, 5, 4), 1.0f);
  EXPECT_EQ(at(out, 6, 4), 0.0f);
}

TEST(LaplacianFilter, FlatPlanesGiveZeroAndUnknownTypesClear) {
  const ImageSizeData size{10, 10};
  const std::vector<float> flat(100, 1.0f);
  for (int type = 0; type <= 5; ++type) {
    SCOPED_TRACE(type);
    std::vector<float> out(100, -7);
    // On a flat plane every known type gives 0 everywhere; types 0 and 5 return 0 and still leave
    // zeros rather than -7.
    EXPECT_EQ(apply_laplacian_filter(size, type, flat.data(), out.data()), type >= 1 && type <= 4 ? 1 : 0);
    EXPECT_THAT(out, Each(0.0f));
    std::vector<float> marks(100, -7);
    // The all-zero response has no negative pixel, because 0 counts as not negative, so nothing is
    // marked.
    EXPECT_EQ(mark_zero_crossings(size, type, out.data(), marks.data()), type >= 1 && type <= 4 ? 1 : 0);
    EXPECT_THAT(marks, Each(0.0f));
  }
  std::vector<float> out(4, -7);
  EXPECT_EQ(apply_laplacian_filter({-2, 2}, 1, flat.data(), out.data()), -1);
  EXPECT_EQ(mark_zero_crossings({2, -2}, 1, flat.data(), out.data()), -1);
  EXPECT_EQ(out, std::vector<float>(4, -7));
}

TEST(ZeroCrossings, MarksBySignAgainstTheEightNeighbours) {
  // "Negative" is "not >= 0": the NaN counts as negative, -0 does not.
  const float nan = std::nanf("");
  // Only the -1 at (1, 1) and the NaN at (3, 3) are negative. The -0 at (4, 2) is never marked
  // under any type, and neither is the frame of the plane.
  const std::vector<float> plane = {
      1,  1,  1,  1, 1,   //
      1, -1,  1,  1, 1,   //
      1,  1,  1,  1, -0.0f,  //
      1,  1,  1, nan, 1,  //
      1,  1,  1,  1, 1,   //
  };
  struct Expected {
    int type;
    std::vector<std::string> marks;  // '#' where 1.0
  } expected[] = {
      {1, {".....", ".##..", ".###.", "..##.", "....."}},
      {2, {".....", ".#...", ".....", "...#.", "....."}},
      {3, {".....", "..#..", ".###.", "..#..", "....."}},
      {4, {".....", ".#...", ".....", "...#.", "....."}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.type);
    std::vector<float> out(25, -7);
    ASSERT_EQ(mark_zero_crossings({5, 5}, e.type, plane.data(), out.data()), 1);
    // Each '#' of the drawing becomes 1 and each '.' becomes 0, compared exactly with the float
    // output.
    const test::DrawnPlane marks = test::draw_plane(e.marks);
    EXPECT_EQ(out, std::vector<float>(marks.pixels.begin(), marks.pixels.end()));
  }
}

TEST(SubtractWeighted, ModesChooseThePixelsAndTheBoundsClamp) {
  const std::vector<float> in = {10, 10, 10, 10, 10, std::nanf("")};
  const std::vector<float> second = {2, -2, 0, 40, -40, 1};
  const float factor = 0.5f;
  const float bounds[2] = {0, 25};
  // With factor 0.5 and bounds 0 and 25, mode 0 computes in - 0.5 x second everywhere: 10 - 20 =
  // -10 clamps to 0, 10 + 20 = 30 clamps to 25, and the NaN input clamps to 0. Mode 1 keeps the
  // input where the second value is positive; mode 2 keeps it where the second value is negative.
  struct Case {
    int mode;
    std::vector<float> expected;
  } cases[] = {
      {0, {9, 11, 10, 0, 25, 0}},
      {1, {10, 11, 10, 10, 25, in[5]}},
      {2, {9, 10, 10, 0, 10, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<float> out(6, -7);
    ASSERT_EQ(subtract_weighted({3, 2}, c.mode, &factor, in.data(), bounds, second.data(), out.data()), 1);
    for (int i = 0; i < 6; ++i) {
      // Only mode 1 expects NaN, on the last pixel, where the NaN input is kept rather than
      // clamped.
      if (std::isnan(c.expected[i]))
        EXPECT_TRUE(std::isnan(out[i])) << i;
      else
        EXPECT_EQ(out[i], c.expected[i]) << i;
    }
  }
  std::vector<float> out(6, -7);
  EXPECT_EQ(subtract_weighted({3, 2}, 3, &factor, in.data(), bounds, second.data(), out.data()), 0);
  // Mode 3 is unknown: the call returns 0, and the first pixel reads the input value 10.
  EXPECT_EQ(out[0], 10);
  out.assign(6, -7);
  EXPECT_EQ(subtract_weighted({3, 2}, 0, nullptr, in.data(), bounds, second.data(), out.data()), -1);
  EXPECT_EQ(subtract_weighted({-3, 2}, 0, &factor, in.data(), bounds, second.data(), out.data()), -1);
  EXPECT_EQ(out, std::vector<float>(6, -7));
}

}  // namespace
}  // namespace qv
