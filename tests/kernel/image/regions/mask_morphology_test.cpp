/*
 * Checks that erode_mask and dilate_mask match scipy's binary erosion and dilation with the
 * 4-neighbour cross, by way of a Python oracle that reads and writes the planes as raw bytes. The
 * random test also asks compute_distance_map_for_radius which distance method it picks for each
 * plane and radius, and requires both methods to turn up across the run. Erosion must keep the
 * original value of each surviving pixel, and dilation must write the given value only into pixels
 * it newly covers. The smaller tests cover radius 0, planes with no clear pixels, a radius-1
 * rectangle and refused arguments.
 */
#include "kernel/image/regions/mask_morphology.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/image/regions/distance_maps.h"
#include "kernel/image/test_planes.h"
#include "support/python_oracle.h"

namespace qv {
namespace {

using test::draw_plane;

// A random blob plane, either filling a whole plane (the blobs touch the
// border: the layer map) or set in the middle of a wider clear frame (the
// city-block map for small radii).
std::vector<uint8_t> blob_plane(const ImageSizeData& size, uint32_t seed, int frame) {
  // The frame is taken off each side, so a 36x30 plane with frame 9 holds its blobs in an 18x12
  // middle at offset (9, 9); with frame 0 the blobs fill the whole plane and reach its border.
  const ImageSizeData inner{size.width - 2 * frame, size.height - 2 * frame};
  const std::vector<uint8_t> blobs = test::random_blobs(inner, seed, 5);
  std::vector<uint8_t> plane(static_cast<size_t>(size.width) * size.height, 0);
  for (int y = 0; y < inner.height; ++y)
    for (int x = 0; x < inner.width; ++x)
      plane[(x + frame) + static_cast<size_t>(y + frame) * size.width] = blobs[x + y * inner.width] ? 4 : 0;
  return plane;
}

// Erosion and dilation by r are scipy's with the cross iterated r times;
// erosion sees the outside of the image as set (the layer map counts only
// neighbours inside the image), dilation as clear.
TEST(MaskMorphology, MatchesScipyCrossErosionAndDilationOnRandomPlanes) {
  const ImageSizeData size{36, 30};
  const int kPlanes = 6;
  test::PythonOracle oracle;
  std::vector<std::vector<uint8_t>> planes;
  for (int p = 0; p < kPlanes; ++p) {
    // Even planes reach the border and odd planes sit inside a 9-pixel clear frame.
    planes.push_back(blob_plane(size, 700 + p, p % 2 == 0 ? 0 : 9));
    oracle.put("plane" + std::to_string(p), planes.back());
  }
  // The script reshapes each file as 30 rows of 36, the row-major layout the C++ side writes;
  // border_value=1 makes scipy treat the outside as set during erosion.
  ASSERT_TRUE(oracle.run("cross = ndimage.generate_binary_structure(2, 1)\n"
                         "for p in range(6):\n"
                         "  a = np.fromfile(f'plane{p}', np.uint8).reshape(30, 36) != 0\n"
                         "  for r in (1, 2, 3):\n"
                         "    ndimage.binary_erosion(a, cross, iterations=r, border_value=1)"
                         ".astype(np.uint8).tofile(f'eroded{p}_{r}')\n"
                         "    ndimage.binary_dilation(a, cross, iterations=r).astype(np.uint8).tofile(f'dilated{p}_{r}')\n"));
  bool city_block_used = false, layer_used = false;
  for (int p = 0; p < kPlanes; ++p) {
    for (int r = 1; r <= 3; ++r) {
      SCOPED_TRACE(testing::Message() << "plane " << p << " radius " << r);
      const std::string id = std::to_string(p) + "_" + std::to_string(r);
      std::vector<int32_t> distance(planes[p].size());
      int32_t method = 0;
      // The distance map itself is not checked here; the call only reports the method picked for
      // this plane and radius, which feeds the coverage check at the end.
      ASSERT_EQ(compute_distance_map_for_radius(size, planes[p].data(), 0, 0, r, distance.data(), &method), 1);
      (method == 1 ? city_block_used : layer_used) = true;

      std::vector<uint8_t> eroded = planes[p];
      ASSERT_EQ(erode_mask(r, size, eroded.data()), 1);
      const std::vector<uint8_t> expected_eroded = oracle.get<uint8_t>("eroded" + id);
      ASSERT_EQ(expected_eroded.size(), eroded.size());
      for (size_t i = 0; i < eroded.size(); ++i)
        ASSERT_EQ(eroded[i], expected_eroded[i] ? planes[p][i] : 0) << "eroded pixel " << i;

      std::vector<uint8_t> dilated = planes[p];
      const uint8_t seven = 7;
      ASSERT_EQ(dilate_mask(r, &seven, size, dilated.data()), 1);
      const std::vector<uint8_t> expected_dilated = oracle.get<uint8_t>("dilated" + id);
      ASSERT_EQ(expected_dilated.size(), dilated.size());
      for (size_t i = 0; i < dilated.size(); ++i)
        ASSERT_EQ(dilated[i], planes[p][i] ? planes[p][i] : expected_dilated[i] ? 7 : 0) << "dilated pixel " << i;
    }
  }
  EXPECT_TRUE(city_block_used && layer_used) << "the planes should exercise both distance maps";
}

TEST(MaskMorphology, RadiusZeroAndPlanesWithoutBackgroundStayAsTheyAre) {
  const test::DrawnPlane blob = draw_plane({".....", ".###.", ".###.", "....."});
  const test::DrawnPlane full = draw_plane({"###", "###", "###"});
  for (const test::DrawnPlane* drawn : {&blob, &full}) {
    std::vector<uint8_t> plane = drawn->pixels;
    ASSERT_EQ(erode_mask(0, drawn->size, plane.data()), 1);
    EXPECT_EQ(plane, drawn->pixels);
    const uint8_t nine = 9;
    ASSERT_EQ(dilate_mask(0, &nine, drawn->size, plane.data()), 1);
    EXPECT_EQ(plane, drawn->pixels);
  }
  std::vector<uint8_t> plane = full.pixels;
  // Radius 5 is larger than the 3x3 plane, yet nothing is cleared, because erosion treats the
  // outside as set.
  ASSERT_EQ(erode_mask(5, full.size, plane.data()), 1);
  EXPECT_EQ(plane, full.pixels);
}

TEST(MaskMorphology, RadiusOneRemovesTheOuterLayer) {
  const test::DrawnPlane drawn = draw_plane({
      "......",
      ".####.",
      ".####.",
      ".####.",
      "......",
  });
  std::vector<uint8_t> plane = drawn.pixels;
  ASSERT_EQ(erode_mask(1, drawn.size, plane.data()), 1);
  // Only the pixels whose four neighbours are all set survive: the 4x3 block shrinks to the 2x1
  // core at columns 2-3 of row 2.
  EXPECT_EQ(plane, draw_plane({"......", "......", "..##..", "......", "......"}).pixels);
}

TEST(MaskMorphology, BadArgumentsLeaveTheMaskUnchanged) {
  const test::DrawnPlane drawn = draw_plane({"...", ".#.", "..."});
  std::vector<uint8_t> plane = drawn.pixels;
  const uint8_t nine = 9;
  EXPECT_EQ(erode_mask(-1, drawn.size, plane.data()), -1);
  EXPECT_EQ(dilate_mask(-1, &nine, drawn.size, plane.data()), -1);
  EXPECT_EQ(dilate_mask(1, nullptr, drawn.size, plane.data()), -1);
  // Each refused call returns -1 before writing; the buffer holds just 9 bytes, so the final
  // comparison shows that nothing was written.
  EXPECT_EQ(erode_mask(1, {-3, 3}, plane.data()), -1);
  EXPECT_EQ(dilate_mask(1, &nine, {3, -3}, plane.data()), -1);
  // A width of INT32_MAX is refused along with the negative sizes.
  EXPECT_EQ(erode_mask(1, {INT32_MAX, 1}, plane.data()), -1);
  EXPECT_EQ(plane, drawn.pixels);
}

}  // namespace
}  // namespace qv
