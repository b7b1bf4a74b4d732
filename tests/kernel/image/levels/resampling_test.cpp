/*
 * Checks integer-factor resampling of float planes. upsample_image inserts interpolated pixels
 * between the originals according to a kind. Kind 0 copies the image. Kind 1 makes the width 2w -
 * 1 and kind 2 makes the height 2h - 1. Kind 3 does both. Kind 4 makes each side 3n - 2, using
 * fixed decimal thirds as weights. downsample_image with kind 1 keeps every second pixel, so it
 * undoes kind 3 exactly. Any other kind returns 0 and reports a 0 x 0 size. Bad or overflowing
 * sizes return -1. Every call reports the output size through a pointer.
 */
#include "kernel/image/levels/resampling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "kernel/image/test_planes.h"

namespace qv {
namespace {

using testing::FloatNear;
using testing::Pointwise;

TEST(Upsample, HalvesByKind) {
  const std::vector<float> image = {0, 4, 8, 16};  // 2 x 2
  struct Case {
    int kind;
    ImageSizeData size;
    std::vector<float> expected;
  } cases[] = {
      {0, {2, 2}, {0, 4, 8, 16}},
      {1, {3, 2}, {0, 2, 4, 8, 12, 16}},
      {2, {2, 3}, {0, 4, 4, 10, 8, 16}},
      // The centre is the mean of the four edge midpoints 2, 4, 10, 12.
      {3, {3, 3}, {0, 2, 4, 4, 7, 10, 8, 12, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // One extra sentinel slot catches any write past the expected output size.
    std::vector<float> out(c.expected.size() + 1, -7);
    ImageSizeData size{-1, -1};
    // From the 2 x 2 image 0 4 / 8 16, the originals stay at even positions. Kind 1 puts the mean
    // of each horizontal pair between them: (0 + 4) / 2 = 2. Kind 2 does the same down each
    // column: (4 + 16) / 2 = 10.
    ASSERT_EQ(upsample_image({2, 2}, image.data(), c.kind, &size, out.data()), 1);
    EXPECT_EQ(size.width, c.size.width);
    EXPECT_EQ(size.height, c.size.height);
    EXPECT_EQ(std::vector<float>(out.begin(), out.end() - 1), c.expected);
    EXPECT_EQ(out.back(), -7) << "written past the image";
  }
}

TEST(Upsample, ThirdsUseTheDecimalWeights) {
  // Corners A = 0, B = 9, C = 900, D = 90000 of one cell.
  const std::vector<float> image = {0, 9, 900, 90000};
  std::vector<float> out(16);
  ImageSizeData size{};
  // Kind 4 turns each side n into 3n - 2, so a 2 x 2 cell becomes 4 x 4. The originals sit at the
  // four corners.
  ASSERT_EQ(upsample_image({2, 2}, image.data(), 4, &size, out.data()), 1);
  ASSERT_EQ(size.width, 4);
  ASSERT_EQ(size.height, 4);
  // Interior pixels weight each corner by the product of its two one-dimensional weights. For
  // example, 0.66666 * 0.33333 is taken as 0.22222.
  auto at = [&](int x, int y) { return out[x + 4 * y]; };
  EXPECT_FLOAT_EQ(at(0, 0), 0);
  EXPECT_FLOAT_EQ(at(3, 3), 90000);
  EXPECT_FLOAT_EQ(at(1, 0), 9 * 0.33333f);  // not 3: the weight is 0.33333
  EXPECT_FLOAT_EQ(at(2, 0), 9 * 0.66666f);
  EXPECT_FLOAT_EQ(at(0, 2), 900 * 0.66666f);
  EXPECT_FLOAT_EQ(at(3, 1), 9 + 89991 * 0.33333f);
  EXPECT_FLOAT_EQ(at(1, 3), 900 + 89100 * 0.33333f);
  EXPECT_FLOAT_EQ(at(1, 1), 0.22222f * 9 + 0.22222f * 900 + 0.11111f * 90000);
  EXPECT_FLOAT_EQ(at(2, 1), 0.44444f * 9 + 0.11111f * 900 + 0.22222f * 90000);
  EXPECT_FLOAT_EQ(at(1, 2), 0.11111f * 9 + 0.44444f * 900 + 0.22222f * 90000);
  EXPECT_FLOAT_EQ(at(2, 2), 0.22222f * 9 + 0.22222f * 900 + 0.44444f * 90000);
  EXPECT_NE(at(1, 0), 3.0f);
}

TEST(Upsample, ThirdsOfAWiderImageShareTheCellEdges) {
  const ImageSizeData size{3, 2};
  const std::vector<float> image = {1, 2, 4, 8, 16, 32};
  std::vector<float> out(7 * 4);
  ImageSizeData out_size{};
  ASSERT_EQ(upsample_image(size, image.data(), 4, &out_size, out.data()), 1);
  ASSERT_EQ(out_size.width, 7);
  ASSERT_EQ(out_size.height, 4);
  for (int x = 0; x < 3; ++x) {
    // Originals land every third column of rows 0 and 3. Row 3 starts at 3 * 7 = 21.
    EXPECT_EQ(out[3 * x], image[x]);
    EXPECT_EQ(out[3 * x + 21], image[x + 3]);
  }
  // The shared edge between the two cells, from corner 2 down to corner 16.
  EXPECT_FLOAT_EQ(out[3 + 7], 2 + 14 * 0.33333f);
  EXPECT_FLOAT_EQ(out[3 + 14], 2 + 14 * 0.66666f);
}

// A single row or column has edges but no cells: it is interpolated by the
// edge rule, so it reads as the top row (or left column) of the image made
// of two copies of it, and every output pixel is written.
TEST(Upsample, ThirdsOfASingleRowOrColumnFollowTheEdgeRule) {
  for (const ImageSizeData size : {ImageSizeData{1, 3}, ImageSizeData{4, 1}, ImageSizeData{2, 1}, ImageSizeData{1, 1}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const std::vector<float> line = test::random_floats(size, 17, -100, 100);
    // This is the number of output pixels for kind 4: (3w - 2)(3h - 2). It is formed in 64 bits.
    const int64_t length = (3 * int64_t{size.width} - 2) * (3 * int64_t{size.height} - 2);
    std::vector<float> out(length + 1, -7);
    ImageSizeData out_size{};
    ASSERT_EQ(upsample_image(size, line.data(), 4, &out_size, out.data()), 1);
    ASSERT_EQ(out_size.width, 3 * size.width - 2);
    ASSERT_EQ(out_size.height, 3 * size.height - 2);
    EXPECT_EQ(out.back(), -7) << "written past the image";
    out.pop_back();

    // The line doubled across it: a row becomes a 2-row image, a column a
    // 2-column one.
    const bool row = size.height == 1;
    const ImageSizeData doubled{row ? size.width : 2, row ? 2 : size.height};
    std::vector<float> twice;
    if (row) {
      twice = line;
      twice.insert(twice.end(), line.begin(), line.end());
    } else {
      for (float v : line) twice.insert(twice.end(), {v, v});
    }
    std::vector<float> reference((3 * doubled.width - 2) * (3 * doubled.height - 2));
    ImageSizeData reference_size{};
    ASSERT_EQ(upsample_image(doubled, twice.data(), 4, &reference_size, reference.data()), 1);
    // For a row, the output matches the reference's top row index for index, because both have the
    // same width. For a column, output pixel i matches the reference's left column, at i * width.
    for (int64_t i = 0; i < length; ++i)
      EXPECT_EQ(out[i], reference[row ? i : i * reference_size.width]) << "pixel " << i;
  }
  // By hand: the column 0, 9, 900.
  const float column[3] = {0, 9, 900};
  std::vector<float> out(7, -7);
  ImageSizeData out_size{};
  ASSERT_EQ(upsample_image({1, 3}, column, 4, &out_size, out.data()), 1);
  EXPECT_FLOAT_EQ(out[1], 9 * 0.33333f);
  EXPECT_FLOAT_EQ(out[2], 9 * 0.66666f);
  EXPECT_EQ(out[3], 9);
  EXPECT_FLOAT_EQ(out[4], 9 + 891 * 0.33333f);
  EXPECT_FLOAT_EQ(out[5], 9 + 891 * 0.66666f);
  EXPECT_EQ(out[6], 900);
}

TEST(Downsample, KeepsEverySecondPixelAndInvertsUpsamplingKindThree) {
  for (const ImageSizeData size : {ImageSizeData{5, 3}, ImageSizeData{4, 4}, ImageSizeData{1, 6}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const std::vector<float> image = test::random_floats(size, 9, -5, 5);
    // Halving keeps (n + 1) / 2 pixels per side, so 5 x 3 becomes 3 x 2. One sentinel slot
    // follows.
    std::vector<float> half(((size.width + 1) / 2) * ((size.height + 1) / 2) + 1, -7);
    ImageSizeData half_size{};
    ASSERT_EQ(downsample_image(size, image.data(), 1, &half_size, half.data()), 1);
    EXPECT_EQ(half_size.width, (size.width + 1) / 2);
    EXPECT_EQ(half_size.height, (size.height + 1) / 2);
    EXPECT_EQ(half.back(), -7) << "written past the image";
    for (int y = 0; y < half_size.height; ++y)
      for (int x = 0; x < half_size.width; ++x)
        EXPECT_EQ(half[x + y * half_size.width], image[2 * x + 2 * y * size.width]);

    std::vector<float> doubled((2 * size.width - 1) * (2 * size.height - 1));
    ImageSizeData doubled_size{};
    ASSERT_EQ(upsample_image(size, image.data(), 3, &doubled_size, doubled.data()), 1);
    std::vector<float> back(image.size());
    ImageSizeData back_size{};
    // Kind 3 turns 5 x 3 into 9 x 5 with the originals at even coordinates. Halving picks exactly
    // those pixels again, so the round trip is exact.
    ASSERT_EQ(downsample_image(doubled_size, doubled.data(), 1, &back_size, back.data()), 1);
    EXPECT_EQ(back_size.width, size.width);
    EXPECT_EQ(back_size.height, size.height);
    EXPECT_EQ(back, image);
  }
}

TEST(Resampling, OtherKindsWriteNothingAndBadSizesAreRefused) {
  const std::vector<float> image = {1, 2, 3, 4};
  std::vector<float> out(4, -7);
  ImageSizeData size{9, 9};
  // Kinds outside 0..4 for upsampling, and kind 2 for downsampling, return 0 rather than -1. They
  // zero the reported size.
  EXPECT_EQ(upsample_image({2, 2}, image.data(), 5, &size, out.data()), 0);
  EXPECT_EQ(upsample_image({2, 2}, image.data(), -1, &size, out.data()), 0);
  EXPECT_EQ(downsample_image({2, 2}, image.data(), 2, &size, out.data()), 0);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);

  struct Case {
    ImageSizeData size;
    int kind;
  } refused[] = {
      {{-2, 2}, 0}, {{2, -2}, 1}, {{0, 2}, 1}, {{2, 0}, 2}, {{0, 0}, 3}, {{0, 5}, 4},
      {{INT32_MAX / 2 + 2, 1}, 1}, {{1, INT32_MAX / 3 + 2}, 4},
  };
  // Besides negative and zero sides, the last two cases make 2w - 1 or 3h - 2 exceed INT32_MAX.
  // Both are refused with a zeroed width.
  for (const auto& c : refused) {
    size = {9, 9};
    EXPECT_EQ(upsample_image(c.size, image.data(), c.kind, &size, out.data()), -1)
        << c.size.width << "x" << c.size.height << " kind " << c.kind;
    EXPECT_EQ(size.width, 0);
  }
  EXPECT_EQ(downsample_image({-1, 3}, image.data(), 1, &size, out.data()), -1);
  EXPECT_EQ(out, std::vector<float>(4, -7));
  // An empty image halves to an empty one.
  EXPECT_EQ(downsample_image({0, 3}, image.data(), 1, &size, out.data()), 1);
  EXPECT_EQ(size.width, 0);
  // A zero width is accepted when halving, unlike upsampling, and the height still halves: (3 + 1)
  // / 2 = 2.
  EXPECT_EQ(size.height, 2);
}

}  // namespace
}  // namespace qv
